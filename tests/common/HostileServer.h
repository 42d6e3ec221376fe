#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A loopback HTTP server that misbehaves on purpose: it trickles, sends without end, sends a small
// gzip answer that inflates to gigabytes, announces lengths it never sends, cuts answers short or
// sends the request to another port. Each connection takes one request, which is kept for the test
// to look at (head and body), and is answered by the handler on a thread of its own.
class THostileServer {
 public:
  struct TRequest {
    QByteArray Method;
    QByteArray Target;  // path and query
    QByteArray Head;    // the whole head, request line included
    QByteArray Body;
  };

  // What a handler answers on; every write gives up once the client has gone or the server stops.
  class TConnection {
   public:
    TConnection(int AFd, const std::atomic<bool>& AStopping) : FFd(AFd), FStopping(AStopping) {}
    bool Send(const QByteArray& ABytes) {
      qsizetype done = 0;
      while (done < ABytes.size()) {
        if (FStopping) return false;
        pollfd p{FFd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n =
            ::send(FFd, ABytes.constData() + done, static_cast<size_t>(ABytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += n;
      }
      return true;
    }
    // Waits, in small steps so that a stopping server does not wait for it; false when stopping.
    bool Sleep(int AMilliseconds) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
      while (std::chrono::steady_clock::now() < end) {
        if (FStopping) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return !FStopping;
    }
    // True when the client closed its side (it gave up).
    bool ClientGone() {
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return false;
      char c;
      return ::recv(FFd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

   private:
    int FFd;
    const std::atomic<bool>& FStopping;
  };

  using THandler = std::function<void(const TRequest&, TConnection&)>;

  explicit THostileServer(THandler AHandler) : FHandler(std::move(AHandler)) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FFd, 16) != 0)
      return;
    socklen_t len = sizeof addr;
    if (::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) FPort = ntohs(addr.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
  }
  ~THostileServer() {
    FStopping = true;
    if (FAcceptor.joinable()) FAcceptor.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(FLock);
      threads.swap(FThreads);
    }
    for (std::thread& t : threads) t.join();
    if (FFd >= 0) ::close(FFd);
  }
  THostileServer(const THostileServer&) = delete;
  THostileServer& operator=(const THostileServer&) = delete;

  int Port() const { return FPort; }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
  std::vector<TRequest> Requests() const {
    std::lock_guard lock(FLock);
    return FRequests;
  }

  // ---- answers

  // A head with the given status, headers (each ending in CR LF) and "Connection: close".
  static QByteArray Head(int AStatus, const QByteArray& AHeaders) {
    return "HTTP/1.1 " + QByteArray::number(AStatus) + " X\r\n" + AHeaders + "Connection: close\r\n\r\n";
  }
  static QByteArray Length(qint64 ABytes) { return "Content-Length: " + QByteArray::number(ABytes) + "\r\n"; }

  // The head, then the body one byte every AEveryMs milliseconds.
  static void Trickle(TConnection& AOut, const QByteArray& AHead, const QByteArray& ABody, int AEveryMs) {
    if (!AOut.Send(AHead)) return;
    for (char c : ABody) {
      if (!AOut.Sleep(AEveryMs) || !AOut.Send(QByteArray(1, c))) return;
    }
  }
  // A head without a length, then bytes for as long as the client takes them.
  static void Endless(TConnection& AOut, const QByteArray& AHead) {
    if (!AOut.Send(AHead)) return;
    const QByteArray block(64 * 1024, 'x');
    while (AOut.Send(block)) {
    }
  }
  // The head (announcing more than APart), APart, then the connection is closed.
  static void Cut(TConnection& AOut, const QByteArray& AHead, const QByteArray& APart) {
    if (AOut.Send(AHead)) AOut.Send(APart);
  }

  // ADecodedBytes zero bytes, gzip-compressed (about a thousandth of their size).
  static QByteArray GzipOfZeros(qint64 ADecodedBytes) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    qint64 left = ADecodedBytes;
    int flush = Z_NO_FLUSH;
    do {
      const qint64 n = qMin<qint64>(left, zeros.size());
      left -= n;
      flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
      z.avail_in = static_cast<uInt>(n);
      do {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        deflate(&z, flush);
        out.append(chunk.constData(), chunk.size() - static_cast<qsizetype>(z.avail_out));
      } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
  }

 private:
  void Accept() {
    while (!FStopping) {
      pollfd p{FFd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(FLock);
      FThreads.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int AFd) {
    TRequest request;
    if (Read(AFd, &request)) {
      {
        std::lock_guard lock(FLock);
        FRequests.push_back(request);
      }
      TConnection out(AFd, FStopping);
      FHandler(request, out);
    }
    ::shutdown(AFd, SHUT_RDWR);
    ::close(AFd);
  }

  bool Read(int AFd, TRequest* ARequest) {
    QByteArray got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    qsizetype headEnd = -1;
    qint64 bodyLength = 0;
    for (;;) {
      if (headEnd < 0) {
        headEnd = got.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
          ARequest->Head = got.left(headEnd + 4);
          const QList<QByteArray> words = ARequest->Head.split(' ');
          if (words.size() >= 2) {
            ARequest->Method = words[0];
            ARequest->Target = words[1];
          }
          for (const QByteArray& line : ARequest->Head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
              bodyLength = line.mid(15).trimmed().toLongLong();
          }
        }
      }
      if (headEnd >= 0 && got.size() - headEnd - 4 >= bodyLength) {
        ARequest->Body = got.mid(headEnd + 4, bodyLength);
        return true;
      }
      if (FStopping || std::chrono::steady_clock::now() > end) return false;
      pollfd p{AFd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[16384];
      const ssize_t n = ::recv(AFd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      got.append(buf, n);
    }
  }

  THandler FHandler;
  int FFd = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FAcceptor;
  mutable std::mutex FLock;
  std::vector<std::thread> FThreads;
  std::vector<TRequest> FRequests;
};

// The answers the hostile tests share, and the pieces they are made of.
namespace hostile {

using TConnection = THostileServer::TConnection;
using TAnswer = std::function<void(TConnection&)>;

// About a megabyte of gzip that inflates to 1 GiB of zeros; made once.
inline const QByteArray& Bomb() {
  static const QByteArray bomb = THostileServer::GzipOfZeros(1024LL * 1024 * 1024);
  return bomb;
}

inline void Whole(TConnection& AOut, const QByteArray& ABody) {
  AOut.Send(THostileServer::Head(200, THostileServer::Length(ABody.size())) + ABody);
}

// 200 bytes, one every 200 ms.
inline const TAnswer kTrickle = [](TConnection& out) {
  THostileServer::Trickle(out, THostileServer::Head(200, THostileServer::Length(200)), QByteArray(200, '{'),
                          200);
};
// A body without end.
inline const TAnswer kEndless = [](TConnection& out) {
  THostileServer::Endless(out, THostileServer::Head(200, {}));
};
inline const TAnswer kGzipBomb = [](TConnection& out) {
  out.Send(THostileServer::Head(200, "Content-Encoding: gzip\r\n" + THostileServer::Length(Bomb().size())) +
           Bomb());
};
// A length of a terabyte, then one byte.
inline const TAnswer kHugeLength = [](TConnection& out) {
  THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(1LL << 40)), "{");
};
// 1000 bytes announced, 10 sent.
inline const TAnswer kCut = [](TConnection& out) {
  THostileServer::Cut(out, THostileServer::Head(200, THostileServer::Length(1000)), "0123456789");
};

}  // namespace hostile
