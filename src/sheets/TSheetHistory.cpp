#include "sheets/TSheetHistory.h"

#include <utility>

TSheetHistory::TSheetHistory() {
  FFirst.SetNext(&FLast);
  FLast.SetPeriod(&FFirst);
}

TSheetHistory::~TSheetHistory() {
  Clear();
}

TCommand* TSheetHistory::TakeNode() {
  TCommand* command = FPool;
  if (command == nullptr) return new TCommand();
  FPool = command->Next();
  command->Reset();
  return command;
}

TCommand* TSheetHistory::Record(T2DDrawObjectItem* AItem, TCommand::TCommandEvent AUndo,
                                TCommand::TCommandEvent ARedo) {
  TCommand* first = FCurrent->Next();
  if (first != &FLast) {
    // Undone changes can no longer be redone: their nodes go to the pool, their items stay removed.
    TCommand* last = FLast.Period();
    FCurrent->SetNext(&FLast);
    FLast.SetPeriod(FCurrent);
    last->SetNext(FPool);
    FPool = first;
  }
  TCommand* command = TakeNode();
  command->SetPeriod(FCurrent);
  command->SetNext(&FLast);
  command->SetObj(AItem);
  command->SetRedoEvent(std::move(ARedo));
  command->SetUndoEvent(std::move(AUndo));
  FCurrent->SetNext(command);
  FLast.SetPeriod(command);
  FCurrent = command;
  return command;
}

void TSheetHistory::Undo() {
  if (FCurrent->CanUndo()) FCurrent = FCurrent->Undo();
}

void TSheetHistory::Redo() {
  if (FCurrent->CanRedo()) FCurrent = FCurrent->Redo();
}

bool TSheetHistory::CanUndo() const {
  return FCurrent->CanUndo();
}

bool TSheetHistory::CanRedo() const {
  return FCurrent->CanRedo();
}

void TSheetHistory::Clear() {
  while (FPool != nullptr) {
    TCommand* next = FPool->Next();
    delete FPool;
    FPool = next;
  }
  TCommand* c = FFirst.Next();
  while (c != nullptr && c != &FLast) {
    TCommand* next = c->Next();
    delete c;
    c = next;
  }
  FFirst.SetNext(&FLast);
  FLast.SetPeriod(&FFirst);
  FCurrent = &FFirst;
}

int TSheetHistory::Count() const {
  int n = 0;
  for (const TCommand* c = FFirst.Next(); c != nullptr && c != &FLast; c = c->Next()) ++n;
  return n;
}

int TSheetHistory::PoolCount() const {
  int n = 0;
  for (const TCommand* c = FPool; c != nullptr; c = c->Next()) ++n;
  return n;
}
