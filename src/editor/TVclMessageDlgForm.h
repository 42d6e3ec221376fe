#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "host/TOstrelSkinMgr.h"
#include "uikit/TVclDialogForm.h"

class QLabel;
class TXGBitBtn;
class TXGCheckBox;

enum TDialogType {
  DT_Hint,
  DT_Warning,
  DT_Error,
  DT_Ask_OKCANCEL,
  DT_Ask_YESNO,
  DT_Ask_YesMul,
  DT_Ask_YESNOMul,
  // Unsaved work before closing: "保存并退出" (DR_Yes), "不保存" (DR_No), "取消" (DR_Cancel).
  DT_Ask_SaveDiscardCancel,
};

enum TDialogResult { DR_None, DR_Yes, DR_No, DR_OK, DR_Cancel, DR_YESMul, DR_NoMul };

// The skinned message box: an icon, the message and one or two buttons, with a check box
// "后续冲突都执行此操作" for the kinds that answer for the following cases too. Closing it any other
// way than by its buttons leaves DR_None.
class TVclMessageDlgForm : public TVclDialogForm {
 public:
  explicit TVclMessageDlgForm(QWidget* AOwner = nullptr);

  // Message, kind, warning flag and title (empty: the kind's own title); sets texts, icon and buttons.
  void Setup(const QString& AMsg, TDialogType AType, bool AIsWarning, const QString& ATitle);
  // Places the box over its owner (none: centred on the screen); follows the shadow of an owner that
  // keeps redrawing its own.
  void PlaceOver(QWidget* AOwner);

  TDialogType DialogType() const { return FDialogType; }
  TDialogResult DialogResult() const { return FDialogResult; }
  const QString& Title() const { return FTitle; }
  TDialogIconType IconType() const { return FIconType; }
  QLabel* LbInfo() const { return FLbInfo; }
  QLabel* ImgIcon() const { return FImgIcon; }
  TXGCheckBox* CbMulti() const { return FCbMulti; }
  // The middle answer of a box that offers three ("不保存"); hidden in the others.
  TXGBitBtn* BtnDiscard() const { return FBtnDiscard; }

  int GetWindowButtons() override { return 1; }
  bool IsDesktopParented() override { return false; }
  void BtnOkClick() override;
  void BtnCancleClick() override;
  void BtnDiscardClick();
  // Esc always closes without an answer, also where OK is the only button.
  bool DialogKeyDown(QKeyEvent* AKey) override;

  // The kind's own title.
  static QString DefaultTitle(TDialogType AType);
  // Where a box of size ABox goes over an owner window at AOwner, in a work area AWorkArea: centred on
  // the owner, but kept above the bottom of the work area and at least 20 pixels from its left edge.
  static QPoint PlacementOver(const QRect& AOwner, const QSize& ABox, const QRect& AWorkArea);

 protected:
  void showEvent(QShowEvent* e) override;
  void LayoutButtons() override;

 private:
  QString FMsg;
  QString FTitle;
  bool FIsWarning = false;
  TDialogType FDialogType = DT_Hint;
  TDialogResult FDialogResult = DR_None;
  TDialogIconType FIconType = dit_Hint;
  QLabel* FImgIcon;
  QLabel* FLbInfo;
  TXGCheckBox* FCbMulti;
  TXGBitBtn* FBtnDiscard;
};

// Shows the message box modally and returns the answer. AOwner: the window it belongs to (none: the
// editor window recorded by SetDefaultDialogOwner, else the active window).
TDialogResult ShowMessageDlg(const QString& AMsg, TDialogType AType, QWidget* AOwner = nullptr,
                             bool AIsWarning = false, const QString& ATitle = QString());
