#pragma once

#include <QColor>
#include <QCursor>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "editor/TEditorMarkup.h"
#include "platform/raster/TColor32.h"
#include "records/SketraEnums.h"

class QWidget;
class T2DDrawPanel;
class TSheetHolds;
class TSketraLayer;
class TXGColorButton;
class TXGMenuItem;
class TXGPanel;
class TXGPopupMenu;
class TXGToolButton;

// What the tool bar asks of the rest of the window.
class TEditorToolBarHost {
 public:
  virtual ~TEditorToolBarHost() = default;

  virtual TSketraLayer* CurrentSheet() const = 0;
  // The project has loaded: sheets can be made and worked on.
  virtual bool IsAllowWork() const = 0;
  virtual TSketraLayer* CreateNewSketra(TColor32 AColor) = 0;
  virtual void btnSavePicClick() = 0;
  virtual void BtnCopyToCloudClick() = 0;
  // The bottom bar's tip about the sheet.
  virtual void UpdateTipInfo(TSketraLayer* ASheet) = 0;
  virtual void MarkupListChanged() = 0;
  virtual void ShowMarkupList(bool AShow) = 0;
  virtual void ExportMarkupClick(TExportKind AKind) = 0;
};

// The caption bar's buttons, the left tool bar (tools, colours, widths), the system and pen-kind
// menus and the editor's cursors; keeps every button in step with the current sheet.
class TEditorToolBar {
 public:
  // AOwner: the window, which owns the menus and the boxes; AHostPanel: its client area, where the
  // caption buttons sit; ACaptionHeight and ATitleColor: the caption bar's. The caption buttons are
  // made here.
  TEditorToolBar(TEditorToolBarHost& AHost, T2DDrawPanel& APanel, TSheetHolds& AHolds, QWidget& AOwner,
                 QWidget& AHostPanel, int ACaptionHeight, const QColor& ATitleColor);
  ~TEditorToolBar();
  TEditorToolBar(const TEditorToolBar&) = delete;
  TEditorToolBar& operator=(const TEditorToolBar&) = delete;

  // The window is built in this order: the left bar's panel (the window places it), its buttons, the
  // menus, the buttons' handlers; the skin once everything is there.
  TXGPanel* BuildPlToolBar(QWidget* AParent);
  // Every tool, colour and width button of the left bar, with its name, place and Tag.
  void BuildToolBar();
  void BuildMenus();
  // The handler of every tool, colour, width and caption button.
  void ConnectButtons();
  void InitSkin();

  // Enabled, pressed, colour and width state of every button from the current sheet.
  void UpdateControl();

  // A tool button: the draw style in the low byte of its Tag.
  void btnPencilPicClick(QWidget* Sender);
  void btnFontPicClick(QWidget* Sender);
  // A double click on a shape, note or voice tool: the tool stays after each item until another tool
  // is chosen or Esc is pressed. A single click gives the one item and the move tool after it.
  void btnToolDblClick(QWidget* Sender);
  // The picture tool: back to the move tool, then a picture chosen in the open dialog is placed.
  void btnPictureClick(QWidget* Sender);
  // A pen kind item ("像素画笔", "矢量画笔"): the pen button selects that kind from now on.
  void PenStyleClick(TXGMenuItem* AItem);
  // A text kind item ("彩色文本", "圆角矩形标注", "椭圆标注"): the coloured text button places that
  // kind from now on.
  void TextStyleClick(TXGMenuItem* AItem);
  // A colour (pen colour index): the selected item's colour, else the sheet's pen colour; the sheet is
  // marked modified either way. Nothing without a current sheet.
  void ColorBtnClick(QWidget* Sender);
  void ApplyPenColor(T2DPenColor AColor);
  // A width in pixels: the selected item's width (the sheet then is modified), else the sheet's pen
  // width (1, 3 or 6; any other gives the thinnest). Nothing without a current sheet.
  void BtnThickness1Click(QWidget* Sender);
  void ApplyPenWidth(int AWidth);
  void btnUndoPicClick();
  void btnBackPicClick();
  // Undo or redo on the current sheet, then the frame, the view and the buttons follow.
  void StepHistory(void (TSketraLayer::*AStep)());
  // New sheet: asks for its colour; refused with a message before the project has loaded.
  void BtnPaperPicClick();
  // The system menu: which items are enabled, and "样式设置", "麦克风设置".
  void ppMenuSystemPopup();
  void mnStyleClick();
  void mnMicSettingClick();

  TXGPanel* PlToolBar() const { return FPlToolBar; }
  TXGToolButton* BtnSave() const { return FBtnSave; }
  TXGToolButton* BtnUndo() const { return FBtnUndo; }
  TXGToolButton* BtnBack() const { return FBtnBack; }
  TXGToolButton* BtnHand() const { return FBtnHand; }
  // Letter keys of the shortcut table and their buttons.
  const std::vector<std::pair<int, TXGToolButton*>>& QuickButtons() const { return FQuickButtons; }
  TXGPopupMenu* PpMenuSystem() const { return FPpMenuSystem.get(); }
  TXGPopupMenu* PpMenuPenStyle() const { return FPpMenuPenStyle.get(); }
  TXGPopupMenu* PpMenuTextStyle() const { return FPpMenuTextStyle.get(); }
  // Letter keys that choose a kind of a button's kind menu (and so the button's tool); they come
  // before the buttons' letters.
  struct TQuickKind {
    int Letter;
    TXGToolButton* Button;
    TXGMenuItem* Item;
  };
  const std::vector<TQuickKind>& QuickKinds() const { return FQuickKinds; }
  // The system menu's "样式设置", enabled by ppMenuSystemPopup.
  TXGMenuItem* MnStyle() const { return FMnStyle; }
  // The editor's cursors by number (1 eyedropper ... 7 text box); the arrow for another number.
  QCursor EditorCursor(int AId) const;
  // The button's draw style (low byte) or control kind (the value less 90).
  static int TagOf(const QWidget* AButton);
  // The left and bottom bars' colour.
  static QColor ToolBarColor();

 private:
  void BuildCaptionButtons();
  void LoadToolButtonIcons(TXGToolButton* AButton, const QColor& ABarColor);
  // The icons of the skin's pictures ABase.png and ABase_F.png (disabled).
  static void LoadIcons(TXGToolButton* AButton, const QString& ABase);
  // A kind menu's item chosen: its button takes the kind's Tag, hint and icons, then acts as clicked.
  void ChooseKind(TXGToolButton* AButton, TXGPopupMenu& AMenu, TXGMenuItem* AItem);
  void SetThicknessDown(int AWidth);
  TSketraLayer* CurrentSheet() const;

  TEditorToolBarHost& FHost;
  T2DDrawPanel& FDrawPanel;
  TSheetHolds& FHolds;
  QWidget& FOwner;
  QWidget& FHostPanel;
  const int FCaptionHeight;
  const QColor FTitleColor;

  std::unique_ptr<TXGPopupMenu> FPpMenuSystem;
  std::unique_ptr<TXGPopupMenu> FPpMenuPenStyle;
  std::unique_ptr<TXGPopupMenu> FPpMenuTextStyle;
  std::vector<TQuickKind> FQuickKinds;
  // The system menu's "保存" and "样式设置", enabled when the menu opens.
  TXGMenuItem* FMnSave = nullptr;
  TXGMenuItem* FMnStyle = nullptr;
  std::array<QCursor, 7> FCursors;

  // Caption bar.
  TXGToolButton* FBtnPaper = nullptr;
  TXGToolButton* FBtnSave = nullptr;
  TXGToolButton* FBtnUndo = nullptr;
  TXGToolButton* FBtnBack = nullptr;
  // Left bar.
  TXGPanel* FPlToolBar = nullptr;
  TXGToolButton* FBtnHand = nullptr;
  TXGToolButton* FBtnPencil = nullptr;
  TXGToolButton* FBtnColorFont = nullptr;
  TXGToolButton* FBtnPicture = nullptr;
  TXGToolButton* FBtnCopyToCloud = nullptr;
  // Letter keys of the shortcut table and their buttons.
  std::vector<std::pair<int, TXGToolButton*>> FQuickButtons;
  // The tool buttons whose enabled state follows the current sheet (all but the hand).
  std::vector<TXGToolButton*> FSheetTools;
  std::array<TXGColorButton*, 6> FColorButtons{};
  std::array<TXGToolButton*, 3> FThicknessButtons{};
};
