#include "uikit/TXGImageButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "uikit/TXGPopupMenu.h"

TXGImageButton::TXGImageButton(QWidget* parent) : TXGBaseDrawControl(parent) {
  resize(75, 26);
  FColor = XGColor(0xFDFAF7);
}

void TXGImageButton::DrawContent(QPainter& p) {
  const bool enabled = isEnabled();
  p.fillRect(rect(), FRadiuColor);
  if (!enabled) {
    FillShape(p, FDisabledColor);
    DrawFrame(p, FFrameColor, FShowFrame);
  } else {
    FillShape(p, FMouseEnter ? FHotBkColor : FColor);
    if (FMouseEnter)
      DrawFrame(p, FHotFrameColor, FShowFrame || FIsHotFrame);
    else
      DrawFrame(p, FFrameColor, FShowFrame);
  }
  QImage icon = FDefaultIcon;
  if (!enabled) {
    icon = FDisabledIcon;
  } else if (FIsFlash && !FFlashIcon.isNull()) {
    icon = FFlashIcon;
  } else if (FIsActive && !FAcitveIcon.isNull()) {
    icon = FAcitveIcon;
  } else if (FMouseEnter && !FHotIcon.isNull()) {
    icon = FHotIcon;
  }
  const QSize is = XGPictureSize(icon);
  const int dropPart = FIsDropDown ? FDropWidth : 0;
  const int cw = TextWidth(FCaption);
  const bool pressedLeft = FMouseDown && FPressPart == TXGButtonPart::Left;
  const int shift = pressedLeft ? FDownOffSet : 0;
  const int group = (width() - dropPart - cw - is.width()) / 2;
  const int ix = (FIconCenter ? group : 2) + FLeftOffSet;
  if (!icon.isNull()) p.drawImage(QPoint(ix + shift, (height() - is.height()) / 2 + shift), icon);
  if (!FCaption.isEmpty()) {
    QColor fc = enabled ? palette().color(QPalette::WindowText) : FDisabledFontColor;
    if (enabled && FMousePart == TXGButtonPart::Left) fc = FHotFontColor;
    p.setPen(fc);
    const int tx = group + FTextOffSet + is.width() + shift;
    p.drawText(QRect(tx, shift, width() - tx, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
  }
  if (FIsDropDown) {
    const int sx = width() - FDropWidth;
    p.setPen(FMouseEnter ? FHotFrameColor : FFrameColor);
    p.drawLine(sx, 4, sx, height() - 5);
    const qreal cx = width() - FDropWidth / 2.0, cy = height() / 2.0 + 1;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(FMousePart == TXGButtonPart::Drop ? FHotFontColor : QColor(Qt::black));
    p.drawPolygon(QPolygonF({QPointF(cx, cy), QPointF(cx - 3, cy - 3), QPointF(cx + 3, cy - 3)}));
    p.restore();
  }
}

void TXGImageButton::mouseMoveEvent(QMouseEvent* e) {
  FMousePart = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  update();
}

void TXGImageButton::leaveEvent(QEvent* e) {
  FMousePart = TXGButtonPart::None;
  TXGBaseDrawControl::leaveEvent(e);
}

void TXGImageButton::mousePressEvent(QMouseEvent* e) {
  FPressPart = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  TXGBaseDrawControl::mousePressEvent(e);
}

void TXGImageButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FMouseDown = false;
  update();
  if (!isEnabled()) return;
  const TXGButtonPart part = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  if (part == TXGButtonPart::Left) {
    if (OnClick) OnClick(this);
  } else if (part == TXGButtonPart::Drop && DropMenu) {
    const QPoint pos = mapToGlobal(QPoint(0, height() + FDropYOffSet));
    DropMenu->Popup(pos.x(), pos.y());
  }
}
