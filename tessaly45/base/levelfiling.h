#pragma once

// What the source file of a filed level writes once: the start of its copy and its four filing
// operations. Included by source files only.

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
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

// Defines a level's two DXF filing operations over its own groups (CLASS::dxfInGroup and
// CLASS::dxfOutGroups, declared by TEVB_DECLARE_DXF_GROUPS): reading, the base level BASE, the
// subclass marker and version group, then each following group handed to dxfInGroup until one
// answers other than eOk (eEndOfObject for a group that is not the level's, left for the next
// reader); writing, the base level, the subclass marker and version group, then dxfOutGroups,
// whose status the level answers (tevbase/dxflevel.h).
#define TEVB_DEFINE_DXF_LEVEL(CLASS, BASE)                                                         \
    Zkad::ErrorStatus CLASS::dxfInFields(ZkDbDxfFiler* filer) {                                    \
        return tevDxfInGroups<BASE>(this, CLASS::desc(), filer,                                    \
                                    [this](const ZkDbDxfItem& item) { return dxfInGroup(item); }); \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfOutFields(ZkDbDxfFiler* filer) const {                             \
        return tevDxfOutLevel<BASE>(this, CLASS::desc(), filer,                                    \
                                    [this, filer] { return dxfOutGroups(filer); });                \
    }

// The four filing operations of a level whose DXF groups are its own: TEVB_DEFINE_DWG_LEVEL and
// TEVB_DEFINE_DXF_LEVEL over the base level BASE.
#define TEVB_DEFINE_FILED_LEVEL(CLASS, BASE)                                                       \
    TEVB_DEFINE_DWG_LEVEL(CLASS, BASE)                                                             \
    TEVB_DEFINE_DXF_LEVEL(CLASS, BASE)
