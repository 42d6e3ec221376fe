#pragma once

#include <QObject>
#include <functional>

// Counts the commands that keep a sheet, an item or a record in hand across a box or another nested
// event loop. Meanwhile the host's messages that remove or reload a sheet wait; once the last hold is
// let go and the command has returned to the event loop, OnReleased runs (once, however many holds
// ended in between).
class TSheetHolds {
 public:
  // AContext: the object on whose thread, and for whose lifetime, OnReleased is posted.
  TSheetHolds(QObject* AContext, std::function<void()> AOnReleased);
  TSheetHolds(const TSheetHolds&) = delete;
  TSheetHolds& operator=(const TSheetHolds&) = delete;

  bool IsHeld() const { return FCount > 0; }

 private:
  friend class TSheetHold;
  void Release();

  QObject* FContext;
  std::function<void()> FOnReleased;
  int FCount = 0;
  bool FReleasePosted = false;
};

// One command's hold, for as long as it lives.
class TSheetHold {
 public:
  explicit TSheetHold(TSheetHolds& AHolds) : FHolds(AHolds) { ++FHolds.FCount; }
  ~TSheetHold() { FHolds.Release(); }
  TSheetHold(const TSheetHold&) = delete;
  TSheetHold& operator=(const TSheetHold&) = delete;

 private:
  TSheetHolds& FHolds;
};
