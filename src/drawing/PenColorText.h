#pragma once

#include <QString>

#include "platform/raster/TColor32.h"
#include "records/SketraEnums.h"

// Item pen colours are stored as the decimal text of a 32-bit ARGB value.
namespace sketra::drawing {

// Parsed as a 64-bit integer whose low 32 bits are the colour, so signed text of the same bits reads
// the same; text that is no integer gives 0 (nothing is drawn).
TColor32 ColorTextToColor32(const QString& AText);
// The unsigned decimal text.
QString Color32ToColorText(TColor32 AColor);

// The editor's colour and width tables.
TColor PenColorTableValue(T2DPenColor AColor);
int LineWidthTableValue(T2DPenThickness AThickness);

// Focus frame and grip colour: palette $FFF600 as ARGB.
constexpr TColor32 FocusColor32 = TColorToColor32(0xFFF600);

}  // namespace sketra::drawing
