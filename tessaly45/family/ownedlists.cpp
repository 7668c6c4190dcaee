#include "tessaly45/family/ownedlists.h"

#include "tevbase/collection.h"
#include "tevdisplay/dispprops.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

namespace {

// Hands each list (the components, then the hatches when the object has them) to file(list),
// unless the lists are not the owner's to file; the first failure, else the filer's status.
template <class Imp, class Filer, class File>
Zkad::ErrorStatus eachOwnedList(Imp* imp, bool filed, Filer* filer, File file) {
    if (!imp || !filed) return filer->filerStatus();
    Zkad::ErrorStatus es = file(imp->getDisplayComponents());
    if (es != Zkad::eOk) return es;
    if (imp->hasHatchList()) {
        es = file(imp->getHatchComponents());
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

} // namespace

Zkad::ErrorStatus tevbDwgOutOwnedLists(const TevImpDispProps* imp, ZkDbDwgFiler* filer) {
    return eachOwnedList(
        imp, imp && imp->listsFiledByOwner(), filer,
        [filer](const TevNamedCollection& list) { return list.dwgOutFields(filer); });
}

Zkad::ErrorStatus tevbDwgInOwnedLists(TevImpDispProps* imp, ZkDbDwgFiler* filer) {
    if (!imp || imp->listsReadHere()) return filer->filerStatus();
    Zkad::ErrorStatus es = imp->getDisplayComponents().dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // The hatch list, or one written before by a class that no longer has one.
    return imp->dwgInHatchList(filer);
}

Zkad::ErrorStatus tevbDxfOutOwnedLists(const TevImpDispProps* imp, ZkDbDxfFiler* filer) {
    return eachOwnedList(
        imp, imp && imp->listsFiledByOwner(), filer,
        [filer](const TevNamedCollection& list) { return list.dxfOutFields(filer); });
}

Zkad::ErrorStatus
tevbDxfInOwnedLists(TevImpDispProps* imp, ZkDbDxfFiler* filer, TevNamedCollection* more,
                    const std::function<Zkad::ErrorStatus(const ZkDbDxfItem&)>& other) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
        TevNamedCollection* list = nullptr;
        if (imp && imp->getDisplayComponents().isStartItem(item))
            list = &imp->getDisplayComponents();
        else if (imp && imp->isHatchListStart(item)) // with or without a hatch list
            list = &imp->getHatchComponents();
        else if (more && more->isStartItem(item))
            list = more;
        if (!list) return other ? other(item) : Zkad::eEndOfObject;
        filer->pushBackItem();
        return list->dxfInFields(filer);
    });
}
