#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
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
  // removal of a missing file succeeds), whether it was a write, and for a failed write the system's
  // error number (0 when unknown).
  using TDone = std::function<void(const QString& AFileName, bool AOk, bool AWrite, int AErrno)>;

  explicit TSheetDraftWriter(TDone ADone = {});
  ~TSheetDraftWriter();
  TSheetDraftWriter(const TSheetDraftWriter&) = delete;
  TSheetDraftWriter& operator=(const TSheetDraftWriter&) = delete;

  void Write(const QString& AFileName, std::shared_ptr<const TSheetDraftSnapshot> ASnapshot);
  void Remove(const QString& AFileName);
  // Waits until everything asked so far is done.
  void Flush();
  // Whether the last write asked for that file failed, with the system's error number (0 when
  // unknown) in AErrno. A later write that succeeds, or a removal, clears it.
  bool WriteFailed(const QString& AFileName, int* AErrno = nullptr) const;

 private:
  struct TJob {
    QString FileName;
    std::shared_ptr<const TSheetDraftSnapshot> Snapshot;  // null: remove the file
  };
  void Post(TJob AJob);
  void Run();

  TDone FDone;
  mutable std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::deque<TJob> FJobs;
  std::map<QString, int> FFailedWrites;  // file, error number
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;  // last: started once everything above is made
};
