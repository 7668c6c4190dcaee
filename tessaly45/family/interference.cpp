/*
 * Finds where two lists of members overlap, once with solid bodies that can be drawn in model
 * space and once with facet bodies handed to a receiver. Both ways build one body for each list
 * and intersect them in place, so one of the two operands becomes the result. That result stays in
 * a local until the solid or the receiver takes it.
 */
#include "tessaly45/family/interference.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/memberbodies.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <memory>

namespace {

constexpr std::int16_t kRed = 1;

} // namespace

Zkad::ErrorStatus tevbDrawInterferenceSolid(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkDbObjectId>& b, bool add,
                                            ZkDbDatabase* db) {
    TevbAcisBody first, second;
    if (tevbAddMemberListBodies(first, kTevbOuterThicknessMode, a, db) != Zkad::eOk)
        return Zkad::eInvalidInput;
    if (tevbAddMemberListBodies(second, kTevbOuterThicknessMode, b, db) != Zkad::eOk ||
        !second.isSolid())
        return Zkad::eInvalidInput;
    // The intersection overwrites first, so the isSolid test further down asks about the common
    // part and no longer about list a.
    if (!first.body() || first.intersect(&second) != Zkad::eOk) return Zkad::eInvalidInput;
    // Touching members share a face or an edge at most: no solid, nothing to show.
    if (!first.isSolid() || !add) return Zkad::eOk;

    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eOk;
    auto solid = std::make_unique<ZkDb3dSolid>();
    if (solid->setBody(first.body()) != Zkad::eOk) return Zkad::eOk;
    // Ownership is given up only once setBody has succeeded; before that, an early return leaves
    // the body with first.
    first.releaseBodyOwnership();
    solid->setColorIndex(kRed);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    if (!space || space->appendZkDbEntity(id, solid.get()) != Zkad::eOk) return Zkad::eOk;
    solid.release()->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbIntersectMemberBodies(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkGeMatrix3d>& ta,
                                            const std::vector<ZkDbObjectId>& b,
                                            const std::vector<ZkGeMatrix3d>& tb,
                                            TevbFacetBodyReceiver* receiver, ZkDbDatabase* db) {
    if (!receiver) return Zkad::eInvalidInput;
    Facetmodeler::Body first, second;
    if (tevbUniteMemberBodies(first, kTevbOuterThicknessMode, a, ta, db) != Zkad::eOk ||
        tevbUniteMemberBodies(second, kTevbOuterThicknessMode, b, tb, db) != Zkad::eOk ||
        first.isEmpty() || second.isEmpty())
        return Zkad::eInvalidInput;
    // Here second becomes the common part. If tb's first transform moves by (10, 0, 0), a corner
    // found at x = 12 is handed over at x = 2; later transforms of tb play no part in this step.
    if (!second.intersect(first) ||
        (!tb.empty() && !second.transform(Facetmodeler::Transf3d(tb.front().inverse())))) {
        second.init();
        return Zkad::eInvalidInput;
    }
    receiver->takeBody(second);
    return Zkad::eOk;
}
