#include "platform/ipc/TIpcMessage.h"

#include <cstring>

namespace {

constexpr quint32 kMagic = 0x534B4D42;  // "SKMB"
constexpr quint16 kVersion = 1;

struct TFrame {
  quint32 Magic;
  quint16 Version;
  quint16 Reserved;
  quint32 Msg;
  quint32 Reserved2;
  quint64 WParam;
  qint64 LParam;
};
static_assert(sizeof(TFrame) == TIpcMessage::kFrameSize, "the frame has no padding");

}  // namespace

QByteArray TIpcMessage::Encode() const {
  const TFrame frame{kMagic, kVersion, 0, Msg, 0, WParam, LParam};
  return QByteArray(reinterpret_cast<const char*>(&frame), sizeof frame);
}

std::optional<TIpcMessage> TIpcMessage::Decode(const char* AData, qsizetype ASize) {
  if (AData == nullptr || ASize != kFrameSize) return std::nullopt;
  TFrame frame;
  std::memcpy(&frame, AData, sizeof frame);
  if (frame.Magic != kMagic || frame.Version != kVersion || frame.Reserved != 0 || frame.Reserved2 != 0)
    return std::nullopt;
  return TIpcMessage{frame.Msg, frame.WParam, frame.LParam};
}
