#include <gtest/gtest.h>

#include <QtGlobal>
#include <random>
#include <vector>

#include "platform/raster/BlendRows.h"

namespace {

// One channel as the view's blending defines it: s + d * (255 - a) / 255, rounded.
quint32 Reference(quint32 s, quint32 d) {
  const quint32 ia = 255 - (s >> 24);
  quint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const quint32 t = ((d >> shift) & 0xFF) * ia + 128;
    out |= (((s >> shift) & 0xFF) + ((t + (t >> 8)) >> 8)) << shift;
  }
  return out;
}

// A premultiplied pixel: no channel above its alpha.
quint32 Premultiplied(std::mt19937& ARandom) {
  const quint32 a = ARandom() % 256;
  quint32 p = a << 24;
  for (int shift = 0; shift < 24; shift += 8) p |= (a == 0 ? 0 : ARandom() % (a + 1)) << shift;
  return p;
}

TEST(BlendRows, EveryPixelOfARowIsBlendedAsOneChannelAtATime) {
  std::mt19937 random(7);
  // Lengths around the four- and eight-pixel steps, and edge values among random ones.
  for (const int count : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 28, 31, 32, 33, 64, 67, 1921}) {
    std::vector<quint32> src(static_cast<size_t>(count)), dst(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      src[static_cast<size_t>(i)] = i % 5 == 0 ? 0u : i % 7 == 0 ? 0xFF102030u : Premultiplied(random);
      dst[static_cast<size_t>(i)] = i % 3 == 0 ? 0xFFFFFFFFu : Premultiplied(random);
    }
    std::vector<quint32> row = dst;
    sketra::raster::BlendRow(row.data(), src.data(), count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(row[static_cast<size_t>(i)],
                Reference(src[static_cast<size_t>(i)], dst[static_cast<size_t>(i)]))
          << "row of " << count << ", pixel " << i;
    for (const quint32 colour : {0x00000000u, 0x40102030u, 0x80800000u, 0xFF00FF00u, 0x01010101u}) {
      row = dst;
      sketra::raster::BlendSolidRow(row.data(), count, colour);
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(row[static_cast<size_t>(i)], Reference(colour, dst[static_cast<size_t>(i)]))
            << "solid " << std::hex << colour << std::dec << ", row of " << count << ", pixel " << i;
    }
  }
}

// A colour over a rectangle of rows inside a wider image: each of its pixels as one channel at a time,
// whatever the width left over after the widest steps, and nothing beside or between its rows.
TEST(BlendRows, ARectangleIsBlendedRowByRowAndNothingBesideIt) {
  std::mt19937 random(11);
  constexpr int kStride = 80, kRows = 5;
  for (const int width : {1, 7, 8, 15, 16, 17, 31, 33, 64, 65, 70}) {
    std::vector<quint32> image(static_cast<size_t>(kStride) * kRows);
    for (quint32& p : image) p = Premultiplied(random);
    const std::vector<quint32> before = image;
    const quint32 colour = 0x40102030u;
    // Rows 1 to 3, from pixel 3.
    sketra::raster::BlendSolidRect(image.data() + kStride + 3, kStride, width, 3, colour);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kStride; ++x) {
        const size_t i = static_cast<size_t>(y * kStride + x);
        const bool inside = y >= 1 && y <= 3 && x >= 3 && x < 3 + width;
        EXPECT_EQ(image[i], inside ? Reference(colour, before[i]) : before[i])
            << "width " << width << ", pixel (" << x << ", " << y << ")";
      }
  }
}

// A tile's row keeps only its marked 8-pixel groups, one after the other; blending them touches only
// those groups of the row, each as BlendRow would.
TEST(BlendRows, PackedGroupsBlendOnlyTheMarkedEightPixelStretches) {
  std::mt19937 random(11);
  std::vector<quint32> src(64), dst(64);
  for (size_t i = 0; i < 64; ++i) {
    src[i] = i % 9 == 0 ? 0u : Premultiplied(random);
    dst[i] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  for (const unsigned mask : {0x00u, 0x01u, 0x80u, 0x81u, 0x5Au, 0xFFu, 0x3Cu}) {
    std::vector<quint32> packed;
    for (size_t i = 0; i < 64; ++i)
      if (((mask >> (i / 8)) & 1u) != 0) packed.push_back(src[i]);
    packed.resize(packed.size() + 8);  // a pointer one group past the last stays valid
    std::vector<quint32> row = dst;
    sketra::raster::BlendPackedGroups(row.data(), packed.data(), mask);
    for (size_t i = 0; i < 64; ++i) {
      const bool marked = ((mask >> (i / 8)) & 1u) != 0;
      EXPECT_EQ(row[i], marked ? Reference(src[i], dst[i]) : dst[i])
          << "mask " << std::hex << mask << std::dec << ", pixel " << i;
    }
  }
}

// A group is marked when any one of its pixels is not 0, in any channel, at either end of the group.
TEST(BlendRows, AGroupIsMarkedWhenAnyOfItsPixelsHoldsAnything) {
  constexpr int kStride = 70;
  std::vector<quint32> rows(static_cast<size_t>(kStride) * 6, 0u);
  // Past the 64 pixels of each row: never looked at.
  for (int y = 0; y < 6; ++y) rows[static_cast<size_t>(y * kStride + 64)] = 0xFFFFFFFFu;
  rows[0 * kStride + 0] = 0x01000000u;
  rows[0 * kStride + 63] = 0x00000001u;
  rows[1 * kStride + 7] = 0x00010000u;
  rows[1 * kStride + 8] = 0x00000100u;
  for (int x = 0; x < 64; ++x) rows[static_cast<size_t>(3 * kStride + x)] = 0x80808080u;
  rows[4 * kStride + 37] = 0xFF000000u;
  quint8 masks[6];
  EXPECT_EQ(sketra::raster::MarkGroups(rows.data(), kStride, 6, masks), 2 + 2 + 0 + 8 + 1 + 0);
  const quint8 expected[6] = {0x81, 0x03, 0x00, 0xFF, 0x10, 0x00};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(masks[y], expected[y]) << "row " << y;
}

// A row blended with its marks gives BlendRow's pixels and names exactly the eights that hold anything.
TEST(BlendRows, AMarkedRowBlendsAsBlendRowAndNamesTheEightsThatHoldAnything) {
  std::mt19937 random(5);
  for (const int count : {0, 1, 7, 8, 9, 15, 16, 33, 63, 64}) {
    for (const quint64 held : {quint64{0}, quint64{1}, quint64{0x81}, quint64{0xFF}, quint64{0x5A}}) {
      std::vector<quint32> src(64, 0u), dst(64);
      for (int i = 0; i < 64; ++i) {
        dst[static_cast<size_t>(i)] = 0xFF000000u | (random() & 0xFFFFFFu);
        // One pixel in each held eight, at a different place each time.
        if (((held >> (i / 8)) & 1u) != 0 && i % 8 == (i / 8 * 3) % 8)
          src[static_cast<size_t>(i)] = Premultiplied(random) | 0x01000000u;
      }
      std::vector<quint32> expected = dst, row = dst;
      sketra::raster::BlendRow(expected.data(), src.data(), count);
      const quint64 marks = sketra::raster::BlendRowMarked(row.data(), src.data(), count);
      EXPECT_EQ(row, expected) << "row of " << count << ", held " << std::hex << held;
      quint64 want = 0;
      for (int i = 0; i < count; ++i)
        if (src[static_cast<size_t>(i)] != 0) want |= quint64{1} << (i / 8);
      EXPECT_EQ(marks, want) << "row of " << count << ", held " << std::hex << held;
    }
  }
}

// Rows of groups far apart blend only the groups each row's mask names, as BlendRow would, however many
// rows ahead the blend looks.
TEST(BlendRows, GroupRowsBlendEachRowsMarkedGroupsOnly) {
  std::mt19937 random(3);
  constexpr int kRows = 9, kSrcStride = 64, kDstStride = 100;
  std::vector<quint32> src(kRows * kSrcStride), dst(kRows * kDstStride);
  for (quint32& p : src) p = random() % 4 == 0 ? 0u : Premultiplied(random);
  for (quint32& p : dst) p = 0xFF000000u | (random() & 0xFFFFFFu);
  const quint8 groups[kRows] = {0x00, 0x01, 0x80, 0xFF, 0x5A, 0x00, 0x3C, 0x81, 0x10};
  std::vector<quint32> row = dst;
  sketra::raster::BlendGroupRows(row.data(), kDstStride, src.data(), kSrcStride, kRows, groups);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kDstStride; ++x) {
      const size_t d = static_cast<size_t>(y * kDstStride + x);
      const bool marked = x < 64 && ((groups[y] >> (x / 8)) & 1u) != 0;
      EXPECT_EQ(row[d], marked ? Reference(src[static_cast<size_t>(y * kSrcStride + x)], dst[d]) : dst[d])
          << "row " << y << ", pixel " << x;
    }
}

// One pixel short of full alpha anywhere in a row, in the wide steps or the tail, makes it see-through.
TEST(BlendRows, ARowIsOpaqueOnlyWhenEveryPixelIs) {
  for (const int count : {0, 1, 31, 32, 33, 64, 100}) {
    std::vector<quint32> row(static_cast<size_t>(count), 0xFF102030u);
    EXPECT_TRUE(sketra::raster::RowOpaque(row.data(), count)) << count;
    for (int at = 0; at < count; ++at) {
      row[static_cast<size_t>(at)] = 0xFE102030u;
      EXPECT_FALSE(sketra::raster::RowOpaque(row.data(), count)) << count << ", pixel " << at;
      row[static_cast<size_t>(at)] = 0xFF102030u;
    }
  }
}

}  // namespace
