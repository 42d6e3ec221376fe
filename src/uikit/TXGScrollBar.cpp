#include "uikit/TXGScrollBar.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "uikit/XGScrollMath.h"

TXGScrollBar::TXGScrollBar(QWidget* parent) : TXGBaseCustomControl(parent) {
  resize(10, 200);
  FColor = QColor(Qt::white);
  FShowFrame = false;
  FRepeatTimer.setInterval(10);
  QObject::connect(&FRepeatTimer, &QTimer::timeout, this, [this] { RepeatStep(); });
}

void TXGScrollBar::SetStyle(TXGScrollBarStyle AValue) {
  FStyle = AValue;
  update();
}

void TXGScrollBar::SetButtonSize(int AValue) {
  FButtonSize = AValue;
  update();
}

void TXGScrollBar::SetBarSize(int AValue) {
  FBarSize = AValue;
  update();
}

int TXGScrollBar::FreeLength() const {
  return XGFreeLength(AxisLength(), FBarSize, FButtonSize);
}

void TXGScrollBar::SetListControl(QWidget* AControl) {
  FListControl = AControl;
  Update();
}

void TXGScrollBar::UpdateBarSize() {
  auto* intf = dynamic_cast<IScrollIntf*>(FListControl);
  if (!intf) return;
  int total = FTatolPos, step = FPagePos;
  intf->GetScrollRange(total, step, FStyle);
  FTatolPos = total;
  FPagePos = step;
  if (FTatolPos > 0) {
    const int view = FStyle == XGVert ? FListControl->height() : FListControl->width();
    FBarSize = XGThumbSize(AxisLength(), FButtonSize, view, FTatolPos);
  }
  update();
}

void TXGScrollBar::Update() {
  if (!FListControl) return;
  UpdateBarSize();
  SetPercent(FPercent);
}

void TXGScrollBar::SetPercent(double AValue) {
  UpdateBarSize();
  FPercent = std::clamp(AValue, 0.0, 100.0);
  FBarPosition = std::max(0, static_cast<int>(std::lround(FPercent * FreeLength() / 100.0)));
  FLastPosition = FBarPosition;
  update();
}

void TXGScrollBar::Notify(double APercent) {
  FPercent = APercent;
  if (FListControl) {
    if (FCanPerformNotify) {
      UpdateBarSize();
      // The linked control scrolls itself by position, as from its own scroll bar.
      if (auto* area = dynamic_cast<QAbstractScrollArea*>(FListControl)) {
        const int pos = static_cast<int>(std::lround(APercent * (FTatolPos - FPagePos) / 100.0));
        (FStyle == XGVert ? area->verticalScrollBar() : area->horizontalScrollBar())->setValue(pos);
      }
    } else if (auto* intf = dynamic_cast<IScrollIntf*>(FListControl)) {
      intf->SetScrollPercent(this, APercent);
    }
  }
  if (OnUpdatePercent) OnUpdatePercent(this, APercent);
}

void TXGScrollBar::MoveToPosition(int APos) {
  const double percent = XGPercentFromPosition(APos, FreeLength());
  Notify(percent);
  SetPercent(percent);
}

QRect TXGScrollBar::ThumbRect() const {
  if (FStyle == XGVert) return QRect(1, FButtonSize + FBarPosition, width() - 2, FBarSize);
  return QRect(FButtonSize + FBarPosition, 1, FBarSize, height() - 2);
}

QRect TXGScrollBar::StartButtonRect() const {
  return FStyle == XGVert ? QRect(0, 0, width(), FButtonSize) : QRect(0, 0, FButtonSize, height());
}

QRect TXGScrollBar::EndButtonRect() const {
  return FStyle == XGVert ? QRect(0, height() - FButtonSize, width(), FButtonSize)
                          : QRect(width() - FButtonSize, 0, FButtonSize, height());
}

void TXGScrollBar::DrawContent(QPainter& p) {
  p.fillRect(rect(), FColor);
  const int w = width(), h = height();
  const QRect track = FStyle == XGVert ? QRect(1, FButtonSize, w - 2, h - 2 * FButtonSize)
                                       : QRect(FButtonSize, 1, w - 2 * FButtonSize, h - 2);
  const bool active = FMouseEnter || FIsMouseDown;
  p.fillRect(track, active ? FScrollActiveColor : FScrollColor);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(active ? FBarActiveColor : FBarColor);
  p.drawRoundedRect(ThumbRect(), 3, 3);
  if (active) {
    QPolygonF a, b;
    if (FStyle == XGVert) {
      a << QPointF(w / 2.0, 2) << QPointF(w - 2, 6) << QPointF(1, 6);
      b << QPointF(1, h - 7) << QPointF(w - 2, h - 7) << QPointF(w / 2.0, h - 3);
    } else {
      a << QPointF(2, h / 2.0) << QPointF(6, h - 2) << QPointF(6, 1);
      b << QPointF(w - 7, 1) << QPointF(w - 7, h - 2) << QPointF(w - 3, h / 2.0);
    }
    for (int i = 0; i < 2; ++i) {
      const bool over = (i == 0 && FOverButton < 0) || (i == 1 && FOverButton > 0);
      const QRect br = i == 0 ? StartButtonRect() : EndButtonRect();
      p.setBrush(over ? FButtonActiveColor : FButtonColor);
      p.setPen(Qt::NoPen);
      p.drawPolygon(i == 0 ? a : b);
      if (over) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(FButtonActiveColor, 1));
        p.drawRoundedRect(QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
      }
    }
  }
  p.restore();
  if (OnBeginDraw) OnBeginDraw(this, p);
}

void TXGScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  const int a = AxisOf(pt);
  if (StartButtonRect().contains(pt) || EndButtonRect().contains(pt)) {
    FRepeatDir = StartButtonRect().contains(pt) ? -1 : 1;
    RepeatStep();
    FRepeatTimer.start();
    return;
  }
  if (ThumbRect().contains(pt)) {
    FIsMouseDown = true;
    FDragLast = a;
    update();
    return;
  }
  // A press on the track lands the thumb's far end at the pointer.
  MoveToPosition(std::clamp(a - FButtonSize - FBarSize, 0, std::max(FreeLength(), 0)));
}

void TXGScrollBar::RepeatStep() {
  const double limit = FRepeatDir < 0 ? 0.0 : 100.0;
  if (FRepeatDir == 0 || FPercent == limit) {
    FRepeatTimer.stop();
    return;
  }
  const double next = std::clamp(FPercent + FRepeatDir, 0.0, 100.0);
  SetPercent(next);
  Notify(next);
}

void TXGScrollBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (FIsMouseDown) {
    const int a = AxisOf(pt);
    const int pos = XGDragPosition(FBarPosition, a - FDragLast, FreeLength());
    FDragLast = a;
    MoveToPosition(pos);
    return;
  }
  const int over = StartButtonRect().contains(pt) ? -1 : (EndButtonRect().contains(pt) ? 1 : 0);
  if (over != FOverButton) {
    FOverButton = over;
    update();
  }
}

void TXGScrollBar::mouseReleaseEvent(QMouseEvent*) {
  FIsMouseDown = false;
  FRepeatDir = 0;
  FRepeatTimer.stop();
  update();
}

void TXGScrollBar::leaveEvent(QEvent* e) {
  FOverButton = 0;
  TXGBaseCustomControl::leaveEvent(e);
}

void TXGScrollBar::WheelBy(int ADelta) {
  if (FStyle != XGVert || ADelta == 0) return;
  const int pos = XGWheelPosition(FLastPosition, FPagePos, FreeLength(), ADelta < 0);
  const double percent = XGPercentFromPosition(pos, FreeLength());
  Notify(percent);
  SetPercent(percent);
  UpdateBarSize();
}

void TXGScrollBar::wheelEvent(QWheelEvent* e) {
  WheelBy(e->angleDelta().y());
  e->accept();
}

void TXGScrollBar::resizeEvent(QResizeEvent* e) {
  TXGBaseCustomControl::resizeEvent(e);
  if (FListControl) Update();
}
