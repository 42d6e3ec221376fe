#include "uikit/TVclDialogForm.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "uikit/TXGCheckBox.h"

TVclDialogForm::TVclDialogForm(QWidget* parent) : TVclTitleForm(parent) {
  auto* lay = new QVBoxLayout(FHost);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  FClientPanel = new TXGPanel(FHost);
  FClientPanel->SetShowFrame(false);
  FBottomPanel = new TXGPanel(FHost);
  FBottomPanel->SetShowFrame(false);
  FBottomPanel->SetColor(XGColor(0xFDF6E8));
  FBottomPanel->setFixedHeight(38);
  FBottomPanel->OnCustomDraw = [](QWidget* w, QPainter& p) {
    p.setPen(XGColor(0xE2DDD4));
    p.drawLine(0, 0, w->width() - 1, 0);
  };
  lay->addWidget(FClientPanel, 1);
  lay->addWidget(FBottomPanel);
  FBtnOk = new TXGBitBtn(FBottomPanel);
  FBtnOk->SetCaption(QStringLiteral("确定"));
  FBtnOk->resize(70, 24);
  FBtnOk->OnClick = [this](QWidget*) { BtnOkClick(); };
  FBtnCancle = new TXGBitBtn(FBottomPanel);
  FBtnCancle->SetCaption(QStringLiteral("取消"));
  FBtnCancle->resize(70, 24);
  FBtnCancle->OnClick = [this](QWidget*) { BtnCancleClick(); };
  LayoutButtons();
}

void TVclDialogForm::LayoutButtons() {
  const int y = (38 - 24) / 2;
  FBtnCancle->move(FBottomPanel->width() - 70 - 12, y);
  FBtnOk->move(FBottomPanel->width() - 2 * 70 - 12 - 10, y);
}

void TVclDialogForm::resizeEvent(QResizeEvent* e) {
  TVclTitleForm::resizeEvent(e);
  FHost->layout()->activate();
  LayoutButtons();
}

bool TVclDialogForm::DialogKeyDown(QKeyEvent* AKey) {
  const int key = AKey->key();
  const bool cancelShown = !FBtnCancle->isHidden();
  QWidget* focus = focusWidget();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (key == Qt::Key_Space && dynamic_cast<TXGCustomCheckBox*>(focus) != nullptr) return false;
    if (focus == FBtnOk || !cancelShown)
      BtnOkClick();
    else
      BtnCancleClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    if (cancelShown)
      close();
    else
      BtnOkClick();
    return true;
  }
  return false;
}

bool TVclDialogForm::eventFilter(QObject* watched, QEvent* e) {
  // Key preview: the form sees the keys of every control on it first.
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w != nullptr && w->window() == this && isVisible() && DialogKeyDown(static_cast<QKeyEvent*>(e)))
      return true;
  }
  return TVclTitleForm::eventFilter(watched, e);
}
