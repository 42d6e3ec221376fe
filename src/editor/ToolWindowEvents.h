#pragma once

#include <functional>

#include "records/SketraEnums.h"

class TXGColorButton;
class TXGToolButton;

// What the pen style and eraser windows hand to the editor. The main window sets these once
// (SetToolWindowEvents) before either window can open.
struct TToolWindowEvents {
  // The editor's colour handler, as for its own colour buttons: with a selected item on the current
  // sheet it recolours the item, else it sets the sheet's pen colour; then the editor refreshes.
  // Runs with the pressed button (already shown down) and its colour index (the button's tag).
  std::function<void(TXGColorButton* Sender, T2DPenColor AColor)> OnColorClick;
  // The editor's width handler, as for its own width buttons: AWidth is 1, 3 or 6 pixels. The pen
  // style window shows the sheet's state again afterwards.
  std::function<void(TXGToolButton* Sender, int AWidth)> OnWidthClick;
  // Either window has closed (by G, Esc, a left press on the drawing, a tool change or the editor
  // closing); the draw panel's note that a tool window is open is to be cleared here.
  std::function<void()> OnClosed;
};

void SetToolWindowEvents(const TToolWindowEvents& AEvents);
const TToolWindowEvents& ToolWindowEvents();

class QWidget;
// Puts a tool window just below and right of the mouse pointer (where the right click was), kept
// inside the work area of the pointer's screen.
void PlaceBesidePointer(QWidget* AWindow);
