#ifndef SKETRA_UIKIT_XGCURSORFILE_H_
#define SKETRA_UIKIT_XGCURSORFILE_H_

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

// Windows ".cur" files: an icon-directory container whose entries carry a hot spot, each a 32-bit
// BGRA bitmap with its AND mask. The skin's cursors are written and read with these.

struct TXGCursorImage {
  QImage Image;  // square, at most 256 pixels
  QPoint HotSpot;
};

// Writes the images (largest last is fine) into one file; false when it cannot be written or an image
// is empty or larger than 256 pixels.
bool XGWriteCurFile(const QString& AFileName, const std::vector<TXGCursorImage>& AImages);

// Reads every 32-bit entry of a cursor file; an empty list when the file is missing or malformed.
std::vector<TXGCursorImage> XGReadCurFile(const QString& AFileName);

// A cursor from the file, using the entry that best fits the screen's pixel density; the arrow
// cursor when the file cannot be read.
QCursor XGLoadCursor(const QString& AFileName);

#endif  // SKETRA_UIKIT_XGCURSORFILE_H_
