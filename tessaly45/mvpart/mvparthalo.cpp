// The haloed-line graphics of a block-based part: the view blocks' contents as projected lines
// with hidden and visible pieces, gaps where nearer neighbours cross, the plan-view caches of
// those lines (the part's own lines, cell 16; the lines drawn, cell 15), and the neighbours
// whose plan graphics took the part into account.

#include "tessaly45/mvpart/mvpartbase.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/mvpartdisp.h"
#include "tessaly45/family/familyreps.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/drawingsetup.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "tessaly45/base/strings.h"
#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

bool isPlan(const ZkGeVector3d& v) {
    return !v.isZeroLength() && v.isCodirectionalTo(ZkGeVector3d::kZAxis);
}

bool isIdentity(const ZkGeMatrix3d& m) {
    return m.isEqualTo(ZkGeMatrix3d::kIdentity);
}

const TevbServiceState* services() {
    return tevbServiceState();
}

ZkGeVector3d axisOf(const ZkGeMatrix3d& m, int column) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    return column == 0 ? x : column == 1 ? y : z;
}

// The view index of a view direction for a part placed by m (the display's rule).
int viewIndexOf(const ZkGeVector3d& v, const ZkGeMatrix3d& m, const ZkGeVector3d& normal) {
    return TevbDbDispRepMvPartBase::viewIndexInAxes(v, axisOf(m, 0), axisOf(m, 1), normal);
}

// The key of a lines cell: the part, the cell's code and the placement m the lines are made for
// (the part's, after the block-reference path's when the part is counted as shown through one).
TevCacheKey cellKey(const TevbImpMvPartBase& part, int code, const ZkGeMatrix3d& m) {
    TevCacheKey key;
    key.values = {TevCacheKeyValue::of(static_cast<long long>(part.ownerId().handle())),
                  TevCacheKeyValue::of(0.0), TevCacheKeyValue::of(static_cast<double>(code))};
    tevPlacementKeyValues(key.values, m);
    key.ownerClass = part.isA();
    return key;
}

// The view direction v (in the world) taken into the frame a block-reference path's transform
// places the part from; v itself without a path.
ZkGeVector3d viewInPartFrame(const ZkGeVector3d& v, const ZkGeMatrix3d& path) {
    if (isIdentity(path)) return v;
    ZkGeVector3d local = v;
    local.transformBy(path.inverse());
    return local.isZeroLength() ? v : local.normal();
}

// The projection of p along v onto the plane through the origin with normal v.
ZkGePoint3d onViewPlane(const ZkGePoint3d& p, const ZkGeVector3d& v) {
    const ZkGeVector3d n = v.normal();
    return p - n * n.dotProduct(p - ZkGePoint3d::kOrigin);
}

// Entities the haloed lines already hold: drawn again they would double the lines.
bool inHaloedLines(const ZkDbEntity* e) {
    return e->isA() == ZkDb3dSolid::desc() || e->isA() == ZkDbBody::desc() ||
           e->isA() == ZkDbPolyline::desc() || e->isA() == ZkDb3dPolyline::desc() ||
           e->isA() == ZkDbLine::desc() || e->isA() == ZkDbCircle::desc() ||
           e->isA() == ZkDbArc::desc() || e->isA() == ZkDbSpline::desc() ||
           e->isA() == ZkDbBlockReference::desc() || ZkDbPoint::cast(e) != nullptr;
}

// Undo recording suspended, for the scope's length, in the drawings of the paths' objects and
// in the drawings that load them (whose references to an external drawing a touch marks), each
// put back as it was.
class UnrecordedScope {
public:
    explicit UnrecordedScope(const std::vector<TevObjectPath>& paths) {
        for (const TevObjectPath& path : paths) {
            suspend(path.leaf.database());
            suspend(tevbDrawingIndexingMembersOf(path.leaf.database()));
        }
    }

private:
    void suspend(ZkDbDatabase* db) {
        if (!db) return;
        for (const ZkDbDatabase* seen : drawings_)
            if (seen == db) return;
        drawings_.push_back(db);
        pauses_.push_back(std::make_unique<ZkDbDatabase::UndoRecordingPause>(db));
    }
    std::vector<const ZkDbDatabase*> drawings_;
    std::vector<std::unique_ptr<ZkDbDatabase::UndoRecordingPause>> pauses_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Paths and cells

TevbHaloedLines* TevbImpMvPart::getDisplayHaloedLines(const ZkGeVector3d& v, bool& owned,
                                                      ZkGeMatrix3d xform, int32_t mode) {
    owned = false;
    const ZkDbObject* owner = ownerObject();
    ZkDbDatabase* db = owner && owner->database() ? owner->database() : zkdbWorkingDatabase();
    if (!db) return nullptr;
    ZkRxClass* repClass = tevbHaloedRepClassInUse(db, TevbDbMvPart::desc(),
                                                  tevbRepClassNamed("TevbDbDispRepMvPart2Line"));
    if (!repClass) return nullptr;
    bool shown = false;
    {
        TevbHaloedPropsLookup lookup(db, repClass,
                                     std::vector<ZkDbObjectId>{ownerId(), getStyleId()});
        if (const TevDbDispProps* props = lookup.props()) {
            if (TevbDbDispPropsMvPart::cast(props)) {
                const TevDispComp* viewBlocks = props->component(0);
                shown = viewBlocks && viewBlocks->isVisible();
            }
        }
    }
    if (!shown) return nullptr;
    return TevbImpMvPartBase::getDisplayHaloedLines(v, owned, xform, mode);
}

void TevbImpMvPartBase::recountPaths(const ZkGeMatrix3d& xform) {
    if (pathCount_ < 1 || isIdentity(xform)) return;
    std::vector<TevObjectPath> paths;
    if (tevbMemberHaloRoutines().blockReferencePaths(ownerId(), paths) && !paths.empty())
        pathCount_ = static_cast<int32_t>(paths.size());
}

TevbHaloedLines* TevbImpMvPartBase::heldLines(int index) {
    TevCacheCell& cell = cells_[static_cast<size_t>(index)];
    const bool holding = cell.get() != nullptr;
    if (cell.getState() != TevCacheCell::kCurrent) {
        if (holding) {
            planGraphicsFlag_ = true;
            graphicsChanged_ = true;
        }
        return nullptr;
    }
    auto* storage = TevbStorageHaloedLines::cast(cell.get());
    return storage ? storage->haloedLines() : nullptr;
}

void TevbImpMvPartBase::keyFiledLines(const ZkDbDatabase* db) {
    // Lines read with the part were made for it as it is placed.
    for (int index : {kOwnLinesCell, kPlanLinesCell}) {
        TevCacheCell& cell = cells_[static_cast<size_t>(index)];
        const auto* filed = TevbStorageHaloedLines::cast(cell.get());
        if (!filed || !filed->haloedLines()) continue;
        auto keyed = std::make_unique<TevbStorageHaloedLines>();
        auto lines = std::make_unique<TevbHaloedLines>();
        lines->copyFrom(*filed->haloedLines());
        keyed->setHaloedLines(lines.release());
        cell.reset(
            cellKey(*this, index == kOwnLinesCell ? kOwnLinesCode : kPlanLinesCode, placement()));
        cell.storeFiled(keyed.release(), db);
    }
}

TevbHaloedLines* TevbImpMvPartBase::getDisplayHaloedLines(const ZkGeVector3d& v, bool& owned,
                                                          ZkGeMatrix3d xform, int32_t mode) {
    owned = false;
    if (v.isZeroLength()) return nullptr;
    const bool merge = mode != 0;
    bool plan = isPlan(v);
    TevCacheCell& own = cells_[kOwnLinesCell];
    recountPaths(xform);
    if (pathCount_ >= 2) {
        own.invalidate();
        plan = false;
    }
    ZkGeMatrix3d m = placement();
    if (pathCount_ != 0) m = xform * m;
    const TevCacheKey key = cellKey(*this, kOwnLinesCode, m);
    if (plan) {
        // Lines asked for another placement (another caller's path) are made again.
        TevbHaloedLines* held = own.hasKey(key) ? heldLines(kOwnLinesCell) : nullptr;
        if (held) {
            owned = true;
            if (!merge) return held;
            if (!hasSolid_ || merged_) {
                if (held->otherLineCount() >= 2) return held;
                held->splitAtHalos();
            } else if (held->otherLineCount() < 2) {
                held->splitAtHalos();
            } else {
                TevbHaloedLines outline;
                held->copyOtherLinesToFirst(outline);
                outline.setPoint(held->pointAt(0));
                outline.setComputed(false);
                outline.splitAtHalos();
                held->deleteOtherLines();
                outline.copyOtherLinesToOther(*held);
            }
            merged_ = true;
            return held;
        }
        own.reset(key);
    }

    auto dropCell = [&]() -> TevbHaloedLines* {
        if (plan) own.invalidate();
        return nullptr;
    };
    // The scale the part's own drawing draws its view blocks at, read once the cell records.
    const double s = partAnnotationScale();
    if (getStyleId().isNull()) return dropCell();
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return dropCell();
    const TevbDbMvPartBaseDef& cdef = *def;
    TevbViewBlockMap selection;
    // The view block is the one for the view as the part sees it: the view taken into the frame
    // the part is placed in (the block's, through a block-reference path), as the display
    // representation takes it.
    const ZkGeVector3d seen = viewInPartFrame(v, pathCount_ != 0 ? xform : ZkGeMatrix3d());
    cdef.collectViewRepViewBlockMap(viewIndexOf(seen, placement(), normal()),
                                    tevbText(kTevbTwoLineName), selection);
    if (selection.empty()) {
        def->close();
        return dropCell();
    }
    hasSolid_ = false;
    merged_ = false;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    TevbAcisBody solids;
    auto lines = std::make_unique<TevbHaloedLines>();
    lines->setViewDirection(v);
    lines->setDatabase(db);
    double tolerance = tevGapLength(db);
    bool failed = false;
    for (const auto& entry : selection) {
        const TevbMvPartViewDef* view = cdef.getViewDef(entry.first);
        if (!view || entry.second.isNull()) continue;
        uint8_t found = 0;
        // The block's base point on the placement point, as the view blocks are drawn.
        ZkGePoint3d base = ZkGePoint3d::kOrigin;
        if (ZkDbObjectPointer<ZkDbBlockTableRecord> block(entry.second, ZkDb::kForRead); block)
            base = block->origin();
        if (!lines->addBlockContents(
                entry.second, m,
                tevbViewBlockPlacement(ZkGeMatrix3d(), tevbViewBlockScale(*view, s, getScale()),
                                       base),
                tolerance, &solids, found))
            failed = true;
        if (found) hasSolid_ = true;
    }
    def->close();
    if (failed) return dropCell();

    TevbHaloedLines outline;
    ZkGePoint3d low, high;
    if (hasSolid_ && !solids.isNull()) {
        if (lines->lineCount() > 0) {
            TevbHaloedLines fromBody;
            solids.getHaloedLines(&fromBody, v, db, true, true, true);
            for (int i = 0; i < fromBody.lineCount(); ++i)
                if (const TevbHaloedLine* line = fromBody.lineAt(i))
                    lines->appendLine(new TevbHaloedLine(*line));
            for (int i = 0; i < fromBody.otherLineCount(); ++i)
                if (const TevbHaloedLine* line = fromBody.otherLineAt(i))
                    lines->appendOtherLine(new TevbHaloedLine(*line));
            lines->getExtents(low, high);
        } else {
            solids.getHaloedLines(lines.get(), v, db, true, true, true);
            ZkGeBoundBlock3d box;
            solids.getBoundingBox(box);
            low = box.getMinPoint();
            high = box.getMaxPoint();
        }
        lines->copyOtherLinesToFirst(outline);
    } else {
        hasSolid_ = false;
        lines->getExtents(low, high);
    }
    if (lines->lineCount() == 0) {
        own.invalidate();
        return nullptr;
    }
    const ZkGePoint3d centre = onViewPlane(low + (high - low) * 0.5, v);
    lines->setPoint(centre);
    lines->setComputed(false);
    if (merge && hasSolid_) {
        if (outline.lineCount() == 0) {
            lines->splitAtHalos();
        } else {
            outline.setPoint(centre);
            outline.setComputed(false);
            outline.splitAtHalos();
            lines->deleteOtherLines();
            outline.copyOtherLinesToOther(*lines);
        }
        merged_ = true;
    } else if (merge) {
        lines->splitAtHalos();
    }
    if (!plan) return lines.release();
    cachedViewDirection_ = v;
    planGraphicsFlag_ = true;
    if (tevbStoreHaloedLines(own, key, lines.get())) {
        owned = true;
        return lines.release();
    }
    return lines.release();
}

TevbHaloedLines* TevbImpMvPartBase::buildHaloedLineGraphics(TevDrawContext* context,
                                                            const ZkGeVector3d& v,
                                                            const ZkGeMatrix3d& xform,
                                                            bool& owned) {
    owned = false;
    if (v.isZeroLength()) return nullptr;
    const bool planView = isPlan(v);
    bool plan = planView;
    TevCacheCell& drawn = cells_[kPlanLinesCell];
    if (tevbRecountBlockReferencePaths(ownerId(), xform, pathCount_)) graphicsChanged_ = true;
    if (pathCount_ >= 2) {
        drawn.invalidate();
        plan = false;
    }
    ZkGeMatrix3d m = placement();
    if (pathCount_ != 0) m = xform * m;
    const TevCacheKey key = cellKey(*this, kPlanLinesCode, m);
    if (plan) {
        TevbHaloedLines* held = drawn.hasKey(key) ? heldLines(kPlanLinesCell) : nullptr;
        if (held) {
            owned = true;
            return held;
        }
        drawn.reset(key);
    }
    const bool reduced = context && context->isReducedDetail();
    auto make = [&]() -> std::unique_ptr<TevbHaloedLines> {
        bool ownLines = false;
        TevbHaloedLines* own = getDisplayHaloedLines(v, ownLines, xform, 0);
        if (!own || own->lineCount() == 0) {
            if (!ownLines) delete own;
            if (plan) drawn.invalidate();
            return nullptr;
        }
        auto lines = std::make_unique<TevbHaloedLines>();
        lines->copyFrom(*own);
        lines->deleteOtherLines();
        if (!ownLines) delete own;

        if (!reduced) {
            const TevbServiceState* state = services();
            if (state && (!tevbBodyCacheEnabled() || state->drawModeOverride || pathCount_ > 1 ||
                          state->haloedCacheMode)) {
                if (tevbMemberHaloRoutines().haloAgainstNeighbours(*lines, ownerId(), v, xform) ==
                    Zkad::eOk) {
                    lines->setDatabase(context ? context->database() : database());
                    lines->computeHalos();
                }
            }
        }
        planGraphicsFlag_ = false;
        if (graphicsChanged_ && context && !context->isStream()) refreshNeighbours(v, xform);
        return lines;
    };
    // Seen along any other view, the lines are kept with what they read among the few sets the
    // part keeps for other views, a reduced-detail draw's lines (without halos) apart, and the
    // caller gets a copy of its own (the draw that goes on with the lines may keep another set or
    // drop them); in plan only the cell keeps them (none through two or more block references).
    if (!planView)
        return viewLines().copiedOrMade(tevbViewLinesKey(*this, 0.0,
                                                         kPlanLinesCode + (reduced ? 100 : 0),
                                                         xform * placement(), v),
                                        ownerId(), make);
    std::unique_ptr<TevbHaloedLines> lines = make();
    if (!lines) return nullptr;
    if (!plan) return lines.release();
    cachedViewDirection_ = v;
    if (tevbStoreHaloedLines(drawn, key, lines.get())) {
        owned = true;
        return lines.release();
    }
    return lines.release();
}

void TevbImpMvPartBase::resetPlanCache(const ZkGeVector3d& viewDirection) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) || tevbOpeningDrawing()) return;
    planGraphicsFlag_ = true;
    cells_[kPlanLinesCell].invalidate();
}

void TevbImpMvPartBase::updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path,
                                        int flag) {
    const bool take = flag != 0;
    const TevObjectPath key = pathCount_ != 0 ? path : TevObjectPath();
    if (viewDirection.isEqualTo(ZkGeVector3d::kZAxis) && !tevbOpeningDrawing()) {
        if (!tevbBodyCacheEnabled() && !take) {
            tevbRecordDependentPaths(
                dependents_, key, ownerId(), viewDirection,
                pathCount_ != 0 ? path.transformOrIdentity() : ZkGeMatrix3d(),
                pathCount_ != 0 && !path.leaf.isNull() ? path : TevObjectPath(ownerId()));
            return;
        }
        if (!take) return;
    }
    if (take) tevbReleaseDependentPaths(dependents_, key);
}

void TevbImpMvPartBase::refreshNeighbours(const ZkGeVector3d& v, const ZkGeMatrix3d& xform) {
    const bool erased = v.isZeroLength();
    const TevbMemberHaloRoutines& routines = tevbMemberHaloRoutines();
    if (erased) {
        if (cells_[kPlanLinesCell].getState() != TevCacheCell::kCurrent) return;
        if (services() && services()->planCacheResetSuppressed) return;
    }
    TevObjectPath key;
    if (pathCount_ < 1 && isIdentity(xform)) {
        pathCount_ = 0;
    } else {
        std::vector<TevObjectPath> paths;
        if (routines.blockReferencePaths(ownerId(), paths))
            for (const TevObjectPath& p : paths)
                if (p.transformOrIdentity().isEqualTo(xform)) key = p;
    }
    auto at = dependents_.find(key);
    if (at != dependents_.end()) {
        tevbPushDependentPaths(at->second, v);
        if (erased) return;
        dependents_.erase(at);
    } else if (erased) {
        return;
    }
    if (!planGraphicsFlag_) {
        if (!tevbBodyCacheEnabled() || tevbOpeningDrawing()) {
            std::vector<TevObjectPath> found;
            if (routines.findNeighbours(found, ownerId(), v, xform) == Zkad::eOk) {
                if (!tevbOpeningDrawing() && pathCount_ == 0) {
                    // Reached from a draw: the neighbours are opened only to drop their plan
                    // lines, which is no edit of theirs, so it records nothing to undo.
                    UnrecordedScope unrecorded(found);
                    routines.touchXrefBlockReferences(found, v);
                }
                dependents_[key] = std::move(found);
            }
        } else {
            routines.addPendingObject(
                pathCount_ == 0 || key.leaf.isNull() ? TevObjectPath(ownerId()) : key);
        }
    }
    graphicsChanged_ = false;
}

void TevbImpMvPartBase::refreshNeighboursAfterUndo() {
    auto at = dependents_.find(TevObjectPath());
    if (at != dependents_.end()) tevbPushDependentPaths(at->second, ZkGeVector3d::kZAxis);
}

// ---------------------------------------------------------------------------------------------
// Drawing

Zkad::ErrorStatus TevbImpMvPartBase::drawHaloedGraphics(TevDrawContext* context, bool hidden) {
    if (!context) return Zkad::eInvalidInput;
    if (context->isReducedDetail() && hidden) return Zkad::eOk;
    const bool lifted = services() && services()->drawModeOverride;
    tevbSetHaloedLinesDrawn();
    ZkGeMatrix3d q;
    if (pathCount_ != 0) {
        q = context->modelTransform();
        if (pathCount_ == -1) pathCount_ = isIdentity(q) ? 0 : 1;
        if (pathCount_ > 0 && context->isReducedDetail()) resetCells();
    }
    // The lines are built where q places the part: the view is taken into that frame (the
    // world's through the reference's transform, the block's own under the identity).
    const ZkGeVector3d inModel = context->viewDirectionInModel();
    ZkGeVector3d v = q * inModel;
    v = v.isZeroLength() ? inModel : v.normal();
    // Under the draw-mode override the lines are lifted back to the part's own depth.
    TevbViewPlaneLift lift;
    if (lifted) lift = tevbViewPlaneLift(q * location(), v, context->database());
    bool owned = false;
    TevbHaloedLines* lines = buildHaloedLineGraphics(context, v, q, owned);
    if (!lines) return Zkad::eInvalidInput;
    if (pathCount_ != 0) context->pushModelTransform(q.inverse());
    const ZkGeVector3d unit = v.normal();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const TevbHaloedLine* line = lines->lineAt(i);
        if (!line || line->pointCount() < 2 || line->isFlag0Set() != hidden) continue;
        std::vector<ZkGePoint3d> points = line->points();
        if (lifted) {
            const double shift = hidden ? lift.depth + lift.nudge : lift.depth;
            for (ZkGePoint3d& p : points)
                p = p + unit * shift;
        }
        context->drawPolyline(points);
    }
    if (pathCount_ != 0) context->popModelTransform();
    // The lines are placed through the block-reference path already (the path's transform taken
    // off above); the view blocks' other entities are placed by the part alone, so they are drawn
    // under the path's transform, where the representations draw them.
    Zkad::ErrorStatus es = Zkad::eOk;
    if (!hidden && lines->lineCount() > 0 && !context->isReducedDetail())
        es = drawViewBlockTexts(context, inModel);
    if (!owned) delete lines;
    return es;
}

Zkad::ErrorStatus TevbImpMvPartBase::drawViewBlockTexts(TevDrawContext* context,
                                                        const ZkGeVector3d& v) {
    const ZkGeMatrix3d m = placement();
    const double s = partAnnotationScale();
    if (getStyleId().isNull()) return Zkad::eOk;
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    const TevbDbMvPartBaseDef& cdef = *def;
    TevbViewBlockMap selection;
    const Zkad::ErrorStatus es = cdef.collectViewRepViewBlockMap(
        viewIndexOf(v, m, normal()), tevbText(kTevbTwoLineName), selection);
    // Seen from above, the blocks' entities lie on the view plane through the world's origin,
    // where the haloed lines lie: the plan and the height are the world's, through whatever block
    // references the part is seen (the context's transform beneath the part).
    const ZkGeMatrix3d beneath = context->modelTransform();
    const bool plan = context->viewDirection().isEqualTo(ZkGeVector3d::kZAxis);
    for (const auto& entry : selection) {
        const TevbMvPartViewDef* view = cdef.getViewDef(entry.first);
        if (!view || entry.second.isNull()) continue;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(entry.second, ZkDb::kForRead);
        if (!block) continue;
        const std::vector<ZkDbObjectId> ids = block->entityIds();
        const ZkGePoint3d origin = block->origin();
        block.close();
        ZkGeMatrix3d w =
            tevbViewBlockPlacement(m, tevbViewBlockScale(*view, s, getScale()), origin);
        if (plan) {
            ZkGePoint3d o;
            ZkGeVector3d x, y, z;
            (beneath * w).getCoordSystem(o, x, y, z);
            ZkGeVector3d down(0.0, 0.0, -o.z);
            down.transformBy(beneath.inverse());
            w = ZkGeMatrix3d::translation(down) * w;
        }
        context->pushModelTransform(w);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            if (!entity || inHaloedLines(entity.object())) continue;
            if ((ZkDbText::cast(entity.object()) || ZkDbMText::cast(entity.object())) &&
                tevbDrawTurnedText(context, entity.object(), w, view->keepsTextHorizontal(),
                                   view->keepsTextReadable(), nullptr))
                continue;
            context->drawEntity(entity.object());
        }
        context->popModelTransform();
    }
    def->close();
    return es;
}
