#include "editor/TfrmSetPaperColor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include "editor/DialogOwner.h"
#include "host/TOstrelSkinMgr.h"
#include "uikit/TXGImageButton.h"

namespace {
QPointer<TfrmSetPaperColor>& OpenForm() {
  static QPointer<TfrmSetPaperColor> form;
  return form;
}
}  // namespace

TfrmSetPaperColor::TfrmSetPaperColor(QWidget* AOwner) : TVclMinDlgForm(AOwner) {
  setWindowTitle(QStringLiteral("选择硫酸纸颜色"));
  resize(290, 141);
  SetTitleColor(XGColor(0xE3D4CA));
  FHost->SetLineColor(XGColor(0xC8B9B0));
  const QString img = TOstrelSkinMgr::Instance().EditorImgPath();
  FBtnClose->SetDefaultIcon(XGLoadPicture(img + QStringLiteral("LightBox-Close.png")));
  FBtnClose->SetHotIcon(XGLoadPicture(img + QStringLiteral("LightBox-CloseHover.png")));
  FBtnYellow = MakeButton(23, QStringLiteral("yellowLayer"), YellowColor);
  FBtnWhite = MakeButton(107, QStringLiteral("WhiteLayer"), WhiteColor);
  FBtnBlue = MakeButton(192, QStringLiteral("buleLayer"), BlueColor);
}

TXGButton* TfrmSetPaperColor::MakeButton(int ALeft, const QString& AName, quint32 AColor) {
  const QString img = TOstrelSkinMgr::Instance().EditorImgPath();
  auto* b = new TXGButton(FHost);
  b->setGeometry(ALeft, 33, 77, 87);
  b->SetShowFrame(false);
  b->SetIsHotFrame(false);
  // The buttons lie on the host's colour.
  b->SetColor(BkGroundColor());
  b->SetRadiuColor(BkGroundColor());
  b->SetHotBkColor(BkGroundColor());
  b->SetIconCenter(true);
  b->SetDefaultIcon(XGLoadPicture(img + AName + QStringLiteral(".png")));
  b->SetHotIcon(XGLoadPicture(img + AName + QStringLiteral("-hot.png")));
  b->OnClick = [this, AColor](QWidget*) {
    FSelectColor = AColor;
    FCancel = false;
    close();
  };
  return b;
}

void TfrmSetPaperColor::DoInitFormFinish() {
  TVclMinDlgForm::DoInitFormFinish();
  FHost->SetLineColor(XGColor(0xC8B9B0));
}

void TfrmSetPaperColor::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_N && !e->isAutoRepeat()) {
    close();
    return;
  }
  TVclMinDlgForm::keyReleaseEvent(e);
}

TfrmSetPaperColor* PaperColorForm() {
  return OpenForm().data();
}

bool SelectPaperColor(quint32& AColor) {
  if (TfrmSetPaperColor* open = OpenForm().data()) {
    open->raise();
    open->activateWindow();
    return false;
  }
  QWidget* owner = DefaultDialogOwner();
  QPointer<TfrmSetPaperColor> form = new TfrmSetPaperColor(owner);
  OpenForm() = form;
  const QRect area = owner != nullptr ? owner->window()->frameGeometry()
                     : QGuiApplication::primaryScreen() != nullptr
                         ? QGuiApplication::primaryScreen()->availableGeometry()
                         : QRect();
  if (area.isValid()) form->move(area.center() - form->rect().center());
  form->ShowModal();
  if (form.isNull()) return false;
  const bool chosen = !form->Cancel();
  if (chosen) AColor = form->SelectColor();
  delete form.data();
  OpenForm() = nullptr;
  return chosen;
}
