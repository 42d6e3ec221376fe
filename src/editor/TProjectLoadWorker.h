#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One worker thread at a time for the window's project load. The work runs off the user-interface
// thread and hands what it made back to that thread with Post; Stop (a new load, the window closing)
// asks the work to end, waits for the thread, and drops whatever it posted that has not run yet.
class TProjectLoadWorker {
 public:
  // Create on the user-interface thread: posted calls run there.
  TProjectLoadWorker();
  ~TProjectLoadWorker();
  TProjectLoadWorker(const TProjectLoadWorker&) = delete;
  TProjectLoadWorker& operator=(const TProjectLoadWorker&) = delete;

  // Stops the work under way, then runs AWork on a new thread.
  void Start(std::function<void()> AWork);
  // For the work: true once it is asked to end; it returns as soon as it can.
  bool Stopping() const { return FStop.load(); }
  // Queues AFunc to run on the user-interface thread, unless this run is stopped by then.
  void Post(std::function<void()> AFunc);
  // For the work: waits until the user-interface thread has counted ACount results as attached
  // (CountAttached); false when it is asked to end instead.
  bool WaitForAttached(int ACount);
  // One more result of this run is attached.
  void CountAttached();
  // Asks the work to end and waits for its thread; nothing it posted runs after this.
  void Stop();
  bool Running() const { return FThread.joinable(); }

 private:
  std::unique_ptr<QObject> FContext;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  // Which run a posted call belongs to: calls of a stopped run are dropped.
  std::atomic<quint64> FRun{0};
  std::mutex FTurnLock;
  std::condition_variable FTurnWake;
  int FAttached = 0;  // results of this run attached so far
};
