#include "persistence/TPropInfo.h"

QString PropertyKey(const QString& name) {
  QString key = name;
  for (QChar& c : key) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return key;
}
