#pragma once

#include "sheets/TCommand.h"

class T2DDrawObjectItem;

// The undo history of one sheet: a list of commands between two end nodes, the current position in
// it and a pool of spent nodes for reuse. It knows nothing of items or sheets beyond the item pointer
// a command carries; the handlers it is given do the work. A new change after undos cuts off the run
// that could have been redone.
class TSheetHistory {
 public:
  TSheetHistory();
  ~TSheetHistory();
  TSheetHistory(const TSheetHistory&) = delete;
  TSheetHistory& operator=(const TSheetHistory&) = delete;

  // Records a change just made to AItem: AUndo takes it back, ARedo applies it again. Changes undone
  // before it can no longer be redone; their nodes go to the pool (their items stay where undo left
  // them). Returns the new node.
  TCommand* Record(T2DDrawObjectItem* AItem, TCommand::TCommandEvent AUndo, TCommand::TCommandEvent ARedo);
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // Forgets every change and frees the pool; runs no handler.
  void Clear();
  // Commands between the two ends, and nodes waiting in the pool.
  int Count() const;
  int PoolCount() const;

 private:
  // A blank node, from the pool when it has one.
  TCommand* TakeNode();

  TCommand FFirst;
  TCommand FLast;
  TCommand* FCurrent = &FFirst;
  TCommand* FPool = nullptr;
};
