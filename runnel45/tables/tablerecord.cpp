/*
 * Files table rows to DWG and DXF and reads a table's collections back from DXF. The row functions
 * wrap a callback that handles the row's own items: base object's fields first, then the version,
 * then the callback, with a failing step ending the sequence. Reading and writing must keep the
 * same order, or the fields no longer line up.
 */
#include "runnel45/tables/tablerecord.h"

#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

Zkad::ErrorStatus runnelRowDwgIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDwgFiler* filer,
                                 const std::function<void(ZkDbDwgFiler*)>& readItems) {
    TevFilerScope scope(filer, row, cls);
    // The qualified call bypasses virtual dispatch; a plain one would run the row's own override
    // instead of the base level.
    Zkad::ErrorStatus es = row->TevImpObj::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    int16_t version = row->objectVersion();
    es = tevDwgInVersion(filer, &version, kRunnelTableRowVersion);
    if (es != Zkad::eOk) return es;
    // Set before the items are read, so the callback can consult the row's version. The callback
    // returns nothing, so a failure in it shows only through the filer's status.
    row->setObjectVersion(version);
    readItems(filer);
    return filer->filerStatus();
}

Zkad::ErrorStatus runnelRowDwgOut(const TevImpObj* row, ZkDbDwgFiler* filer,
                                  const std::function<void(ZkDbDwgFiler*)>& writeItems) {
    Zkad::ErrorStatus es = row->TevImpObj::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Writes the constant, not the row's stored version, so a row read at 33 is saved as 40.
    es = tevDwgOutVersion(filer, kRunnelTableRowVersion);
    if (es != Zkad::eOk) return es;
    writeItems(filer);
    return filer->filerStatus();
}

Zkad::ErrorStatus
runnelRowDxfIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
               const std::function<Zkad::ErrorStatus(const ZkDbDxfItem&)>& applyGroup) {
    int16_t version = 0;
    // A DXF file filer is refused before the base's level reads anything.
    if (filer->filerType() == ZkDb::kFileFiler)
        return tevDxfInBegin(filer, cls, &version, kRunnelTableRowVersion);
    Zkad::ErrorStatus es = row->TevImpObj::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, cls, &version, kRunnelTableRowVersion);
    if (es != Zkad::eOk) return es;
    row->setObjectVersion(version);
    return zkdbReadDxfGroups(filer, applyGroup);
}

Zkad::ErrorStatus runnelRowDxfOut(const TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                  const std::function<void(ZkDbDxfFiler*)>& writeGroups) {
    // A DXF file filer is refused before the base's level writes anything.
    if (filer->filerType() == ZkDb::kFileFiler)
        return tevDxfOutBegin(filer, cls, kRunnelTableRowVersion);
    Zkad::ErrorStatus es = row->TevImpObj::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfOutBegin(filer, cls, kRunnelTableRowVersion);
    if (es != Zkad::eOk) return es;
    writeGroups(filer);
    return filer->filerStatus();
}

#include "tevbase/collection.h"

Zkad::ErrorStatus runnelReadCollectionsDxf(ZkDbDxfFiler* filer,
                                           TevNamedCollection* const* collections, int count) {
    for (;;) {
        ZkDbDxfItem item;
        Zkad::ErrorStatus es = filer->readItem(&item);
        if (es == Zkad::eEndOfObject) return filer->filerStatus();
        if (es != Zkad::eOk) return Zkad::eBadDxfSequence;
        TevNamedCollection* owner = nullptr;
        // The search restarts at the first collection for every item, so collections may arrive in
        // any order.
        for (int i = 0; i < count && !owner; ++i)
            if (collections[i]->isStartItem(item)) owner = collections[i];
        // Pushed back in both cases: the owner must meet its own start item, and a foreign item
        // stays for the caller.
        filer->pushBackItem();
        if (!owner) return filer->filerStatus();
        es = owner->dxfInFields(filer);
        if (es != Zkad::eOk) return es;
    }
}
