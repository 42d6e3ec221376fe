#ifndef SKETRA_UIKIT_XGFORMHITTEST_H_
#define SKETRA_UIKIT_XGFORMHITTEST_H_

// Which resize edge of a borderless form a client point is on.
enum class TXGFormHit { Default, TopLeft, TopRight, BottomLeft, BottomRight, Left, Right, Top, Bottom };

// The form's edge bands are 4 pixels wide (the left and top count 0..3, the right and bottom the last
// 3 pixels), corners first. A form that cannot be resized always gets Default.
TXGFormHit XGFormHitTest(int x, int y, int W, int H, bool resizable = true);

#endif  // SKETRA_UIKIT_XGFORMHITTEST_H_
