#pragma once

#include <QStringList>

#include "platform/raster/TColor32.h"

class QTemporaryDir;
class T2DDrawPanel;

namespace sketra::cli {

// sketra-cli render --size WxH [--zoom Z] [--background FILE] --item KIND:FILE.json ... --out OUT.png
// Draws the items (KIND: the item's tool number) over the background picture into a view of the given
// size at the zoom, and writes the PNG. Exit 0 on success, 1 when an input cannot be read or the PNG
// cannot be written, 64 on a usage error.
int RunRenderCommand(const QStringList& args);

// Loads a copy of the picture, made in AWork, into the panel (the panel renames a picture whose extension
// does not match its content, so it never works on the user's file). False with a message on stderr.
bool LoadPictureCopy(const QString& APicture, const QTemporaryDir& AWork, T2DDrawPanel& APanel);

// ARCHIVE.zip[:COLOR]: the colour only when what follows the last colon reads as one (AColor is left
// as it is otherwise), so an archive path with a colon in it stays whole.
void SplitSheetArg(const QString& AValue, QString& AArchive, TColor32& AColor);

// A sheet colour as decimal ARGB, 0xAARRGGBB or #AARRGGBB.
bool ParseSheetColor(const QString& AText, TColor32& AColor);

}  // namespace sketra::cli
