// The host's curve edits of a multi-segment member: the chain edits of geometry/chainedits.h
// over the member's segments.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/geometry/bodymakers.h"
#include "tessaly45/geometry/chainedits.h"
#include "tevdisplay/display.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>

namespace {

// The member's segments as an editable chain. Writes go through the entity's segment writer,
// so they are seated in the member's coordinates like every other edit.
class MemberChain : public TevbEditableChain {
public:
    // The chain borrows the member and never frees it, so the member must outlive the chain.
    // Nothing is cached here: each call asks the member again, so a count taken before an edit may
    // be stale after it.
    explicit MemberChain(const TevbDbMultiSegment* member) : member_(member) {}
    int32_t pieceCount() const override {
        const TevbImpMultiSegment* imp = member_->getImpForRead();
        return imp ? imp->getSegmentCount() : 0;
    }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const override {
        return member_->getSegmentCurve(i);
    }
    Zkad::ErrorStatus writePiece(int32_t i, std::unique_ptr<ZkGeCurve3d>& curve,
                                 const ZkGeVector3d& up) override {
        // setSegmentCurve carries a line or arc into the member's coordinates in place, so the
        // caller's curve is changed by the call. A spline with fit points replaces the whole
        // chain, whatever i is.
        return writable()->setSegmentCurve(curve, up, i);
    }
    std::unique_ptr<ZkDbCurve> cloneOwner() const override {
        std::unique_ptr<ZkDbObject> copy(member_->clone());
        // The cast is tested while copy still owns the clone, so a clone of another class is freed
        // on the early return; ownership passes on only after that.
        if (!TevbDbMultiSegment::cast(copy.get())) return nullptr;
        return std::unique_ptr<ZkDbCurve>(static_cast<TevbDbMultiSegment*>(copy.release()));
    }
    std::unique_ptr<TevbEditableChain> chainOf(ZkDbCurve& copy) const override {
        auto* member = TevbDbMultiSegment::cast(&copy);
        return member ? std::make_unique<MemberChain>(member) : nullptr;
    }
    Zkad::ErrorStatus removePiece(int32_t i) override {
        TevbImpMultiSegment* imp = writable()->getImpForWrite();
        return imp ? imp->removeSegment(i) : Zkad::eWasNotOpen;
    }
    Zkad::ErrorStatus appendPiece(std::unique_ptr<ZkGeCurve3d>& curve,
                                  const ZkGeVector3d& up) override {
        // An index equal to the count makes setSegmentCurve grow the chain by one segment. On an
        // empty chain that index is 0, so the same write also places the member.
        return writable()->setSegmentCurve(curve, up, pieceCount());
    }
    ZkGeVector3d chainNormal() const override {
        const TevbImpMultiSegment* imp = member_->getImpForRead();
        return imp ? imp->normal() : ZkGeVector3d::kZAxis;
    }
    bool isJoined() const override {
        const TevbImpMultiSegment* imp = member_->getImpForRead();
        return imp && imp->isConnected();
    }
    void getJoin(bool atEnd, ZkDbObjectId& id, uint32_t& index) const override {
        const TevbImpMultiSegment* imp = member_->getImpForRead();
        // With no implementation to read, id and index stay as the caller set them.
        if (!imp) return;
        if (atEnd)
            imp->getEndConnection(id, index);
        else
            imp->getStartConnection(id, index);
    }
    void setJoin(bool atEnd, const ZkDbObjectId& id, uint32_t index) override {
        TevbImpMultiSegment* imp = writable()->getImpForWrite();
        if (!imp) return;
        if (atEnd)
            imp->setEndConnection(id, index);
        else
            imp->setStartConnection(id, index);
        // Joining either end marks the whole member connected. That flag is what isJoined reports,
        // and what makes subClose update the member from its connections.
        imp->setConnected(true);
    }

private:
    // The pointer is kept const because const methods of the member build chains too. Writing
    // through it is valid only when the member itself was not created const.
    TevbDbMultiSegment* writable() const { return const_cast<TevbDbMultiSegment*>(member_); }
    const TevbDbMultiSegment* member_;
};

// The smooth path as seen along the view, cut at the points into polylines: the spline through
// the vertices (world) sampled at the tolerance, the samples and the points carried onto the
// plane through the origin across the view (a sample equal to the one before left out). Each
// point is placed at its parameter on the spline (points in that order): the polyline so far
// runs through the samples before it and ends at the point, the next one starts there. A point
// farther than the tolerance from the path (as seen) cuts nothing; the rest of the samples make
// the last polyline.
void splitSmoothPath(const TevbImpMultiSegment& imp, double tolerance, ZkGeVector3d view,
                     const std::vector<ZkGePoint3d>& points,
                     std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    std::unique_ptr<ZkGeNurbCurve3d> spline = imp.getSplineThroughVertices(0, true);
    // Without a spline nothing is added to out, and splitCurveAtPoints still answers eOk.
    if (!spline) return;
    const ZkGePlane plane(ZkGePoint3d::kOrigin,
                          view.isZeroLength() ? ZkGeVector3d::kZAxis : view.normal());
    ZkGeInterval range;
    spline->getInterval(range);
    std::vector<ZkGePoint3d> sampled, samples;
    std::vector<double> params, sampleParams;
    spline->getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, sampled, params);
    for (size_t k = 0; k < sampled.size(); ++k) {
        const ZkGePoint3d q = plane.closestPointTo(sampled[k]);
        // Stretches that run along the view fall onto one spot. The parameter is skipped together
        // with its sample, because samples and sampleParams are read by the same index below.
        if (!samples.empty() && zkgeSamePoint(samples.back(), q)) continue;
        samples.push_back(q);
        sampleParams.push_back(params[k]);
    }
    // A path seen end on shrinks to a single point and gives no polyline.
    if (samples.size() < 2) return;
    std::vector<std::pair<double, ZkGePoint3d>> cuts;
    for (const ZkGePoint3d& p : points) {
        // The parameter comes from the spline in space, but the distance is measured on the plane,
        // so depth along the view does not count. With view Z, tolerance 0.5 and evalPoint(t) at
        // (10, 0, 3), the point (10, 0.3, 9) is 0.3 away and cuts.
        const double t = spline->paramOf(p);
        const ZkGePoint3d q = plane.closestPointTo(p);
        if (plane.closestPointTo(spline->evalPoint(t)).distanceTo(q) <= tolerance)
            cuts.emplace_back(t, q);
    }
    // The walk below goes through the samples once, so the cuts must ascend. Cuts at equal
    // parameters keep the caller's order.
    std::stable_sort(cuts.begin(), cuts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto emit = [&](std::vector<ZkGePoint3d>& run) {
        // A run of one point is dropped, so a cut at the path's start or a repeated cut adds no
        // empty piece, and there can be fewer polylines than cuts plus one.
        if (run.size() >= 2) out.push_back(ZkGeNurbCurve3d::polyline(run));
    };
    auto add = [](std::vector<ZkGePoint3d>& run, const ZkGePoint3d& p) {
        if (run.empty() || !zkgeSamePoint(run.back(), p)) run.push_back(p);
    };
    std::vector<ZkGePoint3d> run{samples[0]};
    size_t next = 1;
    for (const auto& cut : cuts) {
        // The comparison is strict: a sample at the cut's own parameter goes to the next run,
        // where add drops it if it coincides with the cut. With samples at 0, 1, 2, 3 and cuts on
        // the path at 1.5 and 2, the runs are 0, 1, 1.5, then 1.5, 2, then 2, 3.
        for (; next < samples.size() && sampleParams[next] < cut.first; ++next)
            add(run, samples[next]);
        add(run, cut.second);
        emit(run);
        // Starting from the cut point itself makes neighbouring polylines meet exactly.
        run = {cut.second};
    }
    for (; next < samples.size(); ++next)
        add(run, samples[next]);
    emit(run);
}

} // namespace

std::unique_ptr<TevbEditableChain> TevbDbMultiSegment::editableChain() const {
    // The chain returned refers to this member and can write to it, although this method is const.
    return std::make_unique<MemberChain>(this);
}

Zkad::ErrorStatus TevbDbMultiSegment::extendSegmentToPoint(bool atStart, const ZkGePoint3d& point,
                                                          int32_t i) {
    MemberChain chain(this);
    return tevbChainExtendPieceToPoint(chain, atStart, point, i);
}

Zkad::ErrorStatus TevbDbMultiSegment::trimSegmentByLength(bool atStart, double length,
                                                         int32_t i) {
    MemberChain chain(this);
    return tevbChainTrimPieceByLength(chain, atStart, length, i);
}

Zkad::ErrorStatus
TevbDbMultiSegment::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    const TevbImpMultiSegment* imp = getImpForRead();
    // Without points, even a smooth path goes to the chain's own split below.
    if (!points.empty() && imp && imp->isSmoothPath()) {
        // A member outside any database takes its tolerance from the working database.
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
        // These polylines lie on the plane through the origin across the current view, not on the
        // member, so the result changes with the view. They are added after whatever curves
        // already holds.
        splitSmoothPath(*imp, tevbSkinChordTolerance(db), tevCurrentView().direction, points,
                        curves);
        return Zkad::eOk;
    }
    return tevbChainSplitCurveAtPoints(MemberChain(this), points, curves);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSegmentOffsetCurves(double distance,
                                           std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                           int32_t i) const {
    return tevbChainOffsetPiece(MemberChain(this), distance, i, curves);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSegmentSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                                  int32_t i) const {
    // There is no smooth path case here, unlike splitCurveAtPoints: the piece is segment i as the
    // chain hands it out, not a stretch of the spline.
    return tevbChainSplitPieceAtPoints(MemberChain(this), points, i, curves);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSegmentSplitCurvesAtParams(const std::vector<double>& params,
                                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                                  int32_t i) const {
    return tevbChainSplitPieceAtParams(MemberChain(this), params, i, curves);
}

Zkad::ErrorStatus TevbDbMultiSegment::extendSegmentToParam(double param, int32_t i) {
    MemberChain chain(this);
    // The chain's normal is passed along as the direction for the extension, +Z when the
    // implementation can't be read.
    return tevbChainExtendPieceToParam(chain, param, i, chain.chainNormal());
}
