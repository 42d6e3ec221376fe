#pragma once

// Cursor numbers the draw panel asks the view for. The negative ones are the standard shapes, the
// positive ones the editor's own cursors that the editor window loads from the skin.
enum TViewCursor : int {
  crDefault = 0,
  crNone = -1,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crDrag = -12,
  crPenCursor = 2,
  crOpenHand = 3,
  crClosedHand = 4,
  crPreciseSelect = 5,
  crMoveCursor = 6,
};
