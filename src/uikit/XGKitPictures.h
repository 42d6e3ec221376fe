#ifndef SKETRA_UIKIT_XGKITPICTURES_H_
#define SKETRA_UIKIT_XGKITPICTURES_H_

#include <QImage>

// Pictures the kit carries inside the program rather than in the skin folders, drawn once per device
// pixel ratio. Their layouts are what the painting code slices them by.

// The popup menu picture, 100 x 22 logical pixels: frame slices in x 0-46 (top band rows 0-7, left
// band rows 8-10, bottom band the last 10 rows, right band x 43-46), the selection bar in x 46-58
// over the full height, the 5 x 9 sub-menu arrow at x 81-86 and the 14 x 12 check mark at the top
// right (x 86-100).
const QImage& XGMenuPicture(qreal dpr = 1.0);

// The 16 x 16 window shadow picture: four 7 x 7 corners at (0,0), (7,0), (0,7), (7,7); column 15
// holds the top (rows 0-8) and bottom (rows 8-16) band profiles, row 15 the left and right ones.
const QImage& XGShadowPicture();

#endif  // SKETRA_UIKIT_XGKITPICTURES_H_
