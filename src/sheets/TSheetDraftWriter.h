#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TSheetDraftSnapshot;

// Writes and removes draft files on a thread of its own, in the order asked. A write still waiting
// when a newer one for the same file arrives is replaced by it, so a busy sheet costs one write at a
// time. The destructor finishes what was asked and joins the thread.
class TSheetDraftWriter {
 public:
  // Called on the writer's thread after each write or removal: the file, whether it succeeded (a
  // removal of a missing file succeeds), and whether it was a write.
  using TDone = std::function<void(const QString& AFileName, bool AOk, bool AWrite)>;

  explicit TSheetDraftWriter(TDone ADone = {});
  ~TSheetDraftWriter();
  TSheetDraftWriter(const TSheetDraftWriter&) = delete;
  TSheetDraftWriter& operator=(const TSheetDraftWriter&) = delete;

  void Write(const QString& AFileName, std::shared_ptr<const TSheetDraftSnapshot> ASnapshot);
  void Remove(const QString& AFileName);
  // Waits until everything asked so far is done.
  void Flush();

 private:
  struct TJob {
    QString FileName;
    std::shared_ptr<const TSheetDraftSnapshot> Snapshot;  // null: remove the file
  };
  void Post(TJob AJob);
  void Run();

  TDone FDone;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::deque<TJob> FJobs;
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;  // last: started once everything above is made
};
