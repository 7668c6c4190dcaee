#pragma once

// What the source file of a filed level writes once: the start of its copy and its DWG filing
// operations. Included by source files only.

#include "tevbase/dwgwalk.h"
#include "zk/errorstatus.h"

class ZkRxObject;

// The start of a level's copy from other: the base level's copy (Base's), then other as the
// level's class into src; 3 (src left null) for an object of another class.
template <class Base, class Self>
Zkad::ErrorStatus tevbCopyBaseLevel(Self& self, const ZkRxObject* other, const Self*& src) {
    const Zkad::ErrorStatus es = self.Base::copyFrom(other);
    if (es != Zkad::eOk) return es;
    src = Self::cast(other);
    return src ? Zkad::eOk : Zkad::eInvalidInput;
}

// Defines a level's two DWG filing operations over its walk (CLASS::walkDwg, declared by
// TEV_DECLARE_FILING): the base level BASE first, then the version word and the walk
// (tevbase/dwgwalk.h).
#define TEVB_DEFINE_DWG_LEVEL(CLASS, BASE)                                                         \
    Zkad::ErrorStatus CLASS::dwgInFields(ZkDbDwgFiler* filer) {                                    \
        return tevDwgInLevel<BASE>(this, CLASS::desc(), filer);                                    \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgOutFields(ZkDbDwgFiler* filer) const {                             \
        return tevDwgOutLevel<BASE>(this, filer);                                                  \
    }
