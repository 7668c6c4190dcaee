#pragma once

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"

// The two DXF filing operations of a class level whose DXF part is its subclass marker and
// version group only, over BASE's level.
#define TEV_VERSION_GROUP_DXF_FILING(CLASS, BASE)                                                  \
    Zkad::ErrorStatus CLASS::dxfInFields(ZkDbDxfFiler* filer) {                                    \
        return tevDxfInLevel<BASE>(this, CLASS::desc(), filer,                                     \
                                   [filer](int16_t) { return filer->filerStatus(); });             \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfOutFields(ZkDbDxfFiler* filer) const {                             \
        return tevDxfOutLevel<BASE>(this, CLASS::desc(), filer,                                    \
                                    [filer]() { return filer->filerStatus(); });                   \
    }

// The four filing operations of a class level that files its version word only, over BASE's
// level (DWG: the version word; DXF: the subclass marker and version group).
#define TEV_VERSION_WORD_FILING(CLASS, BASE)                                                       \
    Zkad::ErrorStatus CLASS::dwgInFields(ZkDbDwgFiler* filer) {                                    \
        return tevDwgInLevel<BASE>(this, CLASS::desc(), filer, TevNoItems{});                      \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgOutFields(ZkDbDwgFiler* filer) const {                             \
        return tevDwgOutLevel<BASE>(this, filer, TevNoItems{});                                    \
    }                                                                                              \
    TEV_VERSION_GROUP_DXF_FILING(CLASS, BASE)
