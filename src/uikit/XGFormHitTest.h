#ifndef SKETRA_UIKIT_XGFORMHITTEST_H_
#define SKETRA_UIKIT_XGFORMHITTEST_H_

#include <QRect>
#include <QSize>
#include <Qt>

// Which resize edge of a borderless form a client point is on.
enum class TXGFormHit { Default, TopLeft, TopRight, BottomLeft, BottomRight, Left, Right, Top, Bottom };

// The form's edge bands are 4 pixels wide (the left and top count 0..3, the right and bottom the last
// 3 pixels), corners first. A form that cannot be resized always gets Default.
TXGFormHit XGFormHitTest(int x, int y, int W, int H, bool resizable = true);

// The same answer for a point of a shadow window of SW x SH that reaches `AShadowSize` pixels past the
// form on every side: the band around the form acts as the form's resize border.
TXGFormHit XGShadowHitTest(int x, int y, int SW, int SH, int AShadowSize, bool resizable = true);

Qt::Edges XGEdgesOf(TXGFormHit AHit);
Qt::CursorShape XGCursorOf(TXGFormHit AHit);

// The form's rectangle after dragging the edges of `AHit` by `ADelta` from `AStart`: the opposite edges
// stay where they are and the size stays within `AMin`..`AMax`.
QRect XGResizeRect(const QRect& AStart, TXGFormHit AHit, const QPoint& ADelta, const QSize& AMin,
                   const QSize& AMax);

#endif  // SKETRA_UIKIT_XGFORMHITTEST_H_
