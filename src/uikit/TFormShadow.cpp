#include "uikit/TFormShadow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "uikit/XGKitPictures.h"

namespace {
// Only the band around the form takes the mouse: should the window manager stack the shadow above the
// form, the form's own area still gets its clicks.
void ShapeToBand(QWidget* w, int ABand) {
  const QRegion band = QRegion(w->rect()) - QRegion(w->rect().adjusted(ABand, ABand, -ABand, -ABand));
  if (w->mask() != band) w->setMask(band);
}
}  // namespace

TFormShadow::TFormShadow(QWidget* AForm)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      FForm(AForm) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  if (FForm) FForm->installEventFilter(this);
}

TFormShadow::~TFormShadow() {
  if (FForm) FForm->removeEventFilter(this);
}

void TFormShadow::SetAllowResize(bool AValue) {
  if (FAllowResize == AValue) return;
  FAllowResize = AValue;
  if (!AValue) EndResize(false);
  // The band only takes the mouse when it is a resize border; otherwise clicks pass to what lies below.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowTransparentForInput, !AValue);
  setMouseTracking(AValue);
  if (AValue)
    ShapeToBand(this, FShadowSize);
  else
    clearMask();
  if (shown) Place();
}

TXGFormHit TFormShadow::HitTest(const QPoint& p) const {
  if (!FForm || !FAllowResize || FForm->isMaximized() || FForm->isFullScreen()) return TXGFormHit::Default;
  return XGShadowHitTest(p.x(), p.y(), width(), height(), FShadowSize);
}

QSize TFormShadow::FormMinimum() const {
  return FForm->minimumSize().expandedTo(FForm->minimumSizeHint()).expandedTo(QSize(1, 1));
}

void TFormShadow::mousePressEvent(QMouseEvent* e) {
  const TXGFormHit hit = HitTest(e->position().toPoint());
  if (!FForm || e->button() != Qt::LeftButton || hit == TXGFormHit::Default) {
    e->ignore();
    return;
  }
  // A form that keeps its size in step with the shadow is resized live, by the window manager where
  // it can; one that does not gets an outline while the drag runs and its new size at the end.
  if (FIsAllowSyncSize && FForm->windowHandle() && FForm->windowHandle()->startSystemResize(XGEdgesOf(hit)))
    return;
  BeginResize(hit, e->globalPosition().toPoint());
}

bool TFormShadow::BeginResize(TXGFormHit AHit, const QPoint& AGlobal) {
  if (!FForm || AHit == TXGFormHit::Default) return false;
  FDragHit = AHit;
  FDragStartPos = AGlobal;
  FDragStartRect = FForm->geometry();
  FDragRect = FDragStartRect;
  FDragFullWindow = FIsAllowSyncSize;
  if (!FDragFullWindow) {
    FChanging = true;
    // The outline is drawn inside the band.
    clearMask();
  }
  // A drag begun on the form's own edge: the rest of it comes here.
  if (isVisible() && QWidget::mouseGrabber() != this) grabMouse();
  return true;
}

void TFormShadow::mouseMoveEvent(QMouseEvent* e) {
  if (!Resizing()) {
    setCursor(XGCursorOf(HitTest(e->position().toPoint())));
    return;
  }
  if (!FForm) return;
  const QRect r = XGResizeRect(FDragStartRect, FDragHit, e->globalPosition().toPoint() - FDragStartPos,
                               FormMinimum(), FForm->maximumSize());
  if (FDragFullWindow) {
    FForm->setGeometry(r);
    return;
  }
  FDragRect = r;
  setGeometry(r.adjusted(-FShadowSize, -FShadowSize, FShadowSize, FShadowSize));
  update();
}

void TFormShadow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && Resizing()) EndResize(true);
}

void TFormShadow::EndResize(bool AApply) {
  if (!Resizing()) return;
  const bool outline = !FDragFullWindow;
  FDragHit = TXGFormHit::Default;
  FDragFullWindow = true;
  FChanging = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (!FForm) return;
  if (outline && AApply) FForm->setGeometry(FDragRect);
  ResetShadow();
  if (FAllowResize) ShapeToBand(this, FShadowSize);
  update();
  if (AApply) {
    FForm->raise();
    FForm->activateWindow();
  }
}

void TFormShadow::SetActive(bool AValue) {
  FActive = AValue;
  ResetShadow();
}

QImage TFormShadow::BuildBlend(const QSize& AClient) {
  const int W = AClient.width() + 16, H = AClient.height() + 16;
  QImage bmp(W, H, QImage::Format_ARGB32_Premultiplied);
  bmp.fill(Qt::transparent);
  const QImage src = XGShadowPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&bmp);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(3, 3), src, QRect(0, 0, 7, 7));
  p.drawImage(QPoint(W - 10, 3), src, QRect(7, 0, 7, 7));
  p.drawImage(QPoint(3, H - 10), src, QRect(0, 7, 7, 7));
  p.drawImage(QPoint(W - 10, H - 10), src, QRect(7, 7, 7, 7));
  // Bands stretched nearest-neighbour from one column or row of the picture.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(10, 1, W - 20, 9), src, QRect(15, 0, 1, 9));
  p.drawImage(QRect(10, H - 9, W - 20, 8), src, QRect(15, 8, 1, 8));
  p.drawImage(QRect(1, 10, 9, H - 20), src, QRect(0, 15, 9, 1));
  p.drawImage(QRect(W - 9, 10, 8, H - 20), src, QRect(8, 15, 8, 1));
  return bmp;
}

void TFormShadow::ResetShadow() {
  if (!FForm) return;
  const QSize want = FForm->size() + QSize(16, 16);
  if (FBlendBmp.size() != want) FNeedRebuildBlend = true;
  if (FNeedRebuildBlend) {
    FBlendBmp = BuildBlend(FForm->size());
    FNeedRebuildBlend = false;
    update();
  }
  Place();
}

void TFormShadow::Place() {
  if (!FForm || FChanging) return;
  const bool normal =
      FForm->isVisible() && !FForm->isMaximized() && !FForm->isMinimized() && !FForm->isFullScreen();
  if (!FIsInitFinish || !FActive || !normal) {
    hide();
    return;
  }
  setGeometry(FForm->x() - FShadowSize, FForm->y() - FShadowSize, FBlendBmp.width(), FBlendBmp.height());
  if (FAllowResize) ShapeToBand(this, FShadowSize);
  if (!isVisible()) {
    show();
    // Behind the form.
    FForm->raise();
  }
}

void TFormShadow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (Resizing() && !FDragFullWindow) {
    // The outline of the size the form will take.
    p.fillRect(rect(), Qt::transparent);
    const QRect form = rect().adjusted(FShadowSize, FShadowSize, -FShadowSize, -FShadowSize);
    p.setPen(QPen(QColor(0, 0, 0, 160), 2));
    p.drawRect(form.adjusted(1, 1, -1, -1));
    return;
  }
  p.drawImage(0, 0, FBlendBmp);
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FForm) {
    switch (e->type()) {
      case QEvent::Move:
        Place();
        break;
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowStateChange:
      case QEvent::WindowActivate:
        ResetShadow();
        break;
      case QEvent::Hide:
        EndResize(false);
        hide();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}
