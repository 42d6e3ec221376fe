#pragma once

#include "persistence/TCustomDataList.h"

class TSketraLayer;

// The panel's sheets, bottom first; the panel frees them.
class TPaperLayerList : public TCustomDataList<TSketraLayer> {};
