#include "uikit/TXGBaseCustomControl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "uikit/XGFonts.h"

TXGBaseCustomControl::TXGBaseCustomControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFont(XGUiFont());
}

QColor TXGBaseCustomControl::ParentColor() const {
  const QWidget* pw = parentWidget();
  if (!pw) return palette().color(QPalette::Window);
  if (auto* xg = dynamic_cast<const TXGBaseCustomControl*>(pw)) return xg->Color();
  return pw->palette().color(QPalette::Window);
}

void TXGBaseCustomControl::SetFocus() {
  QWidget* w = window();
  if (w && w != this && w->isWindow() && w->isVisible()) setFocus(Qt::OtherFocusReason);
}

int TXGBaseCustomControl::TextWidth(const QString& s) const {
  return s.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(s);
}

int TXGBaseCustomControl::TextHeightW() const {
  return QFontMetrics(font()).height();
}

void TXGBaseCustomControl::DrawContent(QPainter& p) {
  FillShape(p, FColor);
  if (OnBeginDraw) OnBeginDraw(this, p);
  DrawFrame(p, FFrameColor, FShowFrame);
}

void TXGBaseCustomControl::PaintPipeline(QPainter& p) {
  DrawContent(p);
  if (OnCustomDraw) OnCustomDraw(this, p);
}

void TXGBaseCustomControl::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (FBuffer.size() != px || FBuffer.devicePixelRatio() != dpr) {
    FBuffer = QImage(px, QImage::Format_ARGB32_Premultiplied);
    FBuffer.setDevicePixelRatio(dpr);
  }
  FBuffer.fill(ParentColor());
  {
    QPainter bp(&FBuffer);
    bp.setFont(font());
    PaintPipeline(bp);
  }
  QPainter p(this);
  p.drawImage(0, 0, FBuffer);
}

void TXGBaseCustomControl::enterEvent(QEnterEvent*) {
  FMouseEnter = true;
  update();
}

void TXGBaseCustomControl::leaveEvent(QEvent*) {
  FMouseEnter = false;
  update();
}

void TXGBaseCustomControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    FMouseDown = true;
    update();
  }
}

void TXGBaseCustomControl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    FMouseDown = false;
    update();
    if (rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
  }
}

void TXGBaseCustomControl::resizeEvent(QResizeEvent*) {
  AdjustLayout();
}

TXGBaseDrawControl::TXGBaseDrawControl(QWidget* parent) : TXGBaseCustomControl(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TXGBaseDrawControl::DrawContent(QPainter& p) {
  FillShape(p, FColor);
  DrawFrame(p, FFrameColor, FShowFrame);
}

void TXGBaseDrawControl::PaintPipeline(QPainter& p) {
  if (OnBeginDraw) OnBeginDraw(this, p);
  DrawContent(p);
  if (OnCustomDraw) OnCustomDraw(this, p);
}
