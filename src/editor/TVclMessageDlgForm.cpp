#include "editor/TVclMessageDlgForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "editor/DialogOwner.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/TXGCheckBox.h"
#include "uikit/XGShape.h"

namespace {
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 24;
// Where the kit's dialog puts its cancel button: right end of the bottom bar.
constexpr int kCancelRightGap = 12;
constexpr int kButtonGap = 8;
// "保存并退出" needs more room than the two-character answers.
constexpr int kWideButtonWidth = 90;

bool HasCancel(TDialogType AType) {
  return AType == DT_Ask_OKCANCEL || AType == DT_Ask_YESNO || AType == DT_Ask_YESNOMul ||
         AType == DT_Ask_SaveDiscardCancel;
}
}  // namespace

TVclMessageDlgForm::TVclMessageDlgForm(QWidget* AOwner) : TVclDialogForm(AOwner) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("提示信息"));
  resize(335, 150);
  FImgIcon = new QLabel(FClientPanel);
  FImgIcon->setGeometry(15, 25, 36, 36);
  FImgIcon->setAlignment(Qt::AlignCenter);
  FLbInfo = new QLabel(FClientPanel);
  FLbInfo->setGeometry(62, 8, 261, 69);
  FLbInfo->setWordWrap(true);
  FLbInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FLbInfo->setAutoFillBackground(true);
  QPalette pal = FLbInfo->palette();
  pal.setColor(QPalette::Window, Qt::white);
  FLbInfo->setPalette(pal);
  FCbMulti = new TXGCheckBox(FBottomPanel);
  FCbMulti->SetCaption(QStringLiteral("后续冲突都执行此操作"));
  FCbMulti->move(12, (38 - 20) / 2);
  FCbMulti->hide();
  FBtnDiscard = new TXGBitBtn(FBottomPanel);
  FBtnDiscard->setObjectName(QStringLiteral("BtnDiscard"));
  FBtnDiscard->SetCaption(QStringLiteral("不保存"));
  FBtnDiscard->OnClick = [this](QWidget*) { BtnDiscardClick(); };
  FBtnDiscard->hide();
  // Tab order: the answer buttons first, left to right, so Enter answers as the focused button says.
  setTabOrder(FBtnOk, FBtnDiscard);
  setTabOrder(FBtnDiscard, FBtnCancle);
  setTabOrder(FBtnCancle, FCbMulti);
}

QString TVclMessageDlgForm::DefaultTitle(TDialogType AType) {
  switch (AType) {
    case DT_Hint:
    case DT_Ask_YesMul:
      return QStringLiteral("提示");
    case DT_Warning:
      return QStringLiteral("警告");
    case DT_Error:
      return QStringLiteral("错误");
    case DT_Ask_OKCANCEL:
    case DT_Ask_YESNO:
    case DT_Ask_YESNOMul:
    case DT_Ask_SaveDiscardCancel:
      return QStringLiteral("询问");
  }
  return QStringLiteral("提示");
}

void TVclMessageDlgForm::Setup(const QString& AMsg, TDialogType AType, bool AIsWarning,
                               const QString& ATitle) {
  FMsg = AMsg;
  FTitle = ATitle;
  FIsWarning = AIsWarning;
  FDialogType = AType;
  FDialogResult = DR_None;
  if (FTitle.isEmpty()) FTitle = DefaultTitle(AType);
  setWindowTitle(FTitle);
  FLbInfo->setText(FMsg);
  switch (AType) {
    case DT_Hint:
    case DT_Ask_YesMul:
      FIconType = dit_Hint;
      break;
    case DT_Warning:
      FIconType = dit_Warning;
      break;
    case DT_Error:
      FIconType = dit_Error;
      break;
    default:
      FIconType = AIsWarning ? dit_Warning : dit_Ask;
      break;
  }
  const QImage icon = XGLoadPicture(TOstrelSkinMgr::Instance().DialogIconFile(FIconType));
  FImgIcon->setPixmap(icon.isNull() ? QPixmap() : QPixmap::fromImage(icon));
  switch (AType) {
    case DT_Ask_OKCANCEL:
      FBtnOk->SetCaption(QStringLiteral("确定"));
      FBtnCancle->SetCaption(QStringLiteral("取消"));
      break;
    case DT_Ask_YESNO:
    case DT_Ask_YESNOMul:
      FBtnOk->SetCaption(QStringLiteral("是"));
      FBtnCancle->SetCaption(QStringLiteral("否"));
      break;
    case DT_Ask_SaveDiscardCancel:
      FBtnOk->SetCaption(QStringLiteral("保存并退出"));
      FBtnCancle->SetCaption(QStringLiteral("取消"));
      break;
    default:
      FBtnOk->SetCaption(QStringLiteral("确定"));
      break;
  }
  FBtnCancle->setVisible(HasCancel(AType));
  FBtnDiscard->setVisible(AType == DT_Ask_SaveDiscardCancel);
  FCbMulti->setVisible(AType == DT_Ask_YESNOMul || AType == DT_Ask_YesMul);
  LayoutButtons();
}

void TVclMessageDlgForm::LayoutButtons() {
  const int y = (38 - kButtonHeight) / 2;
  const int cancelLeft = FBottomPanel->width() - kButtonWidth - kCancelRightGap;
  FBtnCancle->setGeometry(cancelLeft, y, kButtonWidth, kButtonHeight);
  if (FDialogType == DT_Ask_SaveDiscardCancel) {
    const int discardLeft = cancelLeft - kButtonGap - kButtonWidth;
    FBtnDiscard->setGeometry(discardLeft, y, kButtonWidth, kButtonHeight);
    FBtnOk->setGeometry(discardLeft - kButtonGap - kWideButtonWidth, y, kWideButtonWidth, kButtonHeight);
    return;
  }
  const int okLeft = HasCancel(FDialogType) ? cancelLeft - kButtonGap - kButtonWidth : cancelLeft;
  FBtnOk->setGeometry(okLeft, y, kButtonWidth, kButtonHeight);
}

QPoint TVclMessageDlgForm::PlacementOver(const QRect& AOwner, const QSize& ABox, const QRect& AWorkArea) {
  const int left = AOwner.left() + HalfRounded(AOwner.width() - ABox.width());
  const int top = AOwner.top() + HalfRounded(AOwner.height() - ABox.height());
  const int lowest = AWorkArea.top() + AWorkArea.height() - ABox.height();
  const int leftmost = AWorkArea.left() + 20;
  if (top < lowest && left > leftmost) return {left, top};
  return {std::max(left, leftmost), std::min(top, lowest)};
}

void TVclMessageDlgForm::PlaceOver(QWidget* AOwner) {
  QWidget* owner = AOwner != nullptr ? AOwner->window() : nullptr;
  if (owner == nullptr) {
    CentreOnScreen(this);
    return;
  }
  QScreen* s = owner->screen() != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect wa = s != nullptr ? s->availableGeometry() : QRect(QPoint(0, 0), owner->frameGeometry().size());
  move(PlacementOver(owner->frameGeometry(), size(), wa));
  if (auto* form = dynamic_cast<TVclTitleForm*>(owner); form != nullptr && form->GetIsReDrawShadow())
    FShadowTimer.start();
}

void TVclMessageDlgForm::showEvent(QShowEvent* e) {
  TVclDialogForm::showEvent(e);
  FBtnOk->setFocus();
}

void TVclMessageDlgForm::BtnOkClick() {
  switch (FDialogType) {
    case DT_Ask_OKCANCEL:
      FDialogResult = DR_OK;
      break;
    case DT_Ask_YESNO:
    case DT_Ask_SaveDiscardCancel:
      FDialogResult = DR_Yes;
      break;
    case DT_Ask_YesMul:
    case DT_Ask_YESNOMul:
      FDialogResult = FCbMulti->Checked() ? DR_YESMul : DR_Yes;
      break;
    default:
      FDialogResult = DR_None;
      break;
  }
  SetModalResult(mrOk);
}

void TVclMessageDlgForm::BtnCancleClick() {
  switch (FDialogType) {
    case DT_Ask_OKCANCEL:
    case DT_Ask_SaveDiscardCancel:
      FDialogResult = DR_Cancel;
      break;
    case DT_Ask_YESNO:
      FDialogResult = DR_No;
      break;
    case DT_Ask_YESNOMul:
      FDialogResult = FCbMulti->Checked() ? DR_NoMul : DR_No;
      break;
    default:
      // No cancel button in the other kinds: nothing to answer.
      return;
  }
  SetModalResult(mrCancel);
}

void TVclMessageDlgForm::BtnDiscardClick() {
  if (FDialogType != DT_Ask_SaveDiscardCancel) return;
  FDialogResult = DR_No;
  SetModalResult(mrCancel);
}

bool TVclMessageDlgForm::DialogKeyDown(QKeyEvent* AKey) {
  if (AKey->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  const int key = AKey->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      focusWidget() == FBtnDiscard && FBtnDiscard->isVisible()) {
    BtnDiscardClick();
    return true;
  }
  return TVclDialogForm::DialogKeyDown(AKey);
}

TDialogResult ShowMessageDlg(const QString& AMsg, TDialogType AType, QWidget* AOwner, bool AIsWarning,
                             const QString& ATitle) {
  QWidget* owner = ResolveDialogOwner(AOwner);
  // On the heap and guarded: an owner freed while the box runs takes the box with it.
  QPointer<TVclMessageDlgForm> box = new TVclMessageDlgForm(owner);
  box->Setup(AMsg, AType, AIsWarning, ATitle);
  box->PlaceOver(owner);
  box->ShowModal();
  if (box.isNull()) return DR_None;
  const TDialogResult result = box->DialogResult();
  delete box.data();
  return result;
}
