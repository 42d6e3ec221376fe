#include "editor/TfrmSetPenStyte.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "drawing/T2DDrawObjectItem.h"
#include "editor/DialogOwner.h"
#include "editor/ToolWindowEvents.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGToolButton.h"

namespace {
QPointer<TfrmSetPenStyte>& OpenForm() {
  static QPointer<TfrmSetPenStyte> form;
  return form;
}

constexpr int kDisabledShown[] = {0x7A7A7A, 0xFFFFFF, 0x7A7AFA, 0x7AFAFA, 0xFA7A7A, 0x7AB57A};

QLabel* Caption(QWidget* AParent, const QString& AText, int ALeft, int ATop) {
  auto* l = new QLabel(AText, AParent);
  l->move(ALeft, ATop);
  l->adjustSize();
  return l;
}
}  // namespace

QColor PenColorShown(T2DPenColor AColor) {
  return XGColor(PenColorPaletteValue(AColor));
}

QColor PenColorShownDisabled(T2DPenColor AColor) {
  return XGColor(kDisabledShown[AColor]);
}

void DrawWidthBar(QPainter& APainter, const QRect& AClip, int AWidth, bool AEnabled) {
  const int top = AClip.top() + (AClip.height() - AWidth) / 2;
  APainter.fillRect(QRect(AClip.left() + 8, top, AClip.width() - 16, AWidth),
                    AEnabled ? XGColor(0x47340D) : XGColor(0x9C9381));
}

TfrmSetPenStyte::TfrmSetPenStyte(TSketraLayer* APaperLayer, QWidget* AParent)
    : TVclMinDlgForm(AParent), FPaperLayer(APaperLayer) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("样式选择"));
  FIsDrawCaption = false;
  resize(210, 176);
  FBtnClose->hide();
  Caption(FHost, QStringLiteral("选择颜色："), 16, 16);
  for (int tag = 0; tag < 6; ++tag) {
    auto* b = new TXGColorButton(FHost);
    b->move(16 + 26 * tag, 37);
    const auto color = static_cast<T2DPenColor>(tag);
    b->SetColor(PenColorShown(color));
    b->SetDisabledColor(PenColorShownDisabled(color));
    b->OnClick = [b, color](QWidget*) {
      if (const auto& handler = ToolWindowEvents().OnColorClick) handler(b, color);
    };
    FColorButtons[tag] = b;
  }
  Caption(FHost, QStringLiteral("选择粗细："), 16, 63);
  const int tops[] = {85, 113, 143};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TXGToolButton(FHost);
    b->setGeometry(9, tops[i], 192, 26);
    const int width = Widths[i];
    // As the toolbar's width buttons: a hot frame and background, a pressed button shows its frame.
    b->SetFrameColor(XGColor(0xB2A185));
    b->SetHotFrameColor(XGColor(0xB2A185));
    b->SetIsHotBkColor(true);
    b->SetHotBkColor(XGColor(0xE1D4BB));
    b->SetIsDownFrame(true);
    b->SetShowFrame(false);
    b->OnCustomDraw = [width](QWidget* w, QPainter& p) { DrawWidthBar(p, w->rect(), width, w->isEnabled()); };
    b->OnClick = [this, b, width](QWidget*) {
      if (const auto& handler = ToolWindowEvents().OnWidthClick) handler(b, width);
      ShowPaperState();
    };
    FWidthButtons[i] = b;
  }
  ShowPaperState();
}

TfrmSetPenStyte::~TfrmSetPenStyte() {
  if (OpenForm().data() == this) OpenForm() = nullptr;
}

void TfrmSetPenStyte::DoInitFormFinish() {
  TVclMinDlgForm::DoInitFormFinish();
  // No caption strip: the window is all controls.
  FHost->SetFixHeight(0);
  FBtnClose->hide();
}

void TfrmSetPenStyte::ShowPaperState() {
  if (FPaperLayer == nullptr) return;
  QColor shown;
  int width = 0;
  if (T2DDrawObjectItem* item = FPaperLayer->GetSelection()) {
    // The item's colour text is a 32-bit ARGB number; only its red, green and blue are compared.
    const quint32 argb = static_cast<quint32>(item->PenColor().toLongLong());
    shown = QColor(qRed(argb), qGreen(argb), qBlue(argb));
    width = item->Thickness();
  } else {
    shown = PenColorShown(FPaperLayer->PenStyte()->PenColor());
    width = PenThicknessWidth(FPaperLayer->PenStyte()->PenThickness());
  }
  for (TXGColorButton* b : FColorButtons) {
    if (b->Color() == shown) {
      b->SetIsDown(true);
      break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (Widths[i] != width) continue;
    for (int j = 0; j < 3; ++j) FWidthButtons[j]->SetIsDown(j == i);
  }
  for (TXGToolButton* b : FWidthButtons) b->SetShowFrame(false);
}

void TfrmSetPenStyte::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_G && !e->isAutoRepeat()) {
    close();
    return;
  }
  TVclMinDlgForm::keyReleaseEvent(e);
}

void TfrmSetPenStyte::closeEvent(QCloseEvent* e) {
  TVclMinDlgForm::closeEvent(e);
  if (!e->isAccepted()) return;
  // The next request makes a fresh window.
  if (OpenForm().data() == this) OpenForm() = nullptr;
  if (const auto& closed = ToolWindowEvents().OnClosed) closed();
}

void ShowPenStyteDlg(TSketraLayer* APaperLayer) {
  if (TfrmSetPenStyte* open = OpenForm().data()) {
    open->raise();
    open->activateWindow();
    return;
  }
  if (APaperLayer == nullptr) return;
  auto* form = new TfrmSetPenStyte(APaperLayer, DefaultDialogOwner());
  OpenForm() = form;
  PlaceBesidePointer(form);
  form->show();
  form->activateWindow();
}

void ClosePenStyteDlg() {
  if (TfrmSetPenStyte* open = OpenForm().data()) open->close();
}

bool IsPenStyteDlgShowing() {
  return !OpenForm().isNull();
}

TfrmSetPenStyte* PenStyteDlg() {
  return OpenForm().data();
}
