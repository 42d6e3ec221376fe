#include "uikit/TVclBaseForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "uikit/XGFonts.h"

TVclBaseForm::TVclBaseForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  FBorderColor = XGColor(0x8E640E);
  setFont(XGUiFont(12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FBkGroundColor);
  setPalette(pal);
  FHost = new TXGGroupBox(this);
  FHost->SetFixHeight(0);
  FHost->SetShowFrame(false);
  FHost->SetFrameColor(FBorderColor);
  FHost->SetRadius(0);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(FHost);
  FHost->setMouseTracking(true);
  // Edges are hit-tested whichever child of the form the pointer is over.
  qApp->installEventFilter(this);
  resize(400, 300);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    setMaximumSize(s->availableGeometry().size());
    move(s->availableGeometry().center() - rect().center());
  }
  // The deferred start: the first pass of the event loop after the form exists.
  FInitPosted = true;
  QTimer::singleShot(0, this, [this] { RunInitFormFinish(); });
}

TVclBaseForm::~TVclBaseForm() {
  DoDestroyHook();
}

void TVclBaseForm::RunInitFormFinish() {
  if (FInitFormFinish) return;
  // Not on screen yet: showEvent runs it once the window is shown.
  if (!isVisible()) return;
  FInitFormFinish = true;
  DoInitFormFinish();
}

void TVclBaseForm::SetBorderColor(const QColor& c) {
  FBorderColor = c;
  FHost->SetFrameColor(c);
}

void TVclBaseForm::SetBkGroundColor(const QColor& c) {
  FBkGroundColor = c;
  FHost->SetColor(c);
}

void TVclBaseForm::ApplyRoundRegion() {
  if (isMaximized() || isFullScreen()) {
    clearMask();
    return;
  }
  // Rounded rectangle with 3 x 3 corner ellipses.
  QRegion r(rect());
  const int w = width(), h = height();
  r -= QRegion(0, 0, 1, 1);
  r -= QRegion(w - 1, 0, 1, 1);
  r -= QRegion(0, h - 1, 1, 1);
  r -= QRegion(w - 1, h - 1, 1, 1);
  setMask(r);
}

void TVclBaseForm::DoInitFormFinish() {
  ApplyRoundRegion();
}

void TVclBaseForm::DoMinimize() {
  showMinimized();
}

void TVclBaseForm::DoMaximizeToggle() {
  if (isMaximized() || isMinimized())
    showNormal();
  else
    showMaximized();
}

void TVclBaseForm::Restore() {
  if (isMinimized() || isMaximized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TVclBaseForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FInitFormFinish) ApplyRoundRegion();
}

void TVclBaseForm::showEvent(QShowEvent* e) {
  if (!FStyleApplied) {
    FStyleApplied = true;
    ApplyFormStyle();
  }
  QWidget::showEvent(e);
  if (!FInitFormFinish) QTimer::singleShot(0, this, [this] { RunInitFormFinish(); });
}

void TVclBaseForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) {
    if (FIsMinToTray && isMinimized()) {
      // After the state change has finished: showMinimized() shows the window once more at its end.
      QTimer::singleShot(0, this, [this] {
        if (isMinimized()) hide();
      });
    } else if (FInitFormFinish) {
      ApplyRoundRegion();
    }
  }
}

void TVclBaseForm::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (FModalLoop) FModalLoop->quit();
}

void TVclBaseForm::SetModalResult(int r) {
  FModalResult = r;
  if (r != mrNone) close();
}

int TVclBaseForm::ShowModal() {
  FModalResult = mrNone;
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  FModalLoop = &loop;
  loop.exec();
  FModalLoop = nullptr;
  return FModalResult;
}

bool TVclBaseForm::StartEdgeResize(TXGFormHit AHit, const QPoint&) {
  return windowHandle() && windowHandle()->startSystemResize(XGEdgesOf(AHit));
}

void TVclBaseForm::SetEdgeCursor(Qt::CursorShape AShape) {
  // An override cursor, so the edge cursor shows over whichever child lies at the edge.
  if (AShape == Qt::ArrowCursor) {
    if (FEdgeCursor) QGuiApplication::restoreOverrideCursor();
    FEdgeCursor = false;
    return;
  }
  if (FEdgeCursor)
    QGuiApplication::changeOverrideCursor(QCursor(AShape));
  else
    QGuiApplication::setOverrideCursor(QCursor(AShape));
  FEdgeCursor = true;
}

bool TVclBaseForm::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::Leave) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return false;
  if (t == QEvent::Leave) {
    if (w == this) SetEdgeCursor(Qt::ArrowCursor);
    return false;
  }
  if (!IsResizable() || isMaximized()) {
    SetEdgeCursor(Qt::ArrowCursor);
    return false;
  }
  auto* me = static_cast<QMouseEvent*>(e);
  const TXGFormHit h = HitTest(w->mapTo(this, me->position().toPoint()));
  if (t == QEvent::MouseMove && me->buttons() == Qt::NoButton) {
    SetEdgeCursor(XGCursorOf(h));
  } else if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton && h != TXGFormHit::Default) {
    SetEdgeCursor(Qt::ArrowCursor);
    StartEdgeResize(h, me->globalPosition().toPoint());
    return true;
  }
  return false;
}
