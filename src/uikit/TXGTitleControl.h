#ifndef SKETRA_UIKIT_TXGTITLECONTROL_H_
#define SKETRA_UIKIT_TXGTITLECONTROL_H_

#include <array>

#include "uikit/TXGBaseCustomControl.h"
#include "uikit/TXGImageToolButton.h"

enum TSysButtonType { sbClose = 1, sbMax = 2, sbMin = 4, sbReport = 8 };
using TSysButtonTypes = unsigned;

// Row of title buttons at the right end of a caption bar: from the right close, maximise, minimise,
// report. Pressing the row outside the buttons drags the window.
class TXGTitleControl : public TXGBaseCustomControl {
 public:
  explicit TXGTitleControl(QWidget* parent = nullptr);

  QColor ButtonBKColor() const { return FButtonBKColor; }
  void SetButtonBKColor(const QColor& c);
  QColor CloseButtonColor() const { return FCloseButtonColor; }
  void SetCloseButtonColor(const QColor& c);

  TSysButtonTypes ButtonTypes() const { return FButtonTypes; }
  void SetButtonTypes(TSysButtonTypes AValue);
  int GetAutoWidthSize() const;

  using TProc = std::function<void()>;
  void SetButtonEvent(TProc AMin, TProc AMax, TProc AClose, TProc AReport);
  // Same as a click on the maximise button.
  void AutoChageState();

  // Folders holding "Max.png", "Restore.png", "Min.png", "Close.png", "Report.png".
  QString IconPath() const { return FIconPath; }
  void SetIconPath(const QString& APath);
  QString HotPath() const { return FHotPath; }
  void SetHotPath(const QString& APath);
  void UpdateIcons();

  // The window whose state the maximise button shows (the top-level window by default).
  QWidget* Form() const { return window(); }
  TXGImageToolButton* Button(TSysButtonType t) const;

 protected:
  void DrawContent(QPainter& p) override;
  void AdjustLayout() override;
  void mousePressEvent(QMouseEvent* e) override;
  void ApplyColors();

  enum { kMax, kRestore, kMin, kClose, kReport };
  QColor FButtonBKColor = XGColor(0xE6B840);
  QColor FCloseButtonColor = XGColor(0x2843D4);
  TSysButtonTypes FButtonTypes = sbClose | sbMax | sbMin;
  QString FIconPath, FHotPath;
  std::array<QImage, 5> FIcons, FHotIcons;
  TXGImageToolButton* FBtnClose;
  TXGImageToolButton* FBtnMax;
  TXGImageToolButton* FBtnMin;
  TXGImageToolButton* FBtnReport;
  TProc FOnMin, FOnMax, FOnClose, FOnReport;
};

#endif  // SKETRA_UIKIT_TXGTITLECONTROL_H_
