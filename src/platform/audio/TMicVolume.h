#pragma once

#include <QByteArray>
#include <atomic>
#include <functional>
#include <mutex>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

// The system mixer's volume of one capture device: a connection of its own to the sound server
// (PulseAudio) and the source it was opened for. Every call waits for the server's answer, for a few
// seconds at most, on the calling thread, so a window asks through TAsyncMicVolume instead. The
// server is never started on demand.
class TMicVolume {
 public:
  TMicVolume() = default;
  ~TMicVolume();
  TMicVolume(const TMicVolume&) = delete;
  TMicVolume& operator=(const TMicVolume&) = delete;

  // Connects and looks the source up by name (a capture device's id). False, and closed, when there is
  // no server or no such source.
  bool Open(const QByteArray& ASourceName);
  void Close();
  bool IsOpen() const { return FContext != nullptr; }
  const QByteArray& SourceName() const { return FSource; }

  // The source's volume in percent of its normal volume, rounded (ties to even) and kept within 0 to
  // 100; -1 when it cannot be read.
  int ReadPercent();
  // Sets every channel of the source to APercent (0 to 100) of its normal volume; false on failure.
  bool WritePercent(int APercent);

  // Ends the call under way (from any thread) and fails every later one at once.
  void Interrupt();

  // Answers are waited for this long before a call counts as failed.
  static constexpr int kTimeoutMs = 3000;

 private:
  bool RunUntil(const std::function<bool()>& ADone);
  bool Finish(pa_operation* AOperation, const bool& ADone);

  // Guards FLoop against Interrupt from another thread.
  std::mutex FLoopLock;
  std::atomic<bool> FInterrupted{false};
  pa_mainloop* FLoop = nullptr;
  pa_context* FContext = nullptr;
  QByteArray FSource;
  quint8 FChannels = 0;
};
