// The host's curve edits of a multi-segment member: the chain edits of geometry/chainedits.h
// over the member's segments.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/geometry/chainedits.h"
#include "zk/db/curve.h"
#include "zk/ge/curve3d.h"

namespace {

// The member's segments as an editable chain. Writes go through the entity's segment writer,
// so they are seated in the member's coordinates like every other edit.
class MemberChain : public TevbEditableChain {
public:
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
        return writable()->setSegmentCurve(curve, up, i);
    }
    std::unique_ptr<ZkDbCurve> cloneOwner() const override {
        std::unique_ptr<ZkDbObject> copy(member_->clone());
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
        imp->setConnected(true);
    }

private:
    TevbDbMultiSegment* writable() const { return const_cast<TevbDbMultiSegment*>(member_); }
    const TevbDbMultiSegment* member_;
};

} // namespace

Zkad::ErrorStatus
TevbDbMultiSegment::getOffsetCurves(double distance,
                                    std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
    return tevbChainOffset(MemberChain(this), distance, nullptr, offsets);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getOffsetCurves(const ZkGeVector3d& normal, double distance,
                                    std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    const ZkGeVector3d n = normal.normal();
    return tevbChainOffset(MemberChain(this), distance, &n, offsets);
}

Zkad::ErrorStatus
TevbDbMultiSegment::getSplitCurves(const std::vector<double>& params,
                                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    std::vector<ZkGePoint3d> points;
    for (double t : params) {
        ZkGePoint3d p;
        if (getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
    }
    return splitAtPoints(points, pieces);
}

Zkad::ErrorStatus
TevbDbMultiSegment::splitAtPoints(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    return tevbChainSplitAtPoints(MemberChain(this), points, pieces);
}

Zkad::ErrorStatus TevbDbMultiSegment::extend(bool atStart, const ZkGePoint3d& point) {
    MemberChain chain(this);
    return tevbChainExtendToPoint(chain, atStart, point);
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
    return tevbChainSplitCurveAtPoints(MemberChain(this), points, curves);
}
