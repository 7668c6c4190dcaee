#pragma once

#include "zk/errorstatus.h"

class ZkDbObject;

// Puts a new object on the layer its layer key names (the object's own key when layerKey is
// null). Layer keys and their styles arrive with the drawing-lifecycle work; until then no key
// can be applied and the answer is 1 (not implemented).
Zkad::ErrorStatus tevbApplyLayerKey(ZkDbObject* obj, const char* layerKey);
