#include "voice/ui/TPaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget* AParent) : QWidget(AParent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (OnPaintBuffer) OnPaintBuffer(p);
}
