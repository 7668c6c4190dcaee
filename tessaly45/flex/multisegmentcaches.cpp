// The view graphics of a multi-segment chain: its haloed lines per kind for a view, the cells
// they are kept in (the member's own plan graphics and the plan cache of the graphics shown
// through a block reference), and the drawing of lines and bodies into a draw context.

#include "tessaly45/family/cachekey.h"
#include "tessaly45/flex/multisegment.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedcurves.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/haloroutines.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool isPlanView(const ZkGeVector3d& view) {
    return !view.isZeroLength() && view.isCodirectionalTo(ZkGeVector3d::kZAxis);
}

bool isIdentity(const ZkGeMatrix3d& m) {
    return m.isEqualTo(ZkGeMatrix3d::kIdentity);
}

// The member's own plan cell code of a kind: 21 kind 1, 22 kind 0 without offset, 23 kind 0
// with a lining, 24 kind 2, 25 the pattern; -1 for the rest. The insulation outline shares no
// cell with the plain one (their keys would be alike), so it is built each time.
int ownCode(int kind, double offset) {
    switch (kind) {
    case 1:
        return 21;
    case 0:
        return tevbIsZero(offset) ? 22 : (offset < 0.0 ? 23 : -1);
    case 2:
        return 24;
    case TevbImpMultiSegment::kPatternKind:
        return 25;
    default:
        return -1;
    }
}

// The plan-cache code of a kind: 15 kind 1, 16 kind 0 with insulation, 17 with a lining, 18
// kind 2, 19 the outline, 20 the pattern; -1 for the rest (kind 0 without offset).
int nestedCode(int kind, double offset) {
    switch (kind) {
    case 1:
        return 15;
    case 0:
        return offset > kTevbTolerance ? 16 : (offset < -kTevbTolerance ? 17 : -1);
    case 2:
        return 18;
    case TevbImpMultiSegment::kOutlineKind:
        return 19;
    case TevbImpMultiSegment::kPatternKind:
        return 20;
    default:
        return -1;
    }
}

// The key of a plan cell: the chain, the cell's code and the block reference's matrix the lines
// were made in (what they read is their record).
TevCacheKey graphicsKey(const TevbImpMultiSegment& chain, int code, const ZkGeMatrix3d& placed) {
    return tevbPlacedCellKey(
        tevbCacheKey(chain,
                     {TevCacheKeyValue::of(
                          static_cast<long long>(static_cast<int32_t>(chain.ownerId().handle()))),
                      TevCacheKeyValue::of(0.0), TevCacheKeyValue::of(static_cast<double>(code))}),
        placed);
}

void drawLines(TevDrawContext& context, const TevbHaloedLines& lines, bool hidden,
               const ZkGeVector3d& lift) {
    for (int i = 0; i < lines.lineCount(); ++i) {
        const TevbHaloedLine* line = lines.lineAt(i);
        if (!line || line->isFlag0Set() != hidden || line->pointCount() < 2) continue;
        std::vector<ZkGePoint3d> points = line->points();
        if (!lift.isZeroLength())
            for (ZkGePoint3d& p : points)
                p += lift;
        context.drawPolyline(points);
    }
}

// Remembers the services' draw-mode override and sets it until the scope ends.
class DrawModeOverride {
public:
    DrawModeOverride() : state_(tevbServiceState()) {
        if (!state_) return;
        was_ = state_->drawModeOverride;
        state_->drawModeOverride = true;
    }
    ~DrawModeOverride() {
        if (state_) state_->drawModeOverride = was_;
    }
    DrawModeOverride(const DrawModeOverride&) = delete;
    DrawModeOverride& operator=(const DrawModeOverride&) = delete;
    bool wasOn() const { return was_; }

private:
    TevbServiceState* state_;
    bool was_ = false;
};

} // namespace

int TevbImpMultiSegment::haloedCellOf(int code) {
    for (size_t k = 0; k < kFiledHaloedCodes.size(); ++k)
        if (kFiledHaloedCodes[k] == code) return kFiledHaloedCells[k];
    return -1;
}

int32_t TevbImpMultiSegment::haloedPattern(double& spacing) const {
    spacing = 0.0;
    return -1;
}

void TevbImpMultiSegment::resetPlanCache(const ZkGeVector3d& viewDirection) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) ||
        tevbServiceMode(&TevbServiceState::openingDrawing))
        return;
    graphicsChanged_ = true;
    resetPlanCacheCells();
}

void TevbImpMultiSegment::enablePlanCache() {
    if (planCacheState_ <= 0) planCacheState_ = 1;
}

bool TevbImpMultiSegment::isPlanCacheEnabled() {
    return planCacheState_ > 0;
}

void TevbImpMultiSegment::resetHaloView19() {
    cell(haloedCellOf(19)).invalidate();
}

void TevbImpMultiSegment::resetPatternCells() {
    graphicsChanged_ = true;
    for (int code : {20, 25})
        cell(haloedCellOf(code)).invalidate();
}

TevbHaloedLines* TevbImpMultiSegment::getHaloedLines(const ZkGeVector3d& view, bool& fromCache,
                                                     int kind, const ZkGeMatrix3d& m, bool split,
                                                     double offset) {
    fromCache = false;
    if (view.isZeroLength() || kind == kOutlineKind) return nullptr;
    bool plan = isPlanView(view);
    // Shown through several block references the member keeps no plan graphics of its own:
    // one set of lines cannot serve them all.
    tevbRecountBlockReferencePaths(ownerId(), m, planCacheState_);
    if (planCacheState_ > 1) {
        for (int code : {21, 22, 23, 24, 25})
            cell(haloedCellOf(code)).invalidate();
        plan = false;
    }
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const int code = plan ? ownCode(kind, offset) : -1;
    const int index = code >= 0 ? haloedCellOf(code) : -1;
    const TevCacheKey key = graphicsKey(*this, code, m);
    if (index >= 0) {
        if (TevbHaloedLines* held = tevbHeldHaloedLines(cell(index), key)) {
            if (split && kind != kPatternKind && held->otherLineCount() <= 1) held->splitAtHalos();
            fromCache = true;
            return held;
        }
    }

    const bool placed = !isIdentity(m);
    auto lines = std::make_unique<TevbHaloedLines>();
    lines->setDatabase(db);
    Zkad::ErrorStatus es = Zkad::eOk;
    if (kind == kPatternKind) {
        double spacing = 0.0;
        const int32_t pattern = haloedPattern(spacing);
        // A zero spacing is the drawing's annotation scale.
        if (tevbIsZero(spacing)) spacing = tevbAnnotationScaleOf(db);
        const TevProfile* profile = getStartProfile(0);
        double width = 0.0;
        if (profile) {
            const ZkGeBoundBlock2d box = profile->extents();
            width = std::fabs(box.getMaxPoint().x - box.getMinPoint().x);
        }
        std::vector<ZkGePoint3d> flat, path;
        es = pattern < 0 ? Zkad::eInvalidInput : getSamplePolyline(flat, view, m);
        // The 3d path: the same samples without the projection (a smooth path's are the points
        // its solid is swept along).
        if (es == Zkad::eOk && getSmoothDrawnPath(path)) {
            path.erase(std::unique(path.begin(), path.end(),
                                   [](const ZkGePoint3d& a, const ZkGePoint3d& b) {
                                       return zkgeSamePoint(a, b);
                                   }),
                       path.end());
        }
        for (int32_t i = 0; es == Zkad::eOk && path.empty() && i < getSegmentCount(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c = getSegmentGeCurve(i);
            if (!c) continue;
            ZkGeInterval range;
            c->getInterval(range);
            std::vector<ZkGePoint3d> samples;
            std::vector<double> params;
            c->getSamplePoints(range.lowerBound(), range.upperBound(),
                               0.01 * tevbUnitToleranceFactor(db), samples, params);
            for (const ZkGePoint3d& p : samples)
                if (path.empty() || !zkgeSamePoint(path.back(), p)) path.push_back(p);
        }
        if (es == Zkad::eOk && path.size() >= 2) {
            if (placed) {
                for (ZkGePoint3d& p : flat)
                    p.transformBy(m);
                for (ZkGePoint3d& p : path)
                    p.transformBy(m);
            }
            ZkDb3dPolyline path3d(path);
            ZkDb3dPolyline planePath(flat);
            double tolerance = 0.01 * tevbUnitToleranceFactor(db);
            es = tevbAddFlexPatternLines(lines.get(), &path3d, &planePath, view, spacing, width,
                                         tolerance, pattern, 0.0, 0.0);
        } else if (es == Zkad::eOk) {
            es = Zkad::eInvalidInput;
        }
    } else {
        // The outline comes from the kind's whole solid. (The united view body lays the
        // pieces it sees flat as facet sheets, whose edges the solid's lines would miss.) The
        // lines are found on the solid in the chain's own frame, seen along the view taken into
        // that frame, and carried out: found on the solid placed far from the origin, which of
        // its edges seen edge-on show, and how far, turned on the round-off of the coordinates.
        // A placement that is no turn and move (a scaled or mirrored reference) places the
        // solid first.
        const ZkGeMatrix3d toView = placed ? m * placement() : placement();
        const bool ownFrame = toView.isUniScaledOrtho() && toView.det() > 0.0;
        TevbAcisBody solid;
        if (kind == 1)
            es = getSolidBodyInOwnFrame(solid, 1);
        else if (kind == 2)
            es = hasFlaggedSegments() ? getSolidBodyInOwnFrame(solid, 2) : Zkad::eInvalidInput;
        else if (kind == 0 && tevbIsZero(offset))
            es = getSolidBodyInOwnFrame(solid, 0);
        else if (kind == 0 && offset > 0.0)
            es = tevbIsZero(insulation_) ? Zkad::eInvalidInput
                                         : getSolidInsulationBodyInOwnFrame(solid);
        else if (kind == 0)
            es = tevbIsZero(lining_) ? Zkad::eInvalidInput : getSolidLiningBodyInOwnFrame(solid);
        else
            es = Zkad::eInvalidInput;
        if (es == Zkad::eOk && solid.isNull()) es = Zkad::eInvalidInput;
        ZkGeVector3d ownView;
        if (es == Zkad::eOk && ownFrame) {
            ownView = tevbViewInFrame(view, toView);
            if (ownView.isZeroLength()) es = Zkad::eInvalidInput;
        }
        if (es == Zkad::eOk) {
            if (ownFrame) {
                solid.getHaloedLines(lines.get(), ownView, db, true, true, false);
                tevbCarryHaloedLines(*lines, toView, ownView, view);
            } else {
                solid.transformBy(toView);
                solid.getHaloedLines(lines.get(), view, db, true, true, false);
            }
            // The reference point: the chain's first vertex on the view plane.
            std::vector<ZkGePoint3d> vertices;
            if (getVertices(vertices, false) == Zkad::eOk && !vertices.empty()) {
                ZkGePoint3d p = vertices.front();
                if (placed) p.transformBy(m);
                const ZkGeVector3d v = view.normal();
                lines->addPoint(p - v * v.dotProduct(p.asVector()));
            }
        }
    }
    if (es != Zkad::eOk || lines->lineCount() == 0) {
        if (index >= 0) cell(index).invalidate();
        return nullptr;
    }
    lines->setViewDirection(view);
    lines->setComputed(true);
    if (split && kind != kPatternKind && !isSmoothPath() && !isSolidUnion()) {
        // The split's outline replaces the solid's: the neighbours' inside test counts
        // crossings with one outline, not two.
        lines->deleteOtherLines();
        lines->splitAtHalos();
    }
    if (index >= 0) {
        lastViewDirection_ = view;
        graphicsChanged_ = true;
        if (tevbStoreHaloedLines(cell(index), key, lines.get())) {
            fromCache = true;
            return lines.release();
        }
    }
    return lines.release();
}

TevbHaloedLines* TevbImpMultiSegment::getNestedHaloedLines(TevDrawContext* context,
                                                           const ZkGeVector3d& view, int kind,
                                                           const ZkGeMatrix3d& m, double offset,
                                                           bool& fromCache) {
    fromCache = false;
    if (view.isZeroLength()) return nullptr;
    const bool planView = isPlanView(view);
    bool plan = planView;
    tevbRecountBlockReferencePaths(ownerId(), m, planCacheState_);
    if (planCacheState_ > 1) {
        resetPlanCacheCells();
        plan = false;
    }
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const int code = plan ? nestedCode(kind, offset) : -1;
    const int index = code >= 0 ? haloedCellOf(code) : -1;
    const TevCacheKey key = graphicsKey(*this, code, m);
    if (index >= 0)
        if (TevbHaloedLines* held = tevbHeldHaloedLines(cell(index), key)) {
            fromCache = true;
            return held;
        }

    auto make = [&]() -> std::unique_ptr<TevbHaloedLines> {
        auto lines = std::make_unique<TevbHaloedLines>();
        lines->setDatabase(db);
        lines->setViewDirection(view);
        if (kind == kOutlineKind) {
            // The member's outline graphics, cut at the labels laid along it, and its path.
            std::vector<std::unique_ptr<ZkGeCurve3d>> outline;
            if (tevbCutCurvesAtLabels(context, ownerObject(), outline, false, false, false) !=
                Zkad::eOk)
                outline.clear();
            std::vector<ZkGeCurve3d*> curves;
            for (std::unique_ptr<ZkGeCurve3d>& c : outline)
                curves.push_back(c.release());
            for (int32_t i = 0; i < getSegmentCount(); ++i)
                if (std::unique_ptr<ZkGeCurve3d> c = getSegmentGeCurve(i))
                    curves.push_back(c.release());
            double tolerance = 0.01 * tevbUnitToleranceFactor(db);
            lines->addCurves(curves, m, tolerance);
        } else {
            bool owned = false;
            TevbHaloedLines* got = getHaloedLines(view, owned, kind, m, false, offset);
            if (got) {
                lines->copyFrom(*got);
                lines->deleteOtherLines();
                if (!owned) delete got;
            }
        }
        if (lines->lineCount() == 0) {
            if (index >= 0) cell(index).invalidate();
            return nullptr;
        }
        const TevbServiceState* state = tevbServiceState();
        if (!state || !state->haloedCacheMode) {
            lines->setTransientContext(context);
            lines->computeHalos();
            lines->setTransientContext(nullptr);
        }
        graphicsChanged_ = false;
        if (extentsStale_) refreshNestedDisplays();
        return lines;
    };
    // Seen along any other view, the lines are kept with what they read among the few sets the
    // member keeps for other views, and the caller gets a copy of its own (the draw that goes on
    // with the lines may keep another set or drop them); in plan only the cells keep them (none
    // through two or more block references).
    if (index < 0 && !planView)
        return viewLines().copiedOrMade(tevbViewLinesKey(*this, offset, kind, m, view), ownerId(),
                                        make);
    std::unique_ptr<TevbHaloedLines> lines = make();
    if (!lines) return nullptr;
    if (index >= 0 && tevbStoreHaloedLines(cell(index), key, lines.get())) fromCache = true;
    return lines.release();
}

// ---------------------------------------------------------------------------------------------
// The displays that show the member

void TevbImpMultiSegment::updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path,
                                          int flag) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) ||
        tevbServiceMode(&TevbServiceState::openingDrawing))
        return;
    const bool throughPath = path.hasContainers();
    const TevObjectPath key = throughPath ? path : TevObjectPath();
    if (flag != 0) {
        tevbReleaseDependentPaths(dependents_, key);
        return;
    }
    if (tevbBodyCacheEnabled()) return;
    ZkGeMatrix3d xform = ZkGeMatrix3d::kIdentity;
    if (planCacheState_ != 0 && throughPath && path.getTransform(xform) != Zkad::eOk)
        xform = ZkGeMatrix3d::kIdentity;
    tevbRecordDependentPaths(dependents_, key, ownerId(), viewDirection, xform,
                             path.leaf.isNull() ? TevObjectPath(ownerId()) : path);
}

void TevbImpMultiSegment::updateNestedDisplays(const ZkGeVector3d& viewDirection,
                                               const TevObjectPath&) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) ||
        tevbServiceMode(&TevbServiceState::openingDrawing) || !tevbBodyCacheEnabled())
        return;
    bool stale = false;
    for (int code = 15; code <= 20 && !stale; ++code)
        stale = cell(haloedCellOf(code)).getState() != TevCacheCell::kCurrent;
    if (!stale) return;
    const TevbMemberHaloRoutines& routines = tevbMemberHaloRoutines();
    std::vector<TevObjectPath> paths;
    if (routines.blockReferencePaths(ownerId(), paths) && !paths.empty())
        routines.addPendingPaths(paths);
}

void TevbImpMultiSegment::refreshNestedDisplays() {
    std::vector<TevObjectPath> paths;
    for (const auto& entry : dependents_)
        for (const TevObjectPath& p : entry.second)
            if (p.leaf.isValid()) paths.push_back(p);
    tevbPushDependentPaths(paths, ZkGeVector3d::kZAxis);
}

TevbHaloedLines* TevbImpMultiSegment::getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                            bool& fromCache, ZkGeMatrix3d xform,
                                                            int32_t mode) {
    return getHaloedLines(viewDirection, fromCache, 1, xform, mode != 0, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

ZkGeMatrix3d TevbImpMultiSegment::settledBlockTransform(const TevDrawContext& context) {
    const ZkGeMatrix3d& m = context.blockReferenceMatrix();
    if (planCacheState_ < 0) planCacheState_ = isIdentity(m) ? 0 : 1;
    // With the plan cache off the lines are built where the member lies in its block and the
    // reference's own transform carries them; the plan cells then serve every reference alike.
    return planCacheState_ != 0 ? m : ZkGeMatrix3d::kIdentity;
}

Zkad::ErrorStatus TevbImpMultiSegment::drawHaloedLines(TevDrawContext* context, int kind,
                                                       bool visible, double offset) {
    if (!context) return Zkad::eInvalidInput;
    const bool modelView = context->viewKind() == kTevViewKindModel;
    if (modelView && (kind == 0 || visible)) return Zkad::eOk;
    tevbSetHaloedLinesDrawn();
    DrawModeOverride scope;
    const ZkGeMatrix3d m = settledBlockTransform(*context);
    // The lines are built where m places the member: the view is taken into that frame (the
    // world's when m is the reference's transform, the block's own when it is the identity).
    // Where m is the whole transform the member is drawn through, the lines lie in the world
    // and take the world's view as it is: carried into the block and back, it comes back a
    // rounding off, and the kernel's hidden-line pass, where two edges or faces of the body
    // coincide (the caps of neighbouring segments), may class a stretch otherwise for it.
    ZkGeVector3d view = context->viewDirection().normal();
    if (!m.isEqualTo(context->modelTransform())) {
        view = m * context->viewDirectionInModel();
        view = view.isZeroLength() ? context->viewDirection() : view.normal();
    }
    if (planCacheState_ > 0 && modelView)
        for (int code = 15; code <= 24; ++code)
            cell(haloedCellOf(code)).invalidate();
    // Under the draw-mode override the lines are lifted along the view by the member's
    // distance from the view plane, so that they lie where the member does.
    ZkGeVector3d lift;
    if (scope.wasOn()) {
        const ZkGeVector3d v = view.normal();
        const ZkGePoint3d at = location();
        const double d = v.dotProduct(at.asVector());
        lift = v * d;
    }
    bool fromCache = false;
    TevbHaloedLines* lines = getNestedHaloedLines(context, view, kind, m, offset, fromCache);
    if (!lines) {
        if (visible || kind != 1) return Zkad::eOk;
        // No lines of the own outline: the outline graphics, cut at the labels laid along it,
        // stand in for them, or, when those cannot be had, the segments' curves.
        std::vector<std::unique_ptr<ZkGeCurve3d>> outline;
        const Zkad::ErrorStatus es =
            tevbCutCurvesAtLabels(context, ownerObject(), outline, true, false, false);
        if (es == Zkad::eOk) return es;
        // The curves lie where the member does in its block; the reference carries them.
        for (int32_t i = 0; i < getSegmentCount(); ++i)
            if (std::unique_ptr<ZkGeCurve3d> c = getSegmentGeCurve(i)) context->drawCurve(*c);
        return es;
    }
    // Lines placed by m are drawn back out of the reference's transform.
    const bool placed = !isIdentity(m);
    if (placed) context->pushModelTransform(m.inverse());
    drawLines(*context, *lines, visible, lift);
    if (placed) context->popModelTransform();
    if (!fromCache) delete lines;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::drawOwnHaloedLines(TevDrawContext* context, bool visible) {
    return drawHaloedLines(context, 1, visible, 0.0);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawInsulationHaloedLines(TevDrawContext* context,
                                                                 bool visible) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawHaloedLines(context, 0, visible, insulation_);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawLiningHaloedLines(TevDrawContext* context,
                                                             bool visible) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawHaloedLines(context, 0, visible, -lining_);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawFlaggedHaloedLines(TevDrawContext* context,
                                                              bool visible) {
    if (!hasFlaggedSegments()) return Zkad::eOk;
    return drawHaloedLines(context, 2, visible, 0.0);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawNestedOutline(TevDrawContext* context, bool visible) {
    return drawHaloedLines(context, kOutlineKind, visible, 0.0);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawFlexPattern(TevDrawContext* context, bool visible) {
    return drawHaloedLines(context, kPatternKind, visible, 0.0);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawBody(TevDrawContext* context, int kind, double offset) {
    if (!context) return Zkad::eInvalidInput;
    const TevbServiceState* state = tevbServiceState();
    const bool overrideOn = state && state->drawModeOverride;
    if (context->viewKind() == kTevViewKindModel || overrideOn) {
        TevbAcisBody solid;
        Facetmodeler::Body facet;
        bool solidMade = false, facetMade = false;
        const Zkad::ErrorStatus es =
            buildUnitedBody(solid, solidMade, facet, facetMade, kind, offset);
        if (facetMade) context->drawFacetBody(facet);
        if (solidMade) {
            auto drawn = std::make_unique<TevbAcisBody>();
            if (drawn->takeBody(&solid) == Zkad::eOk) tevbDrawAcisBody(context, drawn.release());
        }
        return es;
    }
    const ZkGeMatrix3d m = settledBlockTransform(*context);
    bool fromCache = false;
    TevbHaloedLines* lines =
        getHaloedLines(ZkGeVector3d::kZAxis, fromCache, kind, m, false, offset);
    if (!lines) return Zkad::eInvalidInput;
    const bool placed = !isIdentity(m);
    if (placed) context->pushModelTransform(m.inverse());
    drawLines(*context, *lines, false, ZkGeVector3d());
    if (placed) context->popModelTransform();
    if (!fromCache) delete lines;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::drawOwnBody(TevDrawContext* context) {
    return drawBody(context, 1, 0.0);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawInsulationBody(TevDrawContext* context) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawBody(context, 0, insulation_);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawLiningBody(TevDrawContext* context) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawBody(context, 0, -lining_);
}
