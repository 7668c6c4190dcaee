#pragma once

// Display properties that file their lists (the display components, then the hatch components
// when the object has a hatch list) at their own class level, after its version word, instead
// of in the base library's level (TevImpDispProps::setListsFiledByOwner). Objects written
// before kept the lists in the base library's level, which still reads them there and says so
// (listsReadHere): the own level of such an object holds no lists and reads none.

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/errorstatus.h"

#include <functional>

class TevImpDispProps;
class TevNamedCollection;
struct ZkDbDxfItem;
class ZkDbDwgFiler;
class ZkDbDxfFiler;

// DWG: the component list, then the hatch list when the object has one (nothing without an
// implementation object, or when the lists are not filed by their owner: the base library's
// level has written them); the filer's status.
Zkad::ErrorStatus tevbDwgOutOwnedLists(const TevImpDispProps* imp, ZkDbDwgFiler* filer);
// Reads what tevbDwgOutOwnedLists writes, unless the base library's level has read the lists.
Zkad::ErrorStatus tevbDwgInOwnedLists(TevImpDispProps* imp, ZkDbDwgFiler* filer);
// DXF: the component list's groups, then the hatch list's.
Zkad::ErrorStatus tevbDxfOutOwnedLists(const TevImpDispProps* imp, ZkDbDxfFiler* filer);
// The rest of a level's DXF groups: each group that starts the component list, the hatch list
// or (when given) `more` hands that list its data, asked in that order; any other group goes to
// `other` (when given), whose eEndOfObject, like a group with no taker, ends the level
// (zkdbReadDxfGroups' answer). So a level's own groups may come before or between the lists.
Zkad::ErrorStatus
tevbDxfInOwnedLists(TevImpDispProps* imp, ZkDbDxfFiler* filer, TevNamedCollection* more = nullptr,
                    const std::function<Zkad::ErrorStatus(const ZkDbDxfItem&)>& other = {});

// The four filing operations of a display-properties level over BASE's that files its version
// word and then the lists (DXF: the subclass marker and version group, then the lists' groups);
// AFTER_READ runs after either reading succeeds. The class's constructor sets the lists filed
// by their owner.
#define TEVB_OWNED_LISTS_FILING_THEN(CLASS, BASE, AFTER_READ)                                      \
    Zkad::ErrorStatus CLASS::dwgInFields(ZkDbDwgFiler* filer) {                                    \
        Zkad::ErrorStatus es =                                                                     \
            tevDwgInLevel<BASE>(this, CLASS::desc(), filer, [this, filer](TevDwgReader&) {         \
                return tevbDwgInOwnedLists(TevImpDispProps::cast(this->imp()), filer);             \
            });                                                                                    \
        if (es == Zkad::eOk) AFTER_READ;                                                           \
        return es;                                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgOutFields(ZkDbDwgFiler* filer) const {                             \
        return tevDwgOutLevel<BASE>(this, filer, [this, filer](TevDwgWriter&) {                    \
            return tevbDwgOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);                \
        });                                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfInFields(ZkDbDxfFiler* filer) {                                    \
        Zkad::ErrorStatus es =                                                                     \
            tevDxfInLevel<BASE>(this, CLASS::desc(), filer, [this, filer](int16_t) {               \
                return tevbDxfInOwnedLists(TevImpDispProps::cast(this->imp()), filer);             \
            });                                                                                    \
        if (es == Zkad::eOk) AFTER_READ;                                                           \
        return es;                                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfOutFields(ZkDbDxfFiler* filer) const {                             \
        return tevDxfOutLevel<BASE>(this, CLASS::desc(), filer, [this, filer]() {                  \
            return tevbDxfOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);                \
        });                                                                                        \
    }
#define TEVB_OWNED_LISTS_FILING(CLASS, BASE) TEVB_OWNED_LISTS_FILING_THEN(CLASS, BASE, (void)0)
