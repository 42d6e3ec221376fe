#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class T2DDrawObjectItem;

// One node of a sheet's history: the item a change concerns and the handlers that take the change
// back and apply it again. The two end nodes of a history carry no handlers and no item.
class TCommand {
 public:
  using TCommandEvent = std::function<void(TCommand* Sender)>;

  TCommand* Period() const { return FPeriod; }
  void SetPeriod(TCommand* AValue) { FPeriod = AValue; }
  TCommand* Next() const { return FNext; }
  void SetNext(TCommand* AValue) { FNext = AValue; }
  T2DDrawObjectItem* Obj() const { return FObj; }
  void SetObj(T2DDrawObjectItem* AValue) { FObj = AValue; }
  const TCommandEvent& UndoEvent() const { return FUndoEvent; }
  void SetUndoEvent(TCommandEvent AValue) { FUndoEvent = std::move(AValue); }
  const TCommandEvent& RedoEvent() const { return FRedoEvent; }
  void SetRedoEvent(TCommandEvent AValue) { FRedoEvent = std::move(AValue); }

  // What the step keeps in memory besides the node (item states, ink blocks), and whether it keeps
  // ink: ink steps are the ones a full budget lets go of.
  size_t Bytes() const { return FBytes; }
  bool HoldsInk() const { return FHoldsInk; }
  void SetMemory(size_t ABytes, bool AHoldsInk) {
    FBytes = ABytes;
    FHoldsInk = AHoldsInk;
  }
  // Program-wide order of recording: the smaller, the older.
  std::uint64_t Serial() const { return FSerial; }
  void SetSerial(std::uint64_t AValue) { FSerial = AValue; }

  bool CanUndo() const { return static_cast<bool>(FUndoEvent); }
  bool CanRedo() const { return FNext != nullptr && static_cast<bool>(FNext->FRedoEvent); }
  // Takes this change back and returns the node before it.
  TCommand* Undo();
  // Applies the following change again and returns the following node.
  TCommand* Redo();
  // Back to a blank node, for reuse from the pool.
  void Reset();

 private:
  TCommand* FPeriod = nullptr;
  TCommand* FNext = nullptr;
  TCommandEvent FUndoEvent;
  TCommandEvent FRedoEvent;
  T2DDrawObjectItem* FObj = nullptr;
  size_t FBytes = 0;
  bool FHoldsInk = false;
  std::uint64_t FSerial = 0;
};
