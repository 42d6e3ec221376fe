// Plays the editor's part towards the host for the host tests: reads the session through the session
// library, opens its own endpoint, posts what the editor posts to the host, prints every message it
// receives, and reacts to close and delete-project as the editor does (by ending).
//
// Standard input: "state" prints OstrelGetClientState, "report" posts 5069 and 5070 and an
// activation reply to the host, "quit" or the end of the input ends it with exit code 0.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/session/SignModule.h"

namespace {

void Say(const QString& text) {
  std::printf("editor: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (!OstrelRunModuleReady()) {
    Say(QStringLiteral("host not ready"));
    return 0;
  }
  TClientProjectInfo project{};
  OstrelGetProjectInfo(&project);
  TClientUserSignInfo user{};
  OstrelReadUserSignInfo(0, &user);
  const qint32 me = user.MyOstrelID;
  const qint64 host = OstrelGetMsgHandle(me);
  Say(QStringLiteral("ready user %1 project %2 type %3 host %4")
          .arg(me)
          .arg(project.ProjectID)
          .arg(project.ProjectType)
          .arg(host));

  auto& names = TRegisteredMessages::Global();
  const quint32 close = names.Register(QStringLiteral("TOstrel#CloseMessage"));
  const quint32 active = names.Register(QStringLiteral("TOstrel#ActiveMessage"));
  const quint32 remove = names.Register(QStringLiteral("TOstrel#DeleteProjectMessage"));
  for (const char* n :
       {"TOstrel#LoginMessage", "TOstrel#AddProjectPaperMessage", "TOstrel#UpdateProjectPaperMessage"})
    names.Register(QString::fromLatin1(n));

  TIpcResult opened;
  std::unique_ptr<TMessageBus> bus = TMessageBus::Open(TRuntimeFolder::DefaultPath(), &opened);
  if (!bus) {
    Say(QStringLiteral("no endpoint: ") + opened.Reason);
    return 3;
  }
  bus->OnMessage = [&](const TIpcMessage& m) {
    Say(QStringLiteral("got %1 %2 %3")
            .arg(names.NameOf(m.Msg).value_or(QString::number(m.Msg)))
            .arg(m.WParam)
            .arg(m.LParam));
    if (m.Msg == close && m.WParam == static_cast<quint64>(me)) QCoreApplication::exit(7);
    if (m.Msg == remove && m.WParam == static_cast<quint64>(project.ProjectID) && m.LParam == 0)
      QCoreApplication::exit(8);
  };
  Say(QStringLiteral("listening %1").arg(bus->Handle()));

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      // Whoever drove it is gone (a test that ended, or a host killed with it).
      QCoreApplication::exit(0);
      return;
    }
    for (const QByteArray& line : QByteArray(buf, n).split('\n')) {
      if (line == "state") {
        Say(QStringLiteral("state %1").arg(OstrelGetClientState(me)));
      } else if (line == "report") {
        const qint64 to = OstrelGetMsgHandle(me);
        const bool ok = bus->Post(to, TIpcMessage{5069, 4, 0}) &&
                        bus->Post(to, TIpcMessage{5070, 9, project.ProjectID}) &&
                        bus->Post(to, TIpcMessage{active, 777, 0});
        Say(QStringLiteral("reported %1").arg(ok ? "ok" : "failed"));
      } else if (line == "quit") {
        QCoreApplication::exit(0);
      }
    }
  });
  return app.exec();
}
