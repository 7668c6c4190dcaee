#include "tessaly45/family/runprops.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/family/customblock.h"
#include "tevbase/classrecord.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>

namespace {

const std::vector<std::string> kTevbNoHatchReps;
const std::vector<std::string> kTevbDuctHatchReps{
    "TevbDbDispRepDuct2Line", "TevbDbDispRepDuctFitting2Line",
    "TevbDbDispRepDuctCustomFitting2Line", "TevbDbDispRepDuctFlex2Line"};
const std::vector<std::string> kTevbDuctHaloedHatchReps{
    "TevbDbDispRepDuctHaloedLine", "TevbDbDispRepDuctFittingHaloedLine",
    "TevbDbDispRepDuctCustomFittingHaloedLine", "TevbDbDispRepDuctFlexHaloedLine"};

#define TEVB_UNPAREN(...) __VA_ARGS__
const std::vector<TevbRunPropsShape> kShapes{
#define TEVB_RUN_PROPS(CLASS, FIRST, NAMES, HATCH_AFTER, HATCH_REPS, AUDIT)                        \
    {#CLASS, FIRST, {TEVB_UNPAREN NAMES}, HATCH_AFTER, HATCH_REPS, AUDIT},
#include "tessaly45/family/runprops.def"
};
#undef TEVB_UNPAREN

// The text a custom segment block is listed under when its block is missing.
constexpr const char* kUnnamedBlock = "*Unnamed block*";

const TevbRunPropsShape* shapeNamed(const char* className) {
    for (const TevbRunPropsShape& s : kShapes)
        if (std::string(s.className) == className) return &s;
    return nullptr;
}

TevDispComp* makeComponent(int nameId) {
    auto* c = new TevDispCompEnt;
    c->setName(tevLoadString(tevbResourceModule(), nameId));
    return c;
}

// The hatch component of a new duct properties object: three of its settings are cleared,
// the pattern angle second among them.
TevDispCompHatch* makeHatch() {
    auto* h = new TevDispCompHatch;
    h->setName(tevLoadString(tevbResourceModule(), kTevbHatchComponentName));
    h->setColor(0);
    h->setPatternAngle(0.0);
    h->setLineWeight(0);
    return h;
}

// The hatch setting that the defaults of older drawings clear, on a component that has it.
void clearOldHatchSetting(TevImpObj* component) {
    if (TevDispCompHatch* hatch = TevDispCompHatch::cast(component)) hatch->setPatternAngle(0.0);
}

// The block definition a custom segment block draws; null for a record of another class.
ZkDbObjectId customBlockId(const TevImpObj* record) {
    const TevbCustomSegmentBlock* block = TevbCustomSegmentBlock::cast(record);
    return block ? block->getBlockId() : ZkDbObjectId();
}

std::string blockName(const ZkDbObjectId& id) {
    if (id.isNull()) return kUnnamedBlock;
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
    return block ? block->getName() : std::string(kUnnamedBlock);
}

} // namespace

#define TEVB_RUN_PROPS(CLASS, ...)                                                                 \
    TEV_RX_DEFINE_PERSISTENT(CLASS, TevDbDispProps, &CLASS::create)                                \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::openAndCast(CLASS*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode, \
                                         bool openErased) {                                        \
        return tevOpenAndCast(out, id, mode, openErased);                                          \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::openAndCastInTransaction(CLASS*& out, const ZkDbObjectId& id,         \
                                                      ZkDb::OpenMode mode, bool openErased) {      \
        return tevOpenAndCastInTransaction(out, id, mode, openErased);                             \
    }
#include "tessaly45/family/runprops.def"

const std::vector<TevbRunPropsShape>& tevbRunPropsShapes() {
    return kShapes;
}

const TevbDbDispPropsRun* tevbRunDispProps(const ZkRxObject* obj) {
    const TevDbDispProps* props = TevDbDispProps::cast(obj);
    if (!props) return nullptr;
    for (const ZkRxClass* cls = props->isA(); cls; cls = cls->myParent())
        if (shapeNamed(cls->name().c_str())) return static_cast<const TevbDbDispPropsRun*>(props);
    return nullptr;
}

TevbDbDispPropsRun::TevbDbDispPropsRun(const char* className) : shape_(shapeNamed(className)) {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    customBlocks_.setOwner(imp);
    if (!imp || !shape_) return;
    imp->setHasHatchList(shape_->hatchAfter >= 0);
    imp->setListsFiledByOwner(true);
    for (int nameId : shape_->componentNames)
        imp->getDisplayComponents().append(makeComponent(nameId));
    if (shape_->hatchAfter >= 0) imp->getHatchComponents().append(makeHatch());
}

int32_t TevbDbDispPropsRun::customSegmentBlockCount() const {
    return assertReadEnabled() ? customBlocks_.count() : 0;
}

const TevbCustomSegmentBlock* TevbDbDispPropsRun::getCustomSegmentBlock(int32_t index) const {
    if (!assertReadEnabled() || index < 0 || index >= customBlocks_.count()) return nullptr;
    return TevbCustomSegmentBlock::cast(customBlocks_.at(index));
}

Zkad::ErrorStatus TevbDbDispPropsRun::appendCustomSegmentBlock(TevImpObj* block) {
    if (!block) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    return customBlocks_.append(block);
}

Zkad::ErrorStatus TevbDbDispPropsRun::removeCustomSegmentBlock(int32_t index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index < 0 || index >= customBlocks_.count()) return Zkad::eInvalidIndex;
    recordModified();
    return customBlocks_.removeAt(index);
}

const TevDispCompHatch* TevbDbDispPropsRun::getHatchComponent() const {
    const TevImpDispProps* imp = propsForRead();
    return imp ? imp->hatchComponent(0) : nullptr;
}

void TevbDbDispPropsRun::listComponents(const ZkRxClass* repClass, std::vector<std::string>& names,
                                        std::vector<const TevDispComp*>& components) const {
    const TevImpDispProps* imp = propsForRead();
    if (!imp) return;
    const TevbRunPropsShape& s = *shape_;
    const bool listsHatch =
        s.hatchAfter >= 0 && repClass &&
        std::find(s.hatchReps.begin(), s.hatchReps.end(), repClass->name()) != s.hatchReps.end();
    const TevResourceModule* strings = tevbResourceModule();
    for (size_t i = 0; i < s.componentNames.size(); ++i) {
        names.push_back(tevLoadString(strings, s.componentNames[i]));
        components.push_back(imp->component(static_cast<int32_t>(i)));
        if (listsHatch && static_cast<int>(i) == s.hatchAfter) {
            names.push_back(tevLoadString(strings, kTevbHatchComponentName));
            components.push_back(imp->hatchComponent(0));
        }
    }
    for (int32_t i = 0; i < customBlocks_.count(); ++i) {
        const TevImpObj* block = customBlocks_.at(i);
        names.push_back(blockName(customBlockId(block)));
        components.push_back(TevDispComp::cast(block));
    }
}

// ---------------------------------------------------------------------------------------------
// Filing

// DWG: the base's level (its lists left out), version word 45, the custom segment blocks, the
// display components and, for the classes with a hatch, the hatch list.
Zkad::ErrorStatus TevbDbDispPropsRun::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDispProps::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevbDwgOutCustomBlocks(filer, customBlocks_);
    if (es != Zkad::eOk) return es;
    const TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return filer->filerStatus();
    es = imp->getDisplayComponents().dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    if (shape_->hatchAfter >= 0) {
        es = imp->getHatchComponents().dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

// Reads what dwgOutFields writes; a hatch list is there only from version 45 on. Objects
// written before the lists moved to this level carry them in the base's level, where the base
// has read them (its listsReadHere): this level then holds the custom segment blocks alone.
Zkad::ErrorStatus TevbDbDispPropsRun::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilerScope scope(filer, this, isA());
    Zkad::ErrorStatus es = TevDbDispProps::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    es = dwgInVersion(filer);
    if (es != Zkad::eOk) return es;
    customBlocks_.setOwner(imp());
    es = customBlocks_.dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    const bool hatch = shape_->hatchAfter >= 0;
    const bool current = objectVersion() >= kTevCurrentVersion;
    if (imp && !imp->listsReadHere()) {
        es = imp->getDisplayComponents().dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        if (hatch && current) {
            es = imp->getHatchComponents().dwgInFields(filer);
            if (es != Zkad::eOk) return es;
        }
    }
    if (hatch && !current) giveOldHatchDefaults();
    addMissingComponents();
    return filer->filerStatus();
}

// DXF: the base's level (its lists left out), 100 class name, 170 version, the display
// components, the custom segment blocks and the hatch list.
Zkad::ErrorStatus TevbDbDispPropsRun::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    Zkad::ErrorStatus es = TevDbDispProps::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfOutBegin(filer, isA());
    if (es != Zkad::eOk) return es;
    const TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (imp) {
        es = imp->getDisplayComponents().dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
    }
    es = customBlocks_.dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    if (imp && shape_->hatchAfter >= 0) {
        es = imp->getHatchComponents().dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

// Each group that starts a list hands the list its data (the display components, the custom
// segment blocks, the hatch list, in that order of asking); the first group none claims ends
// the level. Lists written in the base's level by older objects were claimed there.
Zkad::ErrorStatus TevbDbDispPropsRun::dxfInFields(ZkDbDxfFiler* filer) {
    int16_t version = kTevCurrentVersion;
    // A DXF file filer is refused before the base's level reads anything.
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfInBegin(filer, isA(), &version);
    Zkad::ErrorStatus es = TevDbDispProps::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, isA(), &version);
    if (es != Zkad::eOk) return es;
    setObjectVersion(version);
    customBlocks_.setOwner(imp());
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    const bool hatch = shape_->hatchAfter >= 0;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
        TevNamedCollection* list = nullptr;
        if (imp && imp->getDisplayComponents().isStartItem(item))
            list = &imp->getDisplayComponents();
        else if (customBlocks_.isStartItem(item))
            list = &customBlocks_;
        else if (imp && hatch && imp->getHatchComponents().isStartItem(item))
            list = &imp->getHatchComponents();
        if (!list) return Zkad::eEndOfObject;
        filer->pushBackItem();
        return list->dxfInFields(filer);
    });
    if (hatch && version < kTevCurrentVersion) giveOldHatchDefaults();
    addMissingComponents();
    return es == Zkad::eOk ? filer->filerStatus() : Zkad::eBadDxfSequence;
}

void TevbDbDispPropsRun::giveOldHatchDefaults() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    // The new component takes its defaults while it is still free-standing, so that nothing
    // depends on how the object is open while it is read.
    TevDispCompHatch* hatch = makeHatch();
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    hatch->setDatabaseDefaults(db);
    hatch->setObjectDefaults(this);
    clearOldHatchSetting(hatch);
    TevNamedCollection& hatches = imp->getHatchComponents();
    hatches.removeAll();
    hatches.append(hatch);
    clearOldHatchSetting(imp->getDisplayComponents().at(0));
}

void TevbDbDispPropsRun::addMissingComponents() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    TevNamedCollection& components = imp->getDisplayComponents();
    const size_t count = shape_->componentNames.size();
    for (size_t i = static_cast<size_t>(components.count()); i < count; ++i) {
        TevDispComp* component = makeComponent(shape_->componentNames[i]);
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
        component->setDatabaseDefaults(db);
        component->setObjectDefaults(this);
        components.append(component);
    }
}

// ---------------------------------------------------------------------------------------------
// The rest of the object protocol: the base's part, then the custom segment blocks

Zkad::ErrorStatus TevbDbDispPropsRun::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevDbDispProps::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const TevbDbDispPropsRun* src = tevbRunDispProps(other);
    if (!src) return Zkad::eInvalidInput;
    return customBlocks_.copyFrom(src->customBlocks_);
}

// The base's audit (the display components and the hatch list), the custom segment blocks'
// (each reports a block that is gone and, fixing, forgets it); when fixing, what the row says:
// the entries left naming no block taken out of the list, or the list's quick validation.
Zkad::ErrorStatus TevbDbDispPropsRun::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevDbDispProps::audit(info);
    const bool validates = shape_->audit == kTevbAuditValidatesBlocks;
    if (es != Zkad::eOk && !validates) return es;
    const Zkad::ErrorStatus blocks = customBlocks_.audit(info);
    if (validates) {
        // The findings are in the audit's report; the list's own check runs, its answer unused.
        if (info && info->fixErrors()) customBlocks_.validate(false);
        return Zkad::eOk;
    }
    es = blocks;
    if (!info || !info->fixErrors() || !isWriteEnabled()) return es;
    for (int32_t i = customBlocks_.count() - 1; i >= 0; --i) {
        if (!customBlockId(customBlocks_.at(i)).isNull()) continue;
        recordModified();
        customBlocks_.removeAt(i);
    }
    return es;
}

void TevbDbDispPropsRun::collectReferences(TevReferenceCollector& ids) const {
    TevDbDispProps::collectReferences(ids);
    customBlocks_.collectReferences(ids);
}

Zkad::ErrorStatus TevbDbDispPropsRun::validate(bool deep) const {
    Zkad::ErrorStatus es = TevDbDispProps::validate(deep);
    if (es != Zkad::eOk) return es;
    return customBlocks_.validate(deep);
}

Zkad::ErrorStatus TevbDbDispPropsRun::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevDbDispProps::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return Zkad::eOk;
    for (TevNamedCollection* list :
         {&customBlocks_, &imp->getDisplayComponents(), &imp->getHatchComponents()})
        for (int32_t i = 0; i < list->count(); ++i) {
            es = list->at(i)->setDatabaseDefaults(db);
            if (es != Zkad::eOk) return es;
        }
    return Zkad::eOk;
}
