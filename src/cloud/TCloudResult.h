#pragma once

#include <QString>
#include <QtGlobal>

// The outcome of one exchange with the cloud service, with its reason. The Boolean operations of the
// cloud client keep it as their last-error record.
struct TCloudResult {
  bool Ok = false;
  qint32 ErrorID = 0;      // 0 on success; the service's ErrorID, or the transport's response code
  QString ErrMsg;          // the service's text; for transport failures the reason a person is told
  QString Detail;          // for the log: the transport's reason (never the address or the token)
  bool Transport = false;  // the exchange itself failed (no usable answer from the service)

  static TCloudResult Success() { return {true, 0, {}, {}, false}; }
};
