#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// One message between processes: a message number (a registered id or a fixed number such as 5069)
// and two 64-bit parameters.
struct TIpcMessage {
  quint32 Msg = 0;
  quint64 WParam = 0;
  qint64 LParam = 0;

  // The frame on the wire: a magic word and a version, so that a stray or truncated packet is
  // recognised and dropped, then the three fields. Sender and receiver run on the same machine, so
  // the fields are in host byte order.
  static constexpr int kFrameSize = 32;
  QByteArray Encode() const;
  // nullopt when the packet is not exactly one frame of this version.
  static std::optional<TIpcMessage> Decode(const char* AData, qsizetype ASize);

  friend bool operator==(const TIpcMessage&, const TIpcMessage&) = default;
};
