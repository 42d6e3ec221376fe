#include "uikit/TXGToolButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "uikit/TXGPopupMenu.h"

TXGButtonPart XGButtonPartAt(const QSize& size, int dropWidth, bool isDropDown, const QPoint& pos) {
  if (!QRect(QPoint(0, 0), size).contains(pos)) return TXGButtonPart::None;
  if (!isDropDown) return TXGButtonPart::Left;
  return pos.x() < size.width() - dropWidth ? TXGButtonPart::Left : TXGButtonPart::Drop;
}

TXGToolButton::TXGToolButton(QWidget* parent) : TXGBaseDrawControl(parent) {
  resize(24, 24);
}

void TXGToolButton::DrawContent(QPainter& p) {
  const bool enabled = isEnabled();
  FillShape(p, FIsChangeDownBackColor && FIsDown ? FDownBackColor : FColor);
  DrawFrame(p, FFrameColor,
            FShowFrame || (enabled && FMouseEnter && FIsHotFrame) || (FIsDown && FIsDownFrame));

  QImage icon = enabled ? FDefaultIcon : FDisabledIcon;
  if (FMouseEnter && enabled && !FIsDown) {
    if (FIsHotBkColor) FillShape(p, FHotBkColor);
    DrawFrame(p, FHotFrameColor, FIsHotFrame);
  }
  if (FMouseEnter && enabled && !FHotIcon.isNull()) icon = FHotIcon;
  if (FIsDown && enabled) icon = FAcitveIcon.isNull() ? FDefaultIcon : FAcitveIcon;
  if (!enabled && FIsDown) {
    FillShape(p, FDisabledBGColor);
    DrawFrame(p, FDisabledFrameColor, FIsHotFrame);
  }
  const bool locked = FIsLocked && FIsDown && enabled;
  if (locked) {
    FillShape(p, FLockedBkColor);
    DrawFrame(p, FFrameColor, true);
    // A corner wedge, so the lock shows without relying on the colour alone.
    const int w = width() - (FIsDropDown ? FDropWidth : 0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(FFrameColor.darker(160));
    p.drawPolygon(
        QPolygon({QPoint(w - 2, height() - 9), QPoint(w - 2, height() - 2), QPoint(w - 9, height() - 2)}));
    p.restore();
  }

  const QSize is = XGPictureSize(icon);
  const int dropPart = FIsDropDown ? FDropWidth : 0;
  int x = FIsShowCaption ? 4 : (width() - dropPart - is.width()) / 2;
  x += FLeftOffSet;
  const int y = (height() - is.height()) / 2;
  const bool pressedLeft =
      FMouseDown && FPressPart == TXGButtonPart::Left && FMousePart == TXGButtonPart::Left;
  const int shift = (pressedLeft || FIsDown) ? FDownOffSet : 0;
  if (!icon.isNull()) p.drawImage(QPoint(x + shift, y + shift), icon);
  if (FIsHintModle && !FHintIcon.isNull()) p.drawImage(QPoint(x + is.width() - 4, 2), FHintIcon);

  if (FIsShowCaption && !FCaption.isEmpty()) {
    p.setPen(FMousePart == TXGButtonPart::Left ? FHotFontColor : palette().color(QPalette::WindowText));
    const int tx = x + is.width() + FTextOffSet + shift;
    const int ty = (height() - TextHeightW()) / 2 + shift;
    p.drawText(QRect(tx, ty, width() - tx, TextHeightW()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
  }
  if (FIsDropDown) {
    const int dshift = (FMouseDown && FPressPart == TXGButtonPart::Drop) ? FDownOffSet : 0;
    const qreal cx = width() - FDropWidth / 2 + dshift, cy = height() / 2 + dshift;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(FMousePart == TXGButtonPart::Drop ? FHotFontColor : FDropFontColor);
    // A small down-pointing triangle, one pixel wider each way than the bare three points so it reads.
    p.drawPolygon(QPolygonF({QPointF(cx - 5, cy - 2), QPointF(cx + 1, cy - 2), QPointF(cx - 2, cy + 1)}));
    p.restore();
  }
}

void TXGToolButton::mouseMoveEvent(QMouseEvent* e) {
  FMousePart = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  update();
}

void TXGToolButton::leaveEvent(QEvent* e) {
  FMousePart = TXGButtonPart::None;
  TXGBaseDrawControl::leaveEvent(e);
}

void TXGToolButton::mousePressEvent(QMouseEvent* e) {
  FPressPart = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  FMousePart = FPressPart;
  if (FAutoDown) FIsDown = !FIsDown;
  TXGBaseDrawControl::mousePressEvent(e);
}

void TXGToolButton::mouseDoubleClickEvent(QMouseEvent* e) {
  mousePressEvent(e);
  FDblClickPress = e->button() == Qt::LeftButton && OnDblClick && FPressPart == TXGButtonPart::Left;
}

void TXGToolButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FMouseDown = false;
  const bool dblClick = std::exchange(FDblClickPress, false);
  const TXGButtonPart part = XGButtonPartAt(size(), FDropWidth, FIsDropDown, e->position().toPoint());
  update();
  if (!isEnabled()) return;
  if (part == TXGButtonPart::Left) {
    if (dblClick && OnDblClick)
      OnDblClick(this);
    else if (OnClick)
      OnClick(this);
  } else if (part == TXGButtonPart::Drop) {
    if (DropMenu) ShowDropMenu();
  }
}

void TXGToolButton::ShowDropMenu() {
  if (!DropMenu) return;
  if (FIsMenuUpward) {
    if (!OnGetDropMenuPos) return;
    QPoint pos;
    OnGetDropMenuPos(this, pos);
    DropMenu->Popup(pos.x(), pos.y());
    return;
  }
  const QPoint pos = mapToGlobal(QPoint(0, height() + FDropYOffSet));
  DropMenu->Popup(pos.x(), pos.y());
}
