#include "platform/ipc/TRegisteredMessages.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QtDebug>

quint32 TRegisteredMessages::IdOf(const QString& AName) {
  if (AName.isEmpty()) return 0;
  const QByteArray bytes = AName.toUtf8();
  quint64 h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  const quint32 folded = static_cast<quint32>(h ^ (h >> 32));
  return kFirstId + (folded & (kLastId - kFirstId));
}

quint32 TRegisteredMessages::Register(const QString& AName) {
  const quint32 id = IdOf(AName);
  if (id == 0) return 0;
  QMutexLocker lock(&FMutex);
  const auto it = FNames.constFind(id);
  if (it == FNames.constEnd()) {
    FNames.insert(id, AName);
    return id;
  }
  if (*it == AName) return id;
  qWarning().noquote() << QStringLiteral("message name \"%1\" collides with \"%2\" (id %3); not registered")
                              .arg(AName, *it, QString::number(id));
  return 0;
}

std::optional<QString> TRegisteredMessages::NameOf(quint32 AMsg) const {
  QMutexLocker lock(&FMutex);
  const auto it = FNames.constFind(AMsg);
  if (it == FNames.constEnd()) return std::nullopt;
  return *it;
}

TRegisteredMessages& TRegisteredMessages::Global() {
  static TRegisteredMessages registry;
  return registry;
}
