// The graphics caches of a straight run: its plan view bodies and haloed lines in cells 20 to
// 36, the rules that empty them, the haloed-line drawing the run entity forwards, and the record
// of the neighbours whose haloed lines took the run into account.

#include "tessaly45/run/runcaches.h"
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodyprojection.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segment.h"
#include "tevbase/curvetools.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/curve3d.h"
#include "zk/rx/dictionary.h"

#include <cmath>
#include <exception>
#include <memory>

namespace {

// The run whose own lines along a view other than the plan are being made for its kept sets
// (TevbImpSegment::getHaloedLines asks itself for them once more, without keeping them).
thread_local const TevbImpSegment* tMakingKeptOwnLines = nullptr;

// The code of a run's own lines of a kind among the sets it keeps for other views, apart from
// the codes of its haloed lines (the kinds themselves).
constexpr long long kKeptOwnLinesCode = 300;
// The code of a run's own lines of a kind with the outline of its whole solid (a run with end
// parts, for its neighbours' halos) among those sets.
constexpr long long kKeptOutlinedLinesCode = 310;

// ---------------------------------------------------------------------------------------------
// Cells

// The cells of the plan lines, the nested plan lines and the view bodies, with their codes.
constexpr int kNestedCells[] = {28, 32, 34, 30, 36};
constexpr int kPlanCells[] = {29, 33, 35, 31};

struct CellCode {
    int cell = -1;
    long long code = 0;
};

// The plan-lines cell of a request: kind 1, kind 2, kind 0 without offset or with a lining;
// none for any other (kind 0 with insulation is computed every time).
CellCode planCell(int kind, double offset) {
    if (kind == kTevbRunBodyOwn) return {29, 20};
    if (kind == kTevbRunBodyEnds) return {31, 23};
    if (kind == kTevbRunBodyWhole && tevbIsZero(offset)) return {33, 21};
    if (kind == kTevbRunBodyWhole && offset < 0.0) return {35, 22};
    return {};
}

// The nested plan-lines cell of a request; kind 1 and kind 0 without offset share one.
CellCode nestedCell(int kind, double offset) {
    if (kind == kTevbRunBodyOwn || (kind == kTevbRunBodyWhole && tevbIsZero(offset)))
        return {28, 15};
    if (kind == kTevbRunBodyWhole) return offset > 0.0 ? CellCode{32, 16} : CellCode{34, 17};
    if (kind == kTevbRunBodyEnds) return {30, 18};
    if (kind == kTevbRunOutlineKind) return {36, 19};
    return {};
}

// The facet and the solid view-body cells of a request.
bool viewBodyCells(int kind, double offset, CellCode& facet, CellCode& solid) {
    switch (kind) {
    case kTevbRunBodyOwn:
        facet = {20, 5};
        solid = {24, 8};
        return true;
    case kTevbRunBodyWhole:
        if (offset >= 0.0 || tevbIsZero(offset)) {
            facet = {21, 6};
            solid = {25, 9};
        } else {
            facet = {22, 7};
            solid = {26, 10};
        }
        return true;
    case kTevbRunBodyEnds:
        facet = {23, 13};
        solid = {27, 14};
        return true;
    default:
        return false;
    }
}

// The lines a cell holds for key, when it holds any.
TevbHaloedLines* heldLines(TevCacheCell& cell, const TevCacheKey& key) {
    auto* storage = TevbStorageHaloedLines::cast(cell.heldFor(key));
    TevbHaloedLines* lines = storage ? storage->haloedLines() : nullptr;
    return lines && lines->lineCount() > 0 ? lines : nullptr;
}

bool isPlanView(const ZkGeVector3d& view) {
    return !view.isZeroLength() && view.isCodirectionalTo(ZkGeVector3d::kZAxis);
}

bool isIdentity(const ZkGeMatrix3d& m) {
    return m.isEqualTo(ZkGeMatrix3d::kIdentity);
}

// The matrix a run's lines are built in for a draw through the block reference blockRef: the
// reference's own while the run counts as seen through references (count not 0), else none, the
// draw context placing the lines with the reference then. The draw takes the lines back out of
// the drawing by the same matrix, never by one they were not built in.
ZkGeMatrix3d linesPlacement(int32_t count, const ZkGeMatrix3d& blockRef) {
    return count != 0 && !isIdentity(blockRef) ? blockRef : ZkGeMatrix3d::kIdentity;
}

// The drawn lines of a set as polylines: its visible lines, or with hidden set its hidden ones.
bool drawLines(TevDrawContext& context, const TevbHaloedLines& lines, bool hidden) {
    bool drawn = false;
    for (int i = 0; i < lines.lineCount(); ++i) {
        const TevbHaloedLine* line = lines.lineAt(i);
        if (!line || line->pointCount() < 2 || line->isFlag0Set() != hidden) continue;
        drawn = context.drawPolyline(line->points()) || drawn;
    }
    return drawn;
}

// Draws a set's visible (or, with hidden set, hidden) lines, built in placement (the block
// reference's matrix, or the identity for lines in the run's own coordinates), through a context
// that places the block reference, and lets go of a set the cache does not hold (not fromCache).
// 3 without lines.
Zkad::ErrorStatus drawUnplacedLines(TevDrawContext& context, TevbHaloedLines* lines, bool fromCache,
                                    const ZkGeMatrix3d& placement, bool hidden) {
    if (!lines) return Zkad::eInvalidInput;
    const bool placed = !isIdentity(placement);
    if (placed) context.pushModelTransform(placement.inverse());
    drawLines(context, *lines, hidden);
    if (placed) context.popModelTransform();
    if (!fromCache) delete lines;
    return Zkad::eOk;
}

// Keeps a copy of the solid in the cell (one that caches nothing drops it).
void keepSolidCopy(TevCacheCell& cell, const TevbAcisBody& solid) {
    std::unique_ptr<TevbAcisBody> copy(solid.clone());
    if (!copy) return;
    auto storage = std::make_unique<TevbStorageAcisBody>();
    storage->setBody(copy.release());
    cell.store(storage.release());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Invalidation

void TevbImpSegment::resetPlanCells() {
    for (int c : kPlanCells)
        cells_[static_cast<size_t>(c)].invalidate();
}

void TevbImpSegment::resetNestedCells() {
    for (int c : kNestedCells)
        cells_[static_cast<size_t>(c)].invalidate();
}

void TevbImpSegment::resetConnectionCache() {
    cells_[kTevbRunLastHaloedCell].invalidate();
}

void TevbImpSegment::invalidateCache() {
    resetCells(0, kTevbRunFirstHaloedCell - 1);
    extentsStale_ = true;
    // The plan lines may have come from the drawing file: they stay while it is being opened.
    if (tevbServiceMode(&TevbServiceState::openingDrawing)) return;
    graphicsChanged_ = true;
    if (planCacheCount_ != 0) planCacheCount_ = -1;
    resetCells(kTevbRunFirstHaloedCell, kTevbRunLastHaloedCell);
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0),
                    ZkGeVector3d(0, 0, 1));
}

void TevbImpSegment::dropPlacedCaches() {
    graphicsChanged_ = true;
    resetCells(kTevbRunOwnFacetCell, kTevbRunLastHaloedCell);
}

Zkad::ErrorStatus TevbImpSegment::setScale(const ZkGeScale3d& scale) {
    if (tevSameValue(scale, this->scale())) return Zkad::eOk;
    dropPlacedCaches();
    return TevbImpBuildingServiceMember::setScale(scale);
}

Zkad::ErrorStatus TevbImpSegment::setNormal(const ZkGeVector3d& normal) {
    if (!normal.isZeroLength() && normal.normal() == this->normal()) return Zkad::eOk;
    dropPlacedCaches();
    return TevbImpBuildingServiceMember::setNormal(normal);
}

void TevbImpSegment::setPlacementOption() {
    for (int c : {28, 32, 34, 30})
        if (cells_[static_cast<size_t>(c)].get()) return;
    resetCells(kTevbRunOwnFacetCell, kTevbRunFirstHaloedCell - 1);
    if (!tevbServiceMode(&TevbServiceState::openingDrawing))
        resetCells(kTevbRunFirstHaloedCell, kTevbRunLastHaloedCell);
}

void TevbImpSegment::resetPlanCache(const ZkGeVector3d& viewDirection) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) ||
        tevbServiceMode(&TevbServiceState::openingDrawing))
        return;
    planGraphicsStored_ = true;
    resetNestedCells();
}

void TevbImpSegment::enablePlanCache() {
    if (planCacheCount_ <= 0) planCacheCount_ = 1;
}

bool TevbImpSegment::isPlanCacheEnabled() {
    return planCacheCount_ > 0;
}

void TevbImpSegment::determinePlanCacheCount(const ZkGeMatrix3d& blockRef) {
    if (planCacheCount_ == -1) planCacheCount_ = isIdentity(blockRef) ? 0 : 1;
}

bool TevbImpSegment::countBlockReferencePaths(std::vector<TevObjectPath>* paths) {
    std::vector<TevObjectPath> found;
    if (!tevbRunHaloRoutines().blockReferencePaths(ownerId(), found)) return false;
    if (paths) *paths = std::move(found);
    return true;
}

// ---------------------------------------------------------------------------------------------
// View bodies

Zkad::ErrorStatus TevbImpSegment::buildViewBodies(std::unique_ptr<TevbAcisBody>& solid,
                                                  bool& solidMade, Facetmodeler::Body& facet,
                                                  bool& facetMade, int kind, double offset,
                                                  bool keepSolid, bool inOwnFrame) {
    solidMade = facetMade = false;
    solid.reset();
    facet.init();
    CellCode facetCell, solidCell;
    if (!viewBodyCells(kind, offset, facetCell, solidCell)) return Zkad::eInvalidInput;
    TevCacheCell& fc = cell(facetCell.cell);
    TevCacheCell& sc = cell(solidCell.cell);
    const TevCacheKey facetKey = tevbGraphicsCellKey(*this, offset, facetCell.code);
    const TevCacheKey solidKey = tevbGraphicsCellKey(*this, offset, solidCell.code);
    // The cells keep the bodies placed: bodies in the own frame are neither read nor kept.
    const bool facetCurrent =
        !inOwnFrame && fc.getState() == TevCacheCell::kCurrent && fc.hasKey(facetKey);
    const bool solidCurrent =
        !inOwnFrame && sc.getState() == TevCacheCell::kCurrent && sc.hasKey(solidKey);
    if (facetCurrent || solidCurrent) {
        if (auto* stored = TevStorageFacetBody::cast(facetCurrent ? fc.get() : nullptr)) {
            if (stored->body() && !stored->body()->isEmpty()) {
                facet = *stored->body();
                facetMade = true;
            }
        }
        if (auto* stored = TevbStorageAcisBody::cast(solidCurrent ? sc.get() : nullptr)) {
            if (stored->body()) {
                solid = std::make_unique<TevbAcisBody>();
                if (solid->copyFrom(stored->body()) == Zkad::eOk)
                    solidMade = true;
                else
                    solid.reset();
            }
        }
        return Zkad::eOk;
    }
    if (!inOwnFrame) {
        fc.reset(facetKey);
        sc.reset(solidKey);
    }

    auto built = std::make_unique<TevbAcisBody>();
    bool solidPiece = false;
    const ZkGeMatrix3d placed = placement();
    try {
        const ZkGeMatrix3d frame = inOwnFrame ? ZkGeMatrix3d::kIdentity : placed;
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        Zkad::ErrorStatus es = sweep->copyFrom(sweep_.get());
        // The copy's path keeps the takeoff end gaps; the end parts and the run's own piece
        // are placed on it.
        std::unique_ptr<ZkGeCurve3d> path = sweep_->makeGeCurve();
        if (auto* member = TevbDbBuildingServiceMember::cast(ownerObject()); member && path)
            tevbApplyEndGapEitherEnd(member, path.get());
        if (es == Zkad::eOk && path) es = sweep->setPathFromCurve(path, sweep_->getNormal());
        if (es == Zkad::eOk && usesOwnProfile_ && ownProfile_)
            es = sweep->setStartProfile(ownProfile_->copy());
        // The end parts: the fitting definitions' bodies placed at the ends, each pulled in by
        // what its definition takes up there.
        double lengths[2] = {0.0, 0.0};
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        frame.getCoordSystem(o, x, y, z);
        const ZkGePoint3d start = frame * sweep->getCurveStartPoint();
        const double length = sweep->getLength();
        // On a path that turns away from the run's X axis (an arc) a part stands where the path
        // is shortened by the fitting lengths, along the path's direction there, as in the
        // run's solid.
        std::unique_ptr<ZkGeCurve3d> trimmed = sweep->makeGeCurve();
        if (trimmed) trimByFittingLengths(*trimmed, true);
        for (const bool atEnd : {false, true}) {
            lengths[atEnd] = atEnd ? getEndFittingLength(true) : getStartFittingLength(true);
            if (kind == kTevbRunBodyOwn || es != Zkad::eOk || tevbIsZero(lengths[atEnd])) continue;
            const bool alternative = atEnd ? usesEndAlt_ : usesStartAlt_;
            const ZkDbObjectId& id = atEnd ? (alternative ? endAltDef_ : endDef_)
                                           : (alternative ? startAltDef_ : startDef_);
            TevbOpenFittingDef def(id);
            if (!def.get()) continue;
            auto part = std::make_unique<TevbAcisBody>();
            if (tevbRunEndPartSolid(def.get(), offset, *part) != Zkad::eOk || !part->isSolid())
                continue;
            ZkGePoint3d origin = start + x * (atEnd ? length - lengths[1] : lengths[0]);
            ZkGeVector3d along;
            if (trimmed) along = tevbRunPathDirectionAt(*trimmed, frame, atEnd);
            if (!along.isZeroLength() && !along.isCodirectionalTo(x))
                origin =
                    frame * (atEnd ? tevbCurveEndPoint(*trimmed) : tevbCurveStartPoint(*trimmed));
            if (part->transformBy(tevbRunEndPartFrame(origin, frame, atEnd, along)) == Zkad::eOk)
                built->unite(part.get());
        }
        if (es == Zkad::eOk && kind != kTevbRunBodyEnds) {
            const bool shorten =
                (std::fabs(lengths[0]) > 0.0 || std::fabs(lengths[1]) > 0.0) && tevbIsZero(offset);
            if (shorten) {
                std::unique_ptr<ZkGeCurve3d> trimmed = sweep->makeGeCurve();
                if (trimmed) {
                    trimByFittingLengths(*trimmed, true);
                    es = sweep->setPathFromCurve(trimmed, sweep_->getNormal());
                }
            }
            if (es == Zkad::eOk) {
                // The plan's view, down the world's Z, taken into the frame the body is in.
                const ZkGeVector3d down = inOwnFrame ? tevbViewInFrame(ZkGeVector3d::kZAxis, placed)
                                                     : ZkGeVector3d::kZAxis;
                const int piece =
                    tevbClassifyCurveToView(built.get(), &facet, nullptr, frame, z, down, kind, db,
                                            *sweep, offset, false, true);
                solidPiece = piece == 3;
            }
        }
    } catch (const std::exception& e) {
        tevReportException(&e, 0);
    } catch (...) {
        tevReportException(nullptr, 0);
    }

    // A solid cell left without a value is emptied (still recording, it would record every read
    // from here on); one whose solid the caller keeps later (keepSolid false) stays recording
    // until then.
    if (!solidPiece) {
        built.reset();
        if (!inOwnFrame) sc.invalidate();
    } else {
        const ZkDbObject* owner = ownerObject();
        if (kind != kTevbRunBodyEnds && owner &&
            !tevbServiceMode(&TevbServiceState::visitingDependents)) {
            // The dependents stand in the world: a body in the own frame is cut where it stands.
            const bool carried = inOwnFrame && tevbHasDependents(*owner);
            if (!carried || built->transformBy(placed) == Zkad::eOk) {
                const TevbMemberKind& runKind = tevbRunKindOf(owner);
                if (runKind.cutDependentBodies(*built, owner, false, false) == Zkad::eOk)
                    runKind.cutDependentBodies(*built, owner, false, true);
                if (carried) built->transformBy(placed.inverse());
            }
        }
        if (keepSolid && !inOwnFrame) keepSolidCopy(sc, *built);
        solid = std::move(built);
        solidMade = true;
    }
    if (inOwnFrame) {
        facetMade = !facet.isEmpty();
        return Zkad::eOk;
    }
    auto storage = std::make_unique<TevStorageFacetBody>();
    storage->setBody(std::make_unique<Facetmodeler::Body>(facet));
    fc.store(storage.release());
    facetMade = !facet.isEmpty();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Haloed lines

namespace {

// Whether the run has a fitting definition at an end or uses an alternative one: its kind-0
// solid then differs from its kind-0 haloed lines' outline.
bool hasEndParts(const TevbImpSegment& run) {
    return !run.getStartFittingDefId().isNull() || !run.getEndFittingDefId().isNull() ||
           run.usesStartAltFittingDef() || run.usesEndAltFittingDef();
}

} // namespace

TevbHaloedLines* TevbImpSegment::getHaloedLines(const ZkGeVector3d& view, bool& fromCache, int kind,
                                                const ZkGeMatrix3d& blockRef, bool neighbours,
                                                double offset) {
    fromCache = false;
    if (kind < kTevbRunBodyWhole || kind > kTevbRunBodyEnds || view.isZeroLength()) return nullptr;
    bool plan = isPlanView(view);
    tevbRecountBlockReferencePaths(ownerId(), blockRef, planCacheCount_);
    if (planCacheCount_ >= 2) {
        resetPlanCells();
        plan = false;
    }
    const ZkGeMatrix3d placement = linesPlacement(planCacheCount_, blockRef);
    const bool placed = !isIdentity(placement);
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const bool endParts = hasEndParts(*this);
    // The outline of the whole kind-0 solid (end parts and all) replaces the set's outline;
    // when that solid cannot be had, the set's own lines give it. The solid is placed as the
    // set's lines are, so that the outline stands where they stand.
    auto outlineFromWholeSolid = [&](TevbHaloedLines& lines) {
        TevbAcisBody solid;
        TevbHaloedLines whole;
        whole.setDatabase(db);
        if (buildSolid(&solid, kTevbRunBodyWhole, offset, view, &whole, placement) == Zkad::eOk &&
            whole.otherLineCount() > 0) {
            lines.deleteOtherLines();
            whole.copyOtherLinesToOther(lines);
            return;
        }
        lines.splitAtHalos();
    };

    const CellCode planAt = plan ? planCell(kind, offset) : CellCode{};
    TevCacheKey key;
    if (planAt.cell >= 0) {
        key = tevbPlacedCellKey(tevbGraphicsCellKey(*this, offset, planAt.code), placement);
        if (TevbHaloedLines* held = heldLines(cell(planAt.cell), key)) {
            if (neighbours && held->otherLineCount() <= 1) {
                if (kind != kTevbRunBodyWhole || !endParts)
                    held->splitAtHalos();
                else
                    outlineFromWholeSolid(*held);
            }
            fromCache = true;
            return held;
        }
    }

    // Seen along any other view (not turned into the plan by the placement), the run's own lines
    // are kept with what they read among the few sets it keeps for other views: each neighbour
    // whose lines are made asks for them, and an edit makes the lines of the members near it
    // again without a hidden-line run of each of their neighbours. The caller gets a copy of its
    // own, split for the neighbours as lines made here are.
    if (!plan && tMakingKeptOwnLines != this) {
        ZkGeVector3d ownView = view;
        if (placed) ownView.transformBy(placement.inverse());
        if (!isPlanView(ownView)) {
            // Without end parts the whole run (without offset) is the run alone, the same solid
            // and the same lines: one set serves both kinds (the run draws the one, a
            // neighbour's halo asks for the other).
            const int keptKind = !endParts && kind == kTevbRunBodyWhole && tevbIsZero(offset)
                                     ? kTevbRunBodyOwn
                                     : kind;
            auto made = [&]() -> std::unique_ptr<TevbHaloedLines> {
                const TevbImpSegment* outer = tMakingKeptOwnLines;
                tMakingKeptOwnLines = this;
                bool held = false;
                TevbHaloedLines* own =
                    getHaloedLines(view, held, keptKind, blockRef, false, offset);
                tMakingKeptOwnLines = outer;
                // A cell's lines (never so away from the plan) are copied.
                return tevbOwnedHaloedLines(own, held);
            };
            const TevCacheKey ownKey =
                tevbViewLinesKey(*this, offset, kKeptOwnLinesCode + keptKind, placement, view);
            if (neighbours && kind == kTevbRunBodyWhole && endParts) {
                // A neighbour's halo asks for the lines with the outline of the whole solid (end
                // parts and all), which is built from that solid: they are kept apart, so that
                // the solid is not built again at each ask.
                auto outlined = [&]() -> std::unique_ptr<TevbHaloedLines> {
                    std::unique_ptr<TevbHaloedLines> lines(
                        viewLines().copiedOrMade(ownKey, ownerId(), made));
                    if (lines) outlineFromWholeSolid(*lines);
                    return lines;
                };
                return viewLines().copiedOrMade(
                    tevbViewLinesKey(*this, offset, kKeptOutlinedLinesCode + kind, placement, view),
                    ownerId(), outlined);
            }
            TevbHaloedLines* lines = viewLines().copiedOrMade(ownKey, ownerId(), made);
            if (lines && neighbours && lines->otherLineCount() <= 1) lines->splitAtHalos();
            return lines;
        }
    }

    // The solid: the plan view bodies of a run lying in the plan, else the kind's solid.
    std::unique_ptr<TevbAcisBody> solid;
    bool fromViewBodies = false;
    // Lines kept in a plan cell and had in closed form drop the view bodies they came from: a
    // solid that is built is then not copied into its cell first, only when the lines do not
    // drop it after all (keepViewSolid), before anything moves it.
    const bool copyViewSolid = !(plan && planAt.cell >= 0 && !placed);
    bool viewSolidBuilt = false;
    // The solid is seen where it lies in the run's own frame, along the view taken into that
    // frame, and its lines carried out: found on the solid placed far from the origin, which of
    // its edges hide others, and how far, turns on the round-off of its coordinates. A frame
    // that is no turn and move (a scaled or mirrored reference) places the solid first.
    const ZkGeMatrix3d toView = placed ? placement * this->placement() : this->placement();
    const ZkGeVector3d seen = tevbViewInFrame(view, toView);
    const bool ownFrame = toView.isUniScaledOrtho() && toView.det() > 0.0 && !seen.isZeroLength();
    // The view bodies are flat in the run's own frame: they serve a view down its own Z, whatever
    // the reference the lines are placed by does to it.
    ZkGeVector3d ownView = view;
    if (placed) ownView.transformBy(placement.inverse());
    if (isPlanView(ownView) && normal().isParallelTo(ZkGeVector3d::kZAxis)) {
        Facetmodeler::Body facet;
        bool solidMade = false, facetMade = false;
        CellCode facetCell, solidCell;
        const bool cached =
            viewBodyCells(kind, offset, facetCell, solidCell) &&
            cell(solidCell.cell).getState() == TevCacheCell::kCurrent &&
            cell(solidCell.cell).hasKey(tevbGraphicsCellKey(*this, offset, solidCell.code));
        buildViewBodies(solid, solidMade, facet, facetMade, kind, offset, copyViewSolid, ownFrame);
        fromViewBodies = solidMade && solid && !solid->isNull();
        viewSolidBuilt = fromViewBodies && !cached && !copyViewSolid && !ownFrame;
    }
    auto keepViewSolid = [&] {
        CellCode facetCell, solidCell;
        if (!viewSolidBuilt || !viewBodyCells(kind, offset, facetCell, solidCell)) return;
        viewSolidBuilt = false;
        keepSolidCopy(cell(solidCell.cell), *solid);
    };
    if (!fromViewBodies) {
        solid = std::make_unique<TevbAcisBody>();
        if (buildSolid(solid.get(), kind, offset, ZkGeVector3d(), nullptr, ZkGeMatrix3d::kIdentity,
                       ownFrame) != Zkad::eOk) {
            if (planAt.cell >= 0) cell(planAt.cell).invalidate();
            return nullptr;
        }
    }

    auto lines = std::make_unique<TevbHaloedLines>();
    lines->setDatabase(db);
    if (placed && !ownFrame) solid->transformBy(placement);
    const ZkGeVector3d along = ownFrame ? seen : view;
    const bool wholeOutlineLater = !fromViewBodies && kind == kTevbRunBodyWhole && endParts;
    // The flat view body of a straight run is convex with plane faces: its lines are had in
    // closed form, the hidden-line run only for any other body (or when the outline of the whole
    // solid is taken later).
    const bool closedForm =
        fromViewBodies && !wholeOutlineLater && tevbConvexBodyHaloedLines(*solid, along, *lines);
    if (!closedForm) {
        keepViewSolid();
        // In the own frame a run moved, or turned about the view, sees the same solid along the
        // same direction: the lines it saw last serve again.
        if (ownFrame)
            seenLines_.getHaloedLines(*solid, *lines, along, db, true, !wholeOutlineLater, false);
        else
            solid->getHaloedLines(lines.get(), along, db, true, !wholeOutlineLater, false);
    }
    if (ownFrame) tevbCarryHaloedLines(*lines, toView, seen, view);

    if (lines->lineCount() == 0) {
        keepViewSolid();
        if (planAt.cell >= 0) cell(planAt.cell).invalidate();
        return nullptr;
    }
    // The run's middle point on the view plane through the origin.
    const ZkGeVector3d v = view.normal();
    const ZkGePoint3d mid = getMidPoint();
    lines->addPoint(mid - v * v.dotProduct(mid.asVector()));
    lines->setViewDirection(view);
    if (fromViewBodies) lines->setComputed(true);
    // A neighbour halos against the outline: the whole solid's, or one split from the lines
    // (a set made from the flat view bodies has none of its own).
    if (neighbours && wholeOutlineLater)
        outlineFromWholeSolid(*lines);
    else if (neighbours && lines->otherLineCount() <= 1)
        lines->splitAtHalos();

    if (plan) {
        planViewDirection_ = view;
        planGraphicsStored_ = true;
        if (planAt.cell >= 0 && tevbStoreHaloedLines(cell(planAt.cell), key, lines.get())) {
            placedCells_[static_cast<size_t>(planAt.cell)] = placed;
            // With the lines kept, the flat body they came from in closed form is cheaper to
            // build again than to keep beside them for every run.
            CellCode facetCell, solidCell;
            if (closedForm && viewBodyCells(kind, offset, facetCell, solidCell)) {
                cell(facetCell.cell).invalidate();
                cell(solidCell.cell).invalidate();
            }
            fromCache = true;
            return lines.release();
        }
    }
    keepViewSolid();
    return lines.release();
}

TevbHaloedLines* TevbImpSegment::getNestedHaloedLines(TevDrawContext* context,
                                                      const ZkGeVector3d& view, int kind,
                                                      const ZkGeMatrix3d& blockRef, double offset,
                                                      bool& fromCache) {
    fromCache = false;
    if (view.isZeroLength()) return nullptr;
    const bool planView = isPlanView(view);
    bool plan = planView;
    if (planCacheCount_ > 0 && !isIdentity(blockRef)) {
        std::vector<TevObjectPath> paths;
        if (countBlockReferencePaths(&paths) && !paths.empty()) {
            const auto count = static_cast<int32_t>(paths.size());
            if (count == 1 && planCacheCount_ != 1) graphicsChanged_ = true;
            planCacheCount_ = count;
        }
    }
    if (planCacheCount_ >= 2) {
        resetNestedCells();
        plan = false;
    }
    const ZkGeMatrix3d placement = linesPlacement(planCacheCount_, blockRef);
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const CellCode at = plan ? nestedCell(kind, offset) : CellCode{};
    TevCacheKey key;
    if (at.cell >= 0) {
        key = tevbPlacedCellKey(tevbGraphicsCellKey(*this, offset, at.code), placement);
        if (TevbHaloedLines* held = heldLines(cell(at.cell), key)) {
            fromCache = true;
            return held;
        }
    }

    // The lines with the halos of the nearer neighbours, unless the services keep them for cached
    // bodies. The pieces split at a nearer line get their gap (as the drawing's settings trim
    // them).
    auto make = [&]() -> std::unique_ptr<TevbHaloedLines> {
        std::unique_ptr<TevbHaloedLines> lines;
        if (kind == kTevbRunOutlineKind) {
            // The outline: the outline of the run's own solid and its path.
            // Along a view that is not the plan in the lines' own frame either, the run's own
            // lines (kind 1, no offset) come from the same hidden-line run of the same solid and
            // are kept for the view: their outline is taken from them.
            ZkGeVector3d ownView = view;
            if (!isIdentity(placement)) ownView.transformBy(placement.inverse());
            const bool fromOwnLines = !planView && !isPlanView(ownView);
            auto makeOutline = [&]() -> std::unique_ptr<TevbHaloedLines> {
                auto outline = std::make_unique<TevbHaloedLines>();
                outline->setDatabase(db);
                outline->setViewDirection(view);
                TevbAcisBody solid;
                if (fromOwnLines) {
                    bool held = false;
                    std::unique_ptr<TevbHaloedLines> own = tevbOwnedHaloedLines(
                        getHaloedLines(view, held, kTevbRunBodyOwn, blockRef, false, 0.0), held);
                    if (own) own->copyOtherLinesToFirst(*outline);
                } else {
                    // The solid is seen where it lies in the run's own frame, along the view
                    // taken into that frame, and its outline carried out, as the run's own lines
                    // are along other views: a run moved, or turned about the view, has the same
                    // solid there and takes the lines it saw last again, without a hidden-line
                    // run. A frame that is no turn and move places the solid first.
                    const ZkGeMatrix3d toView = isIdentity(placement)
                                                    ? this->placement()
                                                    : placement * this->placement();
                    const ZkGeVector3d seen = tevbViewInFrame(view, toView);
                    const bool ownFrame = toView.isUniScaledOrtho() && toView.det() > 0.0 &&
                                          !seen.isZeroLength();
                    if (buildSolid(&solid, kTevbRunBodyOwn, 0.0, ZkGeVector3d(), nullptr,
                                   ZkGeMatrix3d::kIdentity, ownFrame) == Zkad::eOk) {
                        TevbHaloedLines edges;
                        edges.setDatabase(db);
                        if (ownFrame) {
                            seenLines_.getHaloedLines(solid, edges, seen, db, true, true, false);
                            tevbCarryHaloedLines(edges, toView, seen, view);
                        } else {
                            if (!isIdentity(placement)) solid.transformBy(placement);
                            solid.getHaloedLines(&edges, view, db, true, true, false);
                        }
                        edges.copyOtherLinesToFirst(*outline);
                    }
                }
                std::vector<ZkGeCurve3d*> curves;
                if (std::unique_ptr<ZkGeCurve3d> path = getPathCurve())
                    curves.push_back(path.release());
                double tolerance = 0.01 * tevbUnitToleranceFactor(db);
                outline->addCurves(curves, placement, tolerance);
                return outline;
            };
            // The outline before its halos is kept too (as the run's own lines of the other
            // kinds are along any other view), so that a neighbour's edit makes only its halos
            // again: in plan beside the cell that keeps the outline with its halos (through two
            // or more block references, where no cell keeps it, it is made at each draw).
            std::unique_ptr<TevbHaloedLines> outline(
                at.cell >= 0 || !planView
                    ? viewLines().copiedOrMade(tevbViewLinesKey(*this, offset,
                                                                kKeptOwnLinesCode + kind, placement,
                                                                view),
                                               ownerId(), makeOutline)
                    : makeOutline().release());
            if (!outline || outline->lineCount() == 0) {
                cell(kTevbRunLastHaloedCell).invalidate();
                return nullptr;
            }
            lines = std::move(outline);
        } else {
            bool held = false;
            TevbHaloedLines* own = getHaloedLines(view, held, kind, blockRef, false, offset);
            lines = tevbCopyOwnHaloedLines(own, held, db);
            if (!lines) {
                if (at.cell >= 0) cell(at.cell).invalidate();
                return nullptr;
            }
        }
        tevbHaloAgainstNearerNeighbours(*lines, context, ownerId(), view, placement,
                                        planCacheCount_);
        planGraphicsStored_ = false;
        // The members beside the run are told once after the run's own graphics changed: a run
        // made again only because a neighbour changed keeps the lines its neighbours halo
        // against, and telling them again would send each remade run's neighbours after it.
        if (graphicsChanged_ && context && !context->isStream()) {
            recordDependents(view, TevObjectPath());
            graphicsChanged_ = false;
        }
        return lines;
    };
    // Seen along any other view, the lines are kept with what they read among the few sets the
    // run keeps for other views, and the caller gets a copy of its own (the draw that goes on
    // with the lines may keep another set or drop them); in plan only the cells keep them (none
    // through two or more block references).
    if (at.cell < 0 && !planView)
        return viewLines().copiedOrMade(tevbViewLinesKey(*this, offset, kind, placement, view),
                                        ownerId(), make);
    std::unique_ptr<TevbHaloedLines> lines = make();
    if (!lines) return nullptr;
    if (at.cell >= 0) {
        fromCache = tevbStoreHaloedLines(cell(at.cell), key, lines.get());
        placedCells_[static_cast<size_t>(at.cell)] = !isIdentity(placement);
    }
    return lines.release();
}

TevbHaloedLines* TevbImpSegment::getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                       bool& fromCache, ZkGeMatrix3d xform,
                                                       int32_t mode) {
    fromCache = false;
    const TevbHaloedLineChoice choice = tevbRunHaloedLineChoice(*this);
    if (!choice.draw) return nullptr;
    return getHaloedLines(viewDirection, fromCache, choice.kind, xform, mode != 0, choice.offset);
}

// ---------------------------------------------------------------------------------------------
// Drawing

Zkad::ErrorStatus TevbImpSegment::drawSolidOfKind(TevDrawContext* context, int kind,
                                                  double offset) {
    if (!context) return Zkad::eInvalidInput;
    // A shaded (model) view shows the run's solid; every other view kind draws the run's plan
    // lines, so that a 2-line view straight down shows the same hidden-line graphics as the
    // plan.
    if (context->viewKind() == kTevViewKindModel) {
        auto solid = std::make_unique<TevbAcisBody>();
        const Zkad::ErrorStatus es = buildSolid(solid.get(), kind, offset, ZkGeVector3d(), nullptr);
        if (es != Zkad::eOk) return es;
        tevbDrawAcisBody(context, solid.release());
        return Zkad::eOk;
    }
    if (tevbServiceMode(&TevbServiceState::drawModeOverride)) {
        std::unique_ptr<TevbAcisBody> solid;
        Facetmodeler::Body facet;
        bool solidMade = false, facetMade = false;
        buildViewBodies(solid, solidMade, facet, facetMade, kind, offset);
        if (facetMade) {
            ZkGePoint3d at = location();
            if (context->contextClass() == TevDrawContextClass::kExplode ||
                context->isClass("TevStreamObjExplode"))
                at.z = 0.0;
            tevbDrawBodyProjected(context, facet, at);
        }
        if (solidMade && solid) tevbDrawAcisBody(context, solid.release());
        return Zkad::eOk;
    }
    const ZkGeMatrix3d blockRef = context->blockReferenceMatrix();
    determinePlanCacheCount(blockRef);
    // The plan is seen down the world's Z, taken into the frame the lines are built in: the run's
    // own through a reference it does not count, so that a tilted one shows what its placed copy
    // shows.
    const ZkGeVector3d down = tevbWorldDirectionIn(*context, ZkGeVector3d::kZAxis,
                                                   linesPlacement(planCacheCount_, blockRef));
    bool fromCache = false;
    TevbHaloedLines* lines = getHaloedLines(down, fromCache, kind, blockRef, false, offset);
    return drawUnplacedLines(*context, lines, fromCache, linesPlacement(planCacheCount_, blockRef),
                             false);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedOfKind(TevDrawContext* context, int kind, bool flag,
                                                   double offset) {
    if (!context) return Zkad::eInvalidInput;
    tevbSetHaloedLinesDrawn();
    const ZkGeMatrix3d blockRef = context->blockReferenceMatrix();
    determinePlanCacheCount(blockRef);
    // The view in the frame the lines are built in (see drawSolidOfKind).
    const ZkGeVector3d view = tevbWorldDirectionIn(*context, context->viewDirection(),
                                                   linesPlacement(planCacheCount_, blockRef));
    bool fromCache = false;
    TevbHaloedLines* lines = getNestedHaloedLines(context, view, kind, blockRef, offset, fromCache);
    // Flag clear: the visible lines; set: the lines hidden behind nearer outlines.
    return drawUnplacedLines(*context, lines, fromCache, linesPlacement(planCacheCount_, blockRef),
                             flag);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedBody(TevDrawContext* context, bool flag) {
    return drawHaloedOfKind(context, kTevbRunBodyWhole, flag, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedRunBody(TevDrawContext* context, bool flag) {
    return drawHaloedOfKind(context, kTevbRunBodyOwn, flag, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedInsulation(TevDrawContext* context, bool flag) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawHaloedOfKind(context, kTevbRunBodyWhole, flag, insulation_);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedLining(TevDrawContext* context, bool flag) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawHaloedOfKind(context, kTevbRunBodyWhole, flag, -lining_);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedEndFittingBody(TevDrawContext* context, bool flag) {
    return drawHaloedOfKind(context, kTevbRunBodyEnds, flag, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::drawHaloedBodyKind5(TevDrawContext* context, bool flag) {
    return drawHaloedOfKind(context, kTevbRunOutlineKind, flag, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Dependents

void TevbImpSegment::updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path,
                                     int flag) {
    if (flag) {
        tevbReleaseDependentPaths(dependents_, path);
        return;
    }
    if (!isPlanView(viewDirection) || tevbServiceMode(&TevbServiceState::openingDrawing) ||
        tevbBodyCacheEnabled())
        return;
    recordDependents(viewDirection, path);
}

void TevbImpSegment::recordDependents(const ZkGeVector3d& view, const TevObjectPath& path) {
    const bool throughPath = planCacheCount_ > 0 && path.hasContainers();
    ZkGeMatrix3d xform = ZkGeMatrix3d::kIdentity;
    if (throughPath && path.getTransform(xform) != Zkad::eOk) xform = ZkGeMatrix3d::kIdentity;
    tevbRecordDependentPaths(dependents_, throughPath ? path : TevObjectPath(), ownerId(), view,
                             xform, throughPath ? path : TevObjectPath(ownerId()));
}

void TevbImpSegment::notifyTransformed(const ZkGeVector3d& scale, const ZkGeMatrix3d& transform) {
    const bool unitScale = scale.isEqualTo(ZkGeVector3d(1.0, 1.0, 1.0));
    if (unitScale) {
        bool cached = false;
        for (int c : {28, 32, 34, 30})
            cached = cached || cell(c).get() != nullptr;
        if (!cached) return;
        TevbRgGraphManager* graph = tevbGraphManagerOf(database(), false);
        if (!graph || graph->getSuspendFlag()) return;
    }
    const TevbRunHaloRoutines& routines = tevbRunHaloRoutines();
    TevObjectPath path;
    if (planCacheCount_ >= 1 || !isIdentity(transform)) {
        std::vector<TevObjectPath> paths;
        if (countBlockReferencePaths(&paths) && !paths.empty()) {
            planCacheCount_ = static_cast<int32_t>(paths.size());
            for (const TevObjectPath& p : paths) {
                ZkGeMatrix3d m;
                if (p.getTransform(m) == Zkad::eOk && m.isEqualTo(transform)) {
                    path = p;
                    break;
                }
            }
        }
    } else {
        planCacheCount_ = 0;
    }
    auto it = dependents_.find(path);
    if (it != dependents_.end()) tevbPushDependentPaths(it->second, ZkGeVector3d::kZAxis);
    if (unitScale) return;
    if (it != dependents_.end()) dependents_.erase(it);
    if (!planGraphicsStored_) {
        if (!tevbBodyCacheEnabled() || tevbServiceMode(&TevbServiceState::openingDrawing)) {
            std::vector<TevObjectPath> neighbours;
            routines.findNeighbours(neighbours, ownerId(), ZkGeVector3d::kZAxis, transform);
            if (!tevbServiceMode(&TevbServiceState::openingDrawing) && planCacheCount_ == 0)
                routines.touchXrefBlockReferences(neighbours, ZkGeVector3d::kZAxis);
            dependents_[path] = std::move(neighbours);
        } else {
            routines.addPendingObject(
                planCacheCount_ == 0 || !path.hasContainers() ? TevObjectPath(ownerId()) : path);
        }
    }
    graphicsChanged_ = false;
}

void TevbImpSegment::refreshAfterUndo() {
    tevbPushNestedDependentPaths(dependents_);
}

// ---------------------------------------------------------------------------------------------
// The run entity's haloed-line drawing: drawn graphics, so a run open for read draws them.

#define TEVB_SEGMENT_HALOED_DRAW(NAME)                                                             \
    TEVB_HALOED_DRAW_FORWARD(TevbDbSegment, TevbImpSegment, NAME, NAME)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedBody)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedRunBody)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedInsulation)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedLining)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedEndFittingBody)
TEVB_SEGMENT_HALOED_DRAW(drawHaloedBodyKind5)
#undef TEVB_SEGMENT_HALOED_DRAW
