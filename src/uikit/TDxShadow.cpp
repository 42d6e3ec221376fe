#include "uikit/TDxShadow.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "uikit/XGCompositor.h"

namespace {
class ShadowWindow : public QWidget {
 public:
  ShadowWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                             Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  QImage Picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Picture);
  }
};
}  // namespace

TDxShadow::TDxShadow() = default;
TDxShadow::~TDxShadow() {
  if (FOwner) FOwner->removeEventFilter(this);
}

QWidget* TDxShadow::ShadowWindow() const {
  return FWindow.get();
}

int TDxShadow::BrushAlpha(double d, int ADarkness, int ASharpness, int ASize) {
  const int R = std::max(ASize, ASharpness);
  const double I = ASize > ASharpness ? ASize - ASharpness : 0;
  if (d < I) return ADarkness;
  if (d > R) return 0;
  return std::max(0, static_cast<int>((1.0 - (d - I) / (ASharpness + 1)) * ADarkness));
}

QImage TDxShadow::ComputeShadow(const QRegion& ARegion, const QSize& AOwnerSize, int ADarkness,
                                int ASharpness, int ASize, int AxOffset, int AyOffset, const QColor& AColor,
                                bool AMaskStyle) {
  const int W = AOwnerSize.width() + 2 * ASize, H = AOwnerSize.height() + 2 * ASize;
  QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (W <= 0 || H <= 0) return img;
  // 1. One span per row of the owner's region, padded by Size empty rows above and below.
  struct Span {
    int l = 1, r = 0;
    bool empty() const { return r < l; }
  };
  std::vector<Span> spans(H);
  for (int y = 0; y < AOwnerSize.height(); ++y) {
    Span s;
    bool any = false;
    for (const QRect& rc : ARegion) {
      if (y < rc.top() || y > rc.bottom()) continue;
      if (!any) {
        s.l = rc.left();
        s.r = rc.right();
        any = true;
      } else {
        s.l = std::min(s.l, rc.left());
        s.r = std::max(s.r, rc.right());
      }
    }
    if (any) spans[y + ASize] = {s.l + ASize, s.r + ASize};
  }
  // 2. Sharpen: spans shrink (Sharpness - Size) times against their neighbours.
  for (int k = 0; k < ASharpness - ASize; ++k) {
    std::vector<Span> next(H);
    for (int y = 0; y < H; ++y) {
      if (spans[y].empty()) continue;
      int maxL = spans[y].l, minR = spans[y].r;
      for (int dy : {-1, 1}) {
        const int ny = y + dy;
        if (ny < 0 || ny >= H || spans[ny].empty()) {
          maxL = W;
          minR = -1;
        } else {
          maxL = std::max(maxL, spans[ny].l);
          minR = std::min(minR, spans[ny].r);
        }
      }
      next[y] = {maxL + 1, minR - 1};
    }
    spans = next;
  }
  // 3.-4. The brush stamped on every outline pixel keeps the larger value: the same as the brush at the
  // distance to the nearest span pixel, which is what is computed here.
  const int R = std::max(ASize, ASharpness);
  std::vector<int> alpha(size_t(W) * H, 0);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (!spans[y].empty() && x >= spans[y].l && x <= spans[y].r) {
        alpha[size_t(y) * W + x] = ADarkness;
        continue;
      }
      double best = R + 1;
      for (int sy = std::max(0, y - R); sy <= std::min(H - 1, y + R); ++sy) {
        const Span& s = spans[sy];
        if (s.empty()) continue;
        const int dx = x < s.l ? s.l - x : (x > s.r ? x - s.r : 0);
        best = std::min(best, std::hypot(double(dx), double(sy - y)));
      }
      alpha[size_t(y) * W + x] = BrushAlpha(best, ADarkness, ASharpness, ASize);
    }
  }
  // 5. Transparent where the owner itself covers the shadow, unless the mask style asks otherwise.
  for (int y = 0; y < H; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < W; ++x) {
      const int a = alpha[size_t(y) * W + x];
      if (a == 0) continue;
      if (!AMaskStyle && ARegion.contains(QPoint(x - ASize + AxOffset, y - ASize + AyOffset))) continue;
      line[x] = qRgba(AColor.red() * a / 255, AColor.green() * a / 255, AColor.blue() * a / 255, a);
    }
  }
  return img;
}

void TDxShadow::CreateShadowWindow(QWidget* AOwner) {
  Hide();
  if (FOwner) FOwner->removeEventFilter(this);
  FWindow.reset();
  FOwner = AOwner;
  if (!AOwner) return;
  AOwner->installEventFilter(this);
  if (!XGIsCompositing()) return;
  FWindow = std::make_unique<::ShadowWindow>();
  if (AOwner->isVisible()) Recompute();
}

void TDxShadow::Hide() {
  if (FWindow) FWindow->hide();
}

bool TDxShadow::OwnerNormal() const {
  return FOwner && FOwner->isVisible() && !FOwner->isMinimized() && !FOwner->isMaximized() &&
         !FOwner->isFullScreen();
}

void TDxShadow::Recompute() {
  FGrowPending = false;
  if (!FWindow || !FOwner) return;
  if (!OwnerNormal()) {
    Hide();
    return;
  }
  const QRegion region = FOwner->mask().isEmpty() ? QRegion(FOwner->rect()) : FOwner->mask();
  static_cast<::ShadowWindow*>(FWindow.get())->Picture = ComputeShadow(
      region, FOwner->size(), Darkness, Sharpness, Size, xOffset, yOffset, ShadowColor, MaskStyle);
  FWindow->resize(FOwner->width() + 2 * Size, FOwner->height() + 2 * Size);
  Place();
  FWindow->show();
  FWindow->update();
  // The shadow sits under its owner.
  FOwner->raise();
}

void TDxShadow::Place() {
  if (!FWindow || !FOwner) return;
  FWindow->move(FOwner->x() + xOffset - Size, FOwner->y() + yOffset - Size);
}

bool TDxShadow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FOwner) {
    switch (e->type()) {
      case QEvent::Move:
        Place();
        break;
      case QEvent::Resize: {
        const auto* re = static_cast<QResizeEvent*>(e);
        const QSize was = re->oldSize();
        if (was.isValid() && (re->size().width() > was.width() || re->size().height() > was.height()))
          FGrowPending = true;
        else
          Recompute();
        break;
      }
      case QEvent::Paint:
        if (FGrowPending) Recompute();
        break;
      case QEvent::Show:
      case QEvent::WindowStateChange:
        // Hidden while minimised or maximised, back and recomputed on restore.
        Recompute();
        break;
      case QEvent::Hide:
      case QEvent::Close:
        Hide();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, e);
}
