#include "uikit/TFormShadow.h"

#include <QEvent>
#include <QPainter>

#include "uikit/XGKitPictures.h"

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
  if (!isVisible()) {
    show();
    // Behind the form.
    FForm->raise();
  }
}

void TFormShadow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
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
        hide();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}
