#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/dxflevel.h"
#include "tevbase/impobj.h"
#include "tevbase/impshell.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>

class ZkDbDwgFiler;
class ZkDbDxfFiler;
struct ZkDbDxfItem;

// The rows of the plumbing tables are records embedded in their table's collections and filed
// at their own class version 40: after the base object's fields, DWG an Int16 version (above
// 40: 301; 20 to 29: one legacy Boolean dropped) and the row's items; DXF group 100 with the
// class name, 170 with 40 (not for a bag filer) and the row's groups. Reading DXF takes the
// row's groups in any order until another one comes, which is pushed back.
constexpr int16_t kRunnelTableRowVersion = 40;

// A table row's numbers and code setters refuse what a 16-bit field cannot keep.
constexpr int64_t kRunnelLargestCode = 0xFFFF;

Zkad::ErrorStatus runnelRowDwgIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDwgFiler* filer,
                                 const std::function<void(ZkDbDwgFiler*)>& readItems);
Zkad::ErrorStatus runnelRowDwgOut(const TevImpObj* row, ZkDbDwgFiler* filer,
                                  const std::function<void(ZkDbDwgFiler*)>& writeItems);
// applyGroup answers 0 for a group it took and 41 for one that is not the row's.
Zkad::ErrorStatus runnelRowDxfIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                 const std::function<Zkad::ErrorStatus(const ZkDbDxfItem&)>& applyGroup);
Zkad::ErrorStatus runnelRowDxfOut(const TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                  const std::function<void(ZkDbDxfFiler*)>& writeGroups);

// A table's collections read from DXF: item by item, the item is offered to each collection in
// turn and the first that recognises it as its own start reads its groups; the first item none
// recognises is pushed back and ends the table. A read failure other than the end: 51.
Zkad::ErrorStatus runnelReadCollectionsDxf(ZkDbDxfFiler* filer, TevNamedCollection* const* collections,
                                           int count);

// The shell of a plumbing table: a dictionary record whose data is its lists of rows, which Self
// gives in filing order through a static listsOf(self) (an array of pointers to its
// collections). Copy, DXF filing, the audit (attached to a database object: the lists in turn,
// the first failure answered and the later lists left) and the references go over the lists;
// Self keeps its DWG walk (TEV_DECLARE_DWG_WALK) and, where its rows have lengths, its unit
// conversion (convertRows).
template <class Self> class TevbRunnelTableShell : public TevImpShell<Self, TevbImpDictRecord, 33> {
public:
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override {
        Zkad::ErrorStatus es = TevbImpDictRecord::copyFrom(other);
        if (es != Zkad::eOk) return es;
        const Self* src = Self::cast(other);
        if (!src) return Zkad::eInvalidInput;
        if (!this->assertWriteEnabled()) return Zkad::eWasNotOpen;
        const auto mine = Self::listsOf(self());
        const auto theirs = Self::listsOf(*src);
        for (size_t i = 0; i < mine.size() && es == Zkad::eOk; ++i)
            es = mine[i]->copyFrom(*theirs[i]);
        return es;
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        return tevDxfInLevel<TevbImpDictRecord>(&self(), Self::desc(), filer, [&](int16_t) {
            auto lists = Self::listsOf(self());
            return runnelReadCollectionsDxf(filer, lists.data(), static_cast<int>(lists.size()));
        });
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        return tevDxfOutLevel<TevbImpDictRecord>(&self(), Self::desc(), filer, [&] {
            Zkad::ErrorStatus es = Zkad::eOk;
            for (const TevNamedCollection* list : Self::listsOf(self()))
                if (es == Zkad::eOk) es = list->dxfOutFields(filer);
            return es;
        });
    }
    Zkad::ErrorStatus audit(TevAuditInfo* info) override {
        Zkad::ErrorStatus es = TevbImpDictRecord::audit(info);
        if (es != Zkad::eOk || !this->ownerObject()) return es;
        for (TevNamedCollection* list : Self::listsOf(self())) {
            es = list->audit(info);
            if (es != Zkad::eOk) return es;
        }
        return Zkad::eOk;
    }
    void collectReferences(TevReferenceCollector& ids) const override {
        TevbImpDictRecord::collectReferences(ids);
        for (const TevNamedCollection* list : Self::listsOf(self()))
            list->collectReferences(ids);
    }

protected:
    // The dictionary record's conversion, then every row's.
    Zkad::ErrorStatus convertRows(const TevScaleData& data) {
        Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
        if (es != Zkad::eOk) return es;
        for (TevNamedCollection* list : Self::listsOf(self()))
            list->convertUnits(data);
        return Zkad::eOk;
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};
