#pragma once

#include <QtGlobal>
#include <memory>

class QLabel;
class QPoint;
class QProgressBar;
class QWidget;
class T2DDrawPanel;
class TRspDownPaperProject;
class TSketraLayer;
class TXGPanel;
class TXGPopupMenu;
class TXGSkinLine;
class TXGToolButton;

// What the bottom bar asks of the rest of the window.
class TEditorStatusBarHost {
 public:
  virtual ~TEditorStatusBarHost() = default;

  virtual TSketraLayer* CurrentSheet() const = 0;
  // The signed-in user's cloud id.
  virtual qint32 CloudUserID() const = 0;
  // The sheet list panel keeps its place over the view when the zoom changes.
  virtual void LayoutPaperList() = 0;
};

// The bottom bar: the zoom button and its menu, the tip about the current sheet and the project, the
// gauge and the room for the view's horizontal scroll bar.
class TEditorStatusBar {
 public:
  // Project states shown by ShowProjectState besides a load error's code.
  static constexpr int kInvalidProjectType = 257;

  // AProjectInfo: the loaded project as the window keeps it; AOwner: the window, which owns the zoom
  // menu; AParent: where the bar is made (the window places it).
  TEditorStatusBar(TEditorStatusBarHost& AHost, T2DDrawPanel& APanel,
                   const TRspDownPaperProject& AProjectInfo, QWidget& AOwner, QWidget* AParent);
  ~TEditorStatusBar();
  TEditorStatusBar(const TEditorStatusBar&) = delete;
  TEditorStatusBar& operator=(const TEditorStatusBar&) = delete;

  // The zoom button's menu; made with the window's other menus.
  void BuildMenus();

  // 0: the project's creator line on the canvas; 257: invalid project type; other: a load error.
  void ShowProjectState(int ACode);
  // The tip about the current sheet (no right to edit, hidden); nothing for another sheet.
  void UpdateTipInfo(TSketraLayer* ASheet);
  // The zoom button shows the view's scale.
  void DoScaleChanged();
  // The zoom button's menu, opening upwards from the bottom bar.
  void BtnSacleNumClick();
  void BtnSacleNumGetDropMenuPos(QWidget* Sender, QPoint& APos);

  TXGPanel* PanelBottom() const { return FPanelBottom; }
  TXGToolButton* BtnSacleNum() const { return FBtnSacleNum; }
  TXGSkinLine* Bevel() const { return FBevel; }
  QLabel* LbTipInfo() const { return FLbTipInfo; }
  QProgressBar* Gauge() const { return FGauge; }
  // The parent of the view's horizontal scroll bar.
  TXGPanel* PlHorzScrollBar() const { return FPlHorzScrollBar; }
  TXGPopupMenu* PpMenuSacle() const { return FPpMenuSacle.get(); }

 private:
  void BuildBottomBar(QWidget* AParent);
  TSketraLayer* CurrentSheet() const;

  TEditorStatusBarHost& FHost;
  T2DDrawPanel& FDrawPanel;
  const TRspDownPaperProject& FProjectInfo;
  QWidget& FOwner;

  std::unique_ptr<TXGPopupMenu> FPpMenuSacle;
  TXGPanel* FPanelBottom = nullptr;
  TXGToolButton* FBtnSacleNum = nullptr;
  TXGSkinLine* FBevel = nullptr;
  QLabel* FLbTipInfo = nullptr;
  QProgressBar* FGauge = nullptr;
  TXGPanel* FPlHorzScrollBar = nullptr;
};
