#pragma once

#include <cstddef>
#include <cstdint>

#include "sheets/TCommand.h"

class T2DDrawObjectItem;

// The undo history of one sheet: a list of commands between two end nodes, the current position in
// it and a pool of spent nodes for reuse. It knows nothing of items or sheets beyond the item pointer
// a command carries; the handlers it is given do the work. A new change after undos cuts off the run
// that could have been redone.
//
// The ink that steps keep (the blocks a pen or eraser gesture touched, as they were before it and
// after it) counts against one budget shared by every history of the program, which edits one
// project. Past the budget the oldest ink steps of all histories go, whole, together with the steps
// recorded before them on their sheet (a history can only be taken back in order); the step just
// recorded always stays.
class TSheetHistory {
 public:
  TSheetHistory();
  ~TSheetHistory();
  TSheetHistory(const TSheetHistory&) = delete;
  TSheetHistory& operator=(const TSheetHistory&) = delete;

  // Records a change just made to AItem: AUndo takes it back, ARedo applies it again. Changes undone
  // before it can no longer be redone; their nodes go to the pool (their items stay where undo left
  // them). ABytes is what the handlers keep in memory; AHoldsInk marks a step whose memory is ink.
  // Returns the new node.
  TCommand* Record(T2DDrawObjectItem* AItem, TCommand::TCommandEvent AUndo, TCommand::TCommandEvent ARedo,
                   size_t ABytes = 0, bool AHoldsInk = false);
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // Forgets every change and frees the pool; runs no handler.
  void Clear();
  // Commands between the two ends, and nodes waiting in the pool.
  int Count() const;
  int PoolCount() const;
  // What this history's steps keep, all of it and the ink of it.
  size_t Bytes() const { return FBytes; }
  size_t InkBytes() const { return FInkBytes; }

  // The ink budget of all histories together; 256 MiB unless set.
  static size_t InkBudget();
  static void SetInkBudget(size_t ABytes);
  static size_t TotalInkBytes();
  static constexpr size_t kDefaultInkBudget = size_t{256} * 1024 * 1024;

 private:
  // A blank node, from the pool when it has one.
  TCommand* TakeNode();
  void Forget(TCommand* ACommand);
  // The oldest ink step, or null.
  TCommand* OldestInk() const;
  // Lets go of AStep, and of what must go with it so that what is left can still be undone and redone
  // in order: the steps before it when it is in effect, the steps after it when it was undone.
  void DropInk(TCommand* AStep);
  // Drops the oldest ink steps of all histories until the budget holds, never AKeep.
  static void EnforceBudget(const TCommand* AKeep);

  TCommand FFirst;
  TCommand FLast;
  TCommand* FCurrent = &FFirst;
  TCommand* FPool = nullptr;
  size_t FBytes = 0;
  size_t FInkBytes = 0;
};
