#pragma once

#include <QString>

#include "records/SketraEnums.h"

// Entry names of the sheet archive and the checks that keep extraction inside the project folder.

// "%d_%d.json": the item's 1-based position and its kind.
QString ItemEntryName(int APosition, T2DDrawStyte AKind);
// The sound of the voice note at a 0-based live index.
QString AudioEntryName(int AIndex);
// "%d.linebuf": the ink tile at an index of the picture's tile grid (row by row).
QString TileEntryName(qint64 AIndex);
// A plain file name of the project folder: not empty, no separator, drive or parent step, no control
// character, not "." or "..".
bool IsBareEntryName(const QString& AName);
// Files of the project folder that an archive must never replace: other sheets' archives and the
// settings files.
bool IsProtectedFileName(const QString& AName);
