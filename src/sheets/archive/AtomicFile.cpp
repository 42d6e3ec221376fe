#include "sheets/archive/AtomicFile.h"
#include "platform/core/PrivateFiles.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString& AFileName, const QByteArray& AData) {
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly) || !sketra::privatefiles::MakePrivate(file)) return false;
  if (file.write(AData) != AData.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
