#pragma once

#include <QString>

#include "platform/raster/TColor32.h"

// The default sheet colour: yellow paper, ARGB alpha 75, red 236, green 236, blue 170.
inline constexpr TColor32 kDefaultPaperColor = 0x4BECECAAu;

// A sheet colour as stored: the decimal text of a 32-bit ARGB value; the default when unreadable.
TColor32 PaperColorOf(const QString& AText);
