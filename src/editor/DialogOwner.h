#pragma once

class QWidget;

// The window that owns the editor's message and input boxes when a caller names none: the editor's
// main window records itself here once it exists (and clears it when it goes away). Without one the
// boxes fall back to the application's active window.
void SetDefaultDialogOwner(QWidget* AOwner);
QWidget* DefaultDialogOwner();
// The owner to use for a box: AOwner, else the default owner, else the active window (may be null).
QWidget* ResolveDialogOwner(QWidget* AOwner);

// Half of a length in pixels, ties to even, as every float-to-integer step of the program.
int HalfRounded(int AValue);
// Centres a box without an owner on the primary screen's work area.
void CentreOnScreen(QWidget* ABox);
