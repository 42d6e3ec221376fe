#include "sheets/TCommand.h"

TCommand* TCommand::Undo() {
  if (FUndoEvent) FUndoEvent(this);
  return FPeriod;
}

TCommand* TCommand::Redo() {
  if (FNext != nullptr && FNext->FRedoEvent) FNext->FRedoEvent(FNext);
  return FNext;
}

void TCommand::Reset() {
  FPeriod = nullptr;
  FNext = nullptr;
  FUndoEvent = nullptr;
  FRedoEvent = nullptr;
  FObj = nullptr;
  FBytes = 0;
  FHoldsInk = false;
  FSerial = 0;
}
