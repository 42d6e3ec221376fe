#ifndef SKETRA_UIKIT_TFORMSHADOW_H_
#define SKETRA_UIKIT_TFORMSHADOW_H_

#include <QImage>
#include <QPointer>
#include <QWidget>

// Soft drop shadow of a skinned form: a translucent, click-through window 8 pixels larger on every
// side, kept behind the form and following it. Only created where translucent windows are composited.
class TFormShadow : public QWidget {
 public:
  explicit TFormShadow(QWidget* AForm);
  ~TFormShadow() override;

  QWidget* ParentForm() const { return FForm; }
  bool Active() const { return FActive; }
  void SetActive(bool AValue);
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool AValue) { FAllowResize = AValue; }
  bool IsInitFinish() const { return FIsInitFinish; }
  void SetIsInitFinish(bool AValue) { FIsInitFinish = AValue; }
  void SetAllowSyncSize(bool AValue) { FIsAllowSyncSize = AValue; }
  int ShadowSize() const { return FShadowSize; }
  // Rebuilds the picture when the size changed and places the window.
  void ResetShadow();
  const QImage& BlendBmp() const { return FBlendBmp; }

  // The shadow picture for a form client of `AClient`: (client + 16) on each axis.
  static QImage BuildBlend(const QSize& AClient);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void Place();

  QPointer<QWidget> FForm;
  int FShadowSize = 8;
  QImage FBlendBmp;
  bool FActive = false;
  bool FAllowResize = false;
  bool FIsAllowSyncSize = true;
  bool FIsInitFinish = false;
  bool FChanging = false;
  bool FNeedRebuildBlend = true;
};

#endif  // SKETRA_UIKIT_TFORMSHADOW_H_
