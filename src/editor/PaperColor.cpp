#include "editor/PaperColor.h"

TColor32 PaperColorOf(const QString& AText) {
  bool ok = false;
  const qint64 value = AText.trimmed().toLongLong(&ok);
  return ok ? static_cast<TColor32>(static_cast<quint64>(value)) : kDefaultPaperColor;
}
