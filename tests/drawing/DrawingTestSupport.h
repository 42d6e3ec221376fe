#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "platform/raster/TBitmap32.h"
#include "tests/common/RecordingEditor.h"

// Registers the drawing classes for every test of the program.
void EnsureDrawObjectsInitialized();

// Highest alpha within ARadius of (x, y), and whether the pixel there is of the given colour.
int MaxAlphaNear(const TBitmap32& ABitmap, int x, int y, int ARadius = 1);
int InkedPixels(const TBitmap32& ABitmap, const QRect& AArea);

// Writes a solid PNG of the given size and returns its path.
QString WritePng(const QTemporaryDir& ADir, const QString& AName, int AWidth, int AHeight,
                 QRgb AColor = 0xFF3366CCu);
QString WriteGarbage(const QTemporaryDir& ADir, const QString& AName);
