#pragma once

#include "drawing/T2DDrawObjectItem.h"
#include "persistence/TCustomDataList.h"

// The sheet's item lists; the sheet frees the items it holds.
class T2DDrawObjectList : public TCustomDataList<T2DDrawObjectItem> {};
