#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port that takes connections and never says a word: the kernel completes each
// connection in the listen queue, and nobody reads or answers. Closed with the object.
class TSilentServer {
 public:
  TSilentServer() {
    FFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FFd, 16) != 0)
      return;
    socklen_t len = sizeof addr;
    if (::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) FPort = ntohs(addr.sin_port);
  }
  ~TSilentServer() {
    if (FFd >= 0) ::close(FFd);
  }
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;

  // 0 when the port could not be opened.
  int Port() const { return FPort; }

 private:
  int FFd = -1;
  int FPort = 0;
};
