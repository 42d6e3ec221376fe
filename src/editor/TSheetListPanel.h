#pragma once

#include <QCursor>
#include <QImage>
#include <QString>
#include <memory>

#include "editor/TSheetListSettings.h"
#include "platform/raster/TColor32.h"

class QPainter;
class QPoint;
class QRect;
class QObject;
class QWidget;
class T2DDrawPanel;
class TPaintBox32Ex;
class TPaperListBox;
class TRspDownPaperProject;
class TSheetHolds;
class TSketraCloud;
class TSketraLayer;
class TXGGroupBox;
class TXGMenuItem;
class TXGPanel;
class TXGPopupMenu;
class TXGScrollBar;
class TXGToolButton;
class TWashStrengthBar;

// What the sheet list calls of the rest of the window: the buttons and the tip that follow the
// current sheet, the project line, the markup list, the cursors, the user, the host's pending
// removals, the drafts and the new-sheet command.
class TSheetListHost {
 public:
  virtual ~TSheetListHost() = default;

  virtual void UpdateControl() = 0;
  virtual void UpdateTipInfo(TSketraLayer* ASheet) = 0;
  virtual void ShowProjectState(int ACode) = 0;
  virtual TSketraLayer* CurrentSheet() const = 0;
  virtual void MarkupListChanged() = 0;
  virtual QCursor EditorCursor(int AId) const = 0;
  virtual qint32 MyOstrelID() const = 0;
  // The host removed the sheet of that cloud id while it was held: it goes once the hold ends.
  virtual bool IsRemovalPending(qint32 APaperID) const = 0;
  virtual void DropDraft(TSketraLayer* ASheet) = 0;
  virtual void BtnPaperPicClick() = 0;
};

// The sheet list panel (its group box, rows, scroll bar, close and show buttons, and the row menu),
// the commands on the sheet stack that keep it in step (new sheet, current sheet, reorder, rename,
// delete, re-download), and the per-project settings it reads and writes.
class TSheetListPanel : private TSheetListSettingsHost {
 public:
  // AOwner: the window, owner of the boxes and the frame the panel is placed in; AParent: the widget
  // the panel and its show button lie on; ADrawArea: the drawing area the panel stands over.
  TSheetListPanel(QWidget& AOwner, QWidget& AParent, QWidget& ADrawArea, TPaintBox32Ex& APaintBox,
                  T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud, const TRspDownPaperProject& AProjectInfo,
                  TSheetHolds& AHolds, TSheetListHost& AHost);
  ~TSheetListPanel() override;
  TSheetListPanel(const TSheetListPanel&) = delete;
  TSheetListPanel& operator=(const TSheetListPanel&) = delete;

  // The per-project settings ("paper.ini" and "<project id>.ini" in the project folder).
  TSheetListSettings& Settings() { return FSettings; }

  // A new local sheet of that colour, named "硫酸纸" and the next free number; it becomes current.
  TSketraLayer* CreateNewSketra(TColor32 AColor);
  // Makes the sheet current; when it already is and AVisible is false, the topmost shown sheet becomes
  // current instead. The sheets stay stacked in list order.
  void SelectPaperLayer(TSketraLayer* ASheet, bool AVisible) override;
  // No sheet but the one at sheet-list index ASkipIndex (-1: none) is named AName.
  bool IsPaperNameUnique(const QString& AName, int ASkipIndex) const;

  // The sheet list shown or hidden (Tab, the list's show button).
  void ShowPaperList(bool AShow);
  bool IsShowPaperList() const { return FIsShowPaperList; }
  // Reorder commands on the selected sheet-list row; they keep the current sheet.
  void nTopClick();
  void nBottomClick();
  void nUpClick();
  void nDownClick();
  // The selected row of the sheet list, -1 for none.
  int SelectedPaperRow() const { return FSelectedRow; }
  int NewIndex() const { return FNewIndex; }
  int LastIndex() const override { return FLastIndex; }
  void SetLastIndex(int AValue) override { FLastIndex = AValue; }

  // The points where the rest of the window keeps the panel in step.
  void LayoutPaperList();
  void RefreshPaperList();
  void SelectLastIndex();

  TXGGroupBox* GBPaperList() const { return FGBPaperList; }
  TPaperListBox* PaperListBox() const { return FPaperListBox; }
  TXGScrollBar* ScrollBarPaperList() const { return FScrollBarPaperList; }
  TXGToolButton* BtnClose() const { return FBtnClose; }
  TXGPanel* PnlShowPaperList() const { return FPnlShowPaperList; }
  TXGToolButton* BtnShowPaperList() const { return FBtnShowPaperList; }
  TXGPopupMenu* PpMenuPaper() const { return FPpMenuPaper.get(); }
  // The sheet shown in a row (row 0 is the top sheet), null outside the list.
  TSketraLayer* PaperOfRow(int ARow) const override;
  void btnShowPaperListClick();
  void BtnCloseClick();
  // The first time the panel opens: its colours, the eye pictures and the stored height.
  void InitPaperBox();
  void CheckPaperListBox();
  void PaperListBoxDrawNode(QPainter& ACanvas, int ARow, const QRect& ACellRect);
  // Positions are the list's own coordinates.
  void PaperListBoxMouseDown(Qt::MouseButton AButton, bool ADouble, const QPoint& APos);
  void PaperListBoxMouseMove(const QPoint& APos);
  void PaperListBoxMouseUp(Qt::MouseButton AButton, const QPoint& APos);
  bool PaperListBoxDragOver(QObject* ASource, const QPoint& APos);
  void PaperListBoxDragDrop(QObject* ASource, const QPoint& APos);
  bool PaperListBoxFocusChanging(int ANewRow);
  void PaperListBoxKeyDown(int AKey);
  // Enables the row menu's items for the selected row and the user's role.
  void ppMenuPaperPopup();
  void nRenamePaperClick();
  // Asks for a colour for the selected sheet; the service learns it first when it knows the sheet.
  void nRecolorPaperClick();
  void nDeletePaperClick();
  void nUpdateClick();
  // Height dragging at the panel's lower edge; AY in the panel's coordinates.
  void GBPaperListMouseDown(Qt::MouseButton AButton, int AY);
  void GBPaperListMouseMove(int AY);
  void GBPaperListMouseUp();
  int PaperBoxHeight() const override { return FPaperBoxHeight; }

  // The washes' strength control in the caption strip, and its value as the user keeps it (per user,
  // in "view.ini" of the user's folder). Read once the user is known.
  TWashStrengthBar* WashStrengthBar() const { return FWashStrengthBar; }
  void LoadWashStrength();
  void SaveWashStrength() const;
  QString ViewIniFile() const;
  // What the washes show at until the user chooses otherwise: twenty sheets of the chooser's colours
  // (alpha 75) leave about 30 % of the plan's contrast at 20 %, and nearly none at 100 %.
  static constexpr int kDefaultWashStrength = 20;

 private:
  // The panel: built with the window, set up the first time it opens.
  void BuildPaperList();
  void LayoutPaperBoxChildren();
  // Moves the sheet of the selected row to the draw panel index ATo; ARow is the row selected after.
  void MoveSelectedPaper(int ATo, int ARow);
  // What the settings ask of the window, passed on.
  void UpdateTipInfo(TSketraLayer* ASheet) override;
  TSketraLayer* CurrentSheet() const override;
  qint32 CloudUserID() const;

  QWidget& FOwner;
  QWidget& FParent;
  QWidget& FDrawArea;
  TPaintBox32Ex& FPaintBox;
  T2DDrawPanel& FDrawPanel;
  TSketraCloud& FCloud;
  const TRspDownPaperProject& FProjectInfo;
  TSheetHolds& FHolds;
  TSheetListHost& FHost;
  TSheetListSettings FSettings;

  int FNewIndex = 1;
  int FLastIndex = 0;
  int FSelectedRow = -1;
  bool FIsShowPaperList = false;
  // The sheet list panel's height, kept in "paper.ini".
  int FPaperBoxHeight = 380;
  TXGGroupBox* FGBPaperList = nullptr;
  TPaperListBox* FPaperListBox = nullptr;
  TXGScrollBar* FScrollBarPaperList = nullptr;
  TXGToolButton* FBtnClose = nullptr;
  TXGPanel* FPnlShowPaperList = nullptr;
  TXGToolButton* FBtnShowPaperList = nullptr;
  std::unique_ptr<TXGPopupMenu> FPpMenuPaper;
  TXGMenuItem* FNDeletePaper = nullptr;
  TXGMenuItem* FNRenamePaper = nullptr;
  TXGMenuItem* FNRecolorPaper = nullptr;
  TWashStrengthBar* FWashStrengthBar = nullptr;
  TXGMenuItem* FNPaperOrder = nullptr;
  TXGMenuItem* FNTop = nullptr;
  TXGMenuItem* FNBottom = nullptr;
  TXGMenuItem* FNUp = nullptr;
  TXGMenuItem* FNDown = nullptr;
  TXGMenuItem* FNNewPaper = nullptr;
  TXGMenuItem* FNUpdate = nullptr;
  QImage FAppearPicture;
  QImage FChooseBoxPicture;
  bool FPaperBoxInited = false;
  bool FPaperBoxChanging = false;
  int FStartX = 0;
  int FStartY = 0;
};
