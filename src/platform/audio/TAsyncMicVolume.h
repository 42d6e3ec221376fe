#pragma once

#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/audio/TMicVolume.h"

class QObject;

// The volume of one capture device, asked of the sound server on a thread of its own, so that a
// window never waits for the server: a stalled one costs the window nothing. The answers arrive on
// AContext's thread through its event loop, and none after this object is gone.
class TAsyncMicVolume {
 public:
  // The source's volume in percent, or -1 when there is no server, no such source or no answer.
  using TOnOpened = std::function<void(int APercent)>;
  // Whether a volume was set; after a failure nothing more is set.
  using TOnWritten = std::function<void(bool AOk)>;

  // Connects to the server and reads the source's volume at once, answering through AOnOpened.
  // AContext must outlive this object (its owner, in practice).
  TAsyncMicVolume(QObject* AContext, const QByteArray& ASourceName, TOnOpened AOnOpened,
                  TOnWritten AOnWritten);
  // Ends a call under way without waiting for the server.
  ~TAsyncMicVolume();
  TAsyncMicVolume(const TAsyncMicVolume&) = delete;
  TAsyncMicVolume& operator=(const TAsyncMicVolume&) = delete;

  const QByteArray& SourceName() const { return FSource; }

  // Sets every channel of the source to APercent (0 to 100). A setting still waiting when the next
  // one comes is replaced by it: a slider's drag costs one call at a time.
  void Write(int APercent);

  // Whether something asked (the opening or a setting) has not been answered yet.
  bool Busy() const { return FAnswered < FAsked; }

 private:
  void Run();
  void Answer(std::function<void()> AOnContext);

  const QByteArray FSource;
  QObject* const FContext;
  TOnOpened FOnOpened;
  TOnWritten FOnWritten;
  // Read and written on the context's thread only; answers from a destroyed object are dropped.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  int FAsked = 1;  // the opening
  int FAnswered = 0;

  TMicVolume FMixer;  // used on the worker only, but Interrupt
  std::mutex FLock;
  std::condition_variable FWake;
  std::optional<int> FPendingPercent;
  int FPendingSeq = 0;
  bool FStop = false;
  std::thread FThread;  // last: started once everything above is made
};
