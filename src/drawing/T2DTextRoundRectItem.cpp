#include "drawing/T2DTextRoundRectItem.h"

const TClassInfo& T2DTextRoundRectItem::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<T2DTextRoundRectItem, T2DTextFrameBaseItem>({});
  return info;
}

std::vector<QPoint> T2DTextRoundRectItem::BuildFramePoints(const TFloatRect& AViewRect, TFrameType AType) {
  const int L = RoundEven(AViewRect.Left), T = RoundEven(AViewRect.Top);
  const int R = RoundEven(AViewRect.Right), B = RoundEven(AViewRect.Bottom);
  constexpr int r = 8;
  // One octant of a midpoint circle.
  QPoint oct[5];
  {
    int d = 3 - 2 * r, x = 0, y = r;
    for (int i = 0; i < r * 5 / 7; ++i) {
      oct[i] = QPoint(x, y);
      if (d < 0) {
        d += 4 * x + 6;
      } else {
        d += 4 * (x - y) + 10;
        --y;
      }
      ++x;
    }
  }
  enum Corner { TR, BR, BL, TL };
  auto arc = [&](Corner c, std::vector<QPoint>& out) {
    for (int n = 0; n < 5; ++n) {
      const int x = oct[n].x(), y = oct[n].y();
      switch (c) {
        case TR:
          out.emplace_back(R + x, T - y);
          break;
        case BR:
          out.emplace_back(R + y, B + x);
          break;
        case BL:
          out.emplace_back(L - x, B + y);
          break;
        case TL:
          out.emplace_back(L - y, T - x);
          break;
      }
    }
    for (int n = 4; n >= 0; --n) {
      const int x = oct[n].x(), y = oct[n].y();
      switch (c) {
        case TR:
          out.emplace_back(R + y, T - x);
          break;
        case BR:
          out.emplace_back(R + x, B + y);
          break;
        case BL:
          out.emplace_back(L - y, B + x);
          break;
        case TL:
          out.emplace_back(L - x, T - y);
          break;
      }
    }
  };
  Corner first = TR;
  switch (AType) {
    case FTLeftTop:
    case FTRightTop:
      first = TR;
      break;
    case FTTopRight:
    case FTBottomRight:
      first = BR;
      break;
    case FTRightBottom:
    case FTLeftBottom:
      first = BL;
      break;
    case FTBottomLeft:
    case FTTopLeft:
      first = TL;
      break;
  }
  std::vector<QPoint> out;
  out.reserve(43);
  for (int i = 0; i < 4; ++i) arc(static_cast<Corner>((first + i) % 4), out);
  switch (AType) {
    case FTLeftTop:
      out.insert(out.end(), {{L + 10, T - 8}, {L + 15, T - 23}, {L + 20, T - 8}});
      break;
    case FTRightTop:
      out.insert(out.end(), {{R - 20, T - 8}, {R - 15, T - 23}, {R - 10, T - 8}});
      break;
    case FTTopRight:
      out.insert(out.end(), {{R + 8, T + 10}, {R + 23, T + 15}, {R + 8, T + 20}});
      break;
    case FTBottomRight:
      out.insert(out.end(), {{R + 8, B - 20}, {R + 23, B - 15}, {R + 8, B - 10}});
      break;
    case FTRightBottom:
      out.insert(out.end(), {{R - 10, B + 8}, {R - 15, B + 23}, {R - 20, B + 8}});
      break;
    case FTLeftBottom:
      out.insert(out.end(), {{L + 20, B + 8}, {L + 15, B + 23}, {L + 10, B + 8}});
      break;
    case FTBottomLeft:
      out.insert(out.end(), {{L - 8, B - 10}, {L - 23, B - 15}, {L - 8, B - 20}});
      break;
    case FTTopLeft:
      out.insert(out.end(), {{L - 8, T + 20}, {L - 23, T + 15}, {L - 8, T + 10}});
      break;
  }
  return out;
}

void T2DTextRoundRectItem::DrawFrame(TBitmap32& ABuffer) const {
  QPolygonF outline;
  for (const QPoint& p : BuildFramePoints(ViewRect(), FrameType())) outline.append(QPointF(p));
  DrawCalloutOutline(ABuffer, outline);
}

QPoint T2DTextRoundRectItem::TailTip(const TFloatRect& AViewRect) const {
  // Base, tip, base close the outline.
  const std::vector<QPoint> outline = BuildFramePoints(AViewRect, FrameType());
  return outline[outline.size() - 2];
}
