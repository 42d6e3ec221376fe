#include "uikit/TXGSkinLine.h"

#include <QPainter>
#include <algorithm>

TXGSkinLine::TXGSkinLine(QWidget* parent) : TXGBaseDrawControl(parent) {
  resize(4, 20);
  FColor = XGColor(0xDFCBBB);
}

void TXGSkinLine::DrawContent(QPainter& p) {
  p.setPen(QPen(FColor, 0));
  if (FDirection == tdHorizontal) {
    p.drawLine(FLineOffSet, height() / 2, std::max(FLineOffSet, width() - 2 * FLineOffSet - 1), height() / 2);
  } else {
    p.drawLine(width() / 2, FLineOffSet, width() / 2, std::max(FLineOffSet, height() - 2 * FLineOffSet - 1));
  }
}
