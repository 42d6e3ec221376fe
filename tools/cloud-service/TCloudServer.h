#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

#include "tools/cloud-service/TGuardedServer.h"

class TServiceDb;

struct TCloudServerOptions {
  TServerLimits Limits;
  // An upload slot that is not finished within this time is removed with its file.
  std::chrono::seconds UploadLifetime{3600};
  // The largest archive the object store takes.
  std::size_t MaxArchive = 256u * 1024u * 1024u;
  // The longest a follower of a change feed waits for news before it is answered with none.
  std::chrono::milliseconds FeedWait{20000};
};

// The reference cloud service over HTTP: the project and sheet endpoints of the editor, an object
// store for the archive uploads, downloadable files, and the host client's sign-in. Every endpoint
// but the object store and the files (whose addresses are unguessable names handed out only to
// signed-in users) checks the sign-in token.
class TCloudServer {
 public:
  TCloudServer(TServiceDb& ADb, const QString& AStoreFolder,
               const TCloudServerOptions& AOptions = TCloudServerOptions());
  ~TCloudServer();
  TCloudServer(const TCloudServer&) = delete;
  TCloudServer& operator=(const TCloudServer&) = delete;

  // Binds to AHost; APort 0 takes any free port. Returns the port, or -1.
  int Bind(const QString& AHost, int APort);
  void Run();   // serves until Stop
  void Stop();  // from any thread or a signal handler's helper thread

 private:
  void Route();
  // Removes upload slots that ran out of time, with their files; called under the database lock.
  void ExpireUploads();

  TServiceDb& FDb;
  QString FStore;
  QString FBase;
  TCloudServerOptions FOptions;
  std::unique_ptr<TGuardedServer> FServer;
  // Set by Stop: followers of a feed are answered at once.
  std::atomic<bool> FStopping{false};
};
