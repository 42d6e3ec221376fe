#include "uikit/TXGBitBtn.h"

#include <QKeyEvent>
#include <QPainter>

TXGBitBtn::TXGBitBtn(QWidget* parent) : TXGBaseCustomControl(parent) {
  resize(75, 26);
  FColor = XGColor(0xFDFAF7);
  setFocusPolicy(Qt::StrongFocus);
}

void TXGBitBtn::DrawContent(QPainter& p) {
  const bool enabled = isEnabled();
  FillShape(p, !enabled ? FDisabledColor : (FMouseEnter ? FHotBkColor : FColor));
  if (OnBeginDraw) OnBeginDraw(this, p);
  QImage icon = !enabled ? FDisabledIcon : (FMouseEnter ? FHotIcon : FDefaultIcon);
  if (icon.isNull()) icon = FDefaultIcon;
  if (!FIsShowIcon) icon = QImage();
  const QSize is = XGPictureSize(icon);
  const int shift = FMouseDown ? 1 : 0;
  if (!icon.isNull()) p.drawImage(QPoint(FLeftOffSet + shift, (height() - is.height()) / 2 + shift), icon);
  if (!FCaption.isEmpty()) {
    QColor fc =
        !enabled ? FDisabledFontColor : (FMouseEnter ? FHotFontColor : palette().color(QPalette::WindowText));
    p.setPen(fc);
    const int tx = (width() - TextWidth(FCaption) - is.width()) / 2 + FTextOffSet + is.width() + shift;
    p.drawText(QRect(tx, shift, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               FCaption);
  }
  if (enabled && FMouseEnter) {
    DrawFrame(p, FHotFrameColor, FShowFrame || FIsHotFrame);
  } else {
    DrawFrame(p, FFrameColor, FShowFrame);
    if (hasFocus()) DrawFrame(p, FFocuFrameColor, true);
  }
}

void TXGBitBtn::focusInEvent(QFocusEvent*) {
  update();
}
void TXGBitBtn::focusOutEvent(QFocusEvent*) {
  update();
}

void TXGBitBtn::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnClick) {
    OnClick(this);
    return;
  }
  TXGBaseCustomControl::keyPressEvent(e);
}
