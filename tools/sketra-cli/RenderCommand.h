#pragma once

#include <QStringList>

#include "platform/raster/TColor32.h"

namespace sketra::cli {

// sketra-cli render --size WxH [--zoom Z] [--background FILE] --item KIND:FILE.json ... --out OUT.png
// Draws the items (KIND: the item's tool number) over the background picture into a view of the given
// size at the zoom, and writes the PNG. Exit 0 on success, 1 when an input cannot be read or the PNG
// cannot be written, 64 on a usage error.
int RunRenderCommand(const QStringList& args);

// A sheet colour as decimal ARGB, 0xAARRGGBB or #AARRGGBB.
bool ParseSheetColor(const QString& AText, TColor32& AColor);

}  // namespace sketra::cli
