#include "tools/cloud-service/TGuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using TClock = std::chrono::steady_clock;

// A socket stream that enforces the deadlines of TServerLimits on every read and write. Reads are
// buffered: the request line reader takes one byte at a time.
class TDeadlineStream final : public httplib::Stream {
 public:
  TDeadlineStream(int AFd, const TServerLimits& ALimits)
      : FFd(AFd), FLimits(ALimits), FHeadDeadline(TClock::now() + ALimits.HeadTime) {}

  void HeadRead() {
    if (FInBody) return;
    FInBody = true;
    FBodyStart = TClock::now();
    FBodyBytes = FEnd - FPos;
  }

  bool is_readable() const override { return FPos < FEnd || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (FPos == FEnd) {
      if (!Wait(POLLIN)) return -1;
      ssize_t n;
      do {
        n = ::recv(FFd, FBuffer, sizeof FBuffer, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      FPos = 0;
      FEnd = static_cast<std::size_t>(n);
      if (FInBody) FBodyBytes += FEnd;
    }
    const std::size_t n = std::min(size, FEnd - FPos);
    std::memcpy(ptr, FBuffer + FPos, n);
    FPos += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    ssize_t n;
    do {
      n = ::send(FFd, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getpeername(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0) Describe(a, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0) Describe(a, ip, port);
  }
  socket_t socket() const override { return FFd; }

 private:
  static void Describe(const sockaddr_storage& a, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
      ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
      port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
      ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
      port = ntohs(v6.sin6_port);
    }
    ip = text;
  }

  // The time this read or write may still wait; zero or less when the connection is out of time.
  std::chrono::milliseconds Allowed(short AEvents) const {
    const TClock::time_point now = TClock::now();
    auto allowed = FLimits.IdleTime;
    if (AEvents == POLLIN && !FInBody) {
      allowed = std::min(allowed, std::chrono::duration_cast<std::chrono::milliseconds>(FHeadDeadline - now));
    } else if (AEvents == POLLIN) {
      // The body must average MinBodyRate once the grace time is over.
      const double seconds = std::chrono::duration<double>(now - FBodyStart).count();
      const double grace = std::chrono::duration<double>(FLimits.BodyGrace).count();
      if (seconds > grace && static_cast<double>(FBodyBytes) < (seconds - grace) * FLimits.MinBodyRate)
        return std::chrono::milliseconds(0);
    }
    return allowed;
  }

  bool Wait(short AEvents) const {
    for (;;) {
      const std::chrono::milliseconds allowed = Allowed(AEvents);
      if (allowed.count() <= 0) return false;
      pollfd p{FFd, AEvents, 0};
      const int r = ::poll(&p, 1, static_cast<int>(allowed.count()));
      if (r < 0 && errno == EINTR) continue;
      return r > 0 && (p.revents & (AEvents | POLLHUP | POLLERR)) != 0;
    }
  }

  int FFd;
  const TServerLimits& FLimits;
  TClock::time_point FHeadDeadline;
  bool FInBody = false;
  TClock::time_point FBodyStart;
  std::size_t FBodyBytes = 0;
  char FBuffer[4096];
  std::size_t FPos = 0;
  std::size_t FEnd = 0;
};

thread_local TDeadlineStream* tCurrent = nullptr;

}  // namespace

TGuardedServer::TGuardedServer(const TServerLimits& ALimits) : FLimits(ALimits) {
  const std::size_t workers = std::max<std::size_t>(1, FLimits.Workers);
  new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
}

void TGuardedServer::HeadRead() {
  if (tCurrent != nullptr) tCurrent->HeadRead();
}

bool TGuardedServer::process_and_close_socket(socket_t sock) {
  {
    TDeadlineStream stream(sock, FLimits);
    tCurrent = &stream;
    bool closed = false;
    process_request(stream, true, closed, [](httplib::Request&) {});
    tCurrent = nullptr;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}
