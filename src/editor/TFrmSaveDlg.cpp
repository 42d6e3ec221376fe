#include "editor/TFrmSaveDlg.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QShowEvent>
#include <exception>
#include <utility>

#include "uikit/XGCompositor.h"

namespace {
constexpr int kDots = 8;
constexpr double kRadius = 8;
}  // namespace

TFrmSaveDlg::TFrmSaveDlg(QWidget* AOwner, int ACount, TSaveOne ASaveOne)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint), FSaveOne(std::move(ASaveOne)), FCount(ACount) {
  setObjectName(QStringLiteral("FrmSaveDlg"));
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  setFixedSize(162, 50);
  FAnimation.setInterval(80);
  connect(&FAnimation, &QTimer::timeout, this, [this] {
    FFrame = (FFrame + 1) % kDots;
    update();
  });
}

TFrmSaveDlg::~TFrmSaveDlg() {
  // The worker reports through queued calls to this window: it must be over before the window goes.
  if (FWorker.joinable()) FWorker.join();
}

int TFrmSaveDlg::exec() {
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  const int result = QDialog::exec();
  // The last report is the worker's last act; this only waits for the thread to end.
  if (FWorker.joinable()) FWorker.join();
  return result;
}

void TFrmSaveDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Without a compositor the see-through corners would show black: cut them away instead.
  if (!XGIsCompositing()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
  FAnimation.start();
  if (!FIsSaving) {
    FIsSaving = true;
    // After the window is up, so the user sees it even when there is nothing to save.
    QMetaObject::invokeMethod(
        this, [this] { StartWorker(); }, Qt::QueuedConnection);
  }
}

void TFrmSaveDlg::StartWorker() {
  FWorker = std::thread([this] { Run(); });
}

void TFrmSaveDlg::Run() {
  int failed = -1;
  std::vector<int> skipped;
  for (int i = 0; i < FCount; ++i) {
    TSaveResult result = TSaveResult::Failed;
    try {
      result = FSaveOne(i);
    } catch (const std::exception& e) {
      qWarning() << "saving sheet" << i << "failed:" << e.what();
    }
    if (result == TSaveResult::Failed) {
      failed = i;
      break;
    }
    if (result == TSaveResult::Skipped) skipped.push_back(i);
    QMetaObject::invokeMethod(
        this, [this, done = i + 1] { DoProgress(done); }, Qt::QueuedConnection);
  }
  QMetaObject::invokeMethod(
      this,
      [this, failed, skipped = std::move(skipped)]() mutable { DoFinished(failed, std::move(skipped)); },
      Qt::QueuedConnection);
}

void TFrmSaveDlg::DoProgress(int ADone) {
  FDone = ADone;
  update();
}

void TFrmSaveDlg::DoFinished(int AFailedIndex, std::vector<int> ASkipped) {
  FFailedIndex = AFailedIndex;
  FSkipped = std::move(ASkipped);
  FCanClose = true;
  FAnimation.stop();
  accept();
}

void TFrmSaveDlg::reject() {
  // Escape and the like: refused while the worker runs.
  if (FCanClose) QDialog::reject();
}

void TFrmSaveDlg::closeEvent(QCloseEvent* e) {
  if (!FCanClose) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFrmSaveDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(40, 44, 52, 225));
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  p.setPen(Qt::NoPen);

  // A ring of dots, the brightest one moving round: the busy picture.
  const QPointF centre(25, height() / 2.0);
  for (int i = 0; i < kDots; ++i) {
    const int age = (FFrame - i + kDots) % kDots;
    QColor dot(120, 200, 255);
    dot.setAlpha(255 - age * 28);
    p.setBrush(dot);
    p.save();
    p.translate(centre);
    p.rotate(360.0 * i / kDots);
    p.drawEllipse(QPointF(0, -11), 3.2 - age * 0.2, 3.2 - age * 0.2);
    p.restore();
  }

  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(13);
  p.setFont(font);
  const QRect text(48, 0, width() - 54, height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("正在保存\n%1 / %2").arg(FDone).arg(FCount));
}
