#include "sheets/archive/AtomicFile.h"

#include <QDebug>

#include "platform/core/SafeFile.h"

bool WriteFileAtomically(const QString& AFileName, const QByteArray& AData) {
  QString why;
  if (sketra::WriteFileReplacing(AFileName, AData, &why)) return true;
  qWarning().noquote() << why;
  return false;
}
