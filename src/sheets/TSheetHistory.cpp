#include "sheets/TSheetHistory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every live history, for the shared ink budget. All of them live on the user-interface thread.
std::vector<TSheetHistory*>& Histories() {
  static std::vector<TSheetHistory*> histories;
  return histories;
}

size_t& InkBudgetValue() {
  static size_t budget = TSheetHistory::kDefaultInkBudget;
  return budget;
}

size_t& InkInUse() {
  static size_t bytes = 0;
  return bytes;
}

std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

}  // namespace

TSheetHistory::TSheetHistory() {
  FFirst.SetNext(&FLast);
  FLast.SetPeriod(&FFirst);
  Histories().push_back(this);
}

TSheetHistory::~TSheetHistory() {
  Clear();
  auto& all = Histories();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

size_t TSheetHistory::InkBudget() {
  return InkBudgetValue();
}

void TSheetHistory::SetInkBudget(size_t ABytes) {
  InkBudgetValue() = ABytes;
  EnforceBudget(nullptr);
}

size_t TSheetHistory::TotalInkBytes() {
  return InkInUse();
}

void TSheetHistory::Forget(TCommand* ACommand) {
  FBytes -= ACommand->Bytes();
  if (ACommand->HoldsInk()) {
    FInkBytes -= ACommand->Bytes();
    InkInUse() -= ACommand->Bytes();
  }
  // The handlers hold the step's memory: it goes now, not when the node is reused.
  ACommand->Reset();
}

TCommand* TSheetHistory::TakeNode() {
  TCommand* command = FPool;
  if (command == nullptr) return new TCommand();
  FPool = command->Next();
  command->Reset();
  return command;
}

TCommand* TSheetHistory::Record(T2DDrawObjectItem* AItem, TCommand::TCommandEvent AUndo,
                                TCommand::TCommandEvent ARedo, size_t ABytes, bool AHoldsInk) {
  TCommand* first = FCurrent->Next();
  if (first != &FLast) {
    // Undone changes can no longer be redone: their nodes go to the pool, their items stay removed.
    TCommand* last = FLast.Period();
    FCurrent->SetNext(&FLast);
    FLast.SetPeriod(FCurrent);
    for (TCommand* c = first; c != nullptr;) {
      TCommand* next = c == last ? nullptr : c->Next();
      Forget(c);
      c->SetNext(next != nullptr ? next : FPool);
      c = next;
    }
    FPool = first;
  }
  TCommand* command = TakeNode();
  command->SetPeriod(FCurrent);
  command->SetNext(&FLast);
  command->SetObj(AItem);
  command->SetRedoEvent(std::move(ARedo));
  command->SetUndoEvent(std::move(AUndo));
  command->SetMemory(ABytes, AHoldsInk);
  command->SetSerial(NextSerial());
  FCurrent->SetNext(command);
  FLast.SetPeriod(command);
  FCurrent = command;
  FBytes += ABytes;
  if (AHoldsInk) {
    FInkBytes += ABytes;
    InkInUse() += ABytes;
    EnforceBudget(command);
  }
  return command;
}

TCommand* TSheetHistory::OldestInk() const {
  for (TCommand* c = FFirst.Next(); c != nullptr && c != &FLast; c = c->Next())
    if (c->HoldsInk()) return c;
  return nullptr;
}

void TSheetHistory::DropInk(TCommand* AStep) {
  bool inEffect = false;
  for (const TCommand* c = FFirst.Next(); c != &FLast; c = c->Next()) {
    if (c == AStep) inEffect = true;
    if (c == FCurrent) break;
  }
  if (inEffect) {
    // The history starts after it: it and everything before it can no longer be undone.
    TCommand* c = FFirst.Next();
    while (true) {
      TCommand* next = c->Next();
      if (c == FCurrent) FCurrent = &FFirst;
      const bool last = c == AStep;
      Forget(c);
      delete c;
      c = next;
      if (last) break;
    }
    FFirst.SetNext(c);
    c->SetPeriod(&FFirst);
    return;
  }
  // Undone: it and what was undone before it (the steps after it) can no longer be redone.
  TCommand* keep = AStep->Period();
  for (TCommand* c = AStep; c != &FLast;) {
    TCommand* next = c->Next();
    Forget(c);
    delete c;
    c = next;
  }
  keep->SetNext(&FLast);
  FLast.SetPeriod(keep);
}

void TSheetHistory::EnforceBudget(const TCommand* AKeep) {
  while (InkInUse() > InkBudgetValue()) {
    TSheetHistory* owner = nullptr;
    TCommand* oldest = nullptr;
    for (TSheetHistory* history : Histories()) {
      TCommand* step = history->OldestInk();
      if (step == nullptr || step == AKeep) continue;
      if (oldest == nullptr || step->Serial() < oldest->Serial()) {
        oldest = step;
        owner = history;
      }
    }
    if (oldest == nullptr) return;
    // AKeep is the last step of its sheet and in effect: dropping an older step there stops short of it.
    owner->DropInk(oldest);
  }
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
    Forget(c);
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
