#include "uikit/TXGImageToolButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "uikit/TXGPopupMenu.h"

TXGImageToolButton::TXGImageToolButton(QWidget* parent) : QWidget(parent) {
  resize(60, 20);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TXGImageToolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (FMouseEnter) {
    if (FIsHotBkColor && isEnabled()) p.fillRect(rect(), FHotBkColor);
    if (FIsShowFrame) {
      p.setPen(FFrameColor);
      p.setBrush(Qt::NoBrush);
      p.setRenderHint(QPainter::Antialiasing);
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), FRadius, FRadius);
    }
  }
  QImage icon;
  if (!isEnabled())
    icon = FDisabledIcon;
  else if (FMouseEnter)
    icon = FHotIcon;
  else
    icon = FDefaultIcon;
  if (FIsAcitve) icon = FAcitveIcon;
  if (icon.isNull()) icon = FDefaultIcon;
  if (icon.isNull()) return;
  const QSize is = XGPictureSize(icon);
  const int shift = FMouseDown ? FDownOffSet : 0;
  const int x = FCaption.isEmpty() ? (width() - is.width()) / 2 : 0;
  p.drawImage(QPoint(x + shift, (height() - is.height()) / 2 + shift), icon);
}

void TXGImageToolButton::enterEvent(QEnterEvent*) {
  FMouseEnter = true;
  update();
}

void TXGImageToolButton::leaveEvent(QEvent*) {
  FMouseEnter = false;
  update();
}

void TXGImageToolButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    FMouseDown = true;
    update();
  }
}

void TXGImageToolButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FMouseDown = false;
  update();
  if (!isEnabled() || !rect().contains(e->position().toPoint())) return;
  if (DropMenu) {
    const QPoint pos = mapToGlobal(QPoint(0, height() + FDropYOffSet));
    DropMenu->Popup(pos.x(), pos.y());
  }
  if (OnClick) OnClick(this);
}
