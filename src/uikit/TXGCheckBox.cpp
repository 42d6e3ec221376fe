#include "uikit/TXGCheckBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "uikit/XGFonts.h"
#include "uikit/XGShape.h"

TXGCustomCheckBox::TXGCustomCheckBox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(XGUiFont());
  AutoSize();
}

void TXGCustomCheckBox::SetChecked(bool AValue) {
  if (FChecked == AValue) return;
  FChecked = AValue;
  update();
}

void TXGCustomCheckBox::SetCaption(const QString& AValue) {
  FCaption = AValue;
  AutoSize();
  update();
}

void TXGCustomCheckBox::AutoSize() {
  const int w = (FCaption.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(FCaption)) + 23;
  if (size() != QSize(w, 20)) resize(w, 20);
}

void TXGCustomCheckBox::paintEvent(QPaintEvent*) {
  AutoSize();
  QPainter p(this);
  if (hasFocus()) {
    p.setPen(XGColor(0x999999));
    for (int y = 1; y < height(); y += 2) {
      p.drawPoint(1, y);
      p.drawPoint(width() - 1, y);
    }
    for (int x = 1; x < width(); x += 2) {
      p.drawPoint(x, 1);
      p.drawPoint(x, height() - 1);
    }
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen((FChecked || FMouseEnter) ? XGColor(0xE8A900) : XGColor(0xD1D1D1), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(5.5, 4.5, 13, 13), 2, 2);
  if (FChecked) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect box = QRect(QPoint(5, 4), QPoint(18, 17)).adjusted(3, 3, -3, -3);
    const int a = static_cast<int>(std::lround(0.3 * box.width()));
    p.setPen(XGColor(0xE8A900));
    for (int x = box.left(); x <= box.right(); ++x) {
      const int yEnd = box.bottom() - std::abs(x - (box.left() + a));
      p.drawLine(x, yEnd - 2, x, yEnd);
    }
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             FCaption);
}

void TXGCustomCheckBox::Toggle() {
  FChecked = !FChecked;
  update();
  if (OnClick) OnClick(this);
}

void TXGCustomCheckBox::mousePressEvent(QMouseEvent*) {
  setFocus(Qt::MouseFocusReason);
  Toggle();
}

void TXGCustomCheckBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) {
    Toggle();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TXGCustomCheckBox::enterEvent(QEnterEvent*) {
  FMouseEnter = true;
  update();
}

void TXGCustomCheckBox::leaveEvent(QEvent*) {
  FMouseEnter = false;
  update();
}
