#ifndef SKETRA_UIKIT_XGSCROLLMATH_H_
#define SKETRA_UIKIT_XGSCROLLMATH_H_

// Geometry of the skinned scroll bar's thumb, kept free of widgets so it can be table-tested.

// Smallest thumb for a track (bar length less both end buttons): a third of it, at most 20, and 3 when
// that third is 3 or less.
int XGThumbMinimum(int track);

// Thumb length for a bar of `length` with end buttons of `buttonSize`, scrolling a control that is
// `viewLength` long along the axis over content `total` long (total > 0).
int XGThumbSize(int length, int buttonSize, int viewLength, int total);

// Free length the thumb travels: length - barSize - 2 * buttonSize.
inline int XGFreeLength(int length, int barSize, int buttonSize) {
  return length - barSize - 2 * buttonSize;
}

// Percent for a thumb offset: min(pos * 100 / free, 100), never below 0; 0 when free <= 0.
double XGPercentFromPosition(int pos, int freeLength);

// Thumb offset after dragging it by `delta` from `pos`: forward at most to free (0 when the thumb no
// longer fits), backward not below 0.
int XGDragPosition(int pos, int delta, int freeLength);

// Thumb offset after one wheel notch from `last`: by `page` forward (down) or backward; a result within
// `page` of either end (closer than a page) snaps to it, so one notch from an end always moves.
int XGWheelPosition(int last, int page, int freeLength, bool down);

#endif  // SKETRA_UIKIT_XGSCROLLMATH_H_
