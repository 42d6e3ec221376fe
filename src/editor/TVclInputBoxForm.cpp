#include "editor/TVclInputBoxForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "editor/DialogOwner.h"
#include "uikit/TXGEdit.h"

TVclInputBoxForm::TVclInputBoxForm(QWidget* AOwner) : TVclDialogForm(AOwner) {
  setWindowTitle(QStringLiteral("输入框"));
  resize(300, 150);
  FLbHint = new QLabel(FClientPanel);
  FLbHint->move(20, 15);
  FEdtText = new TXGEdit(FClientPanel);
  FEdtText->setGeometry(19, 36, 263, 24);
  setTabOrder(FEdtText, FBtnOk);
  setTabOrder(FBtnOk, FBtnCancle);
}

void TVclInputBoxForm::Setup(const QString& ACaption, const QString& AHint, const QString& AText,
                             int AMaxLength) {
  FEdtText->SetMaxLength(AMaxLength);
  setWindowTitle(ACaption);
  FLbHint->setText(AHint);
  FLbHint->adjustSize();
  if (AHint.isEmpty()) FEdtText->move(19, 36 - 6);
  FEdtText->SetText(AText);
}

void TVclInputBoxForm::PlaceOver(QWidget* AOwner, bool AIsEditor) {
  QWidget* owner = AOwner != nullptr ? AOwner->window() : nullptr;
  if (owner == nullptr) {
    CentreOnScreen(this);
    return;
  }
  const QRect o = owner->frameGeometry();
  if (AIsEditor) {
    const int left = o.left() + 15;
    move(left > 0 ? left : 0, o.top() + HalfRounded(o.height() - height()));
  } else {
    move(o.left() + HalfRounded(o.width() - width()), o.top() + HalfRounded(o.height() - height()));
  }
}

QString TVclInputBoxForm::Text() const {
  return FEdtText->Text();
}

void TVclInputBoxForm::showEvent(QShowEvent* e) {
  TVclDialogForm::showEvent(e);
  FEdtText->setFocus();
}

void TVclInputBoxForm::BtnOkClick() {
  FConfirmed = true;
  SetModalResult(mrOk);
}

bool TVclInputBoxForm::DialogKeyDown(QKeyEvent* AKey) {
  const int key = AKey->key();
  if (key == Qt::Key_Escape) {
    close();
    return true;
  }
  // The focus child, not hasFocus(): the answer must not wait for the window to become active.
  if (focusWidget() == FEdtText->Editor()) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      BtnOkClick();
      return true;
    }
    // Every other key, space included, is typing.
    return false;
  }
  if (key == Qt::Key_Space) return false;
  return TVclDialogForm::DialogKeyDown(AKey);
}

bool ShowInputBox(const QString& ACaption, const QString& AHint, QString& AText, QWidget* AOwner,
                  int AMaxLength) {
  QWidget* owner = ResolveDialogOwner(AOwner);
  const bool isEditor = owner != nullptr && owner->window() == DefaultDialogOwner();
  QPointer<TVclInputBoxForm> box = new TVclInputBoxForm(owner);
  box->Setup(ACaption, AHint, AText, AMaxLength);
  box->PlaceOver(owner, isEditor);
  box->ShowModal();
  if (box.isNull()) return false;
  const bool confirmed = box->Confirmed();
  if (confirmed) AText = box->Text();
  delete box.data();
  return confirmed;
}
