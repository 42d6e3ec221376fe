#include <gtest/gtest.h>

#include <limits>

#include "platform/ipc/TIpcMessage.h"

TEST(TIpcMessage, RoundTripsExtremeValues) {
  const TIpcMessage cases[] = {
      {0, 0, 0},
      {5069, 4, 0},
      {0x7FFFFFFF, std::numeric_limits<quint64>::max(), std::numeric_limits<qint64>::min()},
      {0xFFFFFFFF, 1, -1},
      {5070, 0x123456789ABCDEF0ULL, std::numeric_limits<qint64>::max()},
  };
  for (const TIpcMessage& m : cases) {
    const QByteArray frame = m.Encode();
    ASSERT_EQ(frame.size(), TIpcMessage::kFrameSize);
    const std::optional<TIpcMessage> back = TIpcMessage::Decode(frame.constData(), frame.size());
    ASSERT_TRUE(back.has_value()) << m.Msg;
    EXPECT_EQ(*back, m);
  }
}

TEST(TIpcMessage, RefusesAnythingButOneFrameOfThisVersion) {
  const QByteArray good = TIpcMessage{1, 2, 3}.Encode();
  struct TCase {
    const char* What;
    QByteArray Bytes;
  };
  QByteArray badMagic = good;
  badMagic[0] = static_cast<char>(badMagic[0] ^ 0x01);
  QByteArray badVersion = good;
  badVersion[4] = static_cast<char>(badVersion[4] + 1);
  QByteArray badReserved = good;
  badReserved[12] = 1;
  const TCase cases[] = {
      {"empty", QByteArray()},
      {"short", good.left(TIpcMessage::kFrameSize - 1)},
      {"long", good + QByteArray(1, '\0')},
      {"two frames", good + good},
      {"bad magic", badMagic},
      {"bad version", badVersion},
      {"reserved bits set", badReserved},
      {"zeros", QByteArray(TIpcMessage::kFrameSize, '\0')},
  };
  for (const TCase& c : cases)
    EXPECT_FALSE(TIpcMessage::Decode(c.Bytes.constData(), c.Bytes.size()).has_value()) << c.What;
  EXPECT_FALSE(TIpcMessage::Decode(nullptr, TIpcMessage::kFrameSize).has_value());
}
