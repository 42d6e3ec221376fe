#pragma once

#include <QString>

#include "platform/raster/TFloatRect.h"

class TBitmap32;

namespace sketra::drawing {

// The location change between an item's expanded and collapsed (min mode) forms. Collapsing keeps the
// expanded size in AWidth/AHeight and puts an icon-sized box (in view pixels, so divided by the zoom)
// left of the item, centred on its top edge; expanding puts the item back at that expanded size.
// AScale is the view's zoom; one that is not > 0 counts as 1.
TFloatRect MinModeLocation(const TFloatRect& ALocation, bool AIsMinMode, float AIconWidth, float AIconHeight,
                           float AScale, float& AWidth, float& AHeight);

// Loads an item's icon. A missing file or an empty name leaves AIcon as it is and returns false; a file
// that cannot be decoded raises "<class>加载图标失败:\r\n<file>".
bool LoadItemIcon(const QString& AClassName, const QString& AFile, TBitmap32& AIcon);

}  // namespace sketra::drawing
