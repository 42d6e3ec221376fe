#ifndef SKETRA_UIKIT_TXGMENUPOPWINDOW_H_
#define SKETRA_UIKIT_TXGMENUPOPWINDOW_H_

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "uikit/TDxShadow.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPopUpControl.h"

class TXGPopupMenu;
class TXGMenuPopWindow;

// Per-row state of a menu window.
class TXGMenuItemInfo {
 public:
  enum TTimerState { tsNone, tsOpening, tsClosing };
  TXGMenuItem* MenuItem = nullptr;
  QRect ItemRect;
  bool IsLine = false;
  bool Selected = false;
  std::unique_ptr<TXGMenuPopWindow> SubWindow;
  bool SubShown = false;
  TTimerState TimerState = tsNone;
  int TimerId = 0;
  TXGMenuPopWindow* Owner = nullptr;
  TXGMenuItemInfo* ParentInfo = nullptr;
};

using TDrawMenuItemEvent =
    std::function<void(QPainter& Canvas, const QRect& ItemRect, TXGMenuItemInfo* MenuItem)>;

// One level of a skinned popup menu.
class TXGMenuPopWindow : public TXGPopUpControl {
 public:
  TXGMenuPopWindow(TXGPopupMenu* AMenu, TXGMenuItem* AItems, TXGMenuItemInfo* AParentInfo);
  ~TXGMenuPopWindow() override;

  // Builds one row per visible item and sizes the window.
  void BuildRows();
  // Shows the window at a screen point (kept on the desktop) with its shadow.
  void ShowAt(const QPoint& APos);
  void HideWindow();

  int RowCount() const { return static_cast<int>(FRows.size()); }
  TXGMenuItemInfo* Row(int i) const { return FRows[i].get(); }
  int SelectedRow() const { return FSelected; }
  void SelectRow(int i, bool AOpenAtOnce = false);
  // The deepest visible window of the chain that starts here.
  TXGMenuPopWindow* DeepestShown();
  TXGMenuItemInfo* ParentInfo() const { return FParentInfo; }
  // Keyboard: true when the key was used.
  bool HandleKey(int AKey);
  // Runs the selected row as a left release would.
  void ClickSelected();
  int RowAtY(int y) const;
  bool IsSelectable(int i) const;
  TDxShadow& Shadow() { return FShadow; }
  // Paints the window into an image (the same picture the screen gets).
  QImage Render();

  // Row painting by OnDrawItem instead of the built-in one, when both are set.
  bool OwnerDraw = false;
  TDrawMenuItemEvent OnDrawItem;
  // Opacity and cut-out colour, copied from the menu when the window opens.
  bool AlphaBlend = false;
  int AlphaBlendValue = 255;
  bool TransparentColor = false;
  QColor TransparentColorValue = Qt::black;
  // Applies the opacity and cuts the pixels of the transparent colour out of the window's shape.
  void ApplyTransparency();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void PaintTo(QPainter& p);
  void AttachToOwner();
  void OpenSub(int i);
  void CloseSub(int i);
  void StartRowTimer(int i, TXGMenuItemInfo::TTimerState s);
  void CopyMenuSettings();

  TXGPopupMenu* FMenu;
  TXGMenuItem* FItems;
  TXGMenuItemInfo* FParentInfo;
  std::vector<std::unique_ptr<TXGMenuItemInfo>> FRows;
  int FSelected = -1;
  int FMouseRow = -1;
  TDxShadow FShadow;
};

#endif  // SKETRA_UIKIT_TXGMENUPOPWINDOW_H_
