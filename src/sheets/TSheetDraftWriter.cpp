#include "sheets/TSheetDraftWriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "sheets/TSheetDraft.h"

TSheetDraftWriter::TSheetDraftWriter(TDone ADone) : FDone(std::move(ADone)), FThread([this] { Run(); }) {}

TSheetDraftWriter::~TSheetDraftWriter() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

void TSheetDraftWriter::Write(const QString& AFileName,
                              std::shared_ptr<const TSheetDraftSnapshot> ASnapshot) {
  Post(TJob{AFileName, std::move(ASnapshot)});
}

void TSheetDraftWriter::Remove(const QString& AFileName) {
  Post(TJob{AFileName, nullptr});
}

void TSheetDraftWriter::Post(TJob AJob) {
  {
    std::lock_guard lock(FMutex);
    // A waiting job for the same file is out of date: the newest write or removal takes its place.
    bool replaced = false;
    for (TJob& job : FJobs)
      if (job.FileName == AJob.FileName) {
        job = std::move(AJob);
        replaced = true;
        break;
      }
    if (!replaced) FJobs.push_back(std::move(AJob));
  }
  FWake.notify_one();
}

bool TSheetDraftWriter::WriteFailed(const QString& AFileName, int* AErrno) const {
  std::lock_guard lock(FMutex);
  const auto failed = FFailedWrites.find(AFileName);
  if (failed == FFailedWrites.end()) return false;
  if (AErrno != nullptr) *AErrno = failed->second;
  return true;
}

void TSheetDraftWriter::Flush() {
  std::unique_lock lock(FMutex);
  FIdle.wait(lock, [this] { return FJobs.empty() && !FBusy; });
}

void TSheetDraftWriter::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
    if (FJobs.empty()) {
      if (FStop) return;
      continue;
    }
    TJob job = std::move(FJobs.front());
    FJobs.pop_front();
    FBusy = true;
    lock.unlock();
    bool ok = false;
    int error = 0;
    const bool write = job.Snapshot != nullptr;
    if (write) {
      ok = job.Snapshot->Write(job.FileName, &error);
      if (!ok) qWarning().noquote() << "draft cannot be written:" << job.FileName << std::strerror(error);
    } else {
      ok = !QFileInfo::exists(job.FileName) || QFile::remove(job.FileName);
      if (!ok) qWarning().noquote() << "draft cannot be removed:" << job.FileName;
    }
    // The snapshot's shared ink blocks are let go here, off the UI thread's hands.
    job.Snapshot.reset();
    lock.lock();
    if (write && !ok)
      FFailedWrites[job.FileName] = error;
    else
      FFailedWrites.erase(job.FileName);
    lock.unlock();
    if (FDone) FDone(job.FileName, ok, write, error);
    lock.lock();
    FBusy = false;
    if (FJobs.empty()) FIdle.notify_all();
  }
}
