#include "sheets/archive/SheetArchiveNames.h"

QString ItemEntryName(int APosition, T2DDrawStyte AKind) {
  return QStringLiteral("%1_%2.json").arg(APosition).arg(static_cast<int>(AKind));
}

QString AudioEntryName(int AIndex) {
  return QString::number(AIndex) + QStringLiteral(".audio");
}

QString TileEntryName(qint64 AIndex) {
  return QString::number(AIndex) + QStringLiteral(".linebuf");
}

bool IsBareEntryName(const QString& AName) {
  if (AName.isEmpty() || AName.size() > 255) return false;
  if (AName == QLatin1String(".") || AName == QLatin1String("..")) return false;
  for (const QChar c : AName) {
    if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
      return false;
  }
  return true;
}

bool IsProtectedFileName(const QString& AName) {
  const QString lower = AName.toLower();
  return lower.endsWith(QLatin1String(".zip")) || lower.endsWith(QLatin1String(".ini"));
}
