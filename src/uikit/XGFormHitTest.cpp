#include "uikit/XGFormHitTest.h"

#include <algorithm>

TXGFormHit XGFormHitTest(int x, int y, int W, int H, bool resizable) {
  if (!resizable) return TXGFormHit::Default;
  if (x <= 3 && y <= 3) return TXGFormHit::TopLeft;
  if (x > W - 4 && y < 4) return TXGFormHit::TopRight;
  if (x < 4 && y > H - 4) return TXGFormHit::BottomLeft;
  if (x > W - 4 && y > H - 4) return TXGFormHit::BottomRight;
  if (x <= 3) return TXGFormHit::Left;
  if (x > W - 4) return TXGFormHit::Right;
  if (y <= 3) return TXGFormHit::Top;
  if (y > H - 4) return TXGFormHit::Bottom;
  return TXGFormHit::Default;
}

TXGFormHit XGShadowHitTest(int x, int y, int SW, int SH, int AShadowSize, bool resizable) {
  if (x < 0 || y < 0 || x >= SW || y >= SH) return TXGFormHit::Default;
  return XGFormHitTest(x - AShadowSize, y - AShadowSize, SW - 2 * AShadowSize, SH - 2 * AShadowSize,
                       resizable);
}

Qt::Edges XGEdgesOf(TXGFormHit AHit) {
  switch (AHit) {
    case TXGFormHit::TopLeft:
      return Qt::TopEdge | Qt::LeftEdge;
    case TXGFormHit::TopRight:
      return Qt::TopEdge | Qt::RightEdge;
    case TXGFormHit::BottomLeft:
      return Qt::BottomEdge | Qt::LeftEdge;
    case TXGFormHit::BottomRight:
      return Qt::BottomEdge | Qt::RightEdge;
    case TXGFormHit::Left:
      return Qt::LeftEdge;
    case TXGFormHit::Right:
      return Qt::RightEdge;
    case TXGFormHit::Top:
      return Qt::TopEdge;
    case TXGFormHit::Bottom:
      return Qt::BottomEdge;
    default:
      return {};
  }
}

Qt::CursorShape XGCursorOf(TXGFormHit AHit) {
  switch (AHit) {
    case TXGFormHit::TopLeft:
    case TXGFormHit::BottomRight:
      return Qt::SizeFDiagCursor;
    case TXGFormHit::TopRight:
    case TXGFormHit::BottomLeft:
      return Qt::SizeBDiagCursor;
    case TXGFormHit::Left:
    case TXGFormHit::Right:
      return Qt::SizeHorCursor;
    case TXGFormHit::Top:
    case TXGFormHit::Bottom:
      return Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}

QRect XGResizeRect(const QRect& AStart, TXGFormHit AHit, const QPoint& ADelta, const QSize& AMin,
                   const QSize& AMax) {
  const Qt::Edges e = XGEdgesOf(AHit);
  int l = AStart.left(), t = AStart.top(), r = l + AStart.width(), b = t + AStart.height();
  const int minW = std::max(AMin.width(), 1), minH = std::max(AMin.height(), 1);
  const int maxW = std::max(AMax.width(), minW), maxH = std::max(AMax.height(), minH);
  if (e & Qt::LeftEdge) l = std::clamp(l + ADelta.x(), r - maxW, r - minW);
  if (e & Qt::RightEdge) r = std::clamp(r + ADelta.x(), l + minW, l + maxW);
  if (e & Qt::TopEdge) t = std::clamp(t + ADelta.y(), b - maxH, b - minH);
  if (e & Qt::BottomEdge) b = std::clamp(b + ADelta.y(), t + minH, t + maxH);
  return QRect(l, t, r - l, b - t);
}
