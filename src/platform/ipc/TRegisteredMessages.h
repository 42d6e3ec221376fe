#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// Message numbers registered by name. The id is computed from the name alone (FNV-1a over its UTF-8
// bytes, folded into [kFirstId, kLastId]), so every process of the user gets the same id for the
// same name without asking anyone; fixed message numbers (5069, 5070, ...) lie below the range and
// can never be mistaken for a registered one.
//
// Collisions: two names that fold to the same id cannot both be told apart, and re-numbering one of
// them would make the id depend on the order in which each process registered, breaking the
// agreement between processes. So the first name registered in a process keeps the id and a later,
// different name with the same id is refused (Register returns 0 and logs both names). With 2^30
// values a collision among a program's handful of names is practically impossible; the refusal
// makes one visible instead of silently delivering one name's messages as another's.
class TRegisteredMessages {
 public:
  static constexpr quint32 kFirstId = 0x40000000;
  static constexpr quint32 kLastId = 0x7FFFFFFF;

  // The id a name maps to, without registering it; 0 for an empty name.
  static quint32 IdOf(const QString& AName);
  static bool IsRegisteredRange(quint32 AMsg) { return AMsg >= kFirstId && AMsg <= kLastId; }

  // Registers the name and returns its id, or 0 for an empty name or a collision (see above).
  quint32 Register(const QString& AName);
  // The name registered for an id in this registry.
  std::optional<QString> NameOf(quint32 AMsg) const;

  // The process-wide registry.
  static TRegisteredMessages& Global();

 private:
  mutable QMutex FMutex;
  QHash<quint32, QString> FNames;
};
