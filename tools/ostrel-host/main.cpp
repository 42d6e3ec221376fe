#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "platform/http/TSyncHttpIntf.h"
#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/session/THostSession.h"
#include "tools/ostrel-host/HostMessages.h"
#include "tools/ostrel-host/THostOpen.h"

// The host client stand-in: signs a user in with the cloud service and publishes the session for the
// programs it starts (read by libSignModule.so), starts a program for a project, and signs out.
namespace {

const char* const kUsage =
    "usage: ostrel-host COMMAND\n"
    "  login --server URL --user NAME [--password-file FILE]\n"
    "        sign in (the password is asked for when no file is given) and publish the session\n"
    "  open --project ID [--type N] [--log FILE] -- PROGRAM ARGS...\n"
    "        start PROGRAM for the project with the session and run the host's message endpoint\n"
    "        until it ends; every message it sends is logged to standard output and to FILE\n"
    "        (default \"host.log\" beside the session file); returns the program's exit code\n"
    "%1"
    "  logout      end the session: the token is revoked and the session file removed\n"
    "  status      who is signed in, against which service\n"
    "The session file is $SKETRA_SESSION_FILE, or \"session\" in $XDG_RUNTIME_DIR/sketra-host/\n"
    "(/tmp/sketra-host-UID/ without it); it is readable by you only.\n";

QByteArray Usage() {
  return QString::fromLatin1(kUsage).arg(HostMessages::SendUsage()).toUtf8();
}

void Out(const QString& text) {
  std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
}
void Err(const QString& text) {
  std::fputs(("ostrel-host: " + text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

QString Option(const QStringList& args, const char* name) {
  const qsizetype i = args.indexOf(QString::fromLatin1(name));
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

// Reads the password without echo when standard input is a terminal.
QString AskPassword() {
  const bool tty = ::isatty(STDIN_FILENO) != 0;
  termios old{};
  if (tty) {
    std::fputs("password: ", stderr);
    ::tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputs("\n", stderr);
  }
  return QString::fromStdString(line).trimmed();
}

int Login(const QStringList& args) {
  QString server = Option(args, "--server");
  const QString user = Option(args, "--user");
  if (server.isEmpty() || user.isEmpty()) {
    Err(QStringLiteral("login needs --server URL and --user NAME"));
    return 64;
  }
  while (server.endsWith(QLatin1Char('/'))) server.chop(1);
  QString password;
  if (const QString file = Option(args, "--password-file"); !file.isEmpty()) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      Err(QStringLiteral("%1 cannot be read").arg(file));
      return 1;
    }
    password = QString::fromUtf8(f.readAll()).trimmed();
  } else {
    password = AskPassword();
  }
  if (user.contains(QLatin1Char('\r')) || user.contains(QLatin1Char('\n'))) return 64;

  TSyncHttpIntf http;
  THttpRequest r;
  r.Verb = THttpVerb::Post;
  r.URL = server + QStringLiteral("/host/login");
  r.Body = TSyncHttpIntf::FormBody(QStringLiteral("user=%1\r\npassword=%2\r\n").arg(user, password));
  r.ContentType = QStringLiteral("application/x-www-form-urlencoded");
  const THttpResult got = http.Send(r);
  if (!got.Ok) {
    Err(QStringLiteral("the cloud service cannot be reached (%1)").arg(got.Error));
    return 1;
  }
  const QJsonObject o = QJsonDocument::fromJson(got.Body).object();
  if (o.value(QStringLiteral("errorid")).toInt(-1) != 0) {
    Err(QStringLiteral("sign-in refused: %1").arg(o.value(QStringLiteral("errmsg")).toString()));
    return 1;
  }
  THostSession s;
  s.Server = server;
  s.UserID = o.value(QStringLiteral("ostrelid")).toInt();
  s.NickName = o.value(QStringLiteral("nickname")).toString();
  s.Token = o.value(QStringLiteral("sign")).toString();
  QString error;
  if (s.UserID <= 0 || s.Token.isEmpty() || !s.Save(THostSession::FileName(), &error)) {
    Err(error.isEmpty() ? QStringLiteral("the service's answer holds no session") : error);
    return 1;
  }
  Out(QStringLiteral("signed in as %1 (id %2, %3); session published in %4")
          .arg(user, QString::number(s.UserID), s.NickName, THostSession::FileName()));
  return 0;
}

int Send(const QStringList& args) {
  const std::optional<THostSession> s = THostSession::Load();
  QString error;
  const std::optional<TIpcMessage> m = HostMessages::ParseSend(args, s ? s->UserID : 0, &error);
  if (!m) {
    Err(error);
    return 64;
  }
  HostMessages::RegisterAll();
  const QString folder = TRuntimeFolder::DefaultPath();
  const TBroadcastResult sent = TMessagePoster::Broadcast(folder, *m);
  if (!sent.Result && sent.Delivered == 0 && sent.Failed.isEmpty()) {
    Err(sent.Result.Reason);
    return 1;
  }
  Out(QStringLiteral("sent %1 to %2 endpoint(s)")
          .arg(HostMessages::Describe(*m), QString::number(sent.Delivered)));
  if (!sent.Result) {
    Err(sent.Result.Reason);
    return 1;
  }
  return 0;
}

int Logout() {
  const QString file = THostSession::FileName();
  if (const auto s = THostSession::Load()) {
    TSyncHttpIntf http;
    THttpRequest r;
    r.Verb = THttpVerb::Post;
    r.URL = s->Server + QStringLiteral("/host/logout");
    r.Body = TSyncHttpIntf::FormBody(QStringLiteral("sign=%1\r\n").arg(s->Token));
    r.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    if (!http.Send(r).Ok)
      Err(QStringLiteral("the service was not told (unreachable); the session ends here anyway"));
  }
  if (QFile::exists(file) && !QFile::remove(file)) {
    Err(QStringLiteral("%1 cannot be removed").arg(file));
    return 1;
  }
  Out(QStringLiteral("signed out"));
  return 0;
}

int Status() {
  QString why;
  const auto s = THostSession::Load(&why);
  if (!s) {
    Out(QStringLiteral("nobody is signed in (%1)").arg(why));
    return 1;
  }
  Out(QStringLiteral("signed in: user id %1 (%2) at %3").arg(s->UserID).arg(s->NickName, s->Server));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fputs(Usage().constData(), stderr);
    return 64;
  }
  const QString command = args[0];
  if (command == QLatin1String("login")) return Login(args.mid(1));
  if (command == QLatin1String("open")) return RunHostOpen(args.mid(1));
  if (command == QLatin1String("send")) return Send(args.mid(1));
  if (command == QLatin1String("logout")) return Logout();
  if (command == QLatin1String("status")) return Status();
  if (command == QLatin1String("--help")) {
    std::fputs(Usage().constData(), stdout);
    return 0;
  }
  Err(QStringLiteral("unknown command \"%1\"").arg(command));
  return 64;
}
