/*
 * Ties a connector to one end of a modifier and works out the point, axis, direction and profile
 * there from the modifier each time they are asked for. Only the modifier's id, the end number,
 * four values, an optional direction and a list of references are stored. The queries open the
 * modifier for read, copy out what they need and close it before they return. The end number, 0 or
 * 2, steers most of these answers, so a connector needs both its modifier and its end set before
 * they mean anything.
 */
#include "zelcor45/objects/connector.h"

#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/body/geomutils.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>

TEV_RX_DEFINE_FILED(TevbImpColConnector, TevbImpColObject, &TevbImpColConnector::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConnector, TevbDbColObject, &TevbDbColConnector::create)

namespace {

// The straight tangent segment at one end of an arc path, turned to run into the run: at the
// start from the start point to the tangent corner, at the end from the corner to the end
// point, reversed when it runs the way the arc travels there. Null for another end.
std::unique_ptr<ZkGeLineSeg3d> tangentAtEnd(const ZkGeCircArc3d& arc, int32_t end) {
    // The hull must come back as exactly three points: one arc end, the tangent corner, the other
    // end. Its order may run against the arc, so it is turned round when its first point is not
    // the arc's start; after that hull[0] is the start and hull[2] the end.
    std::vector<ZkGePoint3d> hull;
    tevbAppendArcHullPoints(arc, 2, hull, false);
    if (hull.size() != 3) return nullptr;
    if (!zkgeSamePoint(hull.front(), arc.startPoint())) std::reverse(hull.begin(), hull.end());
    std::unique_ptr<ZkGeLineSeg3d> segment;
    ZkGeVector3d travel;
    if (end == 0) {
        segment = std::make_unique<ZkGeLineSeg3d>(hull[0], hull[1]);
        travel = arc.firstDeriv(arc.startAng());
    } else if (end == 2) {
        segment = std::make_unique<ZkGeLineSeg3d>(hull[1], hull[2]);
        travel = arc.firstDeriv(arc.endAng());
    } else {
        return nullptr;
    }
    if (segment->direction().isCodirectionalTo(travel)) segment->reverseParam();
    return segment;
}

} // namespace

Zkad::ErrorStatus TevbImpColConnector::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColConnector* src = TevbImpColConnector::cast(other);
    if (!src) return Zkad::eInvalidInput;
    modifierId_ = src->modifierId_;
    connectionEnd_ = src->connectionEnd_;
    value1_ = src->value1_;
    value2_ = src->value2_;
    value3_ = src->value3_;
    value4_ = src->value4_;
    direction_ = src->direction_;
    references_ = src->references_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColConnector::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    if (!modifierId_.isNull()) ids.push_back(modifierId_);
    return TevbImpColObject::registerDependencies(ids);
}
// One sequence serves both reading and writing, so the order of these calls is the layout of the
// record. Moving, adding or dropping a call changes how drawings already saved are read.
template <class Self, class Io> Zkad::ErrorStatus TevbImpColConnector::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.modifierId_);
    io.int16As(self.connectionEnd_);
    io.int16As(self.value1_);
    io.int16As(self.value2_);
    io.int16As(self.value3_);
    io.int16As(self.value4_);
    io.vector3d(self.direction_);
    io.idList(self.references_, TevIdKind::HardPointer);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColConnector)

ZkDbObjectId TevbImpColConnector::modifierId() const {
    return modifierId_;
}
Zkad::ErrorStatus TevbImpColConnector::setModifierId(const ZkDbObjectId& id) {
    if (id == modifierId_) return Zkad::eOk;
    // The id is checked before the object is marked, so a refused id changes nothing.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    modifierId_ = id;
    // An id that opens as a cut plane is replaced by the id of the modifier it cuts, so the other
    // methods work with that modifier. The id is stored first and stays when it is not a cut
    // plane. modifierId() can therefore answer another id than the one passed in.
    TevbDbColModCutPlane* cut = nullptr;
    if (TevbDbColModCutPlane::openAndCast(cut, id, ZkDb::kForRead) == Zkad::eOk) {
        modifierId_ = cut->cutModifierId();
        cut->close();
    }
    return Zkad::eOk;
}

// An extrusion has one profile for both ends, so the end number plays no part there. A path or
// transition answers by end, and its start profile stands in at end 2 when it has no end profile.
// The answer is null for another kind of modifier, or for a path or transition at an end other
// than 0 and 2.
ZkDbObjectId TevbImpColConnector::profileId() const {
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, modifierId_, ZkDb::kForRead) != Zkad::eOk)
        return ZkDbObjectId();
    ZkDbObjectId id;
    ZkDbObjectId start, end;
    bool run = false;
    if (const auto* extrusion = TevbDbColModExtrusion::cast(m)) {
        id = extrusion->profileId();
    } else if (const auto* path = TevbDbColModPath::cast(m)) {
        start = path->startProfileId();
        end = path->endProfileId();
        run = true;
    } else if (const auto* transition = TevbDbColModTransition::cast(m)) {
        start = transition->startProfileId();
        end = transition->endProfileId();
        run = true;
    }
    // The ids are copies, so the modifier can be closed here; the cast pointers above point into
    // it and must not be used after this.
    m->close();
    if (!run) return id;
    if (connectionEnd_ == 0) return start;
    if (connectionEnd_ == 2) return end.isNull() ? start : end;
    return ZkDbObjectId();
}

std::unique_ptr<ZkGeLineSeg3d> TevbImpColConnector::axisSegment() const {
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, modifierId_, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    std::unique_ptr<ZkGeLineSeg3d> axis;
    if (const auto* extrusion = TevbDbColModExtrusion::cast(m)) {
        axis = extrusion->extrusionAxis();
    } else if (const auto* transition = TevbDbColModTransition::cast(m)) {
        axis = transition->transitionAxis();
    } else if (const auto* path = TevbDbColModPath::cast(m)) {
        // A straight path hands its own curve over, with release() passing the ownership to the
        // axis. An arc has no single axis, so the tangent at the connector's end takes its place.
        // Any other curve leaves the axis null.
        std::unique_ptr<ZkGeCurve3d> curve = path->axisCurve();
        if (curve && curve->type() == ZkGe::kLineSeg3d)
            axis.reset(static_cast<ZkGeLineSeg3d*>(curve.release()));
        else if (curve && curve->type() == ZkGe::kCircArc3d)
            axis = tangentAtEnd(static_cast<const ZkGeCircArc3d&>(*curve), connectionEnd_);
    }
    m->close();
    return axis;
}

ZkGePoint3d TevbImpColConnector::location() const {
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, modifierId_, ZkDb::kForRead) != Zkad::eOk)
        return ZkGePoint3d::kOrigin;
    // The curve is held by this function, so it can still be asked for its ends after the modifier
    // is closed.
    std::unique_ptr<ZkGeCurve3d> curve = m->axisCurve();
    m->close();
    ZkGePoint3d p = ZkGePoint3d::kOrigin;
    if (!curve) return p;
    if (connectionEnd_ == 0) curve->hasStartPoint(p);
    if (connectionEnd_ == 2) curve->hasEndPoint(p);
    return p;
}

int32_t TevbImpColConnector::connectionEnd() const {
    return connectionEnd_;
}
// The number is not checked against 0 and 2 here. With another value location() answers the
// origin, and a path or transition gives no profile.
Zkad::ErrorStatus TevbImpColConnector::setConnectionEnd(int32_t end) {
    return TevImpObj::setField(connectionEnd_, end);
}
int32_t TevbImpColConnector::profileShapeKind() const {
    TevbDbColProfile* profile = nullptr;
    // -2 stands for no profile to ask: the modifier does not open, has no profile at this end, or
    // the profile itself does not open.
    if (TevbDbColProfile::openAndCast(profile, profileId(), ZkDb::kForRead) != Zkad::eOk) return -2;
    const int32_t kind = profile->shapeKind();
    profile->close();
    return kind;
}
int32_t TevbImpColConnector::connectorValue1() const {
    return value1_;
}
Zkad::ErrorStatus TevbImpColConnector::setConnectorValue1(int32_t value) {
    return TevImpObj::setField(value1_, value);
}
int32_t TevbImpColConnector::connectorValue2() const {
    return value2_;
}
Zkad::ErrorStatus TevbImpColConnector::setConnectorValue2(int32_t value) {
    return TevImpObj::setField(value2_, value);
}
int32_t TevbImpColConnector::connectorValue3() const {
    return value3_;
}
Zkad::ErrorStatus TevbImpColConnector::setConnectorValue3(int32_t value) {
    return TevImpObj::setField(value3_, value);
}
int32_t TevbImpColConnector::connectorValue4() const {
    return value4_;
}
Zkad::ErrorStatus TevbImpColConnector::setConnectorValue4(int32_t value) {
    return TevImpObj::setField(value4_, value);
}
ZkGeVector3d TevbImpColConnector::direction() const {
    // A stored direction wins over the computed one, and a zero vector means none is stored.
    // Setting a zero direction therefore returns the connector to following its modifier. For a
    // straight run with its axis along +x, end 0 gives -x and end 2 gives +x, both pointing out of
    // the run.
    if (!direction_.isZeroLength()) return direction_;
    std::unique_ptr<ZkGeLineSeg3d> axis = axisSegment();
    if (!axis) return ZkGeVector3d(0.0, 0.0, 0.0);
    const ZkGeVector3d along = axis->direction();
    return connectionEnd_ == 0 ? -along : along;
}
Zkad::ErrorStatus TevbImpColConnector::setDirection(const ZkGeVector3d& direction) {
    if (direction.isEqualTo(direction_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    direction_ = direction;
    return Zkad::eOk;
}
int32_t TevbImpColConnector::referenceCount() const {
    return static_cast<int32_t>(references_.size());
}
ZkDbObjectId TevbImpColConnector::referenceAt(int32_t index) const {
    // An index out of range answers a null id, so callers can tell it from an entry without a
    // status.
    if (index < 0 || index >= referenceCount()) return ZkDbObjectId();
    return references_[static_cast<size_t>(index)];
}
Zkad::ErrorStatus TevbImpColConnector::addReference(const ZkDbObjectId& id) {
    // An id already listed is a success and does not mark the object. This keeps the list free of
    // repeats, so removeReference needs to erase only the first match.
    if (std::find(references_.begin(), references_.end(), id) != references_.end())
        return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    references_.push_back(id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColConnector::removeReference(const ZkDbObjectId& id) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    auto it = std::find(references_.begin(), references_.end(), id);
    if (it != references_.end()) references_.erase(it);
    return Zkad::eOk;
}

#define TEV_OPS_FILE "zelcor45/objects/connector.ops"
#define TEV_OPS_DB TevbDbColConnector
#define TEV_OPS_IMP TevbImpColConnector
#include "tevbase/opsforward.inc"
