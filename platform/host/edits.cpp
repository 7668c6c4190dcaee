// The host's break and trim commands, as far as the modules see them: the split asked while
// the command runs, and the entity replaced by what the split answered.

#include "host/edits.h"

#include "tevbase/dbobject.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/curve.h"
#include "zk/db/symboltable.h"
#include "zk/ge/pointtol.h"

#include <limits>
#include <memory>
#include <string>

namespace {

// The entity's split at the points while the command runs: the base library's entities answer
// their own split, other curves the curve's. The pieces are appended only on 0.
Zkad::ErrorStatus splitUnder(const std::string& command, const ZkDbObjectId& id,
                             const std::vector<ZkGePoint3d>& points,
                             std::vector<std::unique_ptr<ZkDbEntity>>& pieces,
                             ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    if (!entity) return entity.openStatus();
    block = entity->ownerId();
    TevCommandScope running(command);
    if (const auto* own = TevDbEntity::cast(entity.object()))
        return own->getSplitCurvesAtPoints(points, pieces);
    const auto* curve = ZkDbCurve::cast(entity.object());
    if (!curve) return Zkad::eNotApplicable;
    std::vector<std::unique_ptr<ZkDbCurve>> curves;
    const Zkad::ErrorStatus es = curve->getSplitCurves(points, curves);
    if (es != Zkad::eOk) return es;
    for (std::unique_ptr<ZkDbCurve>& c : curves)
        pieces.push_back(std::move(c));
    return Zkad::eOk;
}

// The pieces but the one left out (none for -1) take the entity's place in its block; on a
// failure the pieces already added go again and the entity stays. One piece cut nothing: the
// entity stays as it is.
Zkad::ErrorStatus replaceBy(const ZkDbObjectId& id, const ZkDbObjectId& blockId,
                            std::vector<std::unique_ptr<ZkDbEntity>>& pieces, long leftOut,
                            std::vector<ZkDbObjectId>* made) {
    if (pieces.empty()) return Zkad::eInvalidInput;
    if (pieces.size() == 1) {
        if (made) made->push_back(id);
        return Zkad::eOk;
    }
    std::vector<ZkDbObjectId> added;
    auto undo = [&](Zkad::ErrorStatus es) {
        for (const ZkDbObjectId& piece : added) {
            ZkDbObjectPointer<ZkDbEntity> gone(piece, ZkDb::kForWrite);
            if (gone) gone->erase();
        }
        return es;
    };
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForWrite);
        if (!block) return block.openStatus();
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (static_cast<long>(k) == leftOut) continue;
            ZkDbObjectId pieceId;
            const Zkad::ErrorStatus es = block->appendZkDbEntity(pieceId, pieces[k].get());
            if (es != Zkad::eOk) return undo(es);
            pieces[k].release()->close();
            added.push_back(pieceId);
        }
    }
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
    if (!entity) return undo(entity.openStatus());
    const Zkad::ErrorStatus es = entity->erase();
    if (es != Zkad::eOk) return undo(es);
    if (made) made->insert(made->end(), added.begin(), added.end());
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus vhBreakEntity(const ZkDbObjectId& id, const ZkGePoint3d& first,
                                const ZkGePoint3d& second, std::vector<ZkDbObjectId>* made) {
    std::vector<std::unique_ptr<ZkDbEntity>> pieces;
    ZkDbObjectId block;
    const Zkad::ErrorStatus es = splitUnder("BREAK", id, {first, second}, pieces, block);
    if (es != Zkad::eOk) return es;
    const bool between = !zkgeSamePoint(first, second) && pieces.size() == 3;
    return replaceBy(id, block, pieces, between ? 1 : -1, made);
}

Zkad::ErrorStatus vhTrimEntity(const ZkDbObjectId& id, const std::vector<ZkGePoint3d>& cuts,
                               const ZkGePoint3d& pick, std::vector<ZkDbObjectId>* made) {
    std::vector<std::unique_ptr<ZkDbEntity>> pieces;
    ZkDbObjectId block;
    const Zkad::ErrorStatus es = splitUnder("TRIM", id, cuts, pieces, block);
    if (es != Zkad::eOk) return es;
    long nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < pieces.size(); ++k) {
        const auto* curve = ZkDbCurve::cast(pieces[k].get());
        ZkGePoint3d on;
        if (!curve || curve->getClosestPointTo(pick, on) != Zkad::eOk) continue;
        const double d = on.distanceTo(pick);
        if (d < best) {
            best = d;
            nearest = static_cast<long>(k);
        }
    }
    return replaceBy(id, block, pieces, nearest, made);
}
