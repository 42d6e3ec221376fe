#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/http/TSyncHttpIntf.h"
#include "platform/session/THostSession.h"

// The host client stand-in: signs a user in with the cloud service and publishes the session for the
// programs it starts (read by libSignModule.so), starts a program for a project, and signs out.
namespace {

const char* const kUsage =
    "usage: ostrel-host COMMAND\n"
    "  login --server URL --user NAME [--password-file FILE]\n"
    "        sign in (the password is asked for when no file is given) and publish the session\n"
    "  open --project ID [-- PROGRAM ARGS...]\n"
    "        start PROGRAM for the project with the session; waits for it and returns its exit code\n"
    "  logout      end the session: the token is revoked and the session file removed\n"
    "  status      who is signed in, against which service\n"
    "The session file is $SKETRA_SESSION_FILE, or \"session\" in $XDG_RUNTIME_DIR/sketra-host/\n"
    "(/tmp/sketra-host-UID/ without it); it is readable by you only.\n";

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
          .arg(user)
          .arg(s.UserID)
          .arg(s.NickName, THostSession::FileName()));
  return 0;
}

int Open(const QStringList& args) {
  bool ok = false;
  const qsizetype dash = args.indexOf(QStringLiteral("--"));
  const int project = Option(dash >= 0 ? args.mid(0, dash) : args, "--project").toInt(&ok);
  if (!ok || project <= 0) {
    Err(QStringLiteral("open needs --project ID (a number above 0)"));
    return 64;
  }
  QString why;
  if (!THostSession::Load(&why)) {
    Err(QStringLiteral("nobody is signed in (%1)").arg(why));
    return 1;
  }
  QStringList command = dash >= 0 ? args.mid(dash + 1) : QStringList();
  if (command.isEmpty()) {
    Err(QStringLiteral("open needs the program to start after \"--\""));
    return 64;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SKETRA_SESSION_FILE"), THostSession::FileName());
  env.insert(QStringLiteral("SKETRA_PROJECT_ID"), QString::number(project));
  env.insert(QStringLiteral("SKETRA_PROJECT_TYPE"), QStringLiteral("0"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setInputChannelMode(QProcess::ForwardedInputChannel);
  child.start(command[0], command.mid(1));
  if (!child.waitForStarted()) {
    Err(QStringLiteral("%1 cannot be started").arg(command[0]));
    return 1;
  }
  child.waitForFinished(-1);
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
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
    std::fputs(kUsage, stderr);
    return 64;
  }
  const QString command = args[0];
  if (command == QLatin1String("login")) return Login(args.mid(1));
  if (command == QLatin1String("open")) return Open(args.mid(1));
  if (command == QLatin1String("logout")) return Logout();
  if (command == QLatin1String("status")) return Status();
  if (command == QLatin1String("--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Err(QStringLiteral("unknown command \"%1\"").arg(command));
  return 64;
}
