#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "platform/audio/TWaveFormat.h"

class QAudioSink;
class QIODevice;

// The playback device: blocks queued with PlayBack are played in order on the default output, and
// OnPlayFinished fires once for each block when the device has played it through, on the thread that
// owns the wrapper (the UI thread).
class TACMWaveOut : public QObject {
 public:
  explicit TACMWaveOut(QObject* AOwner = nullptr);
  ~TACMWaveOut() override;

  // A failure leaves the wrapper closed without a report.
  void Open(const TWaveFormat* AFormat);
  // Ignored while closed; the data is copied.
  void PlayBack(const char* AData, qint64 ASize);
  // Drops every queued block without notifications.
  void Close();
  bool Closed() const { return FClosed; }
  // Blocks queued and not yet reported finished.
  int PendingBlocks() const { return static_cast<int>(FBlocks.size()); }

  std::function<void(QObject* Sender)> OnPlayFinished;

 private:
  void Pump();
  qint64 PlayedBytes() const;

  struct TBlock {
    qint64 End = 0;    // stream offset just after the block
    qint64 DueMs = 0;  // when it should have been played, by the wall clock
  };

  std::unique_ptr<QAudioSink> FWaveOut;
  std::unique_ptr<QAudioSink> FRetired;
  QIODevice* FDevice = nullptr;
  TWaveFormat FFormat;
  QByteArray FUnwritten;  // queued bytes the device has not taken yet
  qint64 FQueued = 0;     // bytes queued since Open
  std::deque<TBlock> FBlocks;
  QTimer FTimer;
  QElapsedTimer FClock;
  bool FClosed = true;
};
