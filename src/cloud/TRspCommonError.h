#pragma once

#include "cloud/THttpRspProtocolBase.h"

// The cloud client's last-error record.
class TRspCommonError : public THttpRspProtocolBase {
  SKETRA_MAPPED_CLASS(TRspCommonError)

 public:
  // The JSON text of a new error record, e.g. {"errmsg":"","errorid":404}.
  static QString CreateError(qint32 AErrorID, const QString& AErrorInfo = QString());
  // "错误：<ErrMsg>(<ErrorID>)", shown after failed cloud operations.
  QString GetShowErrorMsg() const;
};
