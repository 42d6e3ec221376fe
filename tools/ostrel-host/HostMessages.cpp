#include "tools/ostrel-host/HostMessages.h"

#include "platform/ipc/TRegisteredMessages.h"

namespace HostMessages {

namespace {

quint32 Id(const char* AName) {
  return TRegisteredMessages::IdOf(QString::fromLatin1(AName));
}

// The value after an option, once; nullopt when absent. A malformed value sets AError.
std::optional<qint64> NumberOption(const QStringList& AArgs, const char* AName, QString* AError) {
  const qsizetype i = AArgs.indexOf(QString::fromLatin1(AName));
  if (i < 0) return std::nullopt;
  bool ok = false;
  const qint64 value = i + 1 < AArgs.size() ? AArgs[i + 1].toLongLong(&ok) : 0;
  if (!ok) *AError = QStringLiteral("%1 needs a number").arg(QString::fromLatin1(AName));
  return value;
}

}  // namespace

void RegisterAll() {
  for (const char* name : {kClose, kActive, kLogin, kDeleteProject, kAddProjectPaper, kUpdateProjectPaper})
    TRegisteredMessages::Global().Register(QString::fromLatin1(name));
}

QString Describe(const TIpcMessage& AMessage) {
  const QString params = QStringLiteral("wParam %1 lParam %2").arg(AMessage.WParam).arg(AMessage.LParam);
  if (AMessage.Msg == kReport) return QStringLiteral("5069 (report button) ") + params;
  if (AMessage.Msg == kToCloudGroup)
    return QStringLiteral("5070 (to the cloud group) group %1 project %2")
        .arg(AMessage.WParam)
        .arg(AMessage.LParam);
  const std::optional<QString> name = TRegisteredMessages::Global().NameOf(AMessage.Msg);
  if (!name) return QStringLiteral("%1 ").arg(AMessage.Msg) + params;
  // The editor's answer to an activation request carries its window and lParam 0; the request
  // itself (a second start's broadcast, which reaches the host too) carries user and project.
  if (*name == QLatin1String(kActive) && AMessage.LParam == 0)
    return *name + QStringLiteral(" reply: editor window %1").arg(AMessage.WParam);
  if (*name == QLatin1String(kActive))
    return *name + QStringLiteral(" request: user %1 project %2").arg(AMessage.WParam).arg(AMessage.LParam);
  return *name + QLatin1Char(' ') + params;
}

QString SendUsage() {
  return QStringLiteral(
      "  send close | login | activate --project ID | delete-project --project ID [--sheet ID]\n"
      "       | add-sheet --project ID --sheet ID | update-sheet --project ID --sheet ID\n"
      "       [--wparam N] [--lparam N]\n"
      "        broadcast one host message to your running editors; close and activate carry the\n"
      "        signed-in user's id; --wparam/--lparam replace the parameters\n");
}

std::optional<TIpcMessage> ParseSend(const QStringList& AArgs, qint32 AUserID, QString* AError) {
  if (AArgs.isEmpty()) {
    *AError = QStringLiteral(
        "send needs a message: close, login, activate, delete-project, add-sheet, update-sheet");
    return std::nullopt;
  }
  const QString what = AArgs[0];
  const QStringList rest = AArgs.mid(1);
  QString error;
  const std::optional<qint64> project = NumberOption(rest, "--project", &error);
  const std::optional<qint64> sheet = NumberOption(rest, "--sheet", &error);
  const std::optional<qint64> wParam = NumberOption(rest, "--wparam", &error);
  const std::optional<qint64> lParam = NumberOption(rest, "--lparam", &error);
  if (!error.isEmpty()) {
    *AError = error;
    return std::nullopt;
  }
  const bool needsProject = what == QLatin1String("activate") || what == QLatin1String("delete-project") ||
                            what == QLatin1String("add-sheet") || what == QLatin1String("update-sheet");
  const bool needsSheet = what == QLatin1String("add-sheet") || what == QLatin1String("update-sheet");
  const bool needsUser = what == QLatin1String("close") || what == QLatin1String("activate");

  TIpcMessage m;
  if (what == QLatin1String("close"))
    m.Msg = Id(kClose);
  else if (what == QLatin1String("login"))
    m.Msg = Id(kLogin);
  else if (what == QLatin1String("activate"))
    m.Msg = Id(kActive);
  else if (what == QLatin1String("delete-project"))
    m.Msg = Id(kDeleteProject);
  else if (what == QLatin1String("add-sheet"))
    m.Msg = Id(kAddProjectPaper);
  else if (what == QLatin1String("update-sheet"))
    m.Msg = Id(kUpdateProjectPaper);
  else {
    *AError = QStringLiteral("unknown message \"%1\"").arg(what);
    return std::nullopt;
  }
  if (needsProject && !project && !(wParam && lParam)) {
    *AError = QStringLiteral("%1 needs --project ID").arg(what);
    return std::nullopt;
  }
  if (needsSheet && !sheet && !lParam) {
    *AError = QStringLiteral("%1 needs --sheet ID").arg(what);
    return std::nullopt;
  }
  if (needsUser && AUserID <= 0 && !wParam) {
    *AError = QStringLiteral("%1 carries the signed-in user's id, but nobody is signed in (or give --wparam)")
                  .arg(what);
    return std::nullopt;
  }
  if (what == QLatin1String("close")) {
    m.WParam = static_cast<quint64>(AUserID);
  } else if (what == QLatin1String("activate")) {
    m.WParam = static_cast<quint64>(AUserID);
    m.LParam = project.value_or(0);
  } else if (needsProject) {
    // The project in wParam; the sheet in lParam, 0 (no sheet) meaning the whole project.
    m.WParam = static_cast<quint64>(project.value_or(0));
    m.LParam = sheet.value_or(0);
  }
  // wParam travels as the unsigned machine word it is; a negative number gives its two's complement.
  if (wParam) m.WParam = static_cast<quint64>(*wParam);
  if (lParam) m.LParam = *lParam;
  return m;
}

}  // namespace HostMessages
