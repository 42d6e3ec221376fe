#include "editor/TfrmEraserSize.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSlider>

#include "editor/DialogOwner.h"
#include "editor/TfrmSetPenStyte.h"
#include "editor/ToolWindowEvents.h"
#include "sheets/TSketraLayer.h"

namespace {
QPointer<TfrmEraserSize>& OpenForm() {
  static QPointer<TfrmEraserSize> form;
  return form;
}

// The kit has no slider: a plain one in the skin's colours.
const char* const kSliderStyle =
    "QSlider::groove:horizontal { height: 4px; background: #DFCBBB; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #00A9E8; border-radius: 2px; }"
    "QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px;"
    " background: #FFFFFF; border: 1px solid #00A9E8; }"
    "QSlider::handle:horizontal:hover { background: #E8F6FD; }";
}  // namespace

TfrmEraserSize::TfrmEraserSize(TSketraLayer* APaperLayer, QWidget* AParent)
    : TVclMinDlgForm(AParent), FPaperLayer(APaperLayer) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("橡皮擦设置"));
  FIsDrawCaption = false;
  resize(240, 75);
  FBtnClose->hide();
  auto* caption = new QLabel(QStringLiteral("半径大小"), FHost);
  caption->move(16, 13);
  caption->adjustSize();
  FLabEraserSize = new QLabel(FHost);
  FLabEraserSize->setGeometry(183, 13, 43, caption->height());
  FLabEraserSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FTbEraserSize = new QSlider(Qt::Horizontal, FHost);
  FTbEraserSize->setGeometry(13, 32, 213, 24);
  FTbEraserSize->setRange(1, 60);
  FTbEraserSize->setPageStep(1);
  FTbEraserSize->setSingleStep(1);
  FTbEraserSize->setStyleSheet(QString::fromLatin1(kSliderStyle));
  QObject::connect(FTbEraserSize, &QSlider::valueChanged, this, [this] { TbEraserSizeChange(); });
  if (FPaperLayer != nullptr) FTbEraserSize->setValue(FPaperLayer->GetEraserSize());
  FLabEraserSize->setText(QStringLiteral("%1像素").arg(FTbEraserSize->value()));
}

TfrmEraserSize::~TfrmEraserSize() {
  if (OpenForm().data() == this) OpenForm() = nullptr;
}

void TfrmEraserSize::DoInitFormFinish() {
  TVclMinDlgForm::DoInitFormFinish();
  FHost->SetFixHeight(0);
  FBtnClose->hide();
}

void TfrmEraserSize::TbEraserSizeChange() {
  FLabEraserSize->setText(QStringLiteral("%1像素").arg(FTbEraserSize->value()));
  if (FPaperLayer != nullptr) FPaperLayer->UpdateEraserRadius(FTbEraserSize->value());
}

void TfrmEraserSize::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_G && !e->isAutoRepeat()) {
    close();
    return;
  }
  TVclMinDlgForm::keyReleaseEvent(e);
}

void TfrmEraserSize::closeEvent(QCloseEvent* e) {
  TVclMinDlgForm::closeEvent(e);
  if (!e->isAccepted()) return;
  if (OpenForm().data() == this) OpenForm() = nullptr;
  if (const auto& closed = ToolWindowEvents().OnClosed) closed();
}

void ShowEraserSizeDlg(TSketraLayer* APaperLayer) {
  if (TfrmEraserSize* open = OpenForm().data()) {
    open->raise();
    open->activateWindow();
    return;
  }
  if (APaperLayer == nullptr) return;
  auto* form = new TfrmEraserSize(APaperLayer, DefaultDialogOwner());
  OpenForm() = form;
  PlaceBesidePointer(form);
  form->show();
  form->activateWindow();
}

void CloseEraserSizeDlg() {
  if (TfrmEraserSize* open = OpenForm().data()) open->close();
}

bool IsEraserSizeDlgShowing() {
  return !OpenForm().isNull();
}

TfrmEraserSize* EraserSizeDlg() {
  return OpenForm().data();
}

void CloseToolWindowsOf(TSketraLayer* ASheet) {
  if (TfrmEraserSize* e = OpenForm().data(); e != nullptr && e->PaperLayer() == ASheet) e->close();
  if (TfrmSetPenStyte* p = PenStyteDlg(); p != nullptr && p->PaperLayer() == ASheet) p->close();
}
