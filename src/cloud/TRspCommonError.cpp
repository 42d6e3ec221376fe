#include "cloud/TRspCommonError.h"

const TClassInfo& TRspCommonError::StaticClassInfo() {
  static const TClassInfo info = TClassInfo::Define<TRspCommonError, THttpRspProtocolBase>({});
  return info;
}

QString TRspCommonError::CreateError(qint32 AErrorID, const QString& AErrorInfo) {
  TRspCommonError error;
  error.SetErrorID(AErrorID);
  error.SetErrMsg(AErrorInfo);
  return error.JsonString();
}

QString TRspCommonError::GetShowErrorMsg() const {
  // One pass: the service's text is shown as it is, never read as a format.
  return QStringLiteral("错误：%1(%2)").arg(ErrMsg(), QString::number(ErrorID()));
}
