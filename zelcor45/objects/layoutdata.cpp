/*
 * Keeps an anchor and four segments as references to points on the drawing's modifiers, and turns
 * them into coordinates on request. collectLayoutPoints builds the candidate list afresh;
 * setAnchor and setSegment take an index into it and store only the chosen modifier id and kind,
 * which resolveLayoutPoint later turns back into a position. An index therefore holds only while
 * the modifiers stay as they were when layoutPoints was called. Ids and kinds lie in two parallel
 * arrays with the same slot numbers.
 */
#include "zelcor45/objects/layoutdata.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/objectindex.h"
#include "zelcor45/objects/modpath.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

TEV_RX_DEFINE_FILED(TevbImpColLayoutData, TevbImpColObject, &TevbImpColLayoutData::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColLayoutData, TevbDbColObject, &TevbDbColLayoutData::create)

namespace {

// These numbers are filed with the slots in walkDwg, so renumbering a kind would change what
// existing drawings mean.
constexpr int32_t kStart = 0, kEnd = 2, kCentre = 3, kCorner = 4, kFree = 5;

ZkDbDatabase* databaseOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->database() : nullptr;
}

// The drawing's extrusions, paths and transitions, in that order; false without the drawing's
// object index.
bool modifiersOf(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) {
    // The class order fixes the order of the candidates, and with it the indexes that setAnchor
    // and setSegment receive.
    for (const ZkRxClass* cls : {TevbDbColModExtrusion::desc(), TevbDbColModPath::desc(),
                                 TevbDbColModTransition::desc()})
        if (!tevObjectsOfClass(db, cls, ids)) return false;
    return true;
}

// The corner of an open circular arc: where the tangents at its ends meet. 15 without a curve,
// 3 for a closed curve or tangents that do not meet.
Zkad::ErrorStatus arcCornerPoint(const ZkGeCurve3d* curve, ZkGePoint3d& point) {
    // The type is tested before the cast to an arc. A quarter arc about the origin from (1,0,0) to
    // (0,1,0) has the tangents x = 1 and y = 1, so its corner is (1,1,0); a half circle has
    // parallel tangents and gives 3. On failure point stays unchanged.
    if (!curve) return Zkad::eNullObjectPointer;
    if (curve->isClosed() || curve->type() != ZkGe::kCircArc3d) return Zkad::eInvalidInput;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(*curve);
    const ZkGeLine3d a(arc.startPoint(), arc.firstDeriv(arc.startAng()));
    const ZkGeLine3d b(arc.endPoint(), arc.firstDeriv(arc.endAng()));
    ZkGePoint3d x;
    if (!a.intersectWith(b, x)) return Zkad::eInvalidInput;
    point = x;
    return Zkad::eOk;
}

} // namespace

TevbImpColLayoutData::TevbImpColLayoutData() {
    // The array's integers start without defined values, and 0 would name a start point. With -1
    // and a null id a slot resolves to an error instead of a position.
    kinds_.fill(-1);
}

Zkad::ErrorStatus TevbImpColLayoutData::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColLayoutData* src = TevbImpColLayoutData::cast(other);
    if (!src) return Zkad::eInvalidInput;
    ids_ = src->ids_;
    kinds_ = src->kinds_;
    freePoint_ = src->freePoint_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColLayoutData::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    for (size_t i = 0; i < kAnchor; ++i)
        if (!ids_[i].isNull()) ids.push_back(ids_[i]);
    return Zkad::eOk;
}

// The free point came with version 34: older records keep the point the object holds.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColLayoutData::walkDwg(Self& self, Io& io) {
    // Reading and writing share this walk, so its order is the record's format: nine ids, nine
    // kinds, then the point.
    for (auto& id : self.ids_)
        io.hardPointer(id);
    for (auto& kind : self.kinds_)
        io.int16As(kind);
    if (io.above(33)) io.point3d(self.freePoint_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColLayoutData)

ZkGePoint3d TevbImpColLayoutData::centerPoint() const {
    // The middle of the box around all bodies, not the average of their centres: boxes from
    // (0,0,0) to (2,2,2) and from (4,0,0) to (10,2,2) give (5,1,1). Modifiers that do not open or
    // have no bounds are passed over; with none left the result is the origin.
    std::vector<ZkDbObjectId> ids;
    if (!modifiersOf(databaseOf(this), ids)) return ZkGePoint3d::kOrigin;
    bool any = false;
    ZkGePoint3d lo, hi;
    for (const ZkDbObjectId& id : ids) {
        TevbDbColModifier* m = nullptr;
        if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) continue;
        ZkGeBoundBlock3d block;
        const Zkad::ErrorStatus es = m->getBoundBlock(block);
        m->close();
        if (es != Zkad::eOk) continue;
        const ZkGePoint3d a = block.getMinPoint(), b = block.getMaxPoint();
        if (!any) {
            lo = a;
            hi = b;
            any = true;
            continue;
        }
        // A strictly smaller minimum or a strictly larger maximum replaces the stored one.
        lo = ZkGePoint3d(a.x < lo.x ? a.x : lo.x, a.y < lo.y ? a.y : lo.y, a.z < lo.z ? a.z : lo.z);
        hi = ZkGePoint3d(b.x > hi.x ? b.x : hi.x, b.y > hi.y ? b.y : hi.y, b.z > hi.z ? b.z : hi.z);
    }
    if (!any) return ZkGePoint3d::kOrigin;
    return lo + (hi - lo) * 0.5;
}

// Appends without clearing out. The centre comes first, with a null id, even when no modifier has
// a curve; without the object index nothing is added. A line axis followed by an arc axis gives 0
// for the centre, 1 and 2 for the line's ends, 3 and 4 for the arc's ends and 5 for its corner.
void TevbImpColLayoutData::collectLayoutPoints(std::vector<Candidate>& out) const {
    std::vector<ZkDbObjectId> ids;
    if (!modifiersOf(databaseOf(this), ids)) return;
    out.push_back({ZkDbObjectId(), centerPoint(), kCentre});
    for (const ZkDbObjectId& id : ids) {
        TevbDbColModifier* m = nullptr;
        if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) continue;
        std::unique_ptr<ZkGeCurve3d> curve = m->axisCurve();
        m->close();
        if (!curve) continue;
        ZkGePoint3d p;
        if (curve->hasStartPoint(p)) out.push_back({id, p, kStart});
        if (curve->hasEndPoint(p)) out.push_back({id, p, kEnd});
        if (curve->type() == ZkGe::kCircArc3d && arcCornerPoint(curve.get(), p) == Zkad::eOk)
            out.push_back({id, p, kCorner});
    }
}

Zkad::ErrorStatus TevbImpColLayoutData::resolveLayoutPoint(const ZkDbObjectId& id, int32_t kind,
                                                           ZkGePoint3d& point) const {
    TevbDbColModifier* m = nullptr;
    const Zkad::ErrorStatus es = TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead);
    if (es != Zkad::eOk) {
        // The centre is stored with a null id, so a failed open is its normal path; for another
        // kind it means the modifier cannot be reached.
        if (kind != kCentre) return es;
        point = centerPoint();
        return Zkad::eOk;
    }
    std::unique_ptr<ZkGeCurve3d> curve = m->axisCurve();
    m->close();
    // Success does not promise a written point: without an axis curve, or for a corner on a curve
    // that is no circular arc, the caller's value stays.
    if (!curve) return Zkad::eOk;
    ZkGePoint3d p;
    switch (kind) {
    case kStart:
        if (!curve->hasStartPoint(p)) return Zkad::eInvalidInput;
        point = p;
        return Zkad::eOk;
    case kEnd:
        if (!curve->hasEndPoint(p)) return Zkad::eInvalidInput;
        point = p;
        return Zkad::eOk;
    case kCorner:
        if (curve->type() == ZkGe::kCircArc3d) return arcCornerPoint(curve.get(), point);
        return Zkad::eOk;
    default:
        return Zkad::eOk;
    }
}

bool TevbImpColLayoutData::isFreePoint() const {
    return kinds_[kAnchor] == kFree;
}
// Changes the anchor's kind only. The free point stays, so turning this on again brings it back;
// turning it off leaves -1, not the earlier reference.
Zkad::ErrorStatus TevbImpColLayoutData::setFree(bool on) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    kinds_[kAnchor] = on ? kFree : -1;
    return Zkad::eOk;
}
ZkGePoint3d TevbImpColLayoutData::freePoint() const {
    return freePoint_;
}
Zkad::ErrorStatus TevbImpColLayoutData::anchorPoint(ZkGePoint3d& point) const {
    return resolveLayoutPoint(ids_[kAnchor], kinds_[kAnchor], point);
}
Zkad::ErrorStatus TevbImpColLayoutData::setFreePoint(const ZkGePoint3d& point) {
    // Point and kind are tested apart: the same point given to an anchor that is not free still
    // makes it free, while repeating the call on a free anchor does not mark the object.
    if (!zkgeSamePoint(point, freePoint_)) {
        if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
        freePoint_ = point;
    }
    if (kinds_[kAnchor] != kFree) {
        if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
        kinds_[kAnchor] = kFree;
    }
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColLayoutData::setAnchor(int32_t index) {
    std::vector<Candidate> candidates;
    collectLayoutPoints(candidates);
    if (index < 0 || static_cast<size_t>(index) >= candidates.size()) return Zkad::eInvalidIndex;
    const Candidate& c = candidates[static_cast<size_t>(index)];
    if (c.modifierId == ids_[kAnchor] && c.kind == kinds_[kAnchor]) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ids_[kAnchor] = c.modifierId;
    kinds_[kAnchor] = c.kind;
    return Zkad::eOk;
}

std::unique_ptr<ZkGeLineSeg3d> TevbImpColLayoutData::segment(int n) const {
    // Segment n has two neighbouring slots, so segment 3 has 4 and 5. n must be 1 to 4, which is
    // not tested here; 5 would reach the anchor's slot.
    const size_t a = static_cast<size_t>(2 * (n - 1)), b = a + 1;
    ZkGePoint3d first, second;
    if (resolveLayoutPoint(ids_[a], kinds_[a], first) != Zkad::eOk) return nullptr;
    if (resolveLayoutPoint(ids_[b], kinds_[b], second) != Zkad::eOk) return nullptr;
    return std::make_unique<ZkGeLineSeg3d>(first, second);
}
double TevbImpColLayoutData::segmentLength(int n) const {
    std::unique_ptr<ZkGeLineSeg3d> s = segment(n);
    return s ? s->length() : 0.0;
}
Zkad::ErrorStatus TevbImpColLayoutData::clearSegment(int n) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    const size_t a = static_cast<size_t>(2 * (n - 1));
    ids_[a] = ZkDbObjectId();
    ids_[a + 1] = ZkDbObjectId();
    // The kind has to go along with the id, because a null id with kind 3 would still resolve to
    // the centre. One end that fails is enough to make segment return null.
    kinds_[a] = -1;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColLayoutData::setSegment(int n, int32_t first, int32_t second) {
    std::vector<Candidate> candidates;
    collectLayoutPoints(candidates);
    const auto outside = [&](int32_t i) {
        return i < 0 || static_cast<size_t>(i) >= candidates.size();
    };
    // Both indexes are tested before any slot is written, so a refused pair leaves the old segment
    // whole.
    if (outside(first) || outside(second)) return Zkad::eInvalidIndex;
    const Candidate& c1 = candidates[static_cast<size_t>(first)];
    const Candidate& c2 = candidates[static_cast<size_t>(second)];
    const size_t a = static_cast<size_t>(2 * (n - 1)), b = a + 1;
    if (ids_[a] == c1.modifierId && kinds_[a] == c1.kind && ids_[b] == c2.modifierId &&
        kinds_[b] == c2.kind)
        return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ids_[a] = c1.modifierId;
    kinds_[a] = c1.kind;
    ids_[b] = c2.modifierId;
    kinds_[b] = c2.kind;
    return Zkad::eOk;
}

std::unique_ptr<ZkGeLineSeg3d> TevbImpColLayoutData::segment1() const {
    return segment(1);
}
Zkad::ErrorStatus TevbImpColLayoutData::clearSegment1() {
    return clearSegment(1);
}
double TevbImpColLayoutData::segment1Length() const {
    return segmentLength(1);
}
Zkad::ErrorStatus TevbImpColLayoutData::setSegment1(int32_t first, int32_t second) {
    return setSegment(1, first, second);
}
std::unique_ptr<ZkGeLineSeg3d> TevbImpColLayoutData::segment2() const {
    return segment(2);
}
Zkad::ErrorStatus TevbImpColLayoutData::clearSegment2() {
    return clearSegment(2);
}
double TevbImpColLayoutData::segment2Length() const {
    return segmentLength(2);
}
Zkad::ErrorStatus TevbImpColLayoutData::setSegment2(int32_t first, int32_t second) {
    return setSegment(2, first, second);
}
std::unique_ptr<ZkGeLineSeg3d> TevbImpColLayoutData::segment3() const {
    return segment(3);
}
Zkad::ErrorStatus TevbImpColLayoutData::clearSegment3() {
    return clearSegment(3);
}
double TevbImpColLayoutData::segment3Length() const {
    return segmentLength(3);
}
Zkad::ErrorStatus TevbImpColLayoutData::setSegment3(int32_t first, int32_t second) {
    return setSegment(3, first, second);
}
std::unique_ptr<ZkGeLineSeg3d> TevbImpColLayoutData::segment4() const {
    return segment(4);
}
Zkad::ErrorStatus TevbImpColLayoutData::clearSegment4() {
    return clearSegment(4);
}
double TevbImpColLayoutData::segment4Length() const {
    return segmentLength(4);
}
Zkad::ErrorStatus TevbImpColLayoutData::setSegment4(int32_t first, int32_t second) {
    return setSegment(4, first, second);
}

void TevbImpColLayoutData::layoutPoints(std::vector<ZkGePoint3d>& points) const {
    std::vector<Candidate> candidates;
    collectLayoutPoints(candidates);
    // No candidate may be dropped here, since the place in points is the index that the setters
    // take.
    points.clear();
    for (const Candidate& c : candidates)
        points.push_back(c.position);
}
// Missing means that an end does not resolve now, even if its slot is filled. 5 means that all
// four segments resolve.
int32_t TevbImpColLayoutData::firstMissingSegment() const {
    for (int n = 1; n <= 4; ++n)
        if (!segment(n)) return n;
    return 5;
}
int32_t TevbImpColLayoutData::definedSegmentCount() const {
    int32_t count = 0;
    for (int n = 1; n <= 4; ++n)
        if (segment(n)) ++count;
    return count;
}

#define TEV_OPS_FILE "zelcor45/objects/layoutdata.ops"
#define TEV_OPS_DB TevbDbColLayoutData
#define TEV_OPS_IMP TevbImpColLayoutData
#include "tevbase/opsforward.inc"
