#include "uikit/TXGColorButton.h"

#include <QMouseEvent>
#include <QPainter>

TXGColorButton::TXGColorButton(QWidget* parent) : TXGBaseDrawControl(parent) {
  resize(20, 20);
  FRadius = 0;
  FRadiusTypes = 0;
  FColor = QColor(Qt::red);
}

void TXGColorButton::SetIsDown(bool AValue) {
  if (AValue && parentWidget()) {
    for (QObject* o : parentWidget()->children()) {
      if (auto* b = dynamic_cast<TXGColorButton*>(o); b && b != this && b->FIsDown) {
        b->FIsDown = false;
        b->update();
      }
    }
  }
  if (FIsDown == AValue) return;
  FIsDown = AValue;
  update();
}

void TXGColorButton::DrawContent(QPainter& p) {
  const bool enabled = isEnabled();
  const QRect r = rect();
  if (FIsDown) {
    FillShape(p, enabled ? FHotFrameColor : FDisabledSelectColor);
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(2, 2, -3, -3));
  } else {
    p.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
    p.setPen(enabled ? FFrameColor : FDisabledFrameColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -2, -2));
  }
  p.fillRect(r.adjusted(3, 3, -3, -3), enabled ? FColor : FDisabledColor);
}

void TXGColorButton::mousePressEvent(QMouseEvent* e) {
  SetIsDown(true);
  TXGBaseDrawControl::mousePressEvent(e);
}
