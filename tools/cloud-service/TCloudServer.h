#pragma once

#include <QString>
#include <memory>

namespace httplib {
class Server;
}
class TServiceDb;

// The reference cloud service over HTTP: the project and sheet endpoints of the editor, an object
// store for the archive uploads, downloadable files, and the host client's sign-in. Every endpoint
// but the object store and the files (whose addresses are unguessable names handed out only to
// signed-in users) checks the sign-in token.
class TCloudServer {
 public:
  TCloudServer(TServiceDb& ADb, const QString& AStoreFolder);
  ~TCloudServer();
  TCloudServer(const TCloudServer&) = delete;
  TCloudServer& operator=(const TCloudServer&) = delete;

  // Binds to AHost; APort 0 takes any free port. Returns the port, or -1.
  int Bind(const QString& AHost, int APort);
  void Run();   // serves until Stop
  void Stop();  // from any thread or a signal handler's helper thread

 private:
  void Route();

  TServiceDb& FDb;
  QString FStore;
  QString FBase;
  std::unique_ptr<httplib::Server> FServer;
};
