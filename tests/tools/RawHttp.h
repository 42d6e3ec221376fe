#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <chrono>

// Plain HTTP/1.1 over a loopback socket, byte for byte as the test writes it, so a test can send what
// no well-behaved client would (a trickled head, a length it never sends).
class TRawConnection {
 public:
  explicit TRawConnection(int APort) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(FFd);
      FFd = -1;
    }
  }
  ~TRawConnection() {
    if (FFd >= 0) ::close(FFd);
  }
  TRawConnection(const TRawConnection&) = delete;
  TRawConnection& operator=(const TRawConnection&) = delete;

  bool Connected() const { return FFd >= 0; }
  bool Send(const QByteArray& ABytes) {
    qsizetype done = 0;
    while (done < ABytes.size()) {
      const ssize_t n =
          ::send(FFd, ABytes.constData() + done, static_cast<size_t>(ABytes.size() - done), MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += n;
    }
    return true;
  }
  // True when the peer closed the connection (or it failed) within AMilliseconds.
  bool ClosedByPeer(int AMilliseconds) {
    pollfd p{FFd, POLLIN, 0};
    if (::poll(&p, 1, AMilliseconds) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(FFd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) FReceived.append(buf, n);
    return n <= 0 || (p.revents & (POLLHUP | POLLERR)) != 0;
  }
  // Everything up to the peer's close, or up to AMilliseconds in all.
  QByteArray ReadAll(int AMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[65536];
      const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
      if (n <= 0) break;
      FReceived.append(buf, n);
    }
    return FReceived;
  }

 private:
  int FFd = -1;
  QByteArray FReceived;
};

struct TRawResponse {
  int Status = 0;  // 0: no answer
  QByteArray Body;
};

inline TRawResponse ParseResponse(const QByteArray& AText) {
  TRawResponse r;
  if (!AText.startsWith("HTTP/1.")) return r;
  r.Status = AText.mid(9, 3).toInt();
  const qsizetype end = AText.indexOf("\r\n\r\n");
  if (end >= 0) r.Body = AText.mid(end + 4);
  return r;
}

// One request on a connection of its own; the service closes each connection after its answer.
inline TRawResponse RawRequest(int APort, const QByteArray& AMethod, const QByteArray& ATarget,
                               const QByteArray& ABody = QByteArray(), const QList<QByteArray>& AHeaders = {},
                               int AMilliseconds = 20000) {
  TRawConnection c(APort);
  QByteArray head = AMethod + ' ' + ATarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const QByteArray& h : AHeaders) head += h + "\r\n";
  if (!ABody.isEmpty() || AMethod == "PUT" || AMethod == "POST") {
    bool lengthGiven = false;
    for (const QByteArray& h : AHeaders) lengthGiven |= h.toLower().startsWith("content-length:");
    if (!lengthGiven) head += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n";
  }
  head += "\r\n";
  if (!c.Connected() || !c.Send(head + ABody)) return {};
  return ParseResponse(c.ReadAll(AMilliseconds));
}
