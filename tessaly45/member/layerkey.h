#pragma once

#include "zk/errorstatus.h"

class ZkDbDatabase;
class ZkDbObject;

// Puts a new or edited object on the layer its layer key names in the drawing's current
// layer-key style: the given key, or the object's own default key when layerKey is null. Without
// a key: 20 for no object, 46 for an object that is not one of the base library's entities.
// Otherwise the base library's answer (33 for an empty key, 22 for a key the style lacks). An
// object in no drawing yet takes db's layer-key style and layers, else the working drawing's.
Zkad::ErrorStatus tevbApplyLayerKey(ZkDbObject* obj, const char* layerKey,
                                    ZkDbDatabase* db = nullptr);
