// A fitting definition's bodies in definition coordinates: kernel solids and facet bodies of
// the three body kinds, kept in cache cells; shells grown by an insulation or lining thickness;
// and the piece-by-piece builder of the curved two-line graphics.
//
// Whatever body a caller hands in stays the caller's on every path: a build that fails leaves it
// empty and never frees it.
#include "tessaly45/family/cachekey.h"
#include "tessaly45/fitting/fittingdef.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/mitre.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tevbase/curvetools.h"
#include "tevbase/profile.h"
#include "tevdisplay/blockfacets.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <exception>

namespace {

// What the sweep builder delivers: a facet body into a Facetmodeler::Body, a solid united into
// a TevbAcisBody.
constexpr int kSweepFacetBody = 0;
// Passed to the sweep builder as its output selector, this value must go with a TevbAcisBody
// pointer, just as the facet value goes with a Facetmodeler::Body pointer. The two constants and
// the pointer type have to be changed together.
constexpr int kSweepSolid = 2;
// Facet and kernel cells of the three kinds.
constexpr int kFacetCell[3] = {0, 2, 1};
// Both tables are indexed by kind and neither runs in cell order: kind 1 sits in kernel cell 5 and
// facet cell 2, kind 2 in kernel cell 4 and facet cell 1. Code that picks a cell by number needs
// this mapping.
constexpr int kKernelCell[3] = {3, 5, 4};
// The piece builder's cells: facet and kernel pieces of kind 1, and of kind 0 without thickness.
constexpr int kPieceFacetKind1 = 6;
constexpr int kPieceFacetKind0 = 7;
constexpr int kPieceKernelKind1 = 9;
constexpr int kPieceKernelKind0 = 10;
// The code each piece cell's key carries.
double pieceKeyCode(int cell) {
    // Within one kind and thickness the facet and the kernel key differ in this code alone, for
    // instance 5.0 against 8.0 for kind 1. The last branch takes whatever is not named before it,
    // so a further piece cell needs its own branch.
    return cell == kPieceFacetKind1    ? 5.0
           : cell == kPieceFacetKind0  ? 6.0
           : cell == kPieceKernelKind1 ? 8.0
                                       : 9.0;
}
// Where a nearest-neighbour search starts from.
constexpr double kFarAway = 1e10;

// The body getters call this before they index the cell tables with kind, which have three
// entries; a kind outside 0 to 2 would read past them.
bool validKind(int kind) {
    return kind >= 0 && kind <= 2;
}

// Adds a swept piece to a facet body: an empty body takes it over, any other is united with it.
void addFacetPiece(Facetmodeler::Body& body, Facetmodeler::Body& piece) {
    // The first piece is moved, not copied, so the caller must not use it afterwards. Callers test
    // for an empty piece beforehand.
    if (body.isEmpty())
        body = std::move(piece);
    else
        body.unite(piece);
}

} // namespace

// A definition that is not yet in a drawing has no database of its own, so its sweeps are built
// against the working database instead.
ZkDbDatabase* TevbImpFittingDef::bodyDatabase() const {
    ZkDbDatabase* db = database();
    return db ? db : zkdbWorkingDatabase();
}

// Kind 1 takes the unmarked segments, kind 2 the marked ones, kind 0 all of them.
bool TevbImpFittingDef::selectsSegment(const TevbGeCurveSweep& sweep, int kind) const {
    // A segment belongs to exactly one of kinds 1 and 2, so the two together cover what kind 0
    // takes. A number outside the three kinds is treated like 0 here; the getters have rejected it
    // before.
    if (kind == 1) return !sweep.isFlagBit3();
    if (kind == 2) return sweep.isFlagBit3();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Kernel solids

namespace {

// The form keeps a solid and a facet body of the same kind apart: the kernel getter passes 2.0 and
// the facet getter 1.0. The marked solid is thus keyed by the style's handle, 2.0 and 2.0, the
// marked facet body by the handle, 2.0 and 1.0.
TevCacheKey styleKey(const ZkRxObject* owner, const ZkDbObjectId& style, int kind, double form) {
    return tevbCacheKey(*owner, {TevCacheKeyValue::of(static_cast<long long>(style.handle())),
                                 TevCacheKeyValue::of(static_cast<double>(kind)),
                                 TevCacheKeyValue::of(form)});
}

// A key without values is enough for a cell that is about to be emptied, and it can be made even
// when the definition has no style.
TevCacheKey classOnlyKey(const ZkRxObject* owner) {
    return tevbCacheKey(*owner, {});
}

// Leaves a cell empty and caching, without a build in progress: a cell reset and never given a
// value would go on recording every read from then on, in every draw after.
void emptyCell(TevCacheCell& cell, const ZkRxObject* owner) {
    // The order matters: reset opens a build under a harmless key and invalidate then closes it.
    // The other way round the cell would be left waiting for a value.
    cell.reset(classOnlyKey(owner));
    cell.invalidate();
}

// Exactly a host 3D solid or a host body, not a class derived from either.
bool isSolidOrBody(const ZkDb3dSolid& entity) {
    // The cast made by the caller also lets derived classes through, so the class descriptors are
    // compared for identity here.
    return entity.isA() == ZkDb3dSolid::desc() || entity.isA() == ZkDbBody::desc();
}

// The solids and bodies of a block united into body: the entities that are exactly 3D solids.
Zkad::ErrorStatus uniteBlockSolids(const ZkDbObjectId& blockId, TevbAcisBody& body) {
    // The block and its entities are opened for read and their bodies copied, so the drawing's own
    // solids are not changed by the uniting below.
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    if (!block) return Zkad::eInvalidInput;
    for (const ZkDbObjectId& id : block->entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        // An entity that does not open ends the whole build with its status, while one that is
        // merely unsuitable is skipped. A partly read block therefore does not end up in the cache
        // as the complete body.
        if (!entity) return entity.openStatus();
        const auto* solid = ZkDb3dSolid::cast(entity.object());
        if (!solid || !isSolidOrBody(*solid) || !solid->body()) continue;
        TevbAcisBody piece;
        if (piece.setBodyCopy(static_cast<const BODY*>(solid->body())) != Zkad::eOk) continue;
        // A copied body can lack a solid volume; such a piece is dropped so that it does not spoil
        // the union.
        if (!piece.isSolid()) continue;
        // The first usable solid starts the result as a copy, since piece is destroyed at the end
        // of its turn. Later ones are united with it.
        if (body.isNull()) {
            body.copyFrom(&piece);
            continue;
        }
        body.unite(&piece);
    }
    // A block without any usable solid also ends here with success and a null body; getSolidOfKind
    // turns that into eInvalidInput through its isSolid test.
    return Zkad::eOk;
}

} // namespace

// A current cell is answered with a copy, an empty one is given a key and built, and a cell in any
// other state goes to the build without a reset. The caller receives a copy in each case, so
// changing it leaves the cached solid alone.
Zkad::ErrorStatus TevbImpFittingDef::getSolidOfKind(TevbAcisBody* body, int kind) {
    if (!body || !validKind(kind)) return Zkad::eInvalidInput;
    TevCacheCell& cell = cells_[kKernelCell[kind]];
    switch (cell.getState()) {
    case TevCacheCell::kCurrent: {
        const auto* stored = TevbStorageAcisBody::cast(cell.get());
        // A current cell whose storage holds no body is answered with an error and is not rebuilt;
        // the caller's body is left as it was.
        if (!stored || !stored->body()) return Zkad::eInvalidInput;
        return body->copyFrom(stored->body());
    }
    case TevCacheCell::kEmpty:
        // The style is looked at just for an empty cell, because its handle goes into the key. A
        // body that is already current is handed out without this test.
        if (styleId_.isNull()) {
            body->deleteBody();
            return Zkad::eInvalidInput;
        }
        // The reset has to come before the build: from here on the cell records what is read, and
        // those reads decide later whether the solid is still current.
        cell.reset(styleKey(this, styleId_, kind, 2.0));
        break;
    default:
        break;
    }
    auto built = std::make_unique<TevbAcisBody>();
    Zkad::ErrorStatus es = Zkad::eOk;
    // The block replaces the segments for kind 0 alone. Marked and unmarked solids are still swept
    // from the segments when a block is set.
    if (kind == 0 && !blockId_.isNull()) {
        es = uniteBlockSolids(blockId_, *built);
    } else {
        const ZkGeMatrix3d identity;
        for (int32_t i = 0; i < segments_.count() && es == Zkad::eOk; ++i) {
            const TevbGeCurveSweep* s = getSegment(i);
            if (!s || !selectsSegment(*s, kind)) continue;
            // Each selected segment is united straight into built, with no growth and an identity
            // matrix, so the result stays in definition coordinates. The loop condition stops at
            // the first failure.
            es = tevbAddSweepBody(built.get(), kSweepSolid, bodyDatabase(), *s, identity, 0.0);
        }
    }
    // A kind that selects no segment lands here too, with es still eOk, and becomes eInvalidInput.
    // The cell is emptied to close the build opened by the reset, and the caller's body is deleted
    // so that no earlier shape passes for the answer.
    if (es != Zkad::eOk || !built->isSolid()) {
        emptyCell(cell, this);
        body->deleteBody();
        return es != Zkad::eOk ? es : Zkad::eInvalidInput;
    }
    auto storage = std::make_unique<TevbStorageAcisBody>();
    // Ownership passes from built to the storage and then to the cell, so kept is a borrowed
    // pointer. It is used once more for the caller's copy, and nothing that could empty the cell
    // may be put in between.
    TevbAcisBody* kept = built.release();
    storage->setBody(kept);
    cell.store(storage.release());
    return body->copyFrom(kept);
}

// ---------------------------------------------------------------------------------------------
// Facet bodies

Zkad::ErrorStatus TevbImpFittingDef::getBodyOfKind(Facetmodeler::Body& body, int kind) {
    // This follows the same steps as getSolidOfKind with facet storage. The refusal here leaves
    // the caller's body untouched, whereas a missing style or a failed build resets it with init.
    if (!validKind(kind)) return Zkad::eInvalidInput;
    TevCacheCell& cell = cells_[kFacetCell[kind]];
    switch (cell.getState()) {
    case TevCacheCell::kCurrent: {
        const auto* stored = TevStorageFacetBody::cast(cell.get());
        if (!stored || !stored->body()) return Zkad::eInvalidInput;
        // The caller gets its own copy; drawBodyOfKind relies on this when it transforms the body
        // in place.
        body = *stored->body();
        return Zkad::eOk;
    }
    case TevCacheCell::kEmpty:
        if (styleId_.isNull()) {
            body.init();
            return Zkad::eInvalidInput;
        }
        cell.reset(styleKey(this, styleId_, kind, 1.0));
        break;
    default:
        break;
    }
    Facetmodeler::Body built;
    Zkad::ErrorStatus es = Zkad::eOk;
    // Exceptions are turned into a status here so that control still reaches the clean-up below.
    // One that escaped would leave the cell with its build open.
    try {
        if (kind == 0 && !blockId_.isNull()) {
            es = tevBlockToFacetBody(blockId_, built);
        } else {
            const ZkGeMatrix3d identity;
            for (int32_t i = 0; i < segments_.count() && es == Zkad::eOk; ++i) {
                const TevbGeCurveSweep* s = getSegment(i);
                if (!s || !selectsSegment(*s, kind)) continue;
                // A fresh piece is needed for each segment, because addFacetPiece may move its
                // contents into built.
                Facetmodeler::Body piece;
                es = tevbAddSweepBody(&piece, kSweepFacetBody, bodyDatabase(), *s, identity, 0.0);
                if (es == Zkad::eOk && !piece.isEmpty()) addFacetPiece(built, piece);
            }
        }
    } catch (const std::exception& error) {
        tevReportException(&error, 0);
        es = Zkad::eInvalidInput;
    }
    // The validity test keeps a body that the modeller itself considers broken out of the cache.
    // An empty result with es still eOk is reported as eInvalidInput.
    if (es != Zkad::eOk || built.isEmpty() || !built.isValid()) {
        emptyCell(cell, this);
        body.init();
        return es != Zkad::eOk ? es : Zkad::eInvalidInput;
    }
    auto storage = std::make_unique<TevStorageFacetBody>();
    // The cell gets a copy first and the caller the original by move afterwards; in the reverse
    // order an emptied body would be stored.
    storage->setBody(std::make_unique<Facetmodeler::Body>(built));
    cell.store(storage.release());
    body = std::move(built);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::drawBodyOfKind(TevDrawContext* context, int kind,
                                                    const ZkGeMatrix3d& m) {
    if (!context) return Zkad::eInvalidInput;
    Facetmodeler::Body body;
    // Every failure to get the body is reported as the same eInvalidInput, so a caller cannot tell
    // a missing style from a failed sweep.
    if (getBodyOfKind(body, kind) != Zkad::eOk) return Zkad::eInvalidInput;
    // The matrix is applied to the local copy. The cached body stays in definition coordinates and
    // can serve many fittings with different placements.
    body.transform(Facetmodeler::Transf3d(m));
    context->drawFacetBody(body, 0);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Shells

double TevbImpFittingDef::getNeighbourWidthOffset(int32_t index, double thickness) const {
    // With a thickness of 1, an own width of 10 and a neighbour's width of 14, the result is 1 + 7
    // - 5 = 3, which brings both outsides level. With a neighbour 6 wide it is 1 + 3 - 5 = -1, so
    // callers must be ready for a negative offset.
    const TevbGeCurveSweep* seg = getSegment(index);
    if (!seg) return thickness;
    const ZkGePoint3d si = seg->getCurveStartPoint(), ei = seg->getCurveEndPoint();
    const TevbGeCurveSweep* best = nullptr;
    bool ownEnd = false, otherEnd = false;
    double bestDistance = kFarAway;
    for (int32_t j = 0; j < segments_.count(); ++j) {
        const TevbGeCurveSweep* other = getSegment(j);
        // Marked segments are passed over as neighbours because their own thickness depends on
        // this same search.
        if (j == index || !other || other->isFlagBit3()) continue;
        const ZkGePoint3d sj = other->getCurveStartPoint(), ej = other->getCurveEndPoint();
        const struct {
            double d;
            bool own, their;
        } pairs[] = {{si.distanceTo(sj), false, false},
                     {si.distanceTo(ej), false, true},
                     {ei.distanceTo(sj), true, false},
                     {ei.distanceTo(ej), true, true}};
        // The two flags remember which ends form the pair, since a segment can have different
        // profiles at its start and end. The widths compared at the bottom must come from the ends
        // that lie nearest.
        for (const auto& p : pairs) {
            // A tie keeps the pair found first, so segment order decides between equally near
            // neighbours. There is no touching test: the nearest unmarked segment counts even
            // across a gap, as long as it is nearer than kFarAway.
            if (p.d >= bestDistance) continue;
            bestDistance = p.d;
            best = other;
            ownEnd = p.own;
            otherEnd = p.their;
        }
    }
    if (!best) return thickness;
    const TevProfile* theirs = otherEnd ? best->getEndProfile() : best->getStartProfile();
    const TevProfile* mine = ownEnd ? seg->getEndProfile() : seg->getStartProfile();
    if (!theirs || !mine) return thickness;
    return thickness + theirs->width() / 2 - mine->width() / 2;
}

Zkad::ErrorStatus TevbImpFittingDef::copySegmentWithEndCuts(std::unique_ptr<TevbGeCurveSweep>& out,
                                                            int32_t index, double offset) const {
    const TevbGeCurveSweep* seg = getSegment(index);
    if (!seg) return Zkad::eInvalidInput;
    const ZkGePoint3d si = seg->getCurveStartPoint(), ei = seg->getCurveEndPoint();
    const TevbGeCurveSweep* prev = nullptr;
    const TevbGeCurveSweep* next = nullptr;
    // The first segment touching an end in list order becomes its neighbour, and the walk stops
    // once both ends have one. A segment that touches both ends can fill both roles.
    for (int32_t j = 0; j < segments_.count() && (!prev || !next); ++j) {
        const TevbGeCurveSweep* other = getSegment(j);
        if (j == index || !other) continue;
        const ZkGePoint3d sj = other->getCurveStartPoint(), ej = other->getCurveEndPoint();
        if (!prev && (zkgeSamePoint(si, sj) || zkgeSamePoint(si, ej))) prev = other;
        if (!next && (zkgeSamePoint(ei, sj) || zkgeSamePoint(ei, ej))) next = other;
    }
    // A segment standing free has nothing to be cut against. The out pointer is left alone, so
    // callers that passed a null pointer sweep the original segment.
    if (!prev && !next) return Zkad::eInvalidInput;
    auto copy = std::make_unique<TevbGeCurveSweep>();
    copy->copyFrom(seg);
    std::unique_ptr<ZkGeCurve3d> path = seg->makeGeCurve();
    if (path) copy->setPathFromCurve(path, copy->getNormal());
    ZkGeVector3d normal;
    // An end is cut only when it has a neighbour, is flagged for an intersection cut and yields a
    // mitre normal. The offset goes into the mitre so that the plane suits the grown section. If
    // no normal can be computed, that end stays as copied and the method still succeeds.
    if (prev && seg->isStartIntersectionCut() &&
        tevbComputeMitreNormal(copy.get(), prev, normal, offset) == Zkad::eOk) {
        copy->setStartCut(true);
        copy->setStartCutNormal(normal);
    }
    // The end's mitre is computed from the copy, which may already carry the start cut made above.
    if (next && seg->isEndIntersectionCut() &&
        tevbComputeMitreNormal(copy.get(), next, normal, offset) == Zkad::eOk) {
        copy->setEndCut(true);
        copy->setEndCutNormal(normal);
    }
    out = std::move(copy);
    return Zkad::eOk;
}

namespace {

// The thickness a segment's shell takes: t, or for a marked segment the offset that meets its
// unmarked neighbour's outside.
double segmentThickness(const TevbImpFittingDef& def, const TevbGeCurveSweep& s, int32_t i,
                        double t) {
    return s.isFlagBit3() ? def.getNeighbourWidthOffset(i, t) : t;
}

bool hasIntersectionCut(const TevbGeCurveSweep& s) {
    return s.isStartIntersectionCut() || s.isEndIntersectionCut();
}

} // namespace

// Hands add each segment a shell of the thickness is swept from, with the thickness it takes:
// the lining takes every segment, the insulation those whose thickness is positive; a segment
// cut where it meets its neighbours is handed as a copy with its ends cut. The first failure
// ends the walk.
template <class Add>
Zkad::ErrorStatus TevbImpFittingDef::forEachShellPiece(double thickness, bool lining, Add add) {
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        const double t = segmentThickness(*this, *s, i, thickness);
        // Insulation of 1 on a marked segment 10 wide beside one 6 wide gives t = -1, and the
        // segment is left out. A negative thickness likewise leaves out every unmarked segment,
        // and the walk still answers eOk. The negated test also rejects a value that is not a
        // number.
        if (!lining && !(t > 0.0)) continue;
        std::unique_ptr<TevbGeCurveSweep> cut;
        // The status is ignored on purpose of the fallback below: when no copy is made, cut stays
        // null and the segment is swept as it is. A lining whose t comes to zero, say 1 + 5 - 6,
        // has not grown and uses the plain segment.
        if (hasIntersectionCut(*s) && !(lining && tevbIsZero(t))) copySegmentWithEndCuts(cut, i, t);
        const Zkad::ErrorStatus es = add(cut ? *cut : *s, t);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::shellSolid(TevbAcisBody* body, double thickness, bool lining) {
    // The test concerns the thickness asked for, before any marked segment's offset is worked out.
    // It refuses zero for the lining as well, though single lining segments may still come to zero
    // later.
    if (tevbIsZero(thickness) || !body) return Zkad::eInvalidInput;
    const ZkGeMatrix3d identity;
    return forEachShellPiece(thickness, lining, [&](const TevbGeCurveSweep& used, double t) {
        // The sweep takes the segment's own t, not the thickness of the call, because marked
        // segments may differ. Pieces are united directly into the caller's body.
        return tevbAddSweepBody(body, kSweepSolid, bodyDatabase(), used, identity, t);
    });
}

Zkad::ErrorStatus TevbImpFittingDef::shellBody(Facetmodeler::Body& body, double thickness,
                                               bool lining) {
    if (tevbIsZero(thickness)) return Zkad::eInvalidInput;
    const ZkGeMatrix3d identity;
    return forEachShellPiece(thickness, lining, [&](const TevbGeCurveSweep& used, double t) {
        // The try block sits inside the callback, so an exception ends the walk as a failed sweep
        // does, with eInvalidInput.
        try {
            Facetmodeler::Body piece;
            Zkad::ErrorStatus es =
                tevbAddSweepBody(&piece, kSweepFacetBody, bodyDatabase(), used, identity, t);
            if (es != Zkad::eOk) return es;
            // An empty piece is no failure; the segment simply adds nothing.
            if (!piece.isEmpty()) addFacetPiece(body, piece);
        } catch (const std::exception& error) {
            tevReportException(&error, 0);
            return Zkad::eInvalidInput;
        }
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbImpFittingDef::getShellSolid(TevbAcisBody* body, double thickness) {
    return shellSolid(body, thickness, false);
}

Zkad::ErrorStatus TevbImpFittingDef::getLiningSolid(TevbAcisBody* body, double thickness) {
    return shellSolid(body, thickness, true);
}

Zkad::ErrorStatus TevbImpFittingDef::getShellBody(Facetmodeler::Body& body, double thickness) {
    return shellBody(body, thickness, false);
}

Zkad::ErrorStatus TevbImpFittingDef::getLiningBody(Facetmodeler::Body& body, double thickness) {
    return shellBody(body, thickness, true);
}

// ---------------------------------------------------------------------------------------------
// Pieces of the curved two-line graphics

int tevbBuildCurvedPiece(TevbAcisBody* kernelBody, Facetmodeler::Body& piece, int kind,
                         ZkDbDatabase* db, const TevbGeCurveSweep& s, double t) {
    // The kind is tested here once more because this function is also usable on its own, outside
    // the class whose selectsSegment does the same. Kind 0 passes both conditions.
    if ((kind == 1 && s.isFlagBit3()) || (kind == 2 && !s.isFlagBit3())) return 0;
    const ZkGeMatrix3d identity;
    if (s.getPathType() == kTevbPathArc) {
        // The null test covers arcs alone, so straight segments can be built as facets without a
        // kernel body.
        if (!kernelBody) return -1;
        // The solid is united into kernelBody at once and piece stays empty, which is why the
        // caller has only to count an answer of 3 but must merge the piece on an answer of 1.
        return tevbAddSweepBody(kernelBody, kSweepSolid, db, s, identity, t) == Zkad::eOk ? 3 : -1;
    }
    return tevbAddSweepBody(&piece, kSweepFacetBody, db, s, identity, t) == Zkad::eOk ? 1 : -1;
}

Zkad::ErrorStatus TevbImpFittingDef::buildSolidAndBody(TevbAcisBody* kernelBody, int& kernelCount,
                                                       Facetmodeler::Body& facetBody,
                                                       int& facetCount, int kind, double thickness,
                                                       const TevbCurvedPieceData* /*data*/) {
    // The counts are cleared before the first return, so a refused call reports no pieces.
    kernelCount = 0;
    facetCount = 0;
    if (!kernelBody) return Zkad::eInvalidInput;
    // Kind 1 is kept for any thickness, kind 0 for none, and kind 2 not at all. Kind 0 with a
    // thickness of 1.5 is therefore built anew at each call.
    const bool cacheable = kind == 1 || (kind == 0 && tevbIsZero(thickness));
    // For kind 2 these fall to the cells of kind 0, which does no harm because each use of them
    // depends on cacheable.
    const int facetCell = kind == 1 ? kPieceFacetKind1 : kPieceFacetKind0;
    const int kernelCell = kind == 1 ? kPieceKernelKind1 : kPieceKernelKind0;
    // The thickness is part of the key, so pieces kept for 1.0 do not match a call for 2.0. The
    // code tells the facet from the kernel cell.
    auto pieceKey = [&](int cell) {
        return tevbCacheKey(*this,
                            {TevCacheKeyValue::of(static_cast<long long>(ownerId().handle())),
                             TevCacheKeyValue::of(thickness),
                             TevCacheKeyValue::of(pieceKeyCode(cell)), TevCacheKeyValue::of(0.0)});
    };
    if (cacheable) {
        // The states are held in locals so that a cell with the wrong key can be treated as empty
        // below without being touched yet.
        TevCacheCell::State facetState = cells_[facetCell].getState();
        TevCacheCell::State kernelState = cells_[kernelCell].getState();
        // A cell that has stopped caching is set up afresh here, so that this build can be kept
        // again. The kernel cell gets the same treatment.
        if (facetState == TevCacheCell::kNoCaching) {
            emptyCell(cells_[facetCell], this);
            facetState = TevCacheCell::kEmpty;
        }
        if (kernelState == TevCacheCell::kNoCaching) {
            emptyCell(cells_[kernelCell], this);
            kernelState = TevCacheCell::kEmpty;
        }
        // A cell holds the pieces of the thickness it was last built for: pieces of another
        // thickness are no answer to this call, which builds as with an empty cell.
        if (facetState == TevCacheCell::kCurrent && !cells_[facetCell].hasKey(pieceKey(facetCell)))
            facetState = TevCacheCell::kEmpty;
        if (kernelState == TevCacheCell::kCurrent &&
            !cells_[kernelCell].hasKey(pieceKey(kernelCell)))
            kernelState = TevCacheCell::kEmpty;
        // A cached body counts as one, however many pieces were united into it, so callers can
        // rely on a count being zero or not, but not on its size.
        if (facetState == TevCacheCell::kCurrent) {
            const auto* stored = TevStorageFacetBody::cast(cells_[facetCell].get());
            if (stored && stored->body()) {
                facetBody = *stored->body();
                facetCount = 1;
            }
        }
        if (kernelState == TevCacheCell::kCurrent) {
            const auto* stored = TevbStorageAcisBody::cast(cells_[kernelCell].get());
            if (!stored || !stored->body() || kernelBody->copyFrom(stored->body()) != Zkad::eOk)
                return Zkad::eInvalidInput;
            kernelCount = 1;
        }
        // One filled cell is enough to answer. A definition of straight segments alone fills the
        // facet cell and leaves the kernel cell empty after each build; asking for both would
        // rebuild it at every call.
        if (facetState != TevCacheCell::kEmpty || kernelState != TevCacheCell::kEmpty)
            return Zkad::eOk;
        // Both cells are reset before the first segment is read, so each records the sources of
        // the shared walk. From here on every path must store into a cell or empty it.
        cells_[facetCell].reset(pieceKey(facetCell));
        cells_[kernelCell].reset(pieceKey(kernelCell));
    }
    Zkad::ErrorStatus failure = Zkad::eOk;
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        // Segments with bit 6 set are left out for every kind, before any thickness is worked out.
        if (!s || s->isFlagBit6()) continue;
        double t = thickness;
        // An offset below zero is raised to zero, so a marked segment wider than its neighbour is
        // still built at its own size: 1 + 3 - 5 = -1 becomes 0. The shell walk leaves out such a
        // segment instead.
        if (thickness > 0.0 && s->isFlagBit3())
            t = std::max(0.0, getNeighbourWidthOffset(i, thickness));
        std::unique_ptr<TevbGeCurveSweep> cut;
        // Cuts are made for grown segments only, and as in the shell walk a failed copy falls back
        // to the segment itself.
        if (!tevbIsZero(t) && hasIntersectionCut(*s)) copySegmentWithEndCuts(cut, i, t);
        const TevbGeCurveSweep& used = cut ? *cut : *s;
        try {
            // Explicitly placed segments become kernel solids whatever their path, so a straight
            // one adds to kernelCount here. Under kind 2 they take the ordinary route below.
            if (used.isExplicitPlacement() && kind != 2) {
                const Zkad::ErrorStatus es =
                    tevbBuildOffsetProfileSolid(kernelBody, kSweepSolid, used, ZkGeMatrix3d(), t);
                if (es != Zkad::eOk) {
                    kernelCount = 0;
                    failure = es;
                    break;
                }
                ++kernelCount;
                continue;
            }
            Facetmodeler::Body piece;
            const int answer =
                tevbBuildCurvedPiece(kernelBody, piece, kind, bodyDatabase(), used, t);
            if (answer == 3) {
                ++kernelCount;
            } else if (answer == 1 && !piece.isEmpty()) {
                if (facetBody.isEmpty())
                    facetBody = std::move(piece);
                else
                    facetBody.unite(piece);
                ++facetCount;
            } else if (answer == -1) {
                // A single failed segment discards the whole result: the count goes to zero, the
                // walk ends, and failure makes the code below empty both cells.
                kernelCount = 0;
                failure = Zkad::eInvalidInput;
                break;
            }
        } catch (const std::exception& error) {
            tevReportException(&error, 0);
            facetCount = 0;
        }
    }
    // The kernel result: cleaned, and kept when the call may be cached.
    bool kernelKept = false;
    // The cleaning comes last in the condition, so it runs only on a complete body. When it fails,
    // the kernel result is dropped while facet pieces can still be returned.
    if (kernelCount > 0 && failure == Zkad::eOk && kernelBody->cleanBody() == Zkad::eOk) {
        kernelKept = true;
        if (cacheable) {
            auto storage = std::make_unique<TevbStorageAcisBody>();
            // The cell gets a clone because kernelBody belongs to the caller. If no clone comes
            // back, the kernel result is reported as missing.
            storage->setBody(kernelBody->clone());
            if (storage->body()) {
                cells_[kernelCell].store(storage.release());
            } else {
                kernelKept = false;
            }
        }
    }
    if (!kernelKept) {
        kernelCount = 0;
        // This closes the build opened by the reset, also in the ordinary case where no segment
        // gave a solid.
        if (cacheable) emptyCell(cells_[kernelCell], this);
    }
    // The facet result.
    if (facetCount > 0 && failure == Zkad::eOk) {
        if (cacheable) {
            auto storage = std::make_unique<TevStorageFacetBody>();
            storage->setBody(std::make_unique<Facetmodeler::Body>(facetBody));
            cells_[facetCell].store(storage.release());
        }
    } else {
        // After a failure the facets united so far are not reported either. Without a failure the
        // count is already zero on this branch.
        if (failure != Zkad::eOk) facetCount = 0;
        if (cacheable) emptyCell(cells_[facetCell], this);
    }
    // Either form alone makes a success, so callers must look at both counts to know which of the
    // two bodies to use.
    return kernelCount > 0 || facetCount > 0 ? Zkad::eOk : Zkad::eInvalidInput;
}

// ---------------------------------------------------------------------------------------------
// The database object's body operations

// The builders keep what they build in the definition's cells, which are never filed and hold
// nothing a reader could tell from a fresh build: a definition open for read builds and keeps
// its bodies as one open for write does, so that a draw or a query changes nothing undo or a
// save would see. A definition in no drawing is its maker's to use as it stands.
TevbImpFittingDef* TevbDbFittingDef::builderImp() {
    // The cast drops const so that the cells can be filled under a read open. Nothing that is
    // filed may be changed through this pointer, since no write open stands behind it.
    return assertReadEnabled() ? const_cast<TevbImpFittingDef*>(getImpForRead()) : nullptr;
}

// Both macros refuse kind 2 before the implementation is called, so a definition without marked
// segments touches no cell and leaves the caller's body as it was.
#define TEVB_FITTINGDEF_BODY(NAME, IMP, BODY_TYPE, KIND)                                           \
    Zkad::ErrorStatus TevbDbFittingDef::NAME(BODY_TYPE body) {                                     \
        TevbImpFittingDef* imp = builderImp();                                                     \
        if (!imp) return Zkad::eWasNotOpen;                                                        \
        if ((KIND) == 2 && !imp->hasMarkedSegments()) return Zkad::eInvalidInput;                  \
        return imp->IMP(body, KIND);                                                               \
    }
TEVB_FITTINGDEF_BODY(getSolid, getSolidOfKind, TevbAcisBody*, 0)
TEVB_FITTINGDEF_BODY(getUnmarkedSolid, getSolidOfKind, TevbAcisBody*, 1)
TEVB_FITTINGDEF_BODY(getMarkedSolid, getSolidOfKind, TevbAcisBody*, 2)
TEVB_FITTINGDEF_BODY(getBody, getBodyOfKind, Facetmodeler::Body&, 0)
TEVB_FITTINGDEF_BODY(getUnmarkedBody, getBodyOfKind, Facetmodeler::Body&, 1)
TEVB_FITTINGDEF_BODY(getMarkedBody, getBodyOfKind, Facetmodeler::Body&, 2)
#undef TEVB_FITTINGDEF_BODY

#define TEVB_FITTINGDEF_DRAW(NAME, KIND)                                                           \
    Zkad::ErrorStatus TevbDbFittingDef::NAME(TevDrawContext* context, const ZkGeMatrix3d& m) {     \
        TevbImpFittingDef* imp = builderImp();                                                     \
        if (!imp) return Zkad::eWasNotOpen;                                                        \
        if ((KIND) == 2 && !imp->hasMarkedSegments()) return Zkad::eInvalidInput;                  \
        return imp->drawBodyOfKind(context, KIND, m);                                              \
    }
TEVB_FITTINGDEF_DRAW(drawBody, 0)
TEVB_FITTINGDEF_DRAW(drawUnmarkedBody, 1)
TEVB_FITTINGDEF_DRAW(drawMarkedBody, 2)
#undef TEVB_FITTINGDEF_DRAW

Zkad::ErrorStatus TevbDbFittingDef::getShellSolid(TevbAcisBody* body, double thickness) {
    // Shells are not cached, yet they go through builderImp because the implementation's methods
    // are not const. The same holds for the three wrappers that follow.
    TevbImpFittingDef* imp = builderImp();
    return imp ? imp->getShellSolid(body, thickness) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbDbFittingDef::getLiningSolid(TevbAcisBody* body, double thickness) {
    TevbImpFittingDef* imp = builderImp();
    return imp ? imp->getLiningSolid(body, thickness) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbDbFittingDef::getShellBody(Facetmodeler::Body& body, double thickness) {
    TevbImpFittingDef* imp = builderImp();
    return imp ? imp->getShellBody(body, thickness) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbDbFittingDef::getLiningBody(Facetmodeler::Body& body, double thickness) {
    TevbImpFittingDef* imp = builderImp();
    return imp ? imp->getLiningBody(body, thickness) : Zkad::eWasNotOpen;
}

double TevbDbFittingDef::getNeighbourWidthOffset(int32_t index, double thickness) {
    TevbImpFittingDef* imp = builderImp();
    // There is no status to return, so a definition that is not open gives the thickness back
    // unchanged, just like a segment without a neighbour.
    return imp ? imp->getNeighbourWidthOffset(index, thickness) : thickness;
}

Zkad::ErrorStatus TevbDbFittingDef::buildSolidAndBody(TevbAcisBody* kernelBody, int& kernelCount,
                                                      Facetmodeler::Body& facetBody,
                                                      int& facetCount, int kind, double thickness,
                                                      const TevbCurvedPieceData* data) {
    TevbImpFittingDef* imp = builderImp();
    // On this path the two counts are not cleared, so the caller has to check the status before
    // reading them.
    if (!imp) return Zkad::eWasNotOpen;
    return imp->buildSolidAndBody(kernelBody, kernelCount, facetBody, facetCount, kind, thickness,
                                  data);
}
