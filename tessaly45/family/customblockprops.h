#pragma once

#include "tessaly45/base/strings.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/ownedlists.h"
#include "tevbase/collection.h"
#include "tevbase/dbpair.h"
#include "tevbase/filing.h"
#include "tevdisplay/dispprops.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>
#include <string>
#include <vector>

// Display properties that carry custom segment blocks ("TEVB_CUSTOM_SEGMENT_BLOCKS", each its
// own component) as their own level over their base's: the list, its filing, copying, audit,
// references and defaults. Derived is the concrete class (copying takes only its own kind),
// Base the properties class below it.
//
// DWG after the base: version word; the blocks; the display components (and the hatches when
// the object has a hatch list). DXF: 100 the class's name, 170; the display components (and
// hatches); the blocks; the reader takes them in any order. The base library's level files no
// lists (family/ownedlists.h); objects written before kept them there, where they are still
// read.
template <class Derived, class Base> class TevbCustomBlockDispProps : public Base {
public:
    static Zkad::ErrorStatus openAndCast(Derived*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                         bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
    // 0 unless open for read.
    int32_t customSegmentBlockCount() const {
        return this->assertReadEnabled() ? customBlocks_.count() : 0;
    }
    // Null outside the list, for a record of another class, or unless open for read.
    const TevbCustomSegmentBlock* getCustomSegmentBlock(int32_t index) const {
        if (!this->assertReadEnabled() || index < 0 || index >= customBlocks_.count())
            return nullptr;
        return TevbCustomSegmentBlock::cast(customBlocks_.at(index));
    }
    // The list takes the block; 15 for none.
    Zkad::ErrorStatus addCustomSegmentBlock(TevbCustomSegmentBlock* block) {
        if (!block) return Zkad::eNullObjectPointer;
        if (!this->assertWriteEnabled()) return Zkad::eWasNotOpen;
        this->recordModified();
        return customBlocks_.append(block);
    }
    // 24 outside the list.
    Zkad::ErrorStatus removeCustomSegmentBlock(int32_t index) {
        if (!this->assertWriteEnabled()) return Zkad::eWasNotOpen;
        if (index < 0 || index >= customBlocks_.count()) return Zkad::eInvalidIndex;
        this->recordModified();
        return customBlocks_.removeAt(index);
    }

    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = Base::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = tevbDwgOutCustomBlocks(filer, customBlocks_);
        if (es != Zkad::eOk) return es;
        return tevbDwgOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        TevFilerScope scope(filer, this, this->isA());
        Zkad::ErrorStatus es = Base::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        es = this->dwgInVersion(filer);
        if (es != Zkad::eOk) return es;
        customBlocks_.setOwner(this->imp());
        es = customBlocks_.dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        return tevbDwgInOwnedLists(TevImpDispProps::cast(this->imp()), filer);
    }
    // A DXF file filer is refused before the base's level: nothing is read or written.
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        if (filer->filerType() == ZkDb::kFileFiler) return tevDxfOutBegin(filer, this->isA());
        Zkad::ErrorStatus es = Base::dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = tevDxfOutBegin(filer, this->isA());
        if (es != Zkad::eOk) return es;
        es = tevbDxfOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);
        if (es != Zkad::eOk) return es;
        es = customBlocks_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        int16_t version = kTevCurrentVersion;
        if (filer->filerType() == ZkDb::kFileFiler)
            return tevDxfInBegin(filer, this->isA(), &version);
        Zkad::ErrorStatus es = Base::dxfInFields(filer);
        if (es != Zkad::eOk) return es;
        es = tevDxfInBegin(filer, this->isA(), &version);
        if (es != Zkad::eOk) return es;
        this->setObjectVersion(version);
        customBlocks_.setOwner(this->imp());
        // Each group goes to the list whose data it starts: the display components, the
        // hatches, the blocks.
        es = tevbDxfInOwnedLists(TevImpDispProps::cast(this->imp()), filer, &customBlocks_);
        return es == Zkad::eOk ? filer->filerStatus() : Zkad::eBadDxfSequence;
    }
    // The base's part, then (from the same class only; else 3) the blocks.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override {
        Zkad::ErrorStatus es = Base::copyFrom(other);
        if (es != Zkad::eOk) return es;
        const Derived* src = Derived::cast(other);
        if (!src) return Zkad::eInvalidInput;
        return customBlocks_.copyFrom(src->customBlocks_);
    }
    // The base's audit, then the blocks'; always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override {
        Base::audit(info);
        customBlocks_.audit(info);
        return Zkad::eOk;
    }
    void collectReferences(TevReferenceCollector& ids) const override {
        Base::collectReferences(ids);
        customBlocks_.collectReferences(ids);
    }
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override {
        Zkad::ErrorStatus es = Base::setDatabaseDefaults(db);
        if (es != Zkad::eOk) return es;
        return tevbCustomBlocksDefaults(customBlocks_, db);
    }

protected:
    // The lists are filed at this level (after the blocks), not in the base library's.
    TevbCustomBlockDispProps() {
        TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
        customBlocks_.setOwner(imp);
        if (imp) imp->setListsFiledByOwner(true);
    }
    // The derived constructor's components: count entity components, the first named of them
    // under the module strings nameIds.
    void addEntityComponents(int count, const int* nameIds, int named) {
        TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
        if (!imp) return;
        for (int i = 0; i < count; ++i) {
            auto* c = new TevDispCompEnt;
            if (i < named) c->setName(tevLoadString(tevbResourceModule(), nameIds[i]));
            imp->getDisplayComponents().append(c);
        }
    }

    TevNamedCollection customBlocks_{"TEVB_CUSTOM_SEGMENT_BLOCKS"};
};

// The listed entity components (0 up to the count, under the module strings given), then each
// custom segment block under the name of its block (the component's own name when the block is
// not set or does not open).
void tevbListCustomBlockComponents(const TevDbDispProps& props, const int* nameIds, int count,
                                   const TevNamedCollection& blocks,
                                   std::vector<std::string>& names,
                                   std::vector<const TevDispComp*>& components);
