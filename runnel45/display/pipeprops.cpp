/*
 * Builds the fixed set of display components when the properties are made, and later reports them
 * with their names. The constructor appends the components in index order and listComponents reads
 * them back by the same index, so the name table, the two count constants and the order of
 * appending have to agree. The custom segment blocks are kept apart from that set and come after
 * it in the list.
 */
#include "runnel45/display/pipeprops.h"

#include "runnel45/base/strings.h"
#include "tessaly45/family/customblock.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsSchematicPipe, TevbDbDispPropsMvPartBase,
                         &zkrxCreate<TevbDbDispPropsSchematicPipe>)

namespace {

// The listed components' names, by index.
const int kComponentNames[TevbDbDispPropsSchematicPipe::kListedComponents] = {28465, 28464, 28463,
                                                                              28466, 28467, 28468};

TevDispComp* makeComponent(int nameId, bool visible) {
    auto* c = new TevDispCompEnt;
    // An id of 0 or below leaves the component unnamed; the constructor passes -1 for indexes 6 to
    // 35.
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

TevbDbDispPropsSchematicPipe::TevbDbDispPropsSchematicPipe() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    for (int i = 0; i < kComponentCount; ++i)
        imp->getDisplayComponents().append(
            makeComponent(i < kListedComponents ? kComponentNames[i] : -1, i < kListedComponents));
}

void TevbDbDispPropsSchematicPipe::listComponents(std::vector<std::string>& names,
                                                  std::vector<const TevDispComp*>& components) {
    const TevImpDispProps* imp = propsForRead();
    if (!imp) return;
    for (int i = 0; i < kListedComponents; ++i) {
        names.push_back(tevLoadString(runnelResourceTable(), kComponentNames[i]));
        // A missing component still adds its null, so both vectors grow together and a name keeps
        // the position of its component.
        components.push_back(imp->component(i));
    }
    for (int32_t i = 0; i < customBlocks_.count(); ++i) {
        const TevImpObj* block = customBlocks_.at(i);
        names.push_back(blockName(block));
        components.push_back(TevDispComp::cast(block));
    }
}
