#ifndef SKETRA_UIKIT_TVCLTITLEFORM_H_
#define SKETRA_UIKIT_TVCLTITLEFORM_H_

#include <QTimer>
#include <memory>

#include "uikit/TFormShadow.h"
#include "uikit/TVclBaseForm.h"
#include "uikit/TXGTitleControl.h"

// Skinned form with a caption bar (icon, caption text, title buttons), dragged by the caption and
// given a soft shadow.
class TVclTitleForm : public TVclBaseForm {
 public:
  explicit TVclTitleForm(QWidget* parent = nullptr);
  ~TVclTitleForm() override;

  TXGTitleControl* TitleCtl() const { return FTitleCtl; }
  bool IsNeedShadow() const { return FIsNeedShadow; }
  void SetIsNeedShadow(bool b);
  QColor TitleColor() const { return FTitleColor; }
  void SetTitleColor(const QColor& c);
  bool IsShowCaption() const { return FIsShowCaption; }
  void SetIsShowCaption(bool b);
  bool IsDrawCaption() const { return FIsDrawCaption; }
  void SetIsDrawCaption(bool b) {
    FIsDrawCaption = b;
    FHost->update();
  }
  bool IsCaptionCenter() const { return FIsCaptionCenter; }
  void SetIsCaptionCenter(bool b) {
    FIsCaptionCenter = b;
    FHost->update();
  }
  bool IsShowFormIcon() const { return FIsShowFormIcon; }
  void SetIsShowFormIcon(bool b) {
    FIsShowFormIcon = b;
    FHost->update();
  }
  int CaptionOffSet() const { return FCaptionOffSet; }
  void SetCaptionOffSet(int v) {
    FCaptionOffSet = v;
    FHost->update();
  }
  QFont& TitleFont() { return FTitleFont; }
  QColor TitleFontColor() const { return FTitleFontColor; }
  void SetTitleFontColor(const QColor& c) {
    FTitleFontColor = c;
    FHost->update();
  }
  TFormShadow* FormShadow() const { return FFormShadow.get(); }

  bool IsResizable() override { return (GetWindowButtons() & 4) != 0; }
  int GetCaptionHeight() override { return 28; }
  bool IsDesktopParented() override { return true; }
  virtual bool IsShadowFollowsShow() { return false; }
  virtual bool GetIsReDrawShadow() { return false; }
  virtual bool IsShadowSyncSize() { return true; }
  virtual void LoadLogo();
  virtual void LoadTitleIcons();

  void CreateShadow();
  void DestroyShadow();
  void DoInitFormFinish() override;
  // Where the caption text starts (host coordinates) for the current settings.
  QRect CaptionTextRect() const;
  // Lays the title control out at the caption's right end.
  void LayoutTitleControl();

 protected:
  void HostCustomDraw(QPainter& p);
  bool eventFilter(QObject* watched, QEvent* e) override;
  void ApplyFormStyle() override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool StartEdgeResize(TXGFormHit AHit, const QPoint& AGlobal) override;

  TXGTitleControl* FTitleCtl;
  bool FIsNeedShadow = true;
  QColor FTitleColor;
  bool FIsShowCaption = true;
  bool FIsDrawCaption = true;
  bool FIsShowFormIcon = true;
  int FCaptionOffSet = 0;
  QFont FTitleFont;
  QColor FTitleFontColor = Qt::white;
  bool FIsCaptionCenter = false;
  std::unique_ptr<TFormShadow> FFormShadow;
  QTimer FShadowTimer;
  QImage FLogoPic;
};

#endif  // SKETRA_UIKIT_TVCLTITLEFORM_H_
