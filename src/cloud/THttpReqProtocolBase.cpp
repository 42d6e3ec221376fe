#include "cloud/THttpReqProtocolBase.h"

#include <QStringList>

#include "persistence/MappedProperty.h"
#include "platform/http/HttpEncoding.h"

const TClassInfo& THttpReqProtocolBase::StaticClassInfo() {
  using C = THttpReqProtocolBase;
  static const TClassInfo info = TClassInfo::Define<C, THttpBaseProtocol>({
      MapProperty("Sign", &C::Sign, &C::SetSign),
  });
  return info;
}

QString THttpReqProtocolBase::GetPackageString() const {
  QStringList entries;
  for (const TPropInfo& p : ClassInfo().Properties) {
    QString value;
    switch (p.Kind) {
      case TPropKind::Int32:
      case TPropKind::Int64:
      case TPropKind::Boolean:
      case TPropKind::Enumeration:
        value = QString::number(p.GetOrdinal(*this));
        break;
      case TPropKind::Float:
        // QString::number ignores the locale: always a decimal point.
        value = QString::number(p.GetFloat(*this), 'f', 2);
        break;
      case TPropKind::String:
        value = FIsURLEncode ? XGHTTPEncode(p.GetString(*this)) : p.GetString(*this);
        break;
      default:
        continue;
    }
    entries.append(p.Key + QLatin1Char('=') + value);
  }
  if (FHttpType == HM_Post) {
    QString lines;
    for (const QString& e : entries) lines += e + QStringLiteral("\r\n");
    return lines;
  }
  return entries.join(QLatin1Char('&'));
}
