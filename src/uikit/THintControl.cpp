#include "uikit/THintControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <QToolTip>

#include "uikit/XGFonts.h"

THintControl::THintControl(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { HideHint(); });
}

THintControl::~THintControl() = default;

void THintControl::ShowHint(const QString& AHint, const QPoint& APos, int AHintHidePause, int AHintWidth) {
  if (AHint.isEmpty()) {
    HideHint();
    return;
  }
  if (IsVisible() && FHintWindow->text() == AHint) return;
  if (!FHintWindow) {
    FHintWindow = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWindow->setFont(XGUiFont());
    FHintWindow->setPalette(QToolTip::palette());
    FHintWindow->setAutoFillBackground(true);
    FHintWindow->setFrameShape(QFrame::Box);
    FHintWindow->setMargin(3);
    FHintWindow->setWordWrap(true);
  }
  FHintWindow->setText(AHint);
  const QFontMetrics fm(FHintWindow->font());
  const int maxW = AHintWidth > 0 ? AHintWidth : 400;
  const QRect tr = fm.boundingRect(QRect(0, 0, maxW - 8, 10000), Qt::TextWordWrap, AHint);
  FHintWindow->resize(tr.width() + 10, tr.height() + 8);
  FHintWindow->move(APos);
  FHintWindow->show();
  FTimer.start(AHintHidePause);
}

void THintControl::HideHint() {
  FTimer.stop();
  if (FHintWindow) FHintWindow->hide();
}

bool THintControl::IsVisible() const {
  return FHintWindow && FHintWindow->isVisible();
}
QString THintControl::Text() const {
  return FHintWindow ? FHintWindow->text() : QString();
}
