#pragma once

#include <functional>

// Mouse input as the layers receive it: plain values, never a toolkit event.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and held buttons, as a bit set.
enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = unsigned;

class TCustomLayer;

using TLayerMouseEvent =
    std::function<void(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TLayerMouseMoveEvent = std::function<void(TCustomLayer* Sender, TShiftState Shift, int X, int Y)>;
using TNotifyEvent = std::function<void(TCustomLayer* Sender)>;
