// The bodies of a straight run: facet bodies and kernel solids of the three body kinds, the
// fitting parts at the ends, their cache cells, and the run entity's body and drawing
// operations.

#include "tessaly45/run/runbody.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "tevbase/curvetools.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevdisplay/pointliststorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/readrecorder.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix3d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

TevCacheKey cellKey(const ZkRxObject& owner, const ZkDbObjectId& id, double second, double code,
                    const double* offset) {
    TevCacheKey key =
        tevbCacheKey(owner, {TevCacheKeyValue::of(static_cast<long long>(id.handle())),
                             TevCacheKeyValue::of(second), TevCacheKeyValue::of(code)});
    if (offset) key.values.push_back(TevCacheKeyValue::of(*offset));
    return key;
}

// The length of the run an end part of the definition takes at the connector (the
// definition's X extent, as much as counts there): the statuses on the way, 3 for none.
Zkad::ErrorStatus endPartLength(const TevbImpSegment& run, const ZkDbObject& definition,
                                int32_t connector, double& length) {
    double extent = 0.0;
    Zkad::ErrorStatus es = tevbFittingDefExtent(definition.objectId(), extent);
    if (es != Zkad::eOk) return es;
    es = run.fittingLengthAt(extent, connector, length);
    if (es != Zkad::eOk) return es;
    return tevbIsZero(length) ? Zkad::eInvalidInput : Zkad::eOk;
}

// The caller opened the definition before the end part's cell began recording: the part is made
// from it, so it follows the definition's changes as if it had opened it.
void noteEndPartSource(const ZkDbObject& definition) {
    ZkDbReadRecorder::noteOpen(definition.objectId());
}

// The index of an end part's cell among its three: plain, insulation, lining.
int offsetSlot(double offset) {
    if (tevbIsZero(offset)) return 0;
    return offset > 0.0 ? 1 : 2;
}

// What the run's own body is placed and shaped by: the first three rows of its frame, the
// path's start, middle and end and its normal.
std::vector<double> ownBodyState(const TevbImpSegment& run) {
    std::vector<double> state;
    const ZkGeMatrix3d frame = run.coordSystem();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            state.push_back(frame(r, c));
    const TevbGeCurveSweep* sweep = run.getCurveSweep();
    const ZkGeVector3d normal = sweep->getNormal();
    for (const ZkGePoint3d& p :
         {sweep->getCurveStartPoint(), sweep->getCurveMidPoint(), sweep->getCurveEndPoint(),
          ZkGePoint3d(normal.x, normal.y, normal.z)})
        state.insert(state.end(), {p.x, p.y, p.z});
    return state;
}

// The key of cell 18 or 19: the run, 0.0 and the cell's code, then what the run's own body is
// placed and shaped by. The run follows its connections and is moved through setters that do
// not empty its cells, so a body kept for another placement or path is never taken as current.
TevCacheKey ownBodyKey(const TevbImpSegment& run, double code) {
    TevCacheKey key = cellKey(run, run.ownerId(), 0.0, code, nullptr);
    for (const double v : ownBodyState(run))
        key.values.push_back(TevCacheKeyValue::of(v));
    return key;
}

// The cells' key codes, by cell index within 0-17.
constexpr double kPartCodes[18] = {0, 1, 2, 5, 3, 4, 0, 1, 2, 5, 3, 4, 6, 7, 8, 11, 9, 10};

// Cell 18's and 19's key codes, and the hatch outline's (cell 37).
constexpr double kOwnFacetCode = 12.0;
constexpr double kOwnSolidCode = 11.0;
constexpr double kHatchOutlineCode = 13.0;

// Whether a draw is the plan view's regeneration, which shows a run by its haloed lines.
bool isPlanRegeneration(const TevDrawContext& context) {
    return context.viewKind() == kTevViewKindPlan;
}

// Whether the services are building the bodies of an object's dependents (which take no cuts
// of their own dependents).
bool visitingDependents() {
    return tevbServiceMode(&TevbServiceState::visitingDependents);
}

} // namespace

const TevbMemberKind& tevbRunKindOf(const ZkDbObject* owner) {
    return owner ? tevbMemberKindOf(*owner) : tevbMemberKindOf(TevbDbSegment::desc());
}

Zkad::ErrorStatus tevbRunEndPartBody(const ZkDbObject* definition, double offset,
                                     Facetmodeler::Body& body) {
    body.init();
    if (!definition) return Zkad::eInvalidInput;
    return tevbMemberKindOf(*definition).endPartBody(*definition, offset, body);
}

Zkad::ErrorStatus tevbRunEndPartSolid(const ZkDbObject* definition, double offset,
                                      TevbAcisBody& solid) {
    solid.deleteBody();
    if (!definition) return Zkad::eInvalidInput;
    return tevbMemberKindOf(*definition).endPartSolid(*definition, offset, solid);
}

Zkad::ErrorStatus tevbRouteSweepBody(void* target, int kind, ZkDbDatabase* db,
                                     const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                     double offset) {
    if (sweep.isFlagBit6()) return Zkad::eOk;
    if (sweep.flags() & TevbGeCurveSweep::kExplicitPlacement)
        return tevbBuildOffsetProfileSolid(target, kind, sweep, transform, offset);
    return tevbBuildSweepBody(target, kind, db, sweep, transform, offset);
}

ZkGeMatrix3d tevbRunEndPartFrame(const ZkGePoint3d& origin, const ZkGeMatrix3d& placement,
                                 bool atEnd, const ZkGeVector3d& along) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    placement.getCoordSystem(o, x, y, z);
    // A path that turns away from the run's X axis (an arc) gives the part its own direction
    // there; the run's up is made square to it, and the side lies between them as in the run's
    // frame. Where the up runs along the path the side is kept square to it instead.
    if (!along.isZeroLength() && !along.isCodirectionalTo(x)) {
        const ZkGeVector3d ax = along.normal();
        const ZkGeVector3d up = z - ax * z.dotProduct(ax);
        if (!up.isZeroLength()) {
            z = up.normal();
            y = z.crossProduct(ax);
        } else {
            y = (y - ax * y.dotProduct(ax)).normal();
            z = ax.crossProduct(y);
        }
        x = ax;
    }
    ZkGeMatrix3d frame;
    if (atEnd) return frame.setCoordSystem(origin, x, y, z);
    return frame.setCoordSystem(origin, -x, -y, -z);
}

ZkGeVector3d tevbRunPathDirectionAt(const ZkGeCurve3d& path, const ZkGeMatrix3d& placement,
                                    bool atEnd) {
    ZkGeInterval interval;
    path.getInterval(interval);
    if (!interval.isBoundedBelow() || !interval.isBoundedAbove()) return ZkGeVector3d();
    return placement * path.firstDeriv(atEnd ? interval.upperBound() : interval.lowerBound());
}

ZkGeVector3d tevbRunPathDirectionAt(const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& placement,
                                    bool atEnd) {
    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    return path ? tevbRunPathDirectionAt(*path, placement, atEnd) : ZkGeVector3d();
}

ZkGeMatrix3d tevbRunEndPartPlacement(const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& placement,
                                     bool atEnd) {
    const ZkGePoint3d origin =
        placement * (atEnd ? sweep.getCurveEndPoint() : sweep.getCurveStartPoint());
    return tevbRunEndPartFrame(origin, placement, atEnd,
                               tevbRunPathDirectionAt(sweep, placement, atEnd));
}

// ---------------------------------------------------------------------------------------------
// Facet bodies

Zkad::ErrorStatus
TevbImpSegment::buildEndPartBody(const ZkDbObject* definition, Facetmodeler::Body& body,
                                 const ZkGeMatrix3d& placement, bool atEnd, double& length,
                                 double offset, const ZkGePoint3d* at, const ZkGeVector3d& along) {
    body.init();
    length = 0.0;
    if (!definition) return Zkad::eInvalidInput;
    const int32_t connector = atEnd ? 2 : 1;
    int32_t type = 0;
    if (getConnectionTypeAt(connector, type) == Zkad::eOk && (type == 7 || type == 8)) {
        std::vector<ZkDbObjectId> joined;
        if (getObjectsConnectedAtIndex(connector, joined) == Zkad::eOk && joined.empty())
            return Zkad::eOk;
    }
    Zkad::ErrorStatus es = endPartLength(*this, *definition, connector, length);
    if (es != Zkad::eOk) return es;

    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    placement.getCoordSystem(o, x, y, z);
    const ZkGePoint3d origin = at ? *at : o + x * (atEnd ? getLength() - length : length);
    const ZkGeMatrix3d frame = tevbRunEndPartFrame(origin, placement, atEnd, along);

    const int index = (atEnd ? kTevbRunFacetEndCell : kTevbRunFacetStartCell) + offsetSlot(offset);
    TevCacheCell& c = cell(index);
    const TevCacheKey key = cellKey(*this, definition->objectId(), 1.0, kPartCodes[index], &offset);
    Facetmodeler::Body part;
    auto* stored = TevStorageFacetBody::cast(c.heldFor(key));
    if (stored && stored->body()) {
        part = *stored->body();
    } else {
        noteEndPartSource(*definition);
        es = tevbRunEndPartBody(definition, offset, part);
        // A cell left without a value is emptied (still recording, it would record every read
        // from here on), as the solid's is.
        if (es != Zkad::eOk || part.isEmpty() || !part.isValid()) {
            c.invalidate();
            return Zkad::eInvalidInput;
        }
        auto storage = std::make_unique<TevStorageFacetBody>();
        storage->setBody(std::make_unique<Facetmodeler::Body>(part));
        c.store(storage.release());
        extentsStale_ = true;
    }
    if (!part.transform(Facetmodeler::Transf3d(frame))) return Zkad::eInvalidInput;
    body = std::move(part);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::buildBody(Facetmodeler::Body& body, int kind, double offset) {
    if (kind < kTevbRunBodyWhole || kind > kTevbRunBodyEnds) return Zkad::eInvalidInput;
    // The body is the caller's to fill: what it held before is no part of the run's body (nor
    // of the body kept in cell 18).
    body.init();
    const bool own = kind == kTevbRunBodyOwn;
    TevCacheCell* ownCell = own && tevbIsZero(offset) ? &cell(kTevbRunOwnFacetCell) : nullptr;
    if (ownCell) {
        ZkRxObject* held = ownCell->heldFor(ownBodyKey(*this, kOwnFacetCode));
        if (held) {
            auto* stored = TevStorageFacetBody::cast(held);
            if (!stored || !stored->body()) return Zkad::eInvalidInput;
            body = *stored->body();
            return Zkad::eOk;
        }
    }

    Zkad::ErrorStatus es = Zkad::eOk;
    try {
        const ZkGeMatrix3d frame = placement();
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
        // The end parts stand where the solid has them: at the ends of the solid's path (trimmed
        // by the fitting lengths, or whole with an alternative definition, less any takeoff
        // gap). Measured along the run's X axis from its origin they would stand off an arc's
        // path, and inside the gap before a takeoff fitting. An end on its alternative
        // definition is built as the solid builds it: that definition's part, and the run's own
        // body along the solid's path.
        const bool alternativeEnd = usesStartAlt_ || usesEndAlt_;
        std::unique_ptr<TevbGeCurveSweep> solidSweep;
        if (alternativeEnd || !own) {
            std::unique_ptr<ZkGeCurve3d> path = solidPath();
            if (path) {
                solidSweep = std::make_unique<TevbGeCurveSweep>();
                es = solidSweep->copyFrom(sweep_.get());
                if (es == Zkad::eOk) es = solidSweep->setPathFromCurve(path, sweep_->getNormal());
            }
        }
        double lengths[2] = {0.0, 0.0};
        for (const bool atEnd : {false, true}) {
            if (es != Zkad::eOk) break;
            const bool alternative = atEnd ? usesEndAlt_ : usesStartAlt_;
            // The main definitions are opened so that one that does not open as a definition is
            // reported (an erased one, or none, is quietly left out).
            TevbOpenFittingDef altDef(alternative ? (atEnd ? endAltDef_ : startAltDef_)
                                                  : ZkDbObjectId());
            TevbOpenFittingDef mainDef(
                alternative ? nullptr : (atEnd ? openEndFittingDef() : openStartFittingDef()));
            const TevbOpenFittingDef& def = alternative ? altDef : mainDef;
            if (!def) continue;
            if (own) {
                lengths[atEnd] = fittingLength(def.get()->objectId(), atEnd ? 2 : 1);
                continue;
            }
            ZkGePoint3d at;
            ZkGeVector3d along;
            if (solidSweep) {
                at = frame *
                     (atEnd ? solidSweep->getCurveEndPoint() : solidSweep->getCurveStartPoint());
                along = tevbRunPathDirectionAt(*solidSweep, frame, atEnd);
            }
            // A part that cannot be built is left out; the rest of the body still is.
            Facetmodeler::Body part;
            if (buildEndPartBody(def.get(), part, frame, atEnd, lengths[atEnd], offset,
                                 solidSweep ? &at : nullptr, along) == Zkad::eOk &&
                !body.unite(part))
                es = Zkad::eInvalidInput;
        }
        if (es == Zkad::eOk && kind != kTevbRunBodyEnds) {
            const bool onSolidPath = alternativeEnd && solidSweep;
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            // An offset body runs the whole path, as the offset solid does.
            if (onSolidPath && tevbIsZero(offset))
                sweep = std::move(solidSweep);
            else
                es = sweep->copyFrom(sweep_.get());
            if (es == Zkad::eOk && own && !onSolidPath &&
                (std::fabs(lengths[0]) > 0.0 || std::fabs(lengths[1]) > 0.0)) {
                std::unique_ptr<ZkGeCurve3d> path = getTrimmedCurve(false);
                if (path) es = sweep->setPathFromCurve(path, sweep->getNormal());
            }
            Facetmodeler::Body swept;
            if (es == Zkad::eOk)
                es =
                    tevbRunKindOf(ownerObject()).addSweepBody(&swept, 0, db, *sweep, frame, offset);
            if (es == Zkad::eOk && !body.unite(swept)) es = Zkad::eInvalidInput;
            if (es == Zkad::eOk && !visitingDependents()) {
                const ZkDbObject* owner = ownerObject();
                // Without an owning entity there is nothing to cut and nothing to cache under.
                if (!owner) return Zkad::eOk;
                es = tevbSubtractDependentBodies(body, owner, false);
                if (es == Zkad::eOk) es = tevbSubtractSecondDependentBodies(body, owner, false);
            }
        }
    } catch (const std::exception& e) {
        tevReportException(&e, 0);
        es = Zkad::eInvalidInput;
    } catch (...) {
        tevReportException(nullptr, 0);
        es = Zkad::eInvalidInput;
    }
    if (es != Zkad::eOk) {
        body.init();
        if (ownCell) ownCell->invalidate();
        return es;
    }
    // A body built for another object's cut lacks the cuts of its own dependents: it is no
    // body to keep for the run's own display.
    if (ownCell && !visitingDependents()) {
        auto storage = std::make_unique<TevStorageFacetBody>();
        storage->setBody(std::make_unique<Facetmodeler::Body>(body));
        ownCell->store(storage.release());
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getBody(Facetmodeler::Body& body) {
    return buildBody(body, kTevbRunBodyWhole, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::getRunBody(Facetmodeler::Body& body) {
    return buildBody(body, kTevbRunBodyOwn, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::getEndFittingBody(Facetmodeler::Body& body) {
    return buildBody(body, kTevbRunBodyEnds, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::getInsulationBody(Facetmodeler::Body& body) {
    if (tevbIsZero(insulation_)) return Zkad::eInvalidInput;
    return buildBody(body, kTevbRunBodyWhole, insulation_);
}

Zkad::ErrorStatus TevbImpSegment::getLiningBody(Facetmodeler::Body& body) {
    if (tevbIsZero(lining_)) return Zkad::eInvalidInput;
    return buildBody(body, kTevbRunBodyWhole, -lining_);
}

Zkad::ErrorStatus TevbImpSegment::getFacetBody(Facetmodeler::Body& body, int32_t type) {
    switch (type) {
    case 0:
        return getBody(body);
    case 1:
        return getRunBody(body);
    case 2:
        return getEndFittingBody(body);
    case 3:
        return getInsulationBody(body);
    default:
        return Zkad::eInvalidInput;
    }
}

// ---------------------------------------------------------------------------------------------
// Solids

Zkad::ErrorStatus TevbImpSegment::buildEndPartSolid(const ZkDbObject* definition, bool alternative,
                                                    TevbAcisBody& solid,
                                                    const ZkGeMatrix3d& placement, bool atEnd,
                                                    double& length, const TevbGeCurveSweep& sweep,
                                                    double offset) {
    length = 0.0;
    if (!definition) return Zkad::eInvalidInput;
    const int32_t connector = atEnd ? 2 : 1;
    bool joinedNowhere = false;
    if (endPartLeftOut(atEnd, &joinedNowhere))
        return joinedNowhere ? Zkad::eInvalidInput : Zkad::eOk;
    Zkad::ErrorStatus es = endPartLength(*this, *definition, connector, length);
    if (es != Zkad::eOk) return es;

    const ZkGeMatrix3d frame = tevbRunEndPartPlacement(sweep, placement, atEnd);

    const int first = alternative ? (atEnd ? kTevbRunAltSolidEndCell : kTevbRunAltSolidStartCell)
                                  : (atEnd ? kTevbRunSolidEndCell : kTevbRunSolidStartCell);
    const int index = first + offsetSlot(offset);
    TevCacheCell& c = cell(index);
    const TevCacheKey key = cellKey(*this, definition->objectId(), 2.0, kPartCodes[index], &offset);
    auto part = std::make_unique<TevbAcisBody>();
    auto* stored = TevbStorageAcisBody::cast(c.heldFor(key));
    if (stored && stored->body()) {
        es = part->copyFrom(stored->body());
        if (es != Zkad::eOk) return es;
    } else {
        noteEndPartSource(*definition);
        es = tevbRunEndPartSolid(definition, offset, *part);
        // A cell left without a value is emptied (still recording, it would record every read
        // from here on).
        if (es != Zkad::eOk || !part->isSolid()) {
            c.invalidate();
            return Zkad::eInvalidInput;
        }
        std::unique_ptr<TevbAcisBody> copy(part->clone());
        if (!copy) {
            c.invalidate();
            return Zkad::eInvalidInput;
        }
        auto storage = std::make_unique<TevbStorageAcisBody>();
        storage->setBody(copy.release());
        c.store(storage.release());
        extentsStale_ = true;
    }
    es = part->transformBy(frame);
    if (es != Zkad::eOk) return es;
    return solid.unite(part.get());
}

namespace {

// The outline of one piece of a run's solid seen along a view, as a cap: a planar face on the
// view plane bounded by the outline, with the depth each outline point had on the piece.
struct RunCap {
    std::vector<ZkGePoint3d> points;
    std::vector<double> depths;
};

// Puts the cap of the piece into the solid: the piece's outline for the view (the second list
// of its haloed lines, chained into one ring) becomes a planar face, united into the solid, and
// is kept with its depths. A piece that shows no outline adds nothing. The piece is used up.
Zkad::ErrorStatus addRunCap(TevbAcisBody& piece, TevbAcisBody& solid, const ZkGeVector3d& view,
                            ZkDbDatabase* db, std::vector<RunCap>& caps) {
    TevbHaloedLines lines;
    lines.setDatabase(db);
    piece.getHaloedLines(&lines, view, db, true, true, true);
    piece.deleteBody();
    RunCap cap;
    if (!lines.joinOtherLines(cap.points, cap.depths)) return Zkad::eOk;
    TevbAcisBody face;
    Zkad::ErrorStatus es = face.createPlanarFace(cap.points, view);
    if (es == Zkad::eOk) es = solid.unite(&face);
    if (es == Zkad::eOk) caps.push_back(std::move(cap));
    return es;
}

// The depths of the caps on the lines seen on them: a point of a cap's outline takes the depth
// kept with it; another point on an outline takes the depth between its neighbours there.
// Where two caps meet, a point of either outline goes before a point along the other's edge.
void applyCapDepths(TevbHaloedLine& line, const std::vector<RunCap>& caps,
                    const ZkGeVector3d& view) {
    const double tol = ZkGeContext::gTol.equalPoint();
    auto capPoint = [&](const ZkGePoint3d& p, double& depth) {
        for (const RunCap& cap : caps)
            for (size_t k = 0; k < cap.points.size(); ++k)
                if (cap.points[k].isEqualTo(p)) {
                    depth = cap.depths[k];
                    return true;
                }
        return false;
    };
    auto capEdge = [&](const ZkGePoint3d& p, double& depth) {
        for (const RunCap& cap : caps) {
            const size_t n = cap.points.size();
            for (size_t k = 0; k < n; ++k) {
                const ZkGePoint3d& a = cap.points[k];
                const ZkGePoint3d& b = cap.points[(k + 1) % n];
                const ZkGeVector3d ab = b - a;
                if (ab.isZeroLength()) continue;
                const double t = (p - a).dotProduct(ab) / ab.lengthSqrd();
                if (t < 0.0 || t > 1.0 || (a + ab * t).distanceTo(p) > tol) continue;
                depth = tevbDepthAtPoint(a, cap.depths[k], b, cap.depths[(k + 1) % n], p, view);
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < line.pointCount(); ++i) {
        const ZkGePoint3d p = line.getPointAt(i);
        double depth = 0.0;
        if (capPoint(p, depth) || capEdge(p, depth)) line.setParameterAt(i, depth);
    }
}

} // namespace

std::unique_ptr<ZkGeCurve3d> TevbImpSegment::solidPath() {
    // With an alternative definition at either end the whole path is kept.
    const bool whole = usesStartAlt_ || usesEndAlt_;
    std::unique_ptr<ZkGeCurve3d> path = whole ? sweep_->makeGeCurve() : getTrimmedCurve(false);
    // Ends joined to a fitting that uses its takeoff definition keep their gap; an end the gap
    // cannot be worked out for keeps its path. The trimmed path is already shorter by the
    // fitting lengths: only the whole path takes them with the gap, so that a takeoff end is not
    // shortened by its fitting length twice.
    auto* member = TevbDbBuildingServiceMember::cast(ownerObject());
    if (path && member) {
        tevbApplyEndGap(member, path.get(), 0, whole ? getStartFittingLength(true) : 0.0);
        tevbApplyEndGap(member, path.get(), 1, whole ? getEndFittingLength(true) : 0.0);
    }
    return path;
}

bool TevbImpSegment::endPartLeftOut(bool atEnd, bool* joinedNowhere) {
    if (joinedNowhere) *joinedNowhere = false;
    const int32_t connector = atEnd ? 2 : 1;
    int32_t type = 0;
    if (getConnectionTypeAt(connector, type) != Zkad::eOk || (type != 7 && type != 8)) return false;
    std::vector<ZkDbObjectId> here, there;
    if (getObjectsConnectedAtIndex(connector, here) != Zkad::eOk || !here.empty()) return false;
    // Nothing here: the part is left out while the other end is joined, and a run joined at
    // neither end has no end part to show.
    getObjectsConnectedAtIndex(atEnd ? 1 : 2, there);
    if (joinedNowhere) *joinedNowhere = there.empty();
    return true;
}

Zkad::ErrorStatus TevbImpSegment::solidSweep(TevbGeCurveSweep& sweep) {
    if (!sweep_) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = sweep.copyFrom(sweep_.get());
    if (es == Zkad::eOk) {
        std::unique_ptr<ZkGeCurve3d> path = solidPath();
        if (path) es = sweep.setPathFromCurve(path, sweep_->getNormal());
    }
    if (es == Zkad::eOk && usesOwnProfile_ && ownProfile_)
        es = sweep.setStartProfile(ownProfile_->copy());
    return es;
}

Zkad::ErrorStatus TevbImpSegment::buildSolid(TevbAcisBody* solid, int kind, double offset,
                                             const ZkGeVector3d& viewDirection,
                                             TevbHaloedLines* lines, const ZkGeMatrix3d& carry,
                                             bool inOwnFrame) {
    if (!solid) return Zkad::eInvalidInput;
    if (kind < kTevbRunBodyWhole || kind > kTevbRunBodyEnds) return Zkad::eInvalidInput;
    // As for facet bodies, the solid is filled, not added to.
    solid->deleteBody();
    const bool own = kind == kTevbRunBodyOwn;
    // With haloed lines the solid holds the caps of the pieces, not the pieces: the cell keeps
    // the plain solid and is neither read nor filled then.
    TevCacheCell* ownCell =
        own && tevbIsZero(offset) && !lines && !inOwnFrame ? &cell(kTevbRunOwnSolidCell) : nullptr;
    if (ownCell) {
        ZkRxObject* held = ownCell->heldFor(ownBodyKey(*this, kOwnSolidCode));
        if (held) {
            auto* stored = TevbStorageAcisBody::cast(held);
            if (!stored || !stored->body()) return Zkad::eInvalidInput;
            return solid->copyFrom(stored->body());
        }
    }

    // The pieces are built in the run's own frame and carried out by its placement, or left
    // there when asked for (a solid whose lines are found where it lies as wherever it stands).
    const ZkGeMatrix3d placed = placement();
    const ZkGeMatrix3d frame = inOwnFrame && !lines ? ZkGeMatrix3d::kIdentity : placed;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    Zkad::ErrorStatus es = solidSweep(*sweep);

    Zkad::ErrorStatus result = es;
    std::vector<RunCap> caps;
    // A piece is carried to where the lines are placed before its outline is taken, so that
    // the caps (and the outline of their union) stand where the other lines of the run stand.
    const bool carried = !carry.isEqualTo(ZkGeMatrix3d::kIdentity);
    auto addCap = [&](TevbAcisBody& piece) {
        Zkad::ErrorStatus moved = carried ? piece.transformBy(carry) : Zkad::eOk;
        return moved == Zkad::eOk ? addRunCap(piece, *solid, viewDirection, db, caps) : moved;
    };
    for (const bool atEnd : {false, true}) {
        if (result != Zkad::eOk && kind != kTevbRunBodyEnds) break;
        const bool alternative = atEnd ? usesEndAlt_ : usesStartAlt_;
        const ZkDbObjectId& id =
            atEnd ? (alternative ? endAltDef_ : endDef_) : (alternative ? startAltDef_ : startDef_);
        TevbOpenFittingDef def(id);
        if (!def || own) continue;
        double length = 0.0;
        // With haloed lines the part goes into a piece of its own, whose outline is the cap.
        TevbAcisBody piece;
        TevbAcisBody& into = lines ? piece : *solid;
        Zkad::ErrorStatus part =
            buildEndPartSolid(def.get(), alternative, into, frame, atEnd, length, *sweep, offset);
        if (part == Zkad::eOk && lines && !piece.isNull()) part = addCap(piece);
        // The ends alone answer for a part that failed; the other end is still built.
        if (kind == kTevbRunBodyEnds && part != Zkad::eOk) result = part;
    }

    if (result == Zkad::eOk && kind != kTevbRunBodyEnds) {
        // An offset solid runs the whole path: insulation and lining are never shortened.
        if (!own && !tevbIsZero(offset)) {
            std::unique_ptr<ZkGeCurve3d> whole = sweep_->makeGeCurve();
            if (whole) result = sweep->setPathFromCurve(whole, sweep_->getNormal());
        }
        TevbAcisBody piece;
        TevbAcisBody* into = lines ? &piece : solid;
        if (result == Zkad::eOk)
            result = tevbRunKindOf(ownerObject()).addSweepBody(into, 2, db, *sweep, frame, offset);
        if (result == Zkad::eOk && lines && !piece.isNull()) result = addCap(piece);
    }
    sweep.reset();
    if (result == Zkad::eOk && lines) {
        // The caps lie on the view plane; their outlines take the depths the pieces had there.
        solid->getHaloedLines(lines, viewDirection, db, true, true, false);
        for (int i = 0; i < lines->lineCount(); ++i)
            applyCapDepths(*lines->lineAt(i), caps, viewDirection);
        for (int i = 0; i < lines->otherLineCount(); ++i)
            applyCapDepths(*lines->otherLineAt(i), caps, viewDirection);
    }
    if (result == Zkad::eOk && !lines && kind != kTevbRunBodyEnds && !visitingDependents()) {
        const ZkDbObject* owner = ownerObject();
        if (owner) {
            // The dependents stand in the world: a solid in the own frame is cut where it
            // stands (its own frame then takes the round-off of the placement back and forth).
            const bool carried = !frame.isEqualTo(placed) && tevbHasDependents(*owner);
            if (carried) result = solid->transformBy(placed);
            const TevbMemberKind& runKind = tevbRunKindOf(owner);
            if (result == Zkad::eOk)
                result = runKind.cutDependentBodies(*solid, owner, false, false);
            if (result == Zkad::eOk)
                result = runKind.cutDependentBodies(*solid, owner, false, true);
            if (carried && result == Zkad::eOk) result = solid->transformBy(placed.inverse());
        }
    }
    if (result != Zkad::eOk) {
        // The caller's solid is left empty, never freed.
        solid->deleteBody();
        if (ownCell) ownCell->invalidate();
        return result;
    }
    if (ownCell && !visitingDependents()) {
        std::unique_ptr<TevbAcisBody> copy(solid->clone());
        if (copy) {
            auto storage = std::make_unique<TevbStorageAcisBody>();
            storage->setBody(copy.release());
            ownCell->store(storage.release());
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getSolid(TevbAcisBody* solid) {
    return buildSolid(solid, kTevbRunBodyWhole, 0.0, ZkGeVector3d(), nullptr);
}

Zkad::ErrorStatus TevbImpSegment::getHatchOutline(const ZkGeVector3d& view, ZkDbDatabase* db,
                                                  std::vector<std::unique_ptr<ZkGeCurve2d>>& curves,
                                                  bool& own) {
    own = false;
    if (view.isZeroLength()) return Zkad::eInvalidInput;
    // What the outline was made for, kept as points ahead of its pieces (a key of this many
    // values would cost several times the outline for every run): what the own solid's key
    // holds (placement and path), the view, and the end definitions the whole solid takes its
    // parts from, their handles in 32-bit halves (which doubles hold exactly), with the flags of
    // the alternatives; in threes.
    std::vector<double> values = ownBodyState(*this);
    values.insert(values.end(), {view.x, view.y, view.z});
    for (const ZkDbObjectId* id : {&startDef_, &startAltDef_, &endDef_, &endAltDef_}) {
        const std::uint64_t h = id->handle();
        values.push_back(static_cast<double>(h >> 32));
        values.push_back(static_cast<double>(h & 0xffffffffu));
    }
    values.push_back((usesStartAlt_ ? 1.0 : 0.0) + (usesEndAlt_ ? 2.0 : 0.0));
    std::vector<ZkGePoint3d> state;
    for (std::size_t k = 0; k + 2 < values.size(); k += 3)
        state.emplace_back(values[k], values[k + 1], values[k + 2]);
    // The pieces are kept behind one point that says whether they lie in the view plane of the
    // view carried into the run's own frame (x 1) or in that of the view (x 0).
    const ZkGeMatrix3d placement = coordSystem();

    const TevCacheKey key = tevbCacheKey(*this, {TevCacheKeyValue::of(kHatchOutlineCode)});
    TevCacheCell& kept = cell(kTevbRunHatchOutlineCell);
    if (auto* held = TevPointListStorage::cast(kept.heldFor(key))) {
        const std::vector<ZkGePoint3d>& points = held->points();
        if (points.size() > state.size() &&
            std::equal(state.begin(), state.end(), points.begin())) {
            own = points[state.size()].x == 1.0;
            tevbOutlineCurvesFromPieces(points.data() + state.size() + 1,
                                        points.data() + points.size(), curves);
            return Zkad::eOk;
        }
        kept.reset(key);
    }
    // The outline is traced on the solid as built in the run's own frame, seen along the view
    // carried into it: the same solid and the same outline wherever the run stands. A solid
    // placed far out (or carried back from there) lies a rounding of its place off the solid as
    // built, its curved faces come back faceted, and the hatch of such line work covers its
    // hull. A placement that is no rigid motion has the solid placed and traced as it lies.
    TevbAcisBody solid;
    Zkad::ErrorStatus es = buildSolid(&solid, kTevbRunBodyWhole, 0.0, ZkGeVector3d(), nullptr,
                                      ZkGeMatrix3d::kIdentity, true);
    if (es != Zkad::eOk) return es;
    std::vector<ZkGePoint3d> pieces;
    own = tevbOwnBodyOutlinePieces(&solid, placement, view, db, pieces);
    if (!own) {
        es = solid.transformBy(placement);
        if (es != Zkad::eOk) return es;
        tevbBodyOutlinePieces(&solid, view, db, pieces);
    }
    state.emplace_back(own ? 1.0 : 0.0, 0.0, 0.0);
    state.insert(state.end(), pieces.begin(), pieces.end());
    tevbOutlineCurvesFromPieces(pieces.data(), pieces.data() + pieces.size(), curves);
    // A solid built while the dependents are visited lacks their cuts: its outline is not kept.
    if (!visitingDependents()) {
        auto storage = std::make_unique<TevPointListStorage>();
        storage->setPoints(state);
        kept.store(storage.release());
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getRunSolid(TevbAcisBody* solid) {
    return buildSolid(solid, kTevbRunBodyOwn, 0.0, ZkGeVector3d(), nullptr);
}

Zkad::ErrorStatus TevbImpSegment::getEndFittingSolid(TevbAcisBody* solid) {
    return buildSolid(solid, kTevbRunBodyEnds, 0.0, ZkGeVector3d(), nullptr);
}

Zkad::ErrorStatus TevbImpSegment::getInsulationSolid(TevbAcisBody* solid) {
    if (tevbIsZero(insulation_)) return Zkad::eInvalidInput;
    return buildSolid(solid, kTevbRunBodyWhole, insulation_, ZkGeVector3d(), nullptr);
}

Zkad::ErrorStatus TevbImpSegment::getLiningSolid(TevbAcisBody* solid) {
    if (tevbIsZero(lining_)) return Zkad::eInvalidInput;
    return buildSolid(solid, kTevbRunBodyWhole, -lining_, ZkGeVector3d(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

Zkad::ErrorStatus drawFacetKind(TevbImpSegment& run, TevDrawContext* context, int kind) {
    if (!context) return Zkad::eInvalidInput;
    if (kind == kTevbRunBodyEnds && isPlanRegeneration(*context)) return Zkad::eInvalidInput;
    Facetmodeler::Body body;
    const Zkad::ErrorStatus es = run.buildBody(body, kind, 0.0);
    if (es == Zkad::eOk) context->drawFacetBody(body);
    return es;
}

} // namespace

Zkad::ErrorStatus TevbImpSegment::drawBody(TevDrawContext* context) {
    return drawFacetKind(*this, context, kTevbRunBodyWhole);
}

Zkad::ErrorStatus TevbImpSegment::drawRunBody(TevDrawContext* context) {
    return drawFacetKind(*this, context, kTevbRunBodyOwn);
}

Zkad::ErrorStatus TevbImpSegment::drawEndFittingBody(TevDrawContext* context) {
    return drawFacetKind(*this, context, kTevbRunBodyEnds);
}

// drawSolidOfKind: run/runcaches.cpp (a plan view draws the solid's haloed lines).

Zkad::ErrorStatus TevbImpSegment::drawRunSolid(TevDrawContext* context) {
    return drawSolidOfKind(context, kTevbRunBodyOwn, 0.0);
}

Zkad::ErrorStatus TevbImpSegment::drawInsulationSolid(TevDrawContext* context) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawSolidOfKind(context, kTevbRunBodyWhole, insulation_);
}

Zkad::ErrorStatus TevbImpSegment::drawLiningSolid(TevDrawContext* context) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawSolidOfKind(context, kTevbRunBodyWhole, -lining_);
}

Zkad::ErrorStatus TevbImpSegment::drawEndFittingSolid(TevDrawContext* context) {
    return drawSolidOfKind(context, kTevbRunBodyEnds, 0.0);
}
