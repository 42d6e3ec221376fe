#include "uikit/TXGGroupBox.h"

#include <QPainter>

TXGGroupBox::TXGGroupBox(QWidget* parent) : TXGBaseContainerControl(parent) {
  AdjustLayout();
}

void TXGGroupBox::SetFixHeight(int AValue) {
  if (FFixHeight == AValue) return;
  FFixHeight = AValue;
  AdjustLayout();
  update();
}

void TXGGroupBox::SetShowFrame(bool AValue) {
  if (FShowFrame == AValue) return;
  FShowFrame = AValue;
  AdjustLayout();
  update();
}

QRect TXGGroupBox::ClientArea() const {
  QRect r = rect();
  if (FFixHeight > 0) r.setTop(r.top() + FFixHeight);
  if (FShowFrame) r.adjust(1, 1, -1, -1);
  return r;
}

void TXGGroupBox::AdjustLayout() {
  const int f = FShowFrame ? 1 : 0;
  setContentsMargins(f, (FFixHeight > 0 ? FFixHeight : 0) + f, f, f);
}

void TXGGroupBox::DrawContent(QPainter& p) {
  TXGBaseContainerControl::DrawContent(p);
  if (FFixHeight <= 0) return;
  if (FShowFrame)
    p.fillRect(QRect(QPoint(1, 1), QPoint(width() - 2, FFixHeight - 1)), FFixColor);
  else
    p.fillRect(QRect(0, 0, width(), FFixHeight), FFixColor);
  p.setPen(QPen(FLineColor, 0));
  p.drawLine(1, FFixHeight, width() - 2, FFixHeight);
  if (!FCaption.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(4, (FFixHeight - TextHeightW()) / 2 + 1, width() - 8, TextHeightW()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
  }
}
