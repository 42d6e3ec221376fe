#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QString>

class TSketraConfigItem;

// A sheet's colour as a screen colour; alpha plays no part in the list.
QColor SwatchColor(const QString& AColor);
// The skin's eye picture of that name, or the mark drawn in its place when the skin has none: an
// open eye (AVisible), or an empty box.
QImage LoadEyePicture(const QString& AName, bool AVisible);
// The creator's name cut so that it fits ALimit pixels, with "..." after the cut.
QString ShortCreatorName(const QString& AName, const QFontMetrics& AMetrics, int ALimit);
// "name(id)" of the sheet's creator.
QString CreatorText(const TSketraConfigItem* AConfig);
