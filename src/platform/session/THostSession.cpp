#include "platform/session/THostSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <utility>

namespace {

void SetError(QString* AError, const QString& text) {
  if (AError != nullptr) *AError = text;
}

// Only the owner may have any access to the path, and the owner must be us.
bool PrivateToUs(const QString& path, mode_t type, QString* AError) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    SetError(AError, QStringLiteral("%1 does not exist").arg(path));
    return false;
  }
  if ((st.st_mode & S_IFMT) != type || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    SetError(AError, QStringLiteral("%1 is not private to this user (owner only, mode 0700/0600)").arg(path));
    return false;
  }
  return true;
}

// A field is one line of the file: a control character in it could end the line and add fields of
// its own (another user, another token).
bool HasControlCharacter(const QString& AText) {
  for (const QChar c : AText)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

}  // namespace

QString THostSession::DefaultFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return runtime + QStringLiteral("/sketra-host/");
  return QStringLiteral("/tmp/sketra-host-%1/").arg(::getuid());
}

QString THostSession::FileName() {
  const QString named = qEnvironmentVariable("SKETRA_SESSION_FILE");
  if (!named.isEmpty()) return named;
  return DefaultFolder() + QStringLiteral("session");
}

std::optional<THostSession> THostSession::Load(const QString& AFileName, QString* AError) {
  const QString folder = QFileInfo(AFileName).absolutePath();
  if (!PrivateToUs(folder, S_IFDIR, AError) || !PrivateToUs(AFileName, S_IFREG, AError)) return std::nullopt;
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(AError, QStringLiteral("%1 cannot be read").arg(AFileName));
    return std::nullopt;
  }
  THostSession s;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0) continue;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);
    if (key == QLatin1String("server"))
      s.Server = value;
    else if (key == QLatin1String("user"))
      s.UserID = value.toInt();
    else if (key == QLatin1String("nickname"))
      s.NickName = value;
    else if (key == QLatin1String("token"))
      s.Token = value;
    else if (key == QLatin1String("msgendpoint"))
      s.MsgEndpoint = value.toLongLong();
  }
  if (s.UserID <= 0 || s.Token.isEmpty()) {
    SetError(AError, QStringLiteral("%1 holds no signed-in user").arg(AFileName));
    return std::nullopt;
  }
  return s;
}

bool THostSession::Save(const QString& AFileName, QString* AError) const {
  // Named, never shown: the token must not reach a message or a log.
  for (const auto& [name, value] :
       {std::pair{"server address", &Server}, std::pair{"nickname", &NickName}, std::pair{"token", &Token}}) {
    if (HasControlCharacter(*value)) {
      SetError(AError, QStringLiteral("the session's %1 holds a control character; refused")
                           .arg(QString::fromLatin1(name)));
      return false;
    }
  }
  const QString folder = QFileInfo(AFileName).absolutePath();
  const QByteArray folderName = QFile::encodeName(folder);
  if (::mkdir(folderName.constData(), 0700) != 0 && errno != EEXIST) {
    SetError(AError, QStringLiteral("%1 cannot be made").arg(folder));
    return false;
  }
  if (!PrivateToUs(folder, S_IFDIR, AError)) return false;
  const QString temp = AFileName + QStringLiteral(".new");
  const QByteArray tempName = QFile::encodeName(temp);
  ::unlink(tempName.constData());
  const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(AError, QStringLiteral("%1 cannot be written").arg(temp));
    return false;
  }
  // Joined, never formatted: a "%4" in a nickname must stay text, not become the token.
  const QByteArray text =
      (QStringLiteral("server=") + Server + QStringLiteral("\nuser=") + QString::number(UserID) +
       QStringLiteral("\nnickname=") + NickName + QStringLiteral("\ntoken=") + Token +
       QStringLiteral("\nmsgendpoint=") + QString::number(MsgEndpoint) + QLatin1Char('\n'))
          .toUtf8();
  const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(tempName.constData(), QFile::encodeName(AFileName).constData()) != 0) {
    ::unlink(tempName.constData());
    SetError(AError, QStringLiteral("%1 cannot be written").arg(AFileName));
    return false;
  }
  return true;
}
