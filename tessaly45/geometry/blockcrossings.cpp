// The outermost crossings of a curve with the entities of a placed block.

#include "tessaly45/geometry/blockcrossings.h"

#include "tessaly45/base/extremes.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/memberkind.h"
#include "tevbase/curvetools.h"
#include "zk/db/curve.h"
#include "zk/db/entity.h"
#include "zk/db/objectid.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

bool tevbVisitBlockEntities(const ZkDbObjectId& blockId,
                            const std::function<void(const ZkDbEntity&)>& visit) {
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId, ZkDb::kForRead) != Zkad::eOk) return false;
    const std::vector<ZkDbObjectId> ids = block->entityIds();
    block->close();
    for (const ZkDbObjectId& id : ids) {
        ZkDbEntity* entity = nullptr;
        if (zkdbOpenObject(entity, id, ZkDb::kForRead) != Zkad::eOk) continue;
        visit(*entity);
        entity->close();
    }
    return true;
}

namespace {

// The blocks an id stands for: a part's or part definition's view blocks for the view, as its
// kind answers them; a plain block (or an id that does not open) itself.
Zkad::ErrorStatus blocksOf(const ZkDbObjectId& id, const ZkGeMatrix3d& placement,
                           const TevDrawContext* context, std::vector<ZkDbObjectId>& blocks) {
    Zkad::ErrorStatus es = Zkad::eNotApplicable;
    {
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
        if (object)
            es = tevbMemberKindOf(*object.object())
                     .viewBlocks(*object.object(), placement, context, blocks);
    }
    if (es != Zkad::eNotApplicable) return es;
    blocks.push_back(id);
    return Zkad::eOk;
}

// The block's base point, as a vector from the origin; none when the block does not open.
ZkGeVector3d baseOf(const ZkDbObjectId& blockId) {
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId, ZkDb::kForRead) != Zkad::eOk) return ZkGeVector3d();
    const ZkGeVector3d base = block->origin() - ZkGePoint3d::kOrigin;
    block->close();
    return base;
}

} // namespace

Zkad::ErrorStatus tevbCurveCrossingsWithBlock(std::vector<ZkGePoint3d>& crossings,
                                              ZkGePoint3d& middle, ZkDbCurve* curve,
                                              const ZkDbObjectId* blockId,
                                              const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context,
                                              const ZkGeScale3d& scale) {
    if (!curve || !blockId || blockId->isNull()) return Zkad::eInvalidInput;
    // A part or part definition stands for the view blocks it shows in this view.
    std::vector<ZkDbObjectId> blocks;
    if (blocksOf(*blockId, placement, context, blocks) != Zkad::eOk) return Zkad::eInvalidInput;
    ZkGeMatrix3d scaling;
    scaling.setToScaling(scale);
    ZkGeMatrix3d toBlock;
    if (!(placement * scaling).inverse(toBlock)) return Zkad::eInvalidInput;
    // The block's frame back to the world: placement after scale.
    const ZkGeMatrix3d toWorld = placement * scaling;
    // The curve is taken into the block's frame, but it carries the rounding of the coordinates
    // it had in the world: far from the origin the point tolerance grows with those.
    ZkGePoint3d from, to;
    const double far =
        curve->getStartPoint(from) == Zkad::eOk && curve->getEndPoint(to) == Zkad::eOk
            ? std::max(
                  {zkgeMagnitude(from), zkgeMagnitude(to), zkgeMagnitude(placement.getCsOrigin())})
            : zkgeMagnitude(placement.getCsOrigin());
    const ZkGeTol farTol = zkgeTolAtMagnitude(far);
    TevGeTolScope scope(farTol.equalPoint(), farTol.equalVector());
    Zkad::ErrorStatus es = curve->transformBy(toBlock);
    if (es != Zkad::eOk) return Zkad::eInvalidInput;
    double param = 0.0;
    if (curve->getParamAtPoint(ZkGePoint3d::kOrigin, param) != Zkad::eOk) {
        ZkGePoint3d nearest;
        es = curve->getClosestPointTo(ZkGePoint3d::kOrigin, nearest);
        if (es != Zkad::eOk) return es;
        es = curve->getParamAtPoint(nearest, param);
        if (es != Zkad::eOk) return es;
    }

    constexpr double kNone = 1e9;
    // The crossings lowest and highest along the curve.
    TevbKeyedExtremes<ZkGePoint3d> along{kNone, -kNone};
    ZkDbExtents box;
    bool opened = false;
    for (const ZkDbObjectId& block : blocks) {
        // The curve in the block's own coordinates: moved by the block's base point, since a
        // member's view blocks and a plain block alike are drawn with that point on the
        // placement point.
        const ZkGeVector3d shift = baseOf(block);
        std::unique_ptr<ZkDbObject> moved;
        const ZkDbCurve* inBlock = curve;
        if (!shift.isZeroLength()) {
            moved.reset(curve->clone());
            auto* copy = ZkDbCurve::cast(moved.get());
            if (!copy || copy->transformBy(ZkGeMatrix3d::translation(shift)) != Zkad::eOk) continue;
            inBlock = copy;
        }
        const ZkGeMatrix3d back = ZkGeMatrix3d::translation(-shift);
        opened |= tevbVisitBlockEntities(block, [&](const ZkDbEntity& entity) {
            ZkDbExtents extents;
            if (entity.getGeomExtents(extents) == Zkad::eOk) {
                extents.transformBy(back);
                box.addExt(extents);
            }
            const ZkDbCurve* other = ZkDbCurve::cast(&entity);
            if (!other) return;
            std::vector<ZkGePoint3d> hits;
            if (inBlock->intersectWith(other, hits) != Zkad::eOk) return;
            for (const ZkGePoint3d& blockHit : hits) {
                const ZkGePoint3d hit = blockHit - shift;
                double t = 0.0;
                if (curve->getParamAtPoint(hit, t) == Zkad::eOk) along.take(t, hit);
            }
        });
    }
    if (!opened) return Zkad::eInvalidInput;
    const bool haveLow = along.lowKey < kNone;
    const bool haveHigh = along.highKey > -kNone;
    ZkGePoint3d& low = along.low;
    ZkGePoint3d& high = along.high;
    if (!haveLow && !haveHigh) return Zkad::eInvalidInput;
    ZkGePoint3d mid;
    if (haveLow && haveHigh) {
        if (low.distanceTo(high) > 1e-7) {
            es = curve->getClosestPointTo(low + (high - low) * 0.5, mid);
            if (es != Zkad::eOk) return es;
        } else {
            mid = low;
        }
    } else {
        es = curve->getClosestPointTo(box.minPoint + (box.maxPoint - box.minPoint) * 0.5, mid);
        if (es != Zkad::eOk) return es;
        if (!haveLow) low = high;
        if (!haveHigh) high = low;
    }
    crossings.push_back(ZkGePoint3d(low).transformBy(toWorld));
    crossings.push_back(ZkGePoint3d(high).transformBy(toWorld));
    middle = mid.transformBy(toWorld);
    if (tevbIsCloserThan(low, high, ZkGeContext::gTol.equalPoint())) return Zkad::eInvalidInput;
    return Zkad::eOk;
}
