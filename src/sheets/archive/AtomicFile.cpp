#include "sheets/archive/AtomicFile.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString& AFileName, const QByteArray& AData) {
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(AData) != AData.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
