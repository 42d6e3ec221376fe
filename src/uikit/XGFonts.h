#ifndef SKETRA_UIKIT_XGFONTS_H_
#define SKETRA_UIKIT_XGFONTS_H_

#include <QFont>

// "微软雅黑" at `pixelSize`, falling back to the CJK sans face installed on the system.
QFont XGUiFont(int pixelSize = 12);
// "宋体" (the buffers' text face) with the same fall-back.
QFont XGSongFont(int pixelSize = 12);

#endif  // SKETRA_UIKIT_XGFONTS_H_
