/*
 * Stores the constraints and dimensions that act on the geometry of a work plane and hands them to
 * the DCM 2D solver. Each object keeps ids, never pointers, of its plane and geometries; the
 * setters compare, mark the object modified and then store. addToSolver passes the geometry ids to
 * addDimensionNode, which looks up their solver nodes and adds one dimension node joining them.
 * The geometries must therefore have their solver nodes before their constraints are added. The
 * new node is kept under the object's id, where solverStatus finds it later.
 */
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
#include "zk/ge/finite.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The second name in each entry is the parent class. The implementation classes and the database
// classes form two matching trees: the limit at the root, constraint and dimension below it, the
// concrete kinds below those.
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

// Each pair constraint's runtime class and its database class's.
#define TEVB_DEFINE_CON_PAIR(NAME, TYPE)                                                           \
    TEV_RX_DEFINE_FILED(TevbImpCol##NAME, TevbImpColConstraint, &TevbImpCol##NAME::create)         \
    TEV_RX_DEFINE_PERSISTENT(TevbDbCol##NAME, TevbDbColConstraint, &TevbDbCol##NAME::create)
TEVB_CON_PAIR_CLASSES(TEVB_DEFINE_CON_PAIR)
#undef TEVB_DEFINE_CON_PAIR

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
    // An unchanged id returns before the write check, so it succeeds even on an object that is not
    // open for write. The id is checked before the mark, so a refused one leaves the object
    // untouched. The setters of constrained geometries and lines pass notify as true; those of the
    // work plane, the parameter and the direction line pass false. The notice goes out while the
    // field still holds the old id.
    if (id == field) return Zkad::eOk;
    if (Zkad::ErrorStatus es = self->checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    if (notify) tevNotifyChanged(self);
    field = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus setPointField(TevImpObj* self, ZkGePoint2d& field, const ZkGePoint2d& p) {
    // A move within the point tolerance is dropped. The comparison is with the stored point, so a
    // series of tiny moves is stored once their sum exceeds the tolerance. No change notice is
    // sent.
    if (zkgeSamePoint(p, field)) return Zkad::eOk;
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

Zkad::ErrorStatus TevbImpColWorkPlaneLimit::copyFrom(const ZkRxObject* other) {
    // Every copyFrom here takes the parent's part first and then its own fields. The solver node
    // is not copied: it is kept by object id, not in a field.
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
TEV_DEFINE_DWG_WALK(TevbImpColWorkPlaneLimit)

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
    // 0 is also the answer when there is nothing to ask: no solver node, no plane, a plane that
    // does not open, or a plane without a dimension system. The system belongs to the work plane,
    // so the plane is opened for read on each call.
    auto* node = static_cast<DCM_d_node*>(solverNode());
    if (!node || workPlaneId_.isNull()) return 0;
    ZkDbObjectPointer<TevbDbColWorkPlane> plane(workPlaneId_, ZkDb::kForRead);
    DCM_dimension_system* system = plane ? plane->dimensionSystem() : nullptr;
    return system ? DCM_status_d(system, node) : 0;
}

// The base names no geometry and adds nothing; a class that does name geometries overrides this.
void TevbImpColWorkPlaneLimit::addToSolver(DCM_dimension_system* /*system*/) {}

// Adds one solver dimension over the geometries, in the order given, or none at all if any of them
// has no solver node. The id in lineOnly must also open as a 2D line. A null lineOnly switches
// that test off, because null geometry ids never reach the comparison.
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
        // A null place is kept in the list, so the count still matches the constraint; the flag
        // then stops the whole dimension below, because the solver must not receive a null node.
        if (!node) missing = true;
        nodes.push_back(node);
    }
    ZkDbObject* owner = tevImpDbObject(this);
    if (missing || !owner) return;
    void* handle = tevbSolverHandle(owner->objectId());
    DCM_d_node* d = nullptr;
    // The number of geometries picks the call: a distance or tangent has two, a midpoint or
    // symmetric constraint three, an equal distance four.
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
    if (es != Zkad::eOk) return es;
    // The work plane is told only once the base class has accepted the change. Undoing an erase
    // comes this way too, with erasing false.
    tevbWorkPlaneMemberErased(this, workPlaneId(), erasing);
    return Zkad::eOk;
}

// ---- constraint base ----

Zkad::ErrorStatus TevbImpColConstraint::copyFrom(const ZkRxObject* other) {
    TevbImpColWorkPlaneLimit::copyFrom(other);
    return TevbImpColConstraint::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

// ---- constraints of a few geometries ----

template <class Self, int32_t Type, int N, bool LastIsLine>
Zkad::ErrorStatus
TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::copyFrom(const ZkRxObject* other) {
    TevbImpColConstraint::copyFrom(other);
    const Self* src = Self::cast(other);
    if (!src) return Zkad::eInvalidInput;
    std::copy(std::begin(src->geometries_), std::end(src->geometries_), geometries_);
    return Zkad::eOk;
}
template <class Self, int32_t Type, int N, bool LastIsLine>
Zkad::ErrorStatus TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::registerDependencies(
    std::vector<ZkDbObjectId>& ids) const {
    for (const ZkDbObjectId& id : geometries_)
        appendIfSet(ids, id);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}
template <class Self, int32_t Type, int N, bool LastIsLine>
void TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::addToSolver(
    DCM_dimension_system* system) {
    // Only the symmetric constraint sets LastIsLine: of its three geometries the one at place 2,
    // the axis, must be a line. The others pass a null id, which asks for no line test.
    this->addDimensionNode(
        system, std::vector<ZkDbObjectId>(std::begin(geometries_), std::end(geometries_)),
        LastIsLine ? geometries_[N - 1] : ZkDbObjectId());
}
template <class Self, int32_t Type, int N, bool LastIsLine>
template <class Body, class Io>
Zkad::ErrorStatus TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::walkDwg(Body& self,
                                                                                Io& io) {
    // No count is filed, so N is part of the record's format: changing it would shift whatever
    // follows in existing drawings.
    for (auto& id : self.geometries_)
        io.hardPointer(id);
    return io.status();
}
template <class Self, int32_t Type, int N, bool LastIsLine>
Zkad::ErrorStatus
TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::walkDwgIn(Self& self, TevDwgReader& io) {
    return walkDwg(self, io);
}
template <class Self, int32_t Type, int N, bool LastIsLine>
Zkad::ErrorStatus
TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::walkDwgOut(const Self& self,
                                                                 TevDwgWriter& io) {
    return walkDwg(self, io);
}
template <class Self, int32_t Type, int N, bool LastIsLine>
Zkad::ErrorStatus
TevbImpColConGeometriesOf<Self, Type, N, LastIsLine>::setGeometryAt(int place,
                                                                    const ZkDbObjectId& id) {
    // place counts from 0 and must be below N; it is not tested here, and the named setters pass
    // constants.
    return setIdField(this, geometries_[place], id, true);
}

template <class Self, int32_t Type>
ZkDbObjectId TevbImpColConPairOf<Self, Type>::geometry1() const {
    // this-> is required: the base depends on the template parameters, so the compiler would not
    // look there for a plain name.
    return this->geometryAt(0);
}
template <class Self, int32_t Type>
Zkad::ErrorStatus TevbImpColConPairOf<Self, Type>::setGeometry1(const ZkDbObjectId& id) {
    return this->setGeometryAt(0, id);
}
template <class Self, int32_t Type>
ZkDbObjectId TevbImpColConPairOf<Self, Type>::geometry2() const {
    return this->geometryAt(1);
}
template <class Self, int32_t Type>
Zkad::ErrorStatus TevbImpColConPairOf<Self, Type>::setGeometry2(const ZkDbObjectId& id) {
    return this->setGeometryAt(1, id);
}

// The body of each constraint of a few geometries, the coincident constraint's included, is
// compiled here once: the header declares it only.
#define TEVB_INSTANTIATE_CON_PAIR(NAME, TYPE)                                                      \
    template class TevbImpColConGeometriesOf<TevbImpCol##NAME, TYPE, 2>;                           \
    template class TevbImpColConPairOf<TevbImpCol##NAME, TYPE>;
TEVB_CON_PAIR_CLASSES(TEVB_INSTANTIATE_CON_PAIR)
#undef TEVB_INSTANTIATE_CON_PAIR
template class TevbImpColConGeometriesOf<TevbImpColConCoincident, 6, 2>;
// The coincident constraint is instantiated by hand because it has its own class outside the pair
// list.
template class TevbImpColConPairOf<TevbImpColConCoincident, 6>;
// The arguments after the class are the type number, the number of geometries and, for the
// symmetric constraint, the demand that the last one is a line. A constraint class left out here
// would fail to link where its members are used.
template class TevbImpColConGeometriesOf<TevbImpColConMidpoint, 14, 3>;
template class TevbImpColConGeometriesOf<TevbImpColConEqualDistance, 13, 4>;
template class TevbImpColConGeometriesOf<TevbImpColConSymmetric, 9, 3, true>;

// ---- coincident ----

ZkGePoint2d TevbImpColConCoincident::helpPoint1() const {
    return helpPoint1_;
}
Zkad::ErrorStatus TevbImpColConCoincident::setHelpPoint1(const ZkGePoint2d& p) {
    // The point is stored whether or not useHelpPoints is on, and storing it does not switch the
    // flag.
    return setPointField(this, helpPoint1_, p);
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

// ---- dimension base ----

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
    // Listing the parameter gives the dependency graph an edge from it to this dimension, so that
    // a change of the parameter can reach the dimension.
    appendIfSet(ids, parameterId_);
    return TevbImpColWorkPlaneLimit::registerDependencies(ids);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColDimension::walkDwg(Self& self, Io& io) {
    io.real(self.value_);
    io.point2d(self.placementPoint_);
    io.hardPointer(self.parameterId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColDimension)

double TevbImpColDimension::value(bool /*forSolver*/) const {
    // A plain dimension gives the solver its stored value, so the argument has no effect here; the
    // angle overrides this to turn and negate it.
    return value_;
}

// A dimension is never set to 0 (a 0 is passed over, not refused). A value that is no usable
// number (a NaN, an infinity, a huge number) would reach the solver and the filed drawing: it is
// refused with 3 and nothing changes.
Zkad::ErrorStatus TevbImpColDimension::setValue(double value) {
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    // The status does not tell a skipped value from a stored one: with 25 held, setValue(0)
    // returns 0 and value() still gives 25.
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
    // Each class adds its own ids and then calls its base, so a full list runs: both geometries,
    // direction line, parameter, work plane, then what the common base adds. Unset ids are left
    // out.
    appendIfSet(ids, geometry1_);
    appendIfSet(ids, geometry2_);
    appendIfSet(ids, directionLineId_);
    return TevbImpColDimension::registerDependencies(ids);
}

void TevbImpColDimDistance::addToSolver(DCM_dimension_system* system) {
    // The direction line is filed and listed as a dependency but is not one of the nodes joined in
    // the solver; with it the count would be three and pick another call.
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
TEV_DEFINE_DWG_WALK(TevbImpColDimDistance)

int32_t TevbImpColDimDistance::directionKind() const {
    return directionKind_;
}
Zkad::ErrorStatus TevbImpColDimDistance::setDirectionKind(int32_t kind) {
    // Any number is accepted, but walkDwg files it as a 16-bit integer, so it has to fit that
    // range.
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
    // The vector is kept as given, not brought to unit length. This setter does not ask for write
    // access and returns 0 in every case.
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

// ---- midpoint, equal distance, symmetric: their geometries by name ----

ZkDbObjectId TevbImpColConMidpoint::geometry1() const {
    // The named members are fixed places of the shared array; the same order goes to the solver
    // and into the drawing.
    return geometryAt(0);
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry1(const ZkDbObjectId& id) {
    return setGeometryAt(0, id);
}
ZkDbObjectId TevbImpColConMidpoint::geometry2() const {
    return geometryAt(1);
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry2(const ZkDbObjectId& id) {
    return setGeometryAt(1, id);
}
ZkDbObjectId TevbImpColConMidpoint::geometry3() const {
    return geometryAt(2);
}
Zkad::ErrorStatus TevbImpColConMidpoint::setGeometry3(const ZkDbObjectId& id) {
    return setGeometryAt(2, id);
}

ZkDbObjectId TevbImpColConEqualDistance::geometry1() const {
    return geometryAt(0);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry1(const ZkDbObjectId& id) {
    return setGeometryAt(0, id);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry2() const {
    return geometryAt(1);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry2(const ZkDbObjectId& id) {
    return setGeometryAt(1, id);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry3() const {
    return geometryAt(2);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry3(const ZkDbObjectId& id) {
    return setGeometryAt(2, id);
}
ZkDbObjectId TevbImpColConEqualDistance::geometry4() const {
    return geometryAt(3);
}
Zkad::ErrorStatus TevbImpColConEqualDistance::setGeometry4(const ZkDbObjectId& id) {
    return setGeometryAt(3, id);
}

ZkDbObjectId TevbImpColConSymmetric::geometry1() const {
    return geometryAt(0);
}
Zkad::ErrorStatus TevbImpColConSymmetric::setGeometry1(const ZkDbObjectId& id) {
    return setGeometryAt(0, id);
}
ZkDbObjectId TevbImpColConSymmetric::geometry2() const {
    return geometryAt(1);
}
Zkad::ErrorStatus TevbImpColConSymmetric::setGeometry2(const ZkDbObjectId& id) {
    return setGeometryAt(1, id);
}
ZkDbObjectId TevbImpColConSymmetric::axis() const {
    return geometryAt(2);
}
Zkad::ErrorStatus TevbImpColConSymmetric::setAxis(const ZkDbObjectId& id) {
    // The setter does not ask whether the id is a line. That test comes in addDimensionNode, where
    // an axis that is no line keeps the constraint out of the solver.
    return setGeometryAt(2, id);
}

// ---- tangent ----

Zkad::ErrorStatus TevbImpColConTangent::copyFrom(const ZkRxObject* other) {
    // The tangent keeps its geometries in two fields of its own instead of the shared array, so a
    // field added to it has to be carried through copyFrom, registerDependencies and walkDwg by
    // hand.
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
TEV_DEFINE_DWG_WALK(TevbImpColConTangent)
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

// Positive when b lies counterclockwise of a: (1,0) and (0,1) give 1, swapped they give -1.
double cross2(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    return a.x * b.y - a.y * b.x;
}

// The counterclockwise angle from a to b, in [0, 2 pi).
double sweepFrom(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    // atan2 answers between minus and plus half a turn, so a negative result gets a full turn
    // added. From (0,1) to (1,0) it gives -pi/2, returned as 3 pi/2. The lengths of a and b do not
    // matter.
    double angle = std::atan2(cross2(a, b), a.x * b.x + a.y * b.y);
    if (angle < 0.0) angle += kTevFullTurn;
    return angle;
}

// The end the two segments share (V) and their other ends (A, B).
bool commonVertex(const ZkGeLineSeg2d& s1, const ZkGeLineSeg2d& s2, ZkGePoint2d& v, ZkGePoint2d& a,
                  ZkGePoint2d& b) {
    // The first matching pair of ends wins, and 1 - i and 1 - j pick the opposite ends. For
    // (0,0)-(4,0) and (0,3)-(0,0) the match is i = 0, j = 1: v is (0,0), a is (4,0), b is (0,3).
    // Segments that would meet only when extended have no common vertex, and v, a and b stay
    // unset.
    const ZkGePoint2d ends1[2] = {s1.startPoint(), s1.endPoint()};
    const ZkGePoint2d ends2[2] = {s2.startPoint(), s2.endPoint()};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (zkgeSamePoint(ends1[i], ends2[j])) {
                v = ends1[i];
                a = ends1[1 - i];
                b = ends2[1 - j];
                return true;
            }
    return false;
}

} // namespace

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
TEV_DEFINE_DWG_WALK(TevbImpColDimAngle)

double TevbImpColDimAngle::value(bool forSolver) const {
    // The half turn has to be added before the sign is changed. With pi/6 stored, side 1 and sweep
    // 0, the solver gets -(pi/6 + pi) = -7 pi/6; with side 0 and sweep 1 it gets pi/6. Other
    // callers see the stored value.
    double v = TevbImpColDimension::value(false);
    if (!forSolver) return v;
    if (sideFlag_ == 1) v += kTevHalfTurn;
    if (sweepFlag_ == 0) v = -v;
    return v;
}

// Moves the point onto the bisector of the two lines, at the distance from their common end at
// which p lies, and works out from there the two flags that value uses. Both lines must open and
// share an end. The stored angle itself does not change.
Zkad::ErrorStatus TevbImpColDimAngle::setPlacementPoint(const ZkGePoint2d& p) {
    // This one mark covers the direct writes to the flags further down. It comes before the tests,
    // so a point refused later leaves the object marked modified.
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
    // A zero-length vector has no direction to normalise: a line without length or a point on the
    // vertex itself is refused.
    if (u1.isZeroLength() || u2.isZeroLength() || w.isZeroLength()) return Zkad::eInvalidInput;
    const double distance = w.length();
    u1 = u1.normal();
    u2 = u2.normal();
    w = w.normal();
    // a1 is at most a2 when p lies within the counterclockwise sweep from the first line to the
    // second. With the lines at 0 and 90 degrees a2 is 90; a point at 45 degrees gives a1 = 45 and
    // keeps d, one at 225 degrees gives 225 and turns d to the opposite side of the vertex.
    const double a1 = sweepFrom(w, u2);
    const double a2 = sweepFrom(u1, u2);
    ZkGeVector2d d = u2 * std::cos(a2 / 2) + tevbPerpendicular2d(u2) * std::sin(a2 / 2);
    if (a1 > a2) d = d * -1.0;
    const ZkGePoint2d snapped = v + d * distance;
    const ZkGeVector2d d1 = seg[0].endPoint() - seg[0].startPoint();
    const ZkGeVector2d d2 = seg[1].endPoint() - seg[1].startPoint();
    // The product is positive when the point lies on the same side of both lines, each taken from
    // its start to its end. With (0,0)-(4,0) and (0,0)-(0,4), the point (2,2) gives 8 and -8, so
    // 0; with the second line drawn as (0,4)-(0,0) it gives 8 and 8, so 1. Reversing a line thus
    // flips the flag although the picture looks the same.
    sideFlag_ =
        cross2(d1, snapped - seg[0].startPoint()) * cross2(d2, snapped - seg[1].startPoint()) >= 0.0
            ? 1
            : 0;
    // The flag is taken from the snapped point, not from p, so it agrees with what is stored. With
    // the first line at 0 degrees, the second at 90 and the point at 45, 90 > 45 gives 1. With the
    // lines exchanged, 270 > 315 fails and gives 0, which makes value negate the angle for the
    // solver.
    const ZkGeVector2d ws = (snapped - v).normal();
    sweepFlag_ = sweepFrom(u1, u2) > sweepFrom(ws, u2) ? 1 : 0;
    // The base is named explicitly because a plain call would come back into this override.
    TevbImpColDimension::setPlacementPoint(snapped);
    return Zkad::eOk;
}

ZkDbObjectId TevbImpColDimAngle::line1Id() const {
    return line1Id_;
}
Zkad::ErrorStatus TevbImpColDimAngle::setLine1Id(const ZkDbObjectId& id) {
    // The side and sweep flags are not worked out again for a new line; they keep their values
    // until the next setPlacementPoint.
    return setIdField(this, line1Id_, id, true);
}
ZkDbObjectId TevbImpColDimAngle::line2Id() const {
    return line2Id_;
}
Zkad::ErrorStatus TevbImpColDimAngle::setLine2Id(const ZkDbObjectId& id) {
    return setIdField(this, line2Id_, id, true);
}

#define TEV_OPS_FILE "zelcor45/objects/limit.ops"
#define TEV_OPS_DB TevbDbColWorkPlaneLimit
#define TEV_OPS_IMP TevbImpColWorkPlaneLimit
#include "tevbase/opsforward.inc"
// Each block defines the same three names anew, so opsforward.inc has to leave them undefined when
// it ends.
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
