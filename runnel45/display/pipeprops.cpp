#include "runnel45/display/pipeprops.h"

#include "runnel45/base/strings.h"
#include "tessaly45/run/customblock.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsSchematicPipe, TevbDbDispPropsMvPartBase,
                         &TevbDbDispPropsSchematicPipe::create)

namespace {

// The listed components' names, by index.
const int kComponentNames[TevbDbDispPropsSchematicPipe::kListedComponents] = {28465, 28464, 28463,
                                                                              28466, 28467, 28468};

TevDispComp* makeComponent(int nameId, bool visible) {
    auto* c = new TevDispCompEnt;
    if (nameId > 0) c->setName(tevLoadString(runnelResourceTable(), nameId));
    c->setVisible(visible);
    return c;
}

std::string blockName(const TevImpObj* record) {
    const TevbCustomSegmentBlock* block = TevbCustomSegmentBlock::cast(record);
    if (!block || block->getBlockId().isNull()) return {};
    ZkDbObjectPointer<ZkDbBlockTableRecord> table(block->getBlockId(), ZkDb::kForRead);
    return table ? table->getName() : std::string();
}

} // namespace

ZkRxObject* TevbDbDispPropsSchematicPipe::create() {
    return new TevbDbDispPropsSchematicPipe;
}

TevbDbDispPropsSchematicPipe::TevbDbDispPropsSchematicPipe() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    customBlocks_.setOwner(imp);
    if (!imp) return;
    for (int i = 0; i < kComponentCount; ++i)
        imp->getDisplayComponents().append(
            makeComponent(i < kListedComponents ? kComponentNames[i] : -1, i < kListedComponents));
}

int32_t TevbDbDispPropsSchematicPipe::customSegmentBlockCount() const {
    return assertReadEnabled() ? customBlocks_.count() : 0;
}

const TevImpObj* TevbDbDispPropsSchematicPipe::getCustomSegmentBlock(int32_t index) const {
    if (!assertReadEnabled() || index < 0 || index >= customBlocks_.count()) return nullptr;
    return TevbCustomSegmentBlock::cast(customBlocks_.at(index));
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::addCustomSegmentBlock(TevImpObj* block) {
    if (!block) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    return customBlocks_.append(block);
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::removeCustomSegmentBlock(int32_t index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index < 0 || index >= customBlocks_.count()) return Zkad::eInvalidIndex;
    recordModified();
    return customBlocks_.removeAt(index);
}

void TevbDbDispPropsSchematicPipe::listComponents(std::vector<std::string>& names,
                                                  std::vector<const TevDispComp*>& components) {
    const TevImpDispProps* imp = propsForRead();
    if (!imp) return;
    for (int i = 0; i < kListedComponents; ++i) {
        names.push_back(tevLoadString(runnelResourceTable(), kComponentNames[i]));
        components.push_back(imp->component(i));
    }
    for (int32_t i = 0; i < customBlocks_.count(); ++i) {
        const TevImpObj* block = customBlocks_.at(i);
        names.push_back(blockName(block));
        components.push_back(TevDispComp::cast(block));
    }
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    return tevbDwgOutCustomBlocks(filer, customBlocks_);
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilingScope scope(filer, this, isA());
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    es = dwgInVersion(filer);
    if (es != Zkad::eOk) return es;
    customBlocks_.setOwner(imp());
    es = customBlocks_.dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    return tevbDxfOutCustomBlocks(filer, isA(), customBlocks_);
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    int16_t version = kTevCurrentVersion;
    es = tevDxfInBegin(filer, isA(), &version);
    if (es != Zkad::eOk) return es;
    setObjectVersion(version);
    customBlocks_.setOwner(imp());
    es = tevbDxfInCustomBlocks(filer, customBlocks_);
    return es == Zkad::eOk ? filer->filerStatus() : Zkad::eBadDxfSequence;
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbDbDispPropsSchematicPipe::cast(other);
    if (!src) return Zkad::eInvalidInput;
    return customBlocks_.copyFrom(src->customBlocks_);
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::audit(TevAuditInfo* info) {
    TevbDbDispPropsMvPartBase::audit(info);
    customBlocks_.audit(info);
    return Zkad::eOk;
}

void TevbDbDispPropsSchematicPipe::collectReferences(TevReferenceCollector& ids) const {
    TevbDbDispPropsMvPartBase::collectReferences(ids);
    customBlocks_.collectReferences(ids);
}

Zkad::ErrorStatus TevbDbDispPropsSchematicPipe::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbDbDispPropsMvPartBase::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    return tevbCustomBlocksDefaults(customBlocks_, db);
}
