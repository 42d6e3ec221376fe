#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

// How long a client may take. A connection serves one request and is closed.
struct TServerLimits {
  // From the connection's accept to the end of its request head. A client that trickles its header
  // lines is dropped when this runs out, so a few slow clients cannot hold the workers.
  std::chrono::milliseconds HeadTime{10000};
  // The longest wait for the next bytes of a body, or for the peer to take the next bytes of an answer.
  std::chrono::milliseconds IdleTime{5000};
  // After the first BodyGrace of a body, its bytes must keep arriving at this average rate.
  std::chrono::milliseconds BodyGrace{10000};
  std::size_t MinBodyRate = 32 * 1024;  // bytes per second
  std::size_t Workers = 32;
};

// An HTTP server whose connections run under the deadlines of TServerLimits, on a fixed pool of
// workers. Everything else is cpp-httplib's own request handling.
class TGuardedServer : public httplib::Server {
 public:
  explicit TGuardedServer(const TServerLimits& ALimits);

  // Called by the pre-routing handler: the request head has been read, the body deadline starts.
  static void HeadRead();

 private:
  // cpp-httplib calls this for each accepted connection on a worker of the pool.
  bool process_and_close_socket(socket_t sock) override;

  TServerLimits FLimits;
};
