#include "tevbase/objectpath.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/referrers.h"
#include "zk/ge/finite.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>

ZkGeMatrix3d TevObjectPath::transformOrIdentity() const {
    ZkGeMatrix3d m;
    if (hasContainers() && getTransform(m) != Zkad::eOk) m = ZkGeMatrix3d::kIdentity;
    return m;
}

Zkad::ErrorStatus TevObjectPath::getTransform(ZkGeMatrix3d& xform) const {
    ZkGeMatrix3d result;
    for (const ZkDbObjectId& id : containers) {
        ZkDbObjectPointer<ZkDbBlockReference> ref(id, ZkDb::kForRead);
        if (!ref) return ref.openStatus();
        result = result * ref->blockTransform();
    }
    xform = result;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevObjectPath::getExtents(ZkDbExtents& extents) const {
    if (leaf.isNull()) return Zkad::eNullObjectId;
    ZkDbObject* obj = nullptr;
    bool borrowed = false;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, leaf, ZkDb::kForRead);
    if (es == Zkad::eWasOpenedForUndo && leaf.database()) {
        // The undo holds the leaf open for write; it is read through that open.
        obj = leaf.database()->objectBeingUndone();
        borrowed = obj != nullptr;
        es = borrowed ? Zkad::eOk : es;
    }
    if (es != Zkad::eOk) return es;
    const ZkDbEntity* entity = ZkDbEntity::cast(obj);
    ZkDbExtents measured;
    es = entity ? entity->getGeomExtents(measured) : Zkad::eWrongObjectType;
    if (!borrowed) obj->close();
    if (es != Zkad::eOk) return es;
    // Without containers the transform is the identity, which carries finite extents to
    // themselves: usable extents are answered as measured (others, an infinite ray's, still go
    // through it, as the identity's products with infinities are not the extents).
    if (!containers.empty() || !zkgeAllUsable(measured.minPoint, measured.maxPoint)) {
        ZkGeMatrix3d xform;
        es = getTransform(xform);
        if (es != Zkad::eOk) return es;
        measured.transformBy(xform);
    }
    extents = measured;
    return Zkad::eOk;
}

namespace {

const ZkDbObject* liveObjectAt(const ZkDbObjectId& id) {
    ZkDbDatabase* db = id.database();
    const ZkDbObject* obj = db ? db->objectAt(id.handle()) : nullptr;
    return obj && !obj->isErased() ? obj : nullptr;
}

} // namespace

bool TevObjectPath::isShown() const {
    // The block each step must lie in; null before the first: it must lie in a layout.
    ZkDbObjectId block;
    auto step = [&block](const ZkDbObjectId& id) {
        const auto* entity = ZkDbEntity::cast(liveObjectAt(id));
        if (!entity) return false;
        if (!block.isNull()) return entity->blockId() == block;
        const auto* owner = ZkDbBlockTableRecord::cast(liveObjectAt(entity->blockId()));
        return owner && owner->isLayout();
    };
    for (const ZkDbObjectId& id : containers) {
        if (!step(id)) return false;
        const auto* reference = ZkDbBlockReference::cast(liveObjectAt(id));
        if (!reference) return false;
        block = reference->blockTableRecord();
        // A loaded external reference shows its drawing's model space.
        const auto* shown = ZkDbBlockTableRecord::cast(liveObjectAt(block));
        if (shown && shown->isFromExternalReference()) block = ZkDbObjectId();
    }
    return step(leaf);
}

namespace {

// Appends the chains that show block, each followed by inner (the references met on the way up,
// innermost first).
void collectShowingChains(const ZkDbObjectId& block, std::vector<ZkDbObjectId>& inner,
                          std::vector<std::vector<ZkDbObjectId>>& out) {
    // Looked at without opening, as a block or reference may be open for write meanwhile; an
    // erased block still counts, as the walks of nested members count it.
    ZkDbDatabase* db = block.database();
    const auto* record = ZkDbBlockTableRecord::cast(db ? db->objectAt(block.handle()) : nullptr);
    if (!record) return;
    if (record->isLayout()) {
        out.emplace_back(inner.rbegin(), inner.rend());
        return;
    }
    if (inner.size() >= static_cast<size_t>(kZkDbMaxBlockNesting)) return;
    std::vector<ZkDbObjectId> referrers;
    if (zkdbFindReferringObjects(block, referrers) != Zkad::eOk) return;
    for (const ZkDbObjectId& id : referrers) {
        if (std::find(inner.begin(), inner.end(), id) != inner.end()) continue;
        const auto* reference = ZkDbBlockReference::cast(liveObjectAt(id));
        if (!reference || reference->blockTableRecord() != block) continue;
        const ZkDbObjectId owner = reference->blockId();
        inner.push_back(id);
        collectShowingChains(owner, inner, out);
        inner.pop_back();
    }
}

} // namespace

void tevShowingContainers(const ZkDbObjectId& block, std::vector<std::vector<ZkDbObjectId>>& out) {
    std::vector<ZkDbObjectId> inner;
    collectShowingChains(block, inner, out);
}
