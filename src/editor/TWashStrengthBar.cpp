#include "editor/TWashStrengthBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "uikit/XGFonts.h"
#include "uikit/XGShape.h"

namespace {
// Room for "100%" right of the track, and half the thumb's width at each end of it.
constexpr int kTextWidth = 30;
constexpr int kThumbHalf = 3;
constexpr int kStep = 5;
}  // namespace

TWashStrengthBar::TWashStrengthBar(QWidget* AParent) : QWidget(AParent) {
  setFont(XGUiFont(11));
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::PointingHandCursor);
}

void TWashStrengthBar::SetValue(int AValue) {
  const int value = std::clamp(AValue, 0, 100);
  if (value == FValue) return;
  FValue = value;
  update();
}

int TWashStrengthBar::TrackLeft() const {
  return kThumbHalf;
}

int TWashStrengthBar::TrackRight() const {
  return std::max(TrackLeft() + 1, width() - kTextWidth - kThumbHalf - 2);
}

int TWashStrengthBar::ValueAt(int AX) const {
  const int span = TrackRight() - TrackLeft();
  const int x = std::clamp(AX, TrackLeft(), TrackRight()) - TrackLeft();
  return (x * 100 + span / 2) / span;
}

void TWashStrengthBar::ChangeTo(int AValue, bool AFinal) {
  const int value = std::clamp(AValue, 0, 100);
  const bool changed = value != FValue;
  FValue = value;
  if (changed) {
    update();
    if (OnChange) OnChange(FValue);
  }
  if (AFinal && OnChanged) OnChanged(FValue);
}

void TWashStrengthBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int mid = height() / 2;
  const int left = TrackLeft(), right = TrackRight();
  const int at = left + (right - left) * FValue / 100;
  p.fillRect(QRect(left, mid - 1, right - left + 1, 3), XGColor(0xC8B9B0));
  p.fillRect(QRect(left, mid - 1, at - left + 1, 3), XGColor(0x928377));
  p.fillRect(QRect(at - kThumbHalf, mid - 5, 2 * kThumbHalf + 1, 11), XGColor(0xF3EFEA));
  p.setPen(XGColor(0x5C6262));
  p.drawRect(QRect(at - kThumbHalf, mid - 5, 2 * kThumbHalf, 10));
  p.setPen(XGColor(0x47340D));
  p.drawText(QRect(width() - kTextWidth, 0, kTextWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("%1%").arg(FValue));
}

void TWashStrengthBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FDragging = true;
  ChangeTo(ValueAt(qRound(e->position().x())), false);
}

void TWashStrengthBar::mouseMoveEvent(QMouseEvent* e) {
  if (FDragging) ChangeTo(ValueAt(qRound(e->position().x())), false);
}

void TWashStrengthBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !FDragging) return;
  FDragging = false;
  ChangeTo(ValueAt(qRound(e->position().x())), true);
}

void TWashStrengthBar::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  ChangeTo((FValue / kStep + (delta > 0 ? 1 : (FValue % kStep != 0 ? 0 : -1))) * kStep, true);
  e->accept();
}

void TWashStrengthBar::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      ChangeTo(FValue - kStep, true);
      return;
    case Qt::Key_Right:
    case Qt::Key_Up:
      ChangeTo(FValue + kStep, true);
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}
