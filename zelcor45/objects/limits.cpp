#include "zelcor45/objects/limits.h"
#include "tevbase/samevalue.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpColWorkPlaneLimit, TevbImpColObject, &TevbImpColWorkPlaneLimit::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColWorkPlaneLimit, TevbDbColObject, &TevbDbColWorkPlaneLimit::create)
TEV_RX_DEFINE_FILED(TevbImpColConstraint, TevbImpColWorkPlaneLimit, &TevbImpColConstraint::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConstraint, TevbDbColWorkPlaneLimit, &TevbDbColConstraint::create)
TEV_RX_DEFINE_FILED(TevbImpColConCoincident, TevbImpColConstraint, &TevbImpColConCoincident::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConCoincident, TevbDbColConstraint,
                         &TevbDbColConCoincident::create)
TEV_RX_DEFINE_FILED(TevbImpColDimension, TevbImpColWorkPlaneLimit, &TevbImpColDimension::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimension, TevbDbColWorkPlaneLimit, &TevbDbColDimension::create)
TEV_RX_DEFINE_FILED(TevbImpColDimDistance, TevbImpColDimension, &TevbImpColDimDistance::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimDistance, TevbDbColDimension, &TevbDbColDimDistance::create)
TEV_RX_DEFINE_FILED(TevbImpColConConcentric, TevbImpColConstraint, &TevbImpColConConcentric::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConConcentric, TevbDbColConstraint,
                         &TevbDbColConConcentric::create)
TEV_RX_DEFINE_FILED(TevbImpColConParallel, TevbImpColConstraint, &TevbImpColConParallel::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConParallel, TevbDbColConstraint, &TevbDbColConParallel::create)
TEV_RX_DEFINE_FILED(TevbImpColConPerpendicular, TevbImpColConstraint,
                    &TevbImpColConPerpendicular::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConPerpendicular, TevbDbColConstraint,
                         &TevbDbColConPerpendicular::create)
TEV_RX_DEFINE_FILED(TevbImpColConEqualRadius, TevbImpColConstraint,
                    &TevbImpColConEqualRadius::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConEqualRadius, TevbDbColConstraint,
                         &TevbDbColConEqualRadius::create)
TEV_RX_DEFINE_FILED(TevbImpColConNormal, TevbImpColConstraint, &TevbImpColConNormal::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConNormal, TevbDbColConstraint, &TevbDbColConNormal::create)

TEV_RX_DEFINE_FILED(TevbImpColConMidpoint, TevbImpColConstraint, &TevbImpColConMidpoint::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConMidpoint, TevbDbColConstraint, &TevbDbColConMidpoint::create)
TEV_RX_DEFINE_FILED(TevbImpColConEqualDistance, TevbImpColConstraint,
                    &TevbImpColConEqualDistance::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConEqualDistance, TevbDbColConstraint,
                         &TevbDbColConEqualDistance::create)
TEV_RX_DEFINE_FILED(TevbImpColConSymmetric, TevbImpColConstraint, &TevbImpColConSymmetric::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConSymmetric, TevbDbColConstraint, &TevbDbColConSymmetric::create)
TEV_RX_DEFINE_FILED(TevbImpColConTangent, TevbImpColConstraint, &TevbImpColConTangent::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColConTangent, TevbDbColConstraint, &TevbDbColConTangent::create)
TEV_RX_DEFINE_FILED(TevbImpColDimAngle, TevbImpColDimension, &TevbImpColDimAngle::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimAngle, TevbDbColDimension, &TevbDbColDimAngle::create)

namespace {

// An id field's setter: marked modified, told (when solver or dependants read it), stored.
Zkad::ErrorStatus setIdField(TevImpObj* self, ZkDbObjectId& field, const ZkDbObjectId& id,
                             bool notify) {
    if (id == field) return Zkad::eOk;
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    if (notify) tevNotifyChanged(self);
    field = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus setPointField(TevImpObj* self, ZkGePoint2d& field, const ZkGePoint2d& p) {
    if (p.isEqualTo(field)) return Zkad::eOk;
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    field = p;
    return Zkad::eOk;
}

Zkad::ErrorStatus setFlagField(TevImpObj* self, bool& field, bool on) {
    if (on == field) return Zkad::eOk;
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    field = on;
    return Zkad::eOk;
}

void appendIfSet(std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    if (!id.isNull()) ids.push_back(id);
}

} // namespace

// ---- work-plane limit ----

ZkRxObject* TevbImpColWorkPlaneLimit::create() {
    return new TevbImpColWorkPlaneLimit;
}

Zkad::ErrorStatus TevbImpColWorkPlaneLimit::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColWorkPlaneLimit* src = TevbImpColWorkPlaneLimit::cast(other);
    if (!src) return Zkad::eInvalidInput;
    dimensionType_ = src->dimensionType_;
    workPlaneId_ = src->workPlaneId_;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpColWorkPlaneLimit::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, workPlaneId_);
    return TevbImpColObject::registerDependencies(ids);
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::walkDwg(Self& self, Io& io) {
    io.int16As(self.dimensionType_);
    io.hardPointer(self.workPlaneId_);
    return io.status();
}

ZkDbObjectId TevbImpColWorkPlaneLimit::workPlaneId() const {
    return workPlaneId_;
}
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::setWorkPlaneId(const ZkDbObjectId& id) {
    return setIdField(this, workPlaneId_, id, false);
}
int32_t TevbImpColWorkPlaneLimit::dimensionType() const {
    return dimensionType_;
}
TevbSolverNode TevbImpColWorkPlaneLimit::solverNode() const {
    ZkDbObject* owner = tevImpDbObject(this);
    return owner ? tevbSolverNodeForId(owner->objectId()) : nullptr;
}
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::setSolverNode(TevbSolverNode node) {
    ZkDbObject* owner = tevImpDbObject(this);
    if (!owner) return Zkad::eNullObjectPointer;
    tevbSetSolverNodeForId(owner->objectId(), node);
    return Zkad::eOk;
}

int TevbImpColWorkPlaneLimit::solverStatus() const {
    auto* node = static_cast<DCM_d_node*>(solverNode());
    if (!node || workPlaneId_.isNull()) return 0;
    ZkDbObjectPointer<TevbDbColWorkPlane> plane(workPlaneId_, ZkDb::kForRead);
    DCM_dimension_system* system = plane ? plane->dimensionSystem() : nullptr;
    return system ? DCM_status_d(system, node) : 0;
}

void TevbImpColWorkPlaneLimit::addToSolver(DCM_dimension_system* /*system*/) {}

void TevbImpColWorkPlaneLimit::addDimensionNode(DCM_dimension_system* system,
                                                const std::vector<ZkDbObjectId>& geometries,
                                                const ZkDbObjectId& lineOnly) {
    if (!system) return;
    std::vector<DCM_g_node*> nodes;
    bool missing = false;
    for (const ZkDbObjectId& id : geometries) {
        DCM_g_node* node = nullptr;
        if (!id.isNull()) {
            ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
            if (g && (id != lineOnly || TevbDbColLine2d::cast(g.object())))
                node = static_cast<DCM_g_node*>(g->solverNode());
        }
        if (!node) missing = true;
        nodes.push_back(node);
    }
    ZkDbObject* owner = tevImpDbObject(this);
    if (missing || !owner) return;
    void* handle = tevbSolverHandle(owner->objectId());
    DCM_d_node* d = nullptr;
    if (nodes.size() == 2)
        d = DCM_add_d(system, handle, nodes[0], nodes[1]);
    else if (nodes.size() == 3)
        d = DCM_add_d3(system, handle, nodes[0], nodes[1], nodes[2]);
    else if (nodes.size() == 4)
        d = DCM_add_d4(system, handle, nodes[0], nodes[1], nodes[2], nodes[3]);
    setSolverNode(d);
}

Zkad::ErrorStatus TevbDbColWorkPlaneLimit::subErase(bool erasing) {
    Zkad::ErrorStatus es = TevbDbColObject::subErase(erasing);
    if (es != Zkad::eOk || !erasing) return es;
    ZelcorGraphManager* graph = tevbGetGraphManager(database());
    if (!graph) return Zkad::eOk;
    graph->lock();
    DCM_dimension_system* system = nullptr;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(workPlaneId(), ZkDb::kForWrite);
        if (plane) {
            plane->removeChild(objectId(), false);
            system = plane->dimensionSystem();
        }
    }
    auto* node = static_cast<DCM_d_node*>(solverNode());
    if (node && system) {
        DCM_erase_d(system, node);
        setSolverNode(nullptr);
    }
    graph->unlock();
    return Zkad::eOk;
}

// ---- constraint base ----

ZkRxObject* TevbImpColConstraint::create() {
    return new TevbImpColConstraint;
}

Zkad::ErrorStatus TevbImpColConstraint::copyFrom(const ZkRxObject* other) {
    TevbImpColWorkPlaneLimit::copyFrom(other);
    return TevbImpColConstraint::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColConstraint::walkDwg(Self&, Io& io) {
    return io.status();
}

// ---- coincident ----

ZkRxObject* TevbImpColConCoincident::create() {
    return new TevbImpColConCoincident;
}

// The help points and their flag stay the copy's own.
Zkad::ErrorStatus TevbImpColConCoincident::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConCoincident* src = TevbImpColConCoincident::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpColConCoincident::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}

void TevbImpColConCoincident::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}

// The help points are not filed: a coincident constraint read back has none.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConCoincident::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}

ZkDbObjectId TevbImpColConCoincident::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkGePoint2d TevbImpColConCoincident::helpPoint1() const {
    return helpPoint1_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setHelpPoint1(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint1_, p);
}
ZkDbObjectId TevbImpColConCoincident::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkGePoint2d TevbImpColConCoincident::helpPoint2() const {
    return helpPoint2_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setHelpPoint2(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint2_, p);
}
bool TevbImpColConCoincident::useHelpPoints() const {
    return useHelpPoints_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setUseHelpPoints(bool on) {
    return setFlagField(this, useHelpPoints_, on);
}

// ---- ConConcentric ----

ZkRxObject* TevbImpColConConcentric::create() {
    return new TevbImpColConConcentric;
}
Zkad::ErrorStatus TevbImpColConConcentric::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConConcentric* src = TevbImpColConConcentric::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConConcentric::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConConcentric::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConConcentric::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}
ZkDbObjectId TevbImpColConConcentric::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConConcentric::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConConcentric::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConConcentric::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}

// ---- ConParallel ----

ZkRxObject* TevbImpColConParallel::create() {
    return new TevbImpColConParallel;
}
Zkad::ErrorStatus TevbImpColConParallel::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConParallel* src = TevbImpColConParallel::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConParallel::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConParallel::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConParallel::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}
ZkDbObjectId TevbImpColConParallel::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConParallel::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConParallel::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConParallel::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}

// ---- ConPerpendicular ----

ZkRxObject* TevbImpColConPerpendicular::create() {
    return new TevbImpColConPerpendicular;
}
Zkad::ErrorStatus TevbImpColConPerpendicular::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConPerpendicular* src = TevbImpColConPerpendicular::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConPerpendicular::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConPerpendicular::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConPerpendicular::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}
ZkDbObjectId TevbImpColConPerpendicular::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConPerpendicular::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConPerpendicular::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConPerpendicular::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}

// ---- ConEqualRadius ----

ZkRxObject* TevbImpColConEqualRadius::create() {
    return new TevbImpColConEqualRadius;
}
Zkad::ErrorStatus TevbImpColConEqualRadius::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConEqualRadius* src = TevbImpColConEqualRadius::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConEqualRadius::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConEqualRadius::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConEqualRadius::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}
ZkDbObjectId TevbImpColConEqualRadius::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConEqualRadius::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConEqualRadius::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConEqualRadius::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}

// ---- ConNormal ----

ZkRxObject* TevbImpColConNormal::create() {
    return new TevbImpColConNormal;
}
Zkad::ErrorStatus TevbImpColConNormal::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConNormal* src = TevbImpColConNormal::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColConNormal::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConNormal::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColConNormal::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    return io.status();
}
ZkDbObjectId TevbImpColConNormal::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConNormal::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConNormal::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConNormal::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}

// ---- dimension base ----

ZkRxObject* TevbImpColDimension::create() {
    return new TevbImpColDimension;
}

Zkad::ErrorStatus TevbImpColDimension::copyFrom(const ZkRxObject* other) {
    TevbImpColWorkPlaneLimit::copyFrom(other);
    const TevbImpColDimension* src = TevbImpColDimension::cast(other);
    if (!src) return Zkad::eInvalidInput;
    value_ = src->value_;
    placementPoint_ = src->placementPoint_;
    parameterId_ = src->parameterId_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColDimension::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, parameterId_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColDimension::walkDwg(Self& self, Io& io) {
    io.real(self.value_);
    io.point2d(self.placementPoint_);
    io.hardPointer(self.parameterId_);
    return io.status();
}

double TevbImpColDimension::value(bool /*forSolver*/) const {
    return value_;
}

// A dimension is never set to 0.
Zkad::ErrorStatus TevbImpColDimension::setValue(double value) {
    if (value == 0.0 || tevSameValue(value_, value)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    tevNotifyChanged(this);
    value_ = value;
    return Zkad::eOk;
}
ZkGePoint2d TevbImpColDimension::placementPoint() const {
    return placementPoint_;
}
Zkad::ErrorStatus TevbImpColDimension::setPlacementPoint(const ZkGePoint2d& p) {
    return setPointField(this, placementPoint_, p);
}
ZkDbObjectId TevbImpColDimension::parameterId() const {
    return parameterId_;
}
Zkad::ErrorStatus TevbImpColDimension::setParameterId(const ZkDbObjectId& id) {
    return setIdField(this, parameterId_, id, false);
}

// ---- distance ----

ZkRxObject* TevbImpColDimDistance::create() {
    return new TevbImpColDimDistance;
}

Zkad::ErrorStatus TevbImpColDimDistance::copyFrom(const ZkRxObject* other) {
    TevbImpColDimension::copyFrom(other);
    const TevbImpColDimDistance* src = TevbImpColDimDistance::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    directionLineId_ = src->directionLineId_;
    directionKind_ = src->directionKind_;
    direction_ = src->direction_;
    useHelpPoints_ = src->useHelpPoints_;
    helpPoint1_ = src->helpPoint1_;
    helpPoint2_ = src->helpPoint2_;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpColDimDistance::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    appendIfSet(ids, directionLineId_);
    return TevbImpColDimension::registerDependencies(ids);
}

void TevbImpColDimDistance::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpColDimDistance::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    io.hardPointer(self.directionLineId_);
    io.int16As(self.directionKind_);
    io.vector2d(self.direction_);
    io.flag(self.useHelpPoints_);
    io.point2d(self.helpPoint1_);
    io.point2d(self.helpPoint2_);
    return io.status();
}

int32_t TevbImpColDimDistance::directionKind() const {
    return directionKind_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setDirectionKind(int32_t kind) {
    if (kind == directionKind_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    directionKind_ = kind;
    return Zkad::eOk;
}
ZkGeVector2d TevbImpColDimDistance::direction() const {
    return direction_;
}
// Stored without the modified mark, as the drawing has always done.
Zkad::ErrorStatus TevbImpColDimDistance::setDirection(const ZkGeVector2d& v) {
    if (!v.isEqualTo(direction_)) direction_ = v;
    return Zkad::eOk;
}
ZkDbObjectId TevbImpColDimDistance::directionLineId() const {
    return directionLineId_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setDirectionLineId(const ZkDbObjectId& id) {
    return setIdField(this, directionLineId_, id, false);
}
ZkDbObjectId TevbImpColDimDistance::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkGePoint2d TevbImpColDimDistance::helpPoint1() const {
    return helpPoint1_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setHelpPoint1(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint1_, p);
}
ZkDbObjectId TevbImpColDimDistance::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkGePoint2d TevbImpColDimDistance::helpPoint2() const {
    return helpPoint2_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setHelpPoint2(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint2_, p);
}
bool TevbImpColDimDistance::useHelpPoints() const {
    return useHelpPoints_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setUseHelpPoints(bool on) {
    return setFlagField(this, useHelpPoints_, on);
}

// ---- ConMidpoint ----

ZkRxObject* TevbImpColConMidpoint::create() {
    return new TevbImpColConMidpoint;
}
Zkad::ErrorStatus TevbImpColConMidpoint::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConMidpoint* src = TevbImpColConMidpoint::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    geometry3_ = src->geometry3_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConMidpoint::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    appendIfSet(ids, geometry3_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConMidpoint::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_, geometry3_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConMidpoint::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    io.hardPointer(self.geometry3_);
    return io.status();
}
ZkDbObjectId TevbImpColConMidpoint::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConMidpoint::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkDbObjectId TevbImpColConMidpoint::geometry3() const {
    return geometry3_;
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry3(const ZkDbObjectId& id) {
    return setIdField(this, geometry3_, id, true);
}

// ---- ConEqualDistance ----

ZkRxObject* TevbImpColConEqualDistance::create() {
    return new TevbImpColConEqualDistance;
}
Zkad::ErrorStatus TevbImpColConEqualDistance::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConEqualDistance* src = TevbImpColConEqualDistance::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    geometry3_ = src->geometry3_;
    geometry4_ = src->geometry4_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConEqualDistance::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    appendIfSet(ids, geometry3_);
    appendIfSet(ids, geometry4_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConEqualDistance::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_, geometry3_, geometry4_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConEqualDistance::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    io.hardPointer(self.geometry3_);
    io.hardPointer(self.geometry4_);
    return io.status();
}
ZkDbObjectId TevbImpColConEqualDistance::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry3() const {
    return geometry3_;
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry3(const ZkDbObjectId& id) {
    return setIdField(this, geometry3_, id, true);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry4() const {
    return geometry4_;
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry4(const ZkDbObjectId& id) {
    return setIdField(this, geometry4_, id, true);
}

// ---- ConSymmetric ----

ZkRxObject* TevbImpColConSymmetric::create() {
    return new TevbImpColConSymmetric;
}
Zkad::ErrorStatus TevbImpColConSymmetric::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConSymmetric* src = TevbImpColConSymmetric::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    axis_ = src->axis_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColConSymmetric::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    appendIfSet(ids, axis_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConSymmetric::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_, axis_}, axis_);
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConSymmetric::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    io.hardPointer(self.axis_);
    return io.status();
}
ZkDbObjectId TevbImpColConSymmetric::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConSymmetric::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkDbObjectId TevbImpColConSymmetric::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConSymmetric::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkDbObjectId TevbImpColConSymmetric::axis() const {
    return axis_;
}
Zkad::ErrorStatus TevbImpColConSymmetric::setAxis(const ZkDbObjectId& id) {
    return setIdField(this, axis_, id, true);
}

// ---- tangent ----

ZkRxObject* TevbImpColConTangent::create() {
    return new TevbImpColConTangent;
}
Zkad::ErrorStatus TevbImpColConTangent::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const TevbImpColConTangent* src = TevbImpColConTangent::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometry1_ = src->geometry1_;
    geometry2_ = src->geometry2_;
    useHelpPoints_ = src->useHelpPoints_;
    helpPoint1_ = src->helpPoint1_;
    helpPoint2_ = src->helpPoint2_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColConTangent::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
void TevbImpColConTangent::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {geometry1_, geometry2_});
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColConTangent::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometry1_);
    io.hardPointer(self.geometry2_);
    io.flag(self.useHelpPoints_);
    io.point2d(self.helpPoint1_);
    io.point2d(self.helpPoint2_);
    return io.status();
}
ZkDbObjectId TevbImpColConTangent::geometry1() const {
    return geometry1_;
}
Zkad::ErrorStatus TevbImpColConTangent::setGeometry1(const ZkDbObjectId& id) {
    return setIdField(this, geometry1_, id, true);
}
ZkGePoint2d TevbImpColConTangent::helpPoint1() const {
    return helpPoint1_;
}
Zkad::ErrorStatus TevbImpColConTangent::setHelpPoint1(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint1_, p);
}
ZkDbObjectId TevbImpColConTangent::geometry2() const {
    return geometry2_;
}
Zkad::ErrorStatus TevbImpColConTangent::setGeometry2(const ZkDbObjectId& id) {
    return setIdField(this, geometry2_, id, true);
}
ZkGePoint2d TevbImpColConTangent::helpPoint2() const {
    return helpPoint2_;
}
Zkad::ErrorStatus TevbImpColConTangent::setHelpPoint2(const ZkGePoint2d& p) {
    return setPointField(this, helpPoint2_, p);
}
bool TevbImpColConTangent::useHelpPoints() const {
    return useHelpPoints_;
}
Zkad::ErrorStatus TevbImpColConTangent::setUseHelpPoints(bool on) {
    return setFlagField(this, useHelpPoints_, on);
}

// ---- angle ----

namespace {

double cross2(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    return a.x * b.y - a.y * b.x;
}

// The counterclockwise angle from a to b, in [0, 2 pi).
double sweepFrom(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    double angle = std::atan2(cross2(a, b), a.x * b.x + a.y * b.y);
    if (angle < 0.0) angle += kTevFullTurn;
    return angle;
}

// The end the two segments share (V) and their other ends (A, B).
bool commonVertex(const ZkGeLineSeg2d& s1, const ZkGeLineSeg2d& s2, ZkGePoint2d& v, ZkGePoint2d& a,
                  ZkGePoint2d& b) {
    const ZkGePoint2d ends1[2] = {s1.startPoint(), s1.endPoint()};
    const ZkGePoint2d ends2[2] = {s2.startPoint(), s2.endPoint()};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (ends1[i].isEqualTo(ends2[j])) {
                v = ends1[i];
                a = ends1[1 - i];
                b = ends2[1 - j];
                return true;
            }
    return false;
}

} // namespace

ZkRxObject* TevbImpColDimAngle::create() {
    return new TevbImpColDimAngle;
}
Zkad::ErrorStatus TevbImpColDimAngle::copyFrom(const ZkRxObject* other) {
    TevbImpColDimension::copyFrom(other);
    const TevbImpColDimAngle* src = TevbImpColDimAngle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    line1Id_ = src->line1Id_;
    line2Id_ = src->line2Id_;
    sideFlag_ = src->sideFlag_;
    sweepFlag_ = src->sweepFlag_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColDimAngle::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    appendIfSet(ids, line1Id_);
    appendIfSet(ids, line2Id_);
    return TevbImpColDimension::registerDependencies(ids);
}
void TevbImpColDimAngle::addToSolver(DCM_dimension_system* system) {
    addDimensionNode(system, {line1Id_, line2Id_});
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColDimAngle::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.line1Id_);
    io.hardPointer(self.line2Id_);
    io.int16As(self.sideFlag_);
    io.int16As(self.sweepFlag_);
    return io.status();
}

double TevbImpColDimAngle::value(bool forSolver) const {
    double v = TevbImpColDimension::value(false);
    if (!forSolver) return v;
    if (sideFlag_ == 1) v += kTevHalfTurn;
    if (sweepFlag_ == 0) v = -v;
    return v;
}

Zkad::ErrorStatus TevbImpColDimAngle::setPlacementPoint(const ZkGePoint2d& p) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ZkGeLineSeg2d seg[2];
    const ZkDbObjectId ids[2] = {line1Id_, line2Id_};
    for (int i = 0; i < 2; ++i) {
        TevbDbColLine2d* line = nullptr;
        Zkad::ErrorStatus es = TevbDbColLine2d::openAndCast(line, ids[i], ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        seg[i] = line->segment();
        line->close();
    }
    ZkGePoint2d v, a, b;
    if (!commonVertex(seg[0], seg[1], v, a, b)) return Zkad::eInvalidInput;
    ZkGeVector2d u1 = a - v, u2 = b - v, w = p - v;
    if (u1.isZeroLength() || u2.isZeroLength() || w.isZeroLength()) return Zkad::eInvalidInput;
    const double distance = w.length();
    u1 = u1.normal();
    u2 = u2.normal();
    w = w.normal();
    const double a1 = sweepFrom(w, u2);
    const double a2 = sweepFrom(u1, u2);
    ZkGeVector2d d = u2 * std::cos(a2 / 2) + tevbPerpendicular2d(u2) * std::sin(a2 / 2);
    if (a1 > a2) d = d * -1.0;
    const ZkGePoint2d snapped = v + d * distance;
    const ZkGeVector2d d1 = seg[0].endPoint() - seg[0].startPoint();
    const ZkGeVector2d d2 = seg[1].endPoint() - seg[1].startPoint();
    sideFlag_ =
        cross2(d1, snapped - seg[0].startPoint()) * cross2(d2, snapped - seg[1].startPoint()) >= 0.0
            ? 1
            : 0;
    const ZkGeVector2d ws = (snapped - v).normal();
    sweepFlag_ = sweepFrom(u1, u2) > sweepFrom(ws, u2) ? 1 : 0;
    TevbImpColDimension::setPlacementPoint(snapped);
    return Zkad::eOk;
}

ZkDbObjectId TevbImpColDimAngle::line1Id() const {
    return line1Id_;
}
Zkad::ErrorStatus TevbImpColDimAngle::setLine1Id(const ZkDbObjectId& id) {
    return setIdField(this, line1Id_, id, true);
}
ZkDbObjectId TevbImpColDimAngle::line2Id() const {
    return line2Id_;
}
Zkad::ErrorStatus TevbImpColDimAngle::setLine2Id(const ZkDbObjectId& id) {
    return setIdField(this, line2Id_, id, true);
}

// ---- filing levels ----

Zkad::ErrorStatus TevbImpColConMidpoint::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConMidpoint::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConMidpoint::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConMidpoint::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConMidpoint::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConMidpoint::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConMidpoint::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConEqualDistance::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConEqualDistance::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConEqualDistance::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConEqualDistance::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConEqualDistance::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConSymmetric::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConSymmetric::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConSymmetric::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConSymmetric::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConSymmetric::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConSymmetric::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConSymmetric::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConTangent::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConTangent::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConTangent::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConTangent::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConTangent::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConTangent::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConTangent::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColDimAngle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColDimension>(this, TevbImpColDimAngle::desc(), filer);
}
Zkad::ErrorStatus TevbImpColDimAngle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColDimension>(this, filer);
}
Zkad::ErrorStatus TevbImpColDimAngle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColDimension>(this, TevbImpColDimAngle::desc(), filer,
                                              [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColDimAngle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColDimension>(this, TevbImpColDimAngle::desc(), filer,
                                               [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColWorkPlaneLimit::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColObject>(this, TevbImpColWorkPlaneLimit::desc(), filer);
}
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColObject>(this, filer);
}
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColObject>(this, TevbImpColWorkPlaneLimit::desc(), filer,
                                           [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColWorkPlaneLimit::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColObject>(this, TevbImpColWorkPlaneLimit::desc(), filer,
                                            [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConstraint::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColConstraint::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConstraint::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColWorkPlaneLimit>(this, filer);
}
Zkad::ErrorStatus TevbImpColConstraint::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColConstraint::desc(), filer,
                                                   [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConstraint::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColConstraint::desc(), filer,
                                                    [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConCoincident::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConCoincident::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConCoincident::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConCoincident::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConCoincident::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConCoincident::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConCoincident::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColDimension::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColDimension::desc(), filer);
}
Zkad::ErrorStatus TevbImpColDimension::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColWorkPlaneLimit>(this, filer);
}
Zkad::ErrorStatus TevbImpColDimension::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColDimension::desc(), filer,
                                                   [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColDimension::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColWorkPlaneLimit>(this, TevbImpColDimension::desc(), filer,
                                                    [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColDimDistance::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColDimension>(this, TevbImpColDimDistance::desc(), filer);
}
Zkad::ErrorStatus TevbImpColDimDistance::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColDimension>(this, filer);
}
Zkad::ErrorStatus TevbImpColDimDistance::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColDimension>(this, TevbImpColDimDistance::desc(), filer,
                                              [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColDimDistance::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColDimension>(this, TevbImpColDimDistance::desc(), filer,
                                               [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConConcentric::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConConcentric::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConConcentric::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConConcentric::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConConcentric::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConConcentric::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConConcentric::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConParallel::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConParallel::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConParallel::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConParallel::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConParallel::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConParallel::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConParallel::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConPerpendicular::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConPerpendicular::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConPerpendicular::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConPerpendicular::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConPerpendicular::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConPerpendicular::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConPerpendicular::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConEqualRadius::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConEqualRadius::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConEqualRadius::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConEqualRadius::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConEqualRadius::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConEqualRadius::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConEqualRadius::desc(), filer,
                                                [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpColConNormal::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColConstraint>(this, TevbImpColConNormal::desc(), filer);
}
Zkad::ErrorStatus TevbImpColConNormal::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColConstraint>(this, filer);
}
Zkad::ErrorStatus TevbImpColConNormal::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpColConstraint>(this, TevbImpColConNormal::desc(), filer,
                                               [](int16_t) { return Zkad::eOk; });
}
Zkad::ErrorStatus TevbImpColConNormal::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpColConstraint>(this, TevbImpColConNormal::desc(), filer,
                                                [] { return Zkad::eOk; });
}

#define TEV_OPS_FILE "zelcor45/objects/limit.ops"
#define TEV_OPS_DB TevbDbColWorkPlaneLimit
#define TEV_OPS_IMP TevbImpColWorkPlaneLimit
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conhelp.ops"
#define TEV_OPS_DB TevbDbColConCoincident
#define TEV_OPS_IMP TevbImpColConCoincident
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/dimension.ops"
#define TEV_OPS_DB TevbDbColDimension
#define TEV_OPS_IMP TevbImpColDimension
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/dimdistance.ops"
#define TEV_OPS_DB TevbDbColDimDistance
#define TEV_OPS_IMP TevbImpColDimDistance
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_DB TevbDbColConConcentric
#define TEV_OPS_IMP TevbImpColConConcentric
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_DB TevbDbColConParallel
#define TEV_OPS_IMP TevbImpColConParallel
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_DB TevbDbColConPerpendicular
#define TEV_OPS_IMP TevbImpColConPerpendicular
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_DB TevbDbColConEqualRadius
#define TEV_OPS_IMP TevbImpColConEqualRadius
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_DB TevbDbColConNormal
#define TEV_OPS_IMP TevbImpColConNormal
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conmidpoint.ops"
#define TEV_OPS_DB TevbDbColConMidpoint
#define TEV_OPS_IMP TevbImpColConMidpoint
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/conequaldistance.ops"
#define TEV_OPS_DB TevbDbColConEqualDistance
#define TEV_OPS_IMP TevbImpColConEqualDistance
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/consymmetric.ops"
#define TEV_OPS_DB TevbDbColConSymmetric
#define TEV_OPS_IMP TevbImpColConSymmetric
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/contangent.ops"
#define TEV_OPS_DB TevbDbColConTangent
#define TEV_OPS_IMP TevbImpColConTangent
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/dimangle.ops"
#define TEV_OPS_DB TevbDbColDimAngle
#define TEV_OPS_IMP TevbImpColDimAngle
#include "tevbase/opsforward.inc"
