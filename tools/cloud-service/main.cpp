#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <thread>

#include "cloud/CloudClasses.h"
#include "tools/cloud-service/DemoSeed.h"
#include "tools/cloud-service/TCloudServer.h"
#include "tools/cloud-service/TServiceDb.h"

namespace {

const char* const kUsage =
    "usage: cloud-service COMMAND --db FILE [options]\n"
    "  serve --db FILE --store DIR [--host 127.0.0.1] [--port N] [--port-file FILE]\n"
    "        [--head-timeout MS] [--idle-timeout MS] [--workers N] [--upload-lifetime SECONDS]\n"
    "        [--feed-size N] [--feed-wait MS]\n"
    "        serve until SIGINT or SIGTERM; port 0 (the default) takes a free port, written to --port-file.\n"
    "        A client gets --head-timeout (10000) to send its request head and --idle-timeout (5000)\n"
    "        between the bytes of a body; --workers (32) requests are served at once; an upload not\n"
    "        finished within --upload-lifetime (3600) is removed; each project's change feed keeps\n"
    "        its newest --feed-size (1000) events, and a follower waits at most --feed-wait MS (20000)\n"
    "  add-user --db FILE NAME NICKNAME --password-file FILE     print the new user's id\n"
    "  add-group --db FILE NAME MANAGER [MEMBER...]              users by name; print the group's id\n"
    "  add-project --db FILE --store DIR NAME GROUP CREATOR PICTURE   print the project's id\n"
    "  token --db FILE USER --out FILE      write a new token for USER into FILE (mode 0600)\n"
    "  seed-demo --db FILE --store DIR --secrets DIR\n"
    "        two users, a group, a project with a generated floor plan and one sheet by each user;\n"
    "        their tokens and password go into files readable by you only in the --secrets folder\n";

void Out(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
}
void Err(const QString& text) {
  std::fprintf(stderr, "cloud-service: %s\n", text.toUtf8().constData());
}

// Options ("--name value") and the remaining plain arguments.
struct TArgs {
  QHash<QString, QString> Options;
  QStringList Plain;
  QString Option(const char* name) const { return Options.value(QString::fromLatin1(name)); }
};

TArgs ParseArgs(const QStringList& args) {
  TArgs out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i].startsWith(QStringLiteral("--")) && i + 1 < args.size()) {
      out.Options.insert(args[i].mid(2), args[i + 1]);
      ++i;
    } else {
      out.Plain.append(args[i]);
    }
  }
  return out;
}

QString ReadSecret(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll()).trimmed();
}

int Serve(TServiceDb& db, const TArgs& a) {
  if (a.Option("store").isEmpty()) {
    Err(QStringLiteral("serve needs --store DIR"));
    return 64;
  }
  // Signals are taken by one thread that stops the server, so the program ends cleanly.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  TCloudServerOptions options;
  const auto number = [&a](const char* name, qint64 fallback, qint64 low,
                           qint64 high) -> std::optional<qint64> {
    if (a.Option(name).isEmpty()) return fallback;
    bool ok = false;
    const qint64 v = a.Option(name).toLongLong(&ok);
    if (!ok || v < low || v > high) {
      Err(QStringLiteral("--%1 takes a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high));
      return std::nullopt;
    }
    return v;
  };
  const auto head = number("head-timeout", 10000, 10, 3600000);
  const auto idle = number("idle-timeout", 5000, 10, 3600000);
  const auto workers = number("workers", 32, 1, 1024);
  const auto lifetime = number("upload-lifetime", 3600, 1, 86400 * 365);
  const auto feedSize = number("feed-size", 1000, 1, 1000000);
  const auto feedWait = number("feed-wait", 20000, 0, 600000);
  if (!head || !idle || !workers || !lifetime || !feedSize || !feedWait) return 64;
  db.SetFeedSize(static_cast<int>(*feedSize));
  options.FeedWait = std::chrono::milliseconds(*feedWait);
  options.Limits.HeadTime = std::chrono::milliseconds(*head);
  options.Limits.IdleTime = std::chrono::milliseconds(*idle);
  options.Limits.Workers = static_cast<std::size_t>(*workers);
  options.UploadLifetime = std::chrono::seconds(*lifetime);
  TCloudServer server(db, a.Option("store"), options);
  const QString host = a.Options.value(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
  const int port = server.Bind(host, a.Option("port").toInt());
  if (port <= 0) {
    Err(QStringLiteral("cannot listen on %1 port %2").arg(host, a.Option("port")));
    return 1;
  }
  if (!a.Option("port-file").isEmpty()) {
    QFile f(a.Option("port-file") + QStringLiteral(".new"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(port)) <= 0) return 1;
    f.close();
    QFile::remove(a.Option("port-file"));
    f.rename(a.Option("port-file"));
  }
  Out(QStringLiteral("cloud-service: listening on http://%1:%2\n").arg(host, QString::number(port)));
  std::fflush(stdout);
  std::thread waiter([&server, set] {
    int sig = 0;
    sigwait(&set, &sig);
    server.Stop();
  });
  server.Run();
  // Wake the waiter when the server ended for another reason.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}

int Admin(TServiceDb& db, const QString& command, const TArgs& a) {
  const QStringList& p = a.Plain;
  QString error;
  if (command == QLatin1String("add-user") && p.size() == 2) {
    const QString password = ReadSecret(a.Option("password-file"));
    if (password.isEmpty()) {
      Err(QStringLiteral("add-user needs --password-file FILE holding the password"));
      return 64;
    }
    if (db.FindUser(p[0])) {
      Err(QStringLiteral("user %1 exists already").arg(p[0]));
      return 1;
    }
    Out(QString::number(db.AddUser(p[0], p[1], password)) + QLatin1Char('\n'));
    return 0;
  }
  if (command == QLatin1String("add-group") && p.size() >= 2) {
    QList<qint32> ids;
    for (const QString& name : p.mid(1)) {
      const auto user = db.FindUser(name);
      if (!user) {
        Err(QStringLiteral("no user %1").arg(name));
        return 1;
      }
      ids.append(user->ID);
    }
    const qint32 group = db.AddGroup(p[0], ids[0]);
    for (qint32 id : ids) db.AddMember(group, id);
    Out(QString::number(group) + QLatin1Char('\n'));
    return 0;
  }
  if (command == QLatin1String("add-project") && p.size() == 4 && !a.Option("store").isEmpty()) {
    const auto group = db.FindGroup(p[1]);
    const auto creator = db.FindUser(p[2]);
    if (!group || !creator) {
      Err(QStringLiteral("no such group or user"));
      return 1;
    }
    QString name, type, md5;
    if (!StorePicture(a.Option("store"), p[3], &name, &type, &md5, &error)) {
      Err(error);
      return 1;
    }
    Out(QString::number(db.AddProject(p[0], *group, creator->ID, name, type, md5)) + QLatin1Char('\n'));
    return 0;
  }
  if (command == QLatin1String("token") && p.size() == 1 && !a.Option("out").isEmpty()) {
    const auto user = db.FindUser(p[0]);
    if (!user) {
      Err(QStringLiteral("no user %1").arg(p[0]));
      return 1;
    }
    if (!WritePrivateFile(a.Option("out"), db.IssueToken(user->ID).toLatin1(), &error)) {
      Err(error);
      return 1;
    }
    Out(QStringLiteral("token for user %1 (id %2) written to %3\n")
            .arg(p[0], QString::number(user->ID), a.Option("out")));
    return 0;
  }
  if (command == QLatin1String("seed-demo") && !a.Option("store").isEmpty() &&
      !a.Option("secrets").isEmpty()) {
    QString report;
    if (!SeedDemo(db, a.Option("store"), a.Option("secrets"), &report, &error)) {
      Err(error);
      return 1;
    }
    Out(report);
    return 0;
  }
  Err(QStringLiteral("wrong arguments for %1").arg(command));
  std::fputs(kUsage, stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  RegisterCloudClasses();
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help")) {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 64 : 0;
  }
  const TArgs a = ParseArgs(args.mid(1));
  if (a.Option("db").isEmpty()) {
    Err(QStringLiteral("--db FILE is needed"));
    return 64;
  }
  TServiceDb db(a.Option("db"));
  if (!db.IsOpen()) {
    Err(QStringLiteral("the database cannot be opened: %1").arg(db.LastError()));
    return 1;
  }
  try {
    if (args[0] == QLatin1String("serve")) return Serve(db, a);
    std::lock_guard lock(db.Lock());
    return Admin(db, args[0], a);
  } catch (const std::exception& e) {
    Err(QString::fromUtf8(e.what()));
    return 1;
  }
}
