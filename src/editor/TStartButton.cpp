#include "editor/TStartButton.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "host/TOstrelSkinMgr.h"
#include "uikit/XGCompositor.h"
#include "uikit/XGShape.h"

namespace {
// Nearly transparent: invisible, yet the window system still delivers clicks on it.
constexpr QRgb kTransColor = qRgba(0, 0, 0, 1);
}  // namespace

TStartButton::TStartButton(QWidget* AParent, const QString& AFramePath)
    : QWidget(AParent, Qt::Tool | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("系统按钮"));
  setFixedSize(50, 50);
  const QString path = AFramePath.isEmpty() ? TOstrelSkinMgr::Instance().EditorImgPath() : AFramePath;
  for (int i = 1; i <= 5; ++i) {
    QImage frame = XGLoadPicture(path + QStringLiteral("系统菜单动效%1.png").arg(i));
    if (!frame.isNull()) FPictureList.push_back(std::move(frame));
  }
  FPlayTimer.setInterval(150);
  QObject::connect(&FPlayTimer, &QTimer::timeout, this, [this] { PlayStep(); });
  FIsInit = true;
  UpdateMask();
}

void TStartButton::UpdateMask() {
  // Without a compositor the translucent parts would show black: the window is cut to the frame's
  // visible pixels instead (and stays a whole square without a frame, so it can still be clicked).
  if (XGIsCompositing() || FPictureIndex < 0 || FPictureIndex >= PictureCount()) {
    clearMask();
    return;
  }
  const QImage img = ComposeAt(1.0);
  setMask(QRegion(QBitmap::fromImage(img.createAlphaMask(Qt::ThresholdAlphaDither | Qt::AvoidDither))));
}

TStartButton::~TStartButton() = default;

QPoint TStartButton::MenuPoint() const {
  return mapToGlobal(QPoint(0, height()));
}

void TStartButton::PlayStep() {
  if (FPlayMode == pm_Enter) {
    // The last frame stays while the mouse is over the button; the timer keeps running.
    if (FPictureIndex < PictureCount() - 1) {
      ++FPictureIndex;
      UpdateMask();
      update();
    }
  } else if (FPlayMode == pm_Leave) {
    if (FPictureIndex <= 0) {
      FPlayTimer.stop();
    } else {
      --FPictureIndex;
      UpdateMask();
      update();
    }
  }
}

QImage TStartButton::Compose() const {
  return ComposeAt(devicePixelRatioF());
}

QImage TStartButton::ComposeAt(qreal dpr) const {
  QImage buffer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  buffer.setDevicePixelRatio(dpr);
  buffer.fill(Qt::transparent);
  buffer.fill(QColor::fromRgba(kTransColor));
  if (FPictureIndex >= 0 && FPictureIndex < PictureCount()) {
    const QImage& pic = FPictureList[FPictureIndex];
    const QSize ps = XGPictureSize(pic);
    QPainter p(&buffer);
    p.drawImage(QPoint((width() - ps.width()) / 2, (height() - ps.height()) / 2), pic);
  }
  return buffer;
}

void TStartButton::paintEvent(QPaintEvent*) {
  if (!FIsInit) return;
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, Compose());
}

void TStartButton::enterEvent(QEnterEvent*) {
  FPlayMode = pm_Enter;
  FIsMouseEnter = true;
  update();
  FPlayTimer.start();
}

void TStartButton::leaveEvent(QEvent*) {
  FIsMouseEnter = false;
  FPlayMode = pm_Leave;
  update();
}

void TStartButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) FMouseDown = true;
}

void TStartButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !FMouseDown) return;
  FMouseDown = false;
  if (rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

void TStartButton::closeEvent(QCloseEvent* e) {
  // Only the editor ends the button (by freeing it); a close request alone changes nothing while
  // the editor is open. Once its window has closed the program is quitting, and the application asks
  // every shown window to close first: refusing then would keep the program running with no window.
  if (parentWidget() == nullptr || parentWidget()->isVisible())
    e->ignore();
  else
    e->accept();
}
