#include "uikit/TVclMinDlgForm.h"

#include <QKeyEvent>

#include "host/TOstrelSkinMgr.h"

TVclMinDlgForm::TVclMinDlgForm(QWidget* parent) : TVclTitleForm(parent) {
  FTitleCtl->hide();
  FIsShowFormIcon = false;
  FBtnClose = new TXGToolButton(FHost);
  FBtnClose->resize(16, 16);
  FBtnClose->SetShowFrame(false);
  FBtnClose->SetRadius(0);
  FBtnClose->setToolTip(QStringLiteral("关闭"));
  const QString path = TOstrelSkinMgr::Instance().FormWhitePath();
  FBtnClose->SetDefaultIcon(XGLoadPicture(path + QStringLiteral("Close.png")));
  FBtnClose->OnClick = [this](QWidget*) { close(); };
  setFocusPolicy(Qt::StrongFocus);
  PlaceCloseButton();
}

void TVclMinDlgForm::PlaceCloseButton() {
  FBtnClose->move(width() - 16 - 2, 2);
}

void TVclMinDlgForm::DoInitFormFinish() {
  TVclTitleForm::DoInitFormFinish();
  FTitleCtl->hide();
  SetBorderColor(FTitleColor);
  FHost->SetFixColor(FTitleColor);
  FBtnClose->SetColor(FTitleColor);
  FBtnClose->SetFrameColor(FTitleColor);
  FBtnClose->SetHotFrameColor(FTitleColor);
  FBtnClose->SetHotBkColor(FTitleColor);
  PlaceCloseButton();
  FHost->SetFixHeight(18);
  FHost->SetShowFrame(true);
  FHost->SetFrameColor(XGColor(0x928377));
  FTitleFontColor = XGColor(0x464646);
  FHost->update();
}

void TVclMinDlgForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  TVclTitleForm::keyPressEvent(e);
}

void TVclMinDlgForm::resizeEvent(QResizeEvent* e) {
  TVclTitleForm::resizeEvent(e);
  PlaceCloseButton();
}
