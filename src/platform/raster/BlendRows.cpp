#include "platform/raster/BlendRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SKETRA_BLEND_AVX2 1
#endif

namespace sketra::raster {

namespace {

// Two channels per multiply; no channel carries into the next, the source being premultiplied.
inline quint32 BlendPixel(quint32 ASrc, quint32 ADst, quint32 AInverseAlpha) {
  quint32 rb = (ADst & 0x00FF00FFu) * AInverseAlpha + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  quint32 ag = ((ADst >> 8) & 0x00FF00FFu) * AInverseAlpha + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return ASrc + (rb | ag);
}

#if defined(__SSE2__)
// Four pixels at once, one channel per 16-bit lane: t = d * ia + 128 stays below 65536, and
// (t + (t >> 8)) >> 8 is the high half of t * 257 for every such t, one multiply instead of two shifts
// and an add.
inline __m128i BlendFour(__m128i ASrc, __m128i ADst, __m128i AInverseAlpha) {
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i round = _mm_set1_epi16(257);
  const __m128i rb =
      _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(ADst, low), AInverseAlpha), half), round);
  const __m128i ag =
      _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(ADst, 8), AInverseAlpha), half), round);
  return _mm_add_epi32(ASrc, _mm_or_si128(rb, _mm_slli_epi16(ag, 8)));
}
#endif

#if defined(SKETRA_BLEND_AVX2)
// The same arithmetic eight pixels at a time, on processors that have it (chosen when the program
// runs, so that the build stays portable). Returns how many pixels it blended.
__attribute__((target("avx2"))) inline __m256i BlendEight(__m256i ASrc, __m256i ADst, __m256i AInverseAlpha) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i half = _mm256_set1_epi16(0x80);
  const __m256i round = _mm256_set1_epi16(257);
  const __m256i rb = _mm256_mulhi_epu16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(ADst, low), AInverseAlpha), half), round);
  const __m256i ag = _mm256_mulhi_epu16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(ADst, 8), AInverseAlpha), half), round);
  return _mm256_add_epi32(ASrc, _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8)));
}

__attribute__((target("avx2"))) int BlendSolidRowAvx2(quint32* ADst, int ACount, quint32 APremultiplied) {
  const __m256i s = _mm256_set1_epi32(static_cast<int>(APremultiplied));
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(255 - (APremultiplied >> 24)));
  int i = 0;
  for (; i + 8 <= ACount; i += 8) {
    auto* p = reinterpret_cast<__m256i*>(ADst + i);
    _mm256_storeu_si256(p, BlendEight(s, _mm256_loadu_si256(p), inverse));
  }
  return i;
}

__attribute__((target("avx2"))) int BlendRowAvx2(quint32* ADst, const quint32* ASrc, int ACount) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi32(0x00FF00FF);
  int i = 0;
  for (; i + 8 <= ACount; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ASrc + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) continue;
    const __m256i a = _mm256_srli_epi32(s, 24);
    const __m256i inverse = _mm256_sub_epi16(full, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
    auto* p = reinterpret_cast<__m256i*>(ADst + i);
    _mm256_storeu_si256(p, BlendEight(s, _mm256_loadu_si256(p), inverse));
  }
  return i;
}

__attribute__((target("avx2"))) quint64 BlendRowMarkedAvx2(quint32* ADst, const quint32* ASrc, int ACount,
                                                           int& ADone) {
  const __m256i full = _mm256_set1_epi32(0x00FF00FF);
  quint64 marks = 0;
  int i = 0;
  for (; i + 8 <= ACount; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ASrc + i));
    if (_mm256_testz_si256(s, s)) continue;
    marks |= quint64{1} << (i / 8);
    const __m256i a = _mm256_srli_epi32(s, 24);
    const __m256i inverse = _mm256_sub_epi16(full, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
    auto* p = reinterpret_cast<__m256i*>(ADst + i);
    _mm256_storeu_si256(p, BlendEight(s, _mm256_loadu_si256(p), inverse));
  }
  ADone = i;
  return marks;
}

__attribute__((target("avx2"))) void BlendGroupRowsAvx2(quint32* ADst, qsizetype ADstStride,
                                                        const quint32* ASrc, qsizetype ASrcStride, int ARows,
                                                        const quint8* AGroups) {
  const __m256i full = _mm256_set1_epi32(0x00FF00FF);
  constexpr int kAhead = 4;
  for (int y = 0; y < ARows; ++y, ADst += ADstStride, ASrc += ASrcStride) {
    // The rows a few below are fetched while this one is blended: sparse groups far apart in memory
    // give the processor's own prefetching nothing to follow.
    if (y + kAhead < ARows)
      for (unsigned m = AGroups[y + kAhead]; m != 0; m &= m - 1) {
        const int g = __builtin_ctz(m);
        __builtin_prefetch(ASrc + kAhead * ASrcStride + g * 8);
        __builtin_prefetch(ADst + kAhead * ADstStride + g * 8, 1);
      }
    for (unsigned m = AGroups[y]; m != 0; m &= m - 1) {
      const int g = __builtin_ctz(m);
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ASrc + g * 8));
      if (_mm256_testz_si256(s, s)) continue;
      const __m256i a = _mm256_srli_epi32(s, 24);
      const __m256i inverse = _mm256_sub_epi16(full, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
      auto* p = reinterpret_cast<__m256i*>(ADst + g * 8);
      _mm256_storeu_si256(p, BlendEight(s, _mm256_loadu_si256(p), inverse));
    }
  }
}

__attribute__((target("avx2"))) void BlendPackedGroupsAvx2(quint32* ADst, const quint32* APacked,
                                                           unsigned AGroups) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi32(0x00FF00FF);
  for (; AGroups != 0; APacked += 8) {
    const int g = __builtin_ctz(AGroups);
    AGroups &= AGroups - 1;
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(APacked));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) continue;
    const __m256i a = _mm256_srli_epi32(s, 24);
    const __m256i inverse = _mm256_sub_epi16(full, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
    auto* p = reinterpret_cast<__m256i*>(ADst + g * 8);
    _mm256_storeu_si256(p, BlendEight(s, _mm256_loadu_si256(p), inverse));
  }
}

__attribute__((target("avx2,popcnt"))) int MarkGroupsAvx2(const quint32* ATop, qsizetype AStride, int ARows,
                                                          quint8* AMasks, const quint8* ACandidates) {
  int marked = 0;
  for (int y = 0; y < ARows; ++y, ATop += AStride) {
    unsigned mask = 0;
    for (unsigned left = ACandidates != nullptr ? ACandidates[y] : 0xFFu; left != 0; left &= left - 1) {
      const int g = __builtin_ctz(left);
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ATop + g * 8));
      mask |= static_cast<unsigned>(_mm256_testz_si256(v, v) == 0) << g;
    }
    AMasks[y] = static_cast<quint8>(mask);
    marked += __builtin_popcount(mask);
  }
  return marked;
}

// Sixteen pixels at a time where the processor has 512-bit integer lanes.
__attribute__((target("avx512f,avx512bw"))) int BlendSolidRowAvx512(quint32* ADst, int ACount,
                                                                    quint32 APremultiplied) {
  const __m512i s = _mm512_set1_epi32(static_cast<int>(APremultiplied));
  const __m512i inverse = _mm512_set1_epi16(static_cast<short>(255 - (APremultiplied >> 24)));
  const __m512i low = _mm512_set1_epi32(0x00FF00FF);
  const __m512i half = _mm512_set1_epi16(0x80);
  const __m512i round = _mm512_set1_epi16(257);
  int i = 0;
  for (; i + 16 <= ACount; i += 16) {
    const __m512i d = _mm512_loadu_si512(ADst + i);
    const __m512i rb = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(d, low), inverse), half), round);
    const __m512i ag = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), inverse), half), round);
    _mm512_storeu_si512(ADst + i, _mm512_add_epi32(s, _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8))));
  }
  return i;
}

// The same over rows AStride apart; returns how many pixels of each row it blended.
__attribute__((target("avx512f,avx512bw"))) int BlendSolidRectAvx512(quint32* ADst, qsizetype AStride,
                                                                     int ACount, int ARows,
                                                                     quint32 APremultiplied) {
  int done = 0;
  for (int y = 0; y < ARows; ++y) done = BlendSolidRowAvx512(ADst + y * AStride, ACount, APremultiplied);
  return ARows > 0 ? done : ACount;
}

__attribute__((target("avx2"))) int RowOpaqueAvx2(const quint32* ARow, int ACount, quint32& AAlpha) {
  __m256i all = _mm256_set1_epi32(-1);
  int i = 0;
  for (; i + 32 <= ACount; i += 32) {
    const auto* p = reinterpret_cast<const __m256i*>(ARow + i);
    all = _mm256_and_si256(
        all, _mm256_and_si256(_mm256_and_si256(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1)),
                              _mm256_and_si256(_mm256_loadu_si256(p + 2), _mm256_loadu_si256(p + 3))));
  }
  alignas(32) quint32 lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), all);
  for (const quint32 lane : lanes) AAlpha &= lane;
  return i;
}

bool HasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  }();
  return has;
}

bool HasAvx2() {
  // Initialised first: a blend may run from a static initialiser, before the runtime has looked.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace

void BlendSolidRow(quint32* ADst, int ACount, quint32 APremultiplied) {
  const quint32 ia = 255 - (APremultiplied >> 24);
  int i = 0;
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx512()) i = BlendSolidRowAvx512(ADst, ACount, APremultiplied);
  if (HasAvx2()) i += BlendSolidRowAvx2(ADst + i, ACount - i, APremultiplied);
#endif
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi32(static_cast<int>(APremultiplied));
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(ia));
  for (; i + 4 <= ACount; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(ADst + i);
    _mm_storeu_si128(p, BlendFour(s, _mm_loadu_si128(p), inverse));
  }
#endif
  for (; i < ACount; ++i) ADst[i] = BlendPixel(APremultiplied, ADst[i], ia);
}

void BlendSolidRect(quint32* ADst, qsizetype AStride, int ACount, int ARows, quint32 APremultiplied) {
#if defined(SKETRA_BLEND_AVX2)
  // Rows as short as a tile's: the choice of instructions is made once for all of them.
  if (HasAvx512()) {
    const int done = BlendSolidRectAvx512(ADst, AStride, ACount, ARows, APremultiplied);
    if (done < ACount)
      for (int y = 0; y < ARows; ++y) BlendSolidRow(ADst + y * AStride + done, ACount - done, APremultiplied);
    return;
  }
#endif
  for (int y = 0; y < ARows; ++y, ADst += AStride) BlendSolidRow(ADst, ACount, APremultiplied);
}

void BlendRow(quint32* ADst, const quint32* ASrc, int ACount) {
  int i = 0;
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) i = BlendRowAvx2(ADst, ASrc, ACount);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(0x00FF00FF);
  for (; i + 4 <= ACount; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASrc + i));
    // Most of a sheet's tile is empty.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i inverse = _mm_sub_epi16(full, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
    auto* p = reinterpret_cast<__m128i*>(ADst + i);
    _mm_storeu_si128(p, BlendFour(s, _mm_loadu_si128(p), inverse));
  }
#endif
  for (; i < ACount; ++i) {
    const quint32 s = ASrc[i];
    if (s == 0) continue;
    const quint32 ia = 255 - (s >> 24);
    ADst[i] = ia == 0 ? s : BlendPixel(s, ADst[i], ia);
  }
}

quint64 BlendRowMarked(quint32* ADst, const quint32* ASrc, int ACount) {
  ACount = std::min(ACount, 64);
  quint64 marks = 0;
  int i = 0;
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) marks = BlendRowMarkedAvx2(ADst, ASrc, ACount, i);
#endif
  for (; i < ACount; i += 8) {
    const int n = std::min(8, ACount - i);
    quint32 any = 0;
    for (int k = 0; k < n; ++k) any |= ASrc[i + k];
    if (any == 0) continue;
    marks |= quint64{1} << (i / 8);
    BlendRow(ADst + i, ASrc + i, n);
  }
  return marks;
}

void BlendPackedGroups(quint32* ADst, const quint32* APacked, unsigned AGroups) {
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) {
    BlendPackedGroupsAvx2(ADst, APacked, AGroups);
    return;
  }
#endif
  for (; AGroups != 0; APacked += 8) {
    const int g = __builtin_ctz(AGroups);
    AGroups &= AGroups - 1;
    BlendRow(ADst + g * 8, APacked, 8);
  }
}

void BlendGroupRows(quint32* ADst, qsizetype ADstStride, const quint32* ASrc, qsizetype ASrcStride, int ARows,
                    const quint8* AGroups) {
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) {
    BlendGroupRowsAvx2(ADst, ADstStride, ASrc, ASrcStride, ARows, AGroups);
    return;
  }
#endif
  for (int y = 0; y < ARows; ++y, ADst += ADstStride, ASrc += ASrcStride)
    for (unsigned m = AGroups[y]; m != 0; m &= m - 1) {
      const int g = __builtin_ctz(m);
      BlendRow(ADst + g * 8, ASrc + g * 8, 8);
    }
}

int MarkGroups(const quint32* ATop, qsizetype AStride, int ARows, quint8* AMasks, const quint8* ACandidates) {
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) return MarkGroupsAvx2(ATop, AStride, ARows, AMasks, ACandidates);
#endif
  int marked = 0;
  for (int y = 0; y < ARows; ++y, ATop += AStride) {
    unsigned mask = 0;
    for (unsigned left = ACandidates != nullptr ? ACandidates[y] : 0xFFu; left != 0; left &= left - 1) {
      const int g = __builtin_ctz(left);
      quint32 bits = 0;
      for (int x = g * 8; x < g * 8 + 8; ++x) bits |= ATop[x];
      mask |= static_cast<unsigned>(bits != 0) << g;
    }
    AMasks[y] = static_cast<quint8>(mask);
    marked += __builtin_popcount(mask);
  }
  return marked;
}

bool RowOpaque(const quint32* ARow, int ACount) {
  quint32 alpha = 0xFF000000u;
  int i = 0;
#if defined(SKETRA_BLEND_AVX2)
  if (HasAvx2()) i = RowOpaqueAvx2(ARow, ACount, alpha);
#endif
  for (; i < ACount; ++i) alpha &= ARow[i];
  return (alpha & 0xFF000000u) == 0xFF000000u;
}

}  // namespace sketra::raster
