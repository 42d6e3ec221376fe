#pragma once

#include <QtGlobal>

// Premultiplied ARGB blending of whole rows. Each channel of the destination becomes
// s + d * (255 - a) / 255, rounded as (t + (t >> 8)) >> 8 with t = d * (255 - a) + 128: the same value
// whichever way the row is walked.
namespace sketra::raster {

// A constant premultiplied colour over ACount pixels.
void BlendSolidRow(quint32* ADst, int ACount, quint32 APremultiplied);
// The same over ARows rows of ACount pixels, AStride pixels apart.
void BlendSolidRect(quint32* ADst, qsizetype AStride, int ACount, int ARows, quint32 APremultiplied);
// Premultiplied source pixels over ACount destination pixels; transparent ones leave it as it is.
void BlendRow(quint32* ADst, const quint32* ASrc, int ACount);
// The same for at most 64 pixels; returns which stretches of 8 source pixels from the first held
// anything (bit i: pixels 8i to 8i + 7).
quint64 BlendRowMarked(quint32* ADst, const quint32* ASrc, int ACount);

// The 8-pixel groups of a row that AGroups marks (bit g: pixels 8g to 8g + 7) blended as BlendRow
// would from APacked, where the marked groups' pixels lie one after the other, the lowest first; the
// others are left as they are.
void BlendPackedGroups(quint32* ADst, const quint32* APacked, unsigned AGroups);

// ARows rows of 8-pixel groups, ADstStride and ASrcStride pixels apart: in row y the groups AGroups[y]
// marks (bit g: pixels 8g to 8g + 7 from the row's start) are blended from ASrc as BlendRow would.
void BlendGroupRows(quint32* ADst, qsizetype ADstStride, const quint32* ASrc, qsizetype ASrcStride, int ARows,
                    const quint8* AGroups);

// For each of ARows rows of 64 pixels, AStride pixels apart, marks in AMasks which of its eight 8-pixel
// groups hold a pixel that is not 0 (bit g: pixels 8g to 8g + 7). With ACandidates, only the groups
// each row's byte there names are looked at, the others taken as clear. Returns how many it marked.
int MarkGroups(const quint32* ATop, qsizetype AStride, int ARows, quint8* AMasks,
               const quint8* ACandidates = nullptr);

// Whether every one of ACount pixels has full alpha.
bool RowOpaque(const quint32* ARow, int ACount);

}  // namespace sketra::raster
