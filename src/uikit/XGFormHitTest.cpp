#include "uikit/XGFormHitTest.h"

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
