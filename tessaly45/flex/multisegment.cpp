// The multi-segment member: its chain of swept segments, the joins at the chain's ends, its
// filing, and the entity that answers the host's curve protocol over the chain.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/definitions/profiledef.h"
#include "zk/ge/finite.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/corners.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/sweepchain.h"
#include "tessaly45/geometry/chaincurve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/member/joinedrefs.h"
#include "tessaly45/member/filedgraphics.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpMultiSegment, TevbImpBuildingServiceMember,
                    &zkrxCreate<TevbImpMultiSegment>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMultiSegment, TevbDbBuildingServiceMember,
                         &TevbDbMultiSegment::create)

#define TEV_OPS_FILE "tessaly45/flex/multisegment.ops"
#define TEV_OPS_DB TevbDbMultiSegment
#define TEV_OPS_IMP TevbImpMultiSegment
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Construction and data

TevbImpMultiSegment::TevbImpMultiSegment() : segments_("TEVB_MULTISEGMENT") {
    segments_.setOwner(this);
}

TevbImpMultiSegment::~TevbImpMultiSegment() = default;

ZkGeMatrix3d TevbImpMultiSegment::placement() const {
    return coordSystem();
}

void TevbImpMultiSegment::invalidateCache() {
    resetCells(0, kFirstHaloedCell - 1);
    extentsStale_ = true;
    // Haloed lines read from the drawing file stay while it is being opened.
    if (tevbOpeningDrawing()) return;
    graphicsChanged_ = true;
    // A plan cache that was switched on must be worked out again for the changed chain.
    if (planCacheState_ != 0) planCacheState_ = -1;
    extentsFromSegments_ = true;
    resetCells(kFirstHaloedCell, kCellCount - 1);
}

void TevbImpMultiSegment::resetPlanCacheCells() {
    tevbDropCells(cells_, kPlanCacheCells);
}

Zkad::ErrorStatus TevbImpMultiSegment::setCoordinateSystemSet(bool on) {
    if (on == coordinateSystemSet_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    coordinateSystemSet_ = on;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::setSolidUnion(bool on) {
    if (on == solidUnion_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    solidUnion_ = on;
    // The flag decides whether the segments' bodies are united or gathered as lumps, and which
    // of them are seen as sheets: what was kept under the other answer goes.
    invalidateCache();
    return Zkad::eOk;
}

void TevbImpMultiSegment::setHasFlaggedSegments(bool on) {
    flags_ = on ? (flags_ | kFlaggedSegments) : (flags_ & ~kFlaggedSegments);
}

Zkad::ErrorStatus TevbImpMultiSegment::setPlainDisplay(bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ = on ? (flags_ | kPlainDisplay) : (flags_ & ~kPlainDisplay);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::setSmoothPath(bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const auto flags = on ? (flags_ | kSmoothPath) : (flags_ & ~kSmoothPath);
    if (flags == flags_) return Zkad::eOk;
    flags_ = flags;
    // The bodies, extents and lines follow the spline on a smooth path and the segments
    // otherwise: what was kept under the other answer goes.
    invalidateCache();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Connections

// ---------------------------------------------------------------------------------------------
// Segments

TevbGeCurveSweep* TevbImpMultiSegment::getSegment(int32_t i) {
    return TevbGeCurveSweep::cast(segments_.at(i));
}

const TevbGeCurveSweep* TevbImpMultiSegment::getSegment(int32_t i) const {
    return TevbGeCurveSweep::cast(segments_.at(i));
}

const TevbGeCurveSweep* TevbImpMultiSegment::segmentOrFirst(int32_t i) const {
    const TevbGeCurveSweep* s = getSegment(i);
    return s ? s : getSegment(0);
}

Zkad::ErrorStatus TevbImpMultiSegment::appendSegment(std::unique_ptr<TevbGeCurveSweep> sweep) {
    if (!sweep) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = segments_.append(sweep.get());
    if (es != Zkad::eOk) return es;
    sweep.release();
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::insertSegment(int32_t i,
                                                     std::unique_ptr<TevbGeCurveSweep> sweep) {
    if (!sweep) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = segments_.insertAt(i, sweep.get());
    if (es != Zkad::eOk) return es;
    sweep.release();
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::removeSegment(int32_t i) {
    if (i < 0 || i >= segments_.count()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    segments_.removeAt(i);
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::removeAllSegments() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (int32_t i = segments_.count() - 1; i >= 0; --i)
        segments_.removeAt(i);
    invalidateCache();
    return Zkad::eOk;
}

double TevbImpMultiSegment::getChainLength() const {
    double sum = 0.0;
    for (int32_t i = 0; i < segments_.count(); ++i)
        if (const TevbGeCurveSweep* s = getSegment(i)) sum += s->getLength();
    return sum;
}

const TevProfile* TevbImpMultiSegment::getStartProfile(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getStartProfile);
}

const TevProfile* TevbImpMultiSegment::getEndProfile(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getEndProfile);
}

double TevbImpMultiSegment::getStartRotation(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getStartRotation);
}

double TevbImpMultiSegment::getEndRotation(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getEndRotation);
}

double TevbImpMultiSegment::getStartJustificationSize(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getStartJustificationSize);
}

double TevbImpMultiSegment::getEndJustificationSize(int32_t i) const {
    return tevbSweepAnswer(segmentOrFirst(i), &TevbGeCurveSweep::getEndJustificationSize);
}

Zkad::ErrorStatus TevbImpMultiSegment::setStartProfile(std::unique_ptr<TevProfile> profile,
                                                       int32_t i) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    invalidateCache();
    return s->setStartProfile(std::move(profile));
}

Zkad::ErrorStatus TevbImpMultiSegment::setEndProfile(std::unique_ptr<TevProfile> profile,
                                                     int32_t i) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    invalidateCache();
    return s->setEndProfile(std::move(profile));
}

Zkad::ErrorStatus TevbImpMultiSegment::setStartProfileFromDef(const ZkDbObjectId& id, int32_t i) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    invalidateCache();
    return s->setStartProfileFromDef(id);
}

Zkad::ErrorStatus TevbImpMultiSegment::setEndProfileFromDef(const ZkDbObjectId& id, int32_t i) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    invalidateCache();
    return s->setEndProfileFromDef(id);
}

// An index outside the chain answers 3, as the end rotation's setter does: writing segment 0
// instead would turn a segment the caller never named.
Zkad::ErrorStatus TevbImpMultiSegment::setStartRotation(double angle, int32_t i) {
    return tevbSetChainSweep(*this, i,
                             [angle](TevbGeCurveSweep& s) { return s.setStartRotation(angle); });
}

Zkad::ErrorStatus TevbImpMultiSegment::setEndRotation(double angle, int32_t i) {
    return tevbSetChainSweep(*this, i,
                             [angle](TevbGeCurveSweep& s) { return s.setEndRotation(angle); });
}

Zkad::ErrorStatus TevbImpMultiSegment::setStartJustificationSize(double size, int32_t i) {
    return tevbSetChainSweep(
        *this, i, [size](TevbGeCurveSweep& s) { return s.setStartJustificationSize(size); });
}

Zkad::ErrorStatus TevbImpMultiSegment::setEndJustificationSize(double size, int32_t i) {
    return tevbSetChainSweep(
        *this, i, [size](TevbGeCurveSweep& s) { return s.setEndJustificationSize(size); });
}

// ---------------------------------------------------------------------------------------------
// Curves, connectors and extents

std::unique_ptr<ZkGeCurve3d> TevbImpMultiSegment::getSegmentGeCurve(int32_t i) const {
    const int32_t n = segments_.count();
    if (n == 0) return nullptr;
    if (i == n)
        i = n - 1;
    else if (i < 0 || i > n)
        i = 0;
    const TevbGeCurveSweep* s = getSegment(i);
    std::unique_ptr<ZkGeCurve3d> curve = s ? s->makeGeCurve() : nullptr;
    if (curve) curve->transformBy(placement());
    return curve;
}

std::unique_ptr<ZkDbCurve> TevbImpMultiSegment::getSegmentAsDbCurve(int32_t i) const {
    std::unique_ptr<ZkGeCurve3d> curve = getSegmentGeCurve(i);
    return curve ? tevMakeDatabaseCurve(curve.get()) : nullptr;
}

std::unique_ptr<ZkDbCurve> TevbImpMultiSegment::getBoundCurveEntity(int32_t i) const {
    // Unlike the bound curve, an index equal to the count is outside too.
    if (i < 0 || i >= segments_.count()) i = 0;
    return getSegmentAsDbCurve(i);
}

std::unique_ptr<ZkGeCurve3d> TevbImpMultiSegment::getBoundCurve(int32_t i) const {
    return getSegmentGeCurve(i);
}

std::unique_ptr<ZkGeCurve3d> TevbImpMultiSegment::getPathCurve() const {
    return getSegmentGeCurve(0);
}

Zkad::ErrorStatus TevbImpMultiSegment::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    // The vertices without arc middles: every segment's start and end, equal neighbours once.
    const ZkGeMatrix3d m = placement();
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        for (ZkGePoint3d p : {s->getCurveStartPoint(), s->getCurveEndPoint()}) {
            p.transformBy(m);
            if (points.empty() || !zkgeSamePoint(points.back(), p)) points.push_back(p);
        }
    }
    return Zkad::eOk;
}

bool TevbImpMultiSegment::findConnector(int32_t index, int32_t& segment, bool& atEnd) const {
    return tevbFindChainConnection(segments_, index, segment, atEnd);
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorIndices(std::vector<int32_t>& indices) const {
    tevbChainConnectionNumbers(segments_, indices);
    // 5: the chain has no connection end.
    return indices.empty() ? static_cast<Zkad::ErrorStatus>(5) : Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    int32_t segment = 0;
    bool atEnd = false;
    if (!findConnector(index, segment, atEnd)) return Zkad::eInvalidInput;
    const TevbGeCurveSweep* s = getSegment(segment);
    ZkGePoint3d p = atEnd ? s->getCurveEndPoint() : s->getCurveStartPoint();
    p.transformBy(placement());
    point = p;
    return Zkad::eOk;
}

int32_t TevbImpMultiSegment::getNearestConnectorIndex(const ZkGePoint3d& point) const {
    return tevbNearestConnectorIndex(*this, point);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSecondaryExtents(ZkGeBoundBlock3d&) const {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpMultiSegment::getExtents(ZkGeBoundBlock3d& block) const {
    if (!extentsFromSegments_ && filedExtentsSources_.stands()) {
        block = extentsBlock_;
        return Zkad::eOk;
    }
    // No segment with a block: a unit block at the origin.
    ZkGePoint3d lo, hi;
    tevbChainBoundCorners(segments_, lo, hi);
    const double tol = ZkGeContext::gTol.equalPoint();
    auto size = [&](double a, double b) {
        const double d = b - a;
        return std::fabs(d) <= tol ? 1.0 : d;
    };
    block.set(lo, ZkGeVector3d(size(lo.x, hi.x), 0, 0), ZkGeVector3d(0, size(lo.y, hi.y), 0),
              ZkGeVector3d(0, 0, size(lo.z, hi.z)));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getWorldExtents(ZkGeBoundBlock3d& block) const {
    Zkad::ErrorStatus es = getExtents(block);
    if (es == Zkad::eOk) block.transformBy(placement());
    return es;
}

Zkad::ErrorStatus TevbImpMultiSegment::updateExtents() {
    const ZkDbObject* owner = ownerObject();
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    if (db && db->isUndoing()) extentsStale_ = true;
    if (!extentsStale_) return Zkad::eOk;
    // The extents are asked before the stored block is emptied: while the stored block stands
    // for the extents, emptying it first would make them empty.
    ZkGeBoundBlock3d block;
    const bool made = getExtents(block) == Zkad::eOk;
    extentsBlock_ = made ? block : ZkGeBoundBlock3d();
    if (made) extentsStale_ = false;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getBoundBlock(ZkGeBoundBlock3d& block) const {
    return getWorldExtents(block);
}

namespace {

// A smooth path's bodies are swept along the spline through its vertices, which bulges past the
// straight segments between them: the world box takes each spline the bodies follow (every
// segment's, and the unflagged segments' alone), sampled finely, each sample grown on every side
// by what the first segment's section (with the insulation about it) reaches from its path, plus
// the most the spline strays from its samples.
void takeSmoothPathReach(const TevbImpMultiSegment& chain, double insulation,
                         TevbCorners& corners) {
    if (!chain.isSmoothPath()) return;
    const TevbGeCurveSweep* first = chain.getSegment(0);
    std::unique_ptr<TevProfile> profile;
    if (!first || first->buildStartProfile(profile) != Zkad::eOk || !profile || profile->isEmpty())
        return;
    const ZkGeBoundBlock2d ring = profile->extents();
    const ZkGePoint2d lo = ring.getMinPoint(), hi = ring.getMaxPoint();
    const double across = std::max(std::hypot(lo.x, lo.y), std::hypot(hi.x, hi.y));
    const double section =
        std::max(across, std::max(std::hypot(lo.x, hi.y), std::hypot(hi.x, lo.y)));
    if (!std::isfinite(section)) return;
    const double reach = section + std::fabs(insulation);
    const ZkGeMatrix3d m = chain.placement();
    for (int kind : {0, 1}) {
        std::unique_ptr<ZkGeNurbCurve3d> spline = chain.getSplineThroughVertices(kind, false);
        if (!spline) continue;
        ZkGeInterval range;
        spline->getInterval(range);
        const ZkGeBoundBlock3d hull = spline->orthoBoundBlock();
        const double size = hull.getMinPoint().distanceTo(hull.getMaxPoint());
        const double stray = 1e-3 * std::max(size, reach);
        if (!std::isfinite(stray) || stray <= 0.0) continue;
        std::vector<ZkGePoint3d> samples;
        std::vector<double> params;
        spline->getSamplePoints(range.lowerBound(), range.upperBound(), stray, samples, params);
        const double grow = (reach + stray) * m.scale();
        const ZkGeVector3d out(grow, grow, grow);
        for (ZkGePoint3d p : samples) {
            p.transformBy(m);
            corners.take(p - out, p + out);
        }
    }
}

// The smooth path's bodies are swept along chords of the spline, mitred where two chords meet:
// a mitre reaches past the section's reach from its corner, by 1 / cos of half the turn. The
// world box takes each corner of each path the bodies follow (of every kind, bare, insulated
// and lined) grown on every side by what the section reaches there; a stretch between two
// corners lies within their grown boxes.
void takeSmoothSweepReach(const TevbImpMultiSegment& chain, double insulation, double lining,
                          TevbCorners& corners) {
    if (!chain.isSmoothPath()) return;
    const ZkGeMatrix3d m = chain.placement();
    const double scale = m.scale();
    for (int kind : {0, 1})
        for (double offset : {0.0, insulation, -lining}) {
            if (offset != 0.0 && tevbIsZero(offset)) continue;
            std::vector<std::vector<ZkGePoint3d>> paths;
            double reach = 0.0;
            if (!chain.getSmoothSweepPaths(kind, offset, paths, reach)) continue;
            for (const std::vector<ZkGePoint3d>& path : paths)
                for (size_t k = 0; k < path.size(); ++k) {
                    // The directions in and out of the corner, past repeated points.
                    ZkGeVector3d in, out;
                    for (size_t j = k; j > 0 && in.isZeroLength(); --j) in = path[k] - path[j - 1];
                    for (size_t j = k + 1; j < path.size() && out.isZeroLength(); ++j)
                        out = path[j] - path[k];
                    double grow = reach;
                    if (!in.isZeroLength() && !out.isZeroLength()) {
                        const double halfCos = 0.5 * (in.normal() + out.normal()).length();
                        if (!(halfCos > 0.0)) continue; // a turn straight back sweeps nothing
                        grow = reach / halfCos;
                    }
                    grow *= scale;
                    if (!std::isfinite(grow)) continue;
                    ZkGePoint3d p = path[k];
                    p.transformBy(m);
                    const ZkGeVector3d by(grow, grow, grow);
                    corners.take(p - by, p + by);
                }
        }
}

} // namespace

Zkad::ErrorStatus TevbImpMultiSegment::getGeomExtents(ZkDbExtents& extents) const {
    ZkGeBoundBlock3d block;
    Zkad::ErrorStatus es = getWorldExtents(block);
    if (es != Zkad::eOk) return es;
    block.setToBox(true);
    TevbCorners corners;
    corners.take(block.getMinPoint(), block.getMaxPoint());
    // The insulation the views draw about the chain reaches past its bare segments: each
    // segment's box grown by the thickness is taken too, a straight one's across its sections
    // as its insulation lays them (a mitred end included), any other's on every side.
    if (!tevbIsZero(insulation_))
        for (int32_t i = 0; i < segments_.count(); ++i) {
            const TevbGeCurveSweep* s = getSegment(i);
            ZkGeBoundBlock3d grown;
            if (!s) continue;
            if (tevbLaidSectionsBox(*s, insulation_, grown) != Zkad::eOk) {
                if (s->getBoundBlock(grown) != Zkad::eOk) continue;
                grown.setToBox(true);
                const ZkGeVector3d t(insulation_, insulation_, insulation_);
                grown.set(grown.getMinPoint() - t, grown.getMaxPoint() + t);
            }
            grown.transformBy(placement());
            grown.setToBox(true);
            corners.take(grown.getMinPoint(), grown.getMaxPoint());
        }
    takeSmoothPathReach(*this, insulation_, corners);
    takeSmoothSweepReach(*this, insulation_, lining_, corners);
    extents = ZkDbExtents(corners.low, corners.high);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpMultiSegment::copyFrom(const ZkRxObject* other) {
    const TevbImpMultiSegment* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpBuildingServiceMember>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = segments_.copyFrom(src->segments_);
    if (es != Zkad::eOk) return es;
    joints_ = src->joints_;
    insulation_ = src->insulation_;
    lining_ = src->lining_;
    coordinateSystemSet_ = src->coordinateSystemSet_;
    solidUnion_ = src->solidUnion_;
    flags_ = src->flags_;
    extentsBlock_ = src->extentsBlock_;
    invalidateCache();
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpMultiSegment::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = Zkad::eOk;
    if constexpr (Io::isReading())
        es = self.segments_.dwgInFields(io.filer());
    else
        es = self.segments_.dwgOutFields(io.filer());
    if (es != Zkad::eOk) return es;
    self.joints_.walk(io);
    self.walkThickness(io);
    io.flag(self.coordinateSystemSet_);
    io.flag(self.solidUnion_);
    io.uint32(self.flags_);
    if (!io.ok()) return io.status();

    const TevFiledHaloedCells filed =
        tevbFiledHaloedCells<double, kFiledHaloedCells, kFiledHaloedCodes>();
    // The stored block stands for the extents only when it comes from a drawing file: chains
    // filed before it, and those read otherwise, recompute theirs from the segments. One read
    // from a drawing file stands for the drawing as opened (tevbase/cachecell.h).
    es = self.walkGraphics(io, filed, self.extentsBlock_, self.extentsFromSegments_,
                           self.extentsStale_, self.graphicsChanged_, self.planCacheState_);
    if constexpr (Io::isReading()) {
        if (self.extentsFromSegments_ || io.filer()->filerType() != ZkDb::kFileFiler)
            self.filedExtentsSources_.clear();
        else
            self.filedExtentsSources_.filedIn(self.database() ? self.database()
                                                              : io.filer()->database());
    }
    return es;
}

Zkad::ErrorStatus TevbImpMultiSegment::dwgInFields(ZkDbDwgFiler* filer) {
    return dwgInLevelValidated(filer);
}

Zkad::ErrorStatus TevbImpMultiSegment::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutLevelDroppingPlan(this, filer, kPlanCacheCells);
}

Zkad::ErrorStatus TevbImpMultiSegment::dxfOutFields(ZkDbDxfFiler* filer) const {
    dropPlanCellsFor(filer, kPlanCacheCells);
    return tevbDxfOutLevelUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = segments_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            joints_.dxfOut(filer, kJoinCodes);
            dxfOutThickness(filer);
            filer->writeUInt16(64, coordinateSystemSet_ ? 1 : 0);
            filer->writeUInt16(65, solidUnion_ ? 1 : 0);
            filer->writeUInt32(90, flags_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpMultiSegment::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es =
        dxfInGroupsValidated(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            if (joints_.dxfIn(g, kJoinCodes)) return Zkad::eOk;
            const Zkad::ErrorStatus thickness = dxfInThickness(g);
            if (thickness != Zkad::eEndOfObject) return thickness;
            switch (g.groupCode) {
            case 64:
                return setCoordinateSystemSet(g.integer == 1);
            case 65:
                return setSolidUnion(g.integer == 1);
            case 90:
                flags_ = static_cast<uint32_t>(g.integer);
                return Zkad::eOk;
            default:
                break;
            }
            if (segments_.isStartItem(g)) {
                filer->pushBackItem();
                return segments_.dxfInFields(filer);
            }
            return Zkad::eEndOfObject;
        });
    if (es != Zkad::eOk) return es;
    // DXF carries no extents: they are made again from the segments, as a close would.
    extentsFromSegments_ = true;
    extentsStale_ = true;
    updateExtents();
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpMultiSegment::audit(TevAuditInfo* info) {
    TevbImpBuildingServiceMember::audit(info);
    if (!info) return Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    // An erased object is let go without a report.
    const auto beforeFix = [this] { recordGraphicsModified(); };
    if (ZkDbEntity::cast(owner)) joints_.audit(info, owner, *this, beforeFix, true);
    segments_.audit(info);
    return Zkad::eOk;
}

void TevbImpMultiSegment::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    joints_.collectReferences(ids);
    segments_.collectReferences(ids);
}

void TevbImpMultiSegment::listSegmentPath(TevListWriter& out, const TevbGeCurveSweep& s,
                                          const ZkGeMatrix3d& m, bool baseForms) {
    if (s.getPathType() == kArcPath) {
        ZkGePoint3d c = s.getArcCenter();
        c.transformBy(m);
        out.item(tevbText(589), tevbListPointText(c));
        const double radius = s.getArcRadius(), angle = s.getArcAngle();
        out.item(tevbText(601),
                 baseForms ? tevFormatLengthDefault(radius) : std::to_string(radius));
        out.item(tevbText(588), baseForms ? tevFormatAngleDefault(angle) : std::to_string(angle));
        return;
    }
    ZkGePoint3d a = s.getCurveStartPoint(), b = s.getCurveEndPoint();
    a.transformBy(m);
    b.transformBy(m);
    out.item(tevbText(602), tevbListPointText(a));
    out.item(tevbText(591), tevbListPointText(b));
}

void TevbImpMultiSegment::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    const ZkGeMatrix3d m = placement();
    // A smooth path lists its one profile, the first segment's, before its vertices.
    if (isSmoothPath())
        if (const TevbGeCurveSweep* first = getSegment(0))
            tevbAddShapeSizeLines(out, first->getStartProfile());
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        ZkGePoint3d a = s->getCurveStartPoint(), b = s->getCurveEndPoint();
        a.transformBy(m);
        b.transformBy(m);
        if (isSmoothPath()) {
            if (s->isFlagBit17()) out.item(tevbText(602), tevbListPointText(a));
            if (s->isFlagBit18()) out.item(tevbText(591), tevbListPointText(b));
            continue;
        }
        listSegmentPath(out, *s, m, true);
        // The length and the start rotation both in the distance form.
        out.item(tevbText(585), tevFormatLengthDefault(s->getLength()));
        out.item(tevbText(586), tevFormatLengthDefault(s->getStartRotation()));
        // The start and end profiles, each under its heading with its size lines; the end
        // profile falls back to the start one.
        const TevProfile* start = s->getStartProfile();
        const TevProfile* end = s->getEndProfile();
        if (!end || end->isEmpty()) end = start;
        for (const auto& [heading, profile] : {std::pair{545, start}, std::pair{542, end}}) {
            if (!profile || profile->isEmpty()) continue;
            out.line(tevbText(heading));
            tevbAddShapeSizeLines(out, profile);
        }
    }
    if (std::fabs(insulation_) > kTevbTolerance)
        out.item(tevbText(543), std::to_string(insulation_));
    if (std::fabs(lining_) > kTevbTolerance) out.item(tevbText(544), std::to_string(lining_));
}

Zkad::ErrorStatus TevbImpMultiSegment::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    segments_.convertUnits(data);
    invalidateCache();
    // The thicknesses are lengths only a conversion that carries a scale changes.
    const double f = data.lengthFactor();
    if (data.hasScale && f != 1.0) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        scaleThickness(f);
    }
    return Zkad::eOk;
}
