#ifndef SKETRA_UIKIT_TFORMSHADOW_H_
#define SKETRA_UIKIT_TFORMSHADOW_H_

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "uikit/XGFormHitTest.h"

// Soft drop shadow of a skinned form: a translucent window 8 pixels larger on every side, kept behind
// the form and following it. When resizing is allowed its band around the form is the form's resize
// border; otherwise it lets the mouse through. Only created where translucent windows are composited.
class TFormShadow : public QWidget {
 public:
  explicit TFormShadow(QWidget* AForm);
  ~TFormShadow() override;

  QWidget* ParentForm() const { return FForm; }
  bool Active() const { return FActive; }
  void SetActive(bool AValue);
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool AValue);
  bool IsInitFinish() const { return FIsInitFinish; }
  void SetIsInitFinish(bool AValue) { FIsInitFinish = AValue; }
  void SetAllowSyncSize(bool AValue) { FIsAllowSyncSize = AValue; }
  bool IsAllowSyncSize() const { return FIsAllowSyncSize; }
  // The form's resize edge for a point of this window (its own coordinates).
  TXGFormHit HitTest(const QPoint& p) const;
  // Starts a resize drag of the form's `AHit` edges at a global pointer position; this window follows
  // the pointer until the button is released. False for no edge.
  bool BeginResize(TXGFormHit AHit, const QPoint& AGlobal);
  // A resize drag of the band is running.
  bool Resizing() const { return FDragHit != TXGFormHit::Default; }
  // Whether the running drag resizes the form live (false: only an outline follows the pointer and
  // the form takes its new size when the drag ends).
  bool DragFullWindow() const { return FDragFullWindow; }
  int ShadowSize() const { return FShadowSize; }
  // Rebuilds the picture when the size changed and places the window.
  void ResetShadow();
  const QImage& BlendBmp() const { return FBlendBmp; }

  // The shadow picture for a form client of `AClient`: (client + 16) on each axis.
  static QImage BuildBlend(const QSize& AClient);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void Place();
  void EndResize(bool AApply);
  QSize FormMinimum() const;

  QPointer<QWidget> FForm;
  int FShadowSize = 8;
  QImage FBlendBmp;
  bool FActive = false;
  bool FAllowResize = false;
  bool FIsAllowSyncSize = true;
  bool FIsInitFinish = false;
  bool FChanging = false;
  bool FNeedRebuildBlend = true;
  bool FDragFullWindow = true;
  TXGFormHit FDragHit = TXGFormHit::Default;
  QPoint FDragStartPos;
  QRect FDragStartRect;
  QRect FDragRect;
};

#endif  // SKETRA_UIKIT_TFORMSHADOW_H_
