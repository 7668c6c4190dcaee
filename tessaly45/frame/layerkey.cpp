#include "tessaly45/frame/layerkey.h"

Zkad::ErrorStatus tevbApplyLayerKey(ZkDbObject* obj, const char* /*layerKey*/) {
    if (!obj) return Zkad::eNullObjectPointer;
    return Zkad::eNotImplementedYet;
}
