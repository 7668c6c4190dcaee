/*
 * Implements the dimensions that drive a curve's radius, each as one radius node of the dimension
 * kit. The base class keeps the id of its curve; addToSolver builds the node on the curve's own
 * node and records it under the id of the owning database object, where solverStatus and subErase
 * find it again. The curve therefore needs its solver node before the dimension is added. The
 * diameter and the major and minor radius build on this with a class check after copying and, for
 * the diameter, a halved value for the solver.
 */
#include "zelcor45/objects/radiusdims.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

// The diameter, major and minor radius name the radius class as their parent, so a cast to the
// radius class accepts them too; the shared copy and erase code relies on that.
TEV_RX_DEFINE_FILED(TevbImpColDimRadius, TevbImpColDimension, &TevbImpColDimRadius::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimRadius, TevbDbColDimension, &TevbDbColDimRadius::create)
TEV_RX_DEFINE_FILED(TevbImpColDimDiameter, TevbImpColDimRadius, &TevbImpColDimDiameter::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimDiameter, TevbDbColDimRadius, &TevbDbColDimDiameter::create)
TEV_RX_DEFINE_FILED(TevbImpColDimMajorRadius, TevbImpColDimRadius,
                    &TevbImpColDimMajorRadius::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimMajorRadius, TevbDbColDimRadius,
                         &TevbDbColDimMajorRadius::create)
TEV_RX_DEFINE_FILED(TevbImpColDimMinorRadius, TevbImpColDimRadius,
                    &TevbImpColDimMinorRadius::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimMinorRadius, TevbDbColDimRadius,
                         &TevbDbColDimMinorRadius::create)

namespace {

// The dimension system of a work plane, null when it does not open or has none.
DCM_dimension_system* systemOfPlane(const ZkDbObjectId& planeId) {
    if (planeId.isNull()) return nullptr;
    TevbDbColWorkPlane* plane = nullptr;
    if (TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead) != Zkad::eOk)
        return nullptr;
    // The system is used after the plane is closed again. Callers use the pointer at once and do
    // not store it.
    DCM_dimension_system* system = plane->dimensionSystem();
    plane->close();
    return system;
}

} // namespace

// ---- radius ----

Zkad::ErrorStatus TevbImpColDimRadius::copyFrom(const ZkRxObject* other) {
    // The levels below copy first and the class is checked after, so on eInvalidInput this object
    // may already hold their data.
    TevbImpColDimension::copyFrom(other);
    const TevbImpColDimRadius* src = TevbImpColDimRadius::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometryId_ = src->geometryId_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColDimRadius::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    if (!geometryId_.isNull()) ids.push_back(geometryId_);
    return TevbImpColDimension::registerDependencies(ids);
}

void TevbImpColDimRadius::addToSolver(DCM_dimension_system* system) {
    if (!system) return;
    TevbSolverNode curveNode = nullptr;
    {
        // The curve is open just long enough to read its node, so it is closed again before the
        // kit is called.
        TevbDbColGeometry* curve = nullptr;
        if (TevbDbColGeometry::openAndCast(curve, geometryId_, ZkDb::kForRead) != Zkad::eOk) return;
        curveNode = curve->solverNode();
        curve->close();
    }
    // The kit's handle for the node is made from the owner's object id, so an implementation
    // object without a database owner adds nothing.
    ZkDbObject* owner = tevImpDbObject(this);
    if (!curveNode || !owner) return;
    setRadiusNode(DCM_add_r(system, tevbSolverHandle(owner->objectId()),
                            static_cast<DCM_g_node*>(curveNode)));
}

int TevbImpColDimRadius::solverStatus() const {
    auto* node = static_cast<DCM_r_node*>(radiusNode());
    if (!node || workPlaneId().isNull()) return 0;
    DCM_dimension_system* system = systemOfPlane(workPlaneId());
    return system ? DCM_status_r(system, node) : 0;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColDimRadius::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.geometryId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColDimRadius)

ZkDbObjectId TevbImpColDimRadius::geometryId() const {
    return geometryId_;
}
Zkad::ErrorStatus TevbImpColDimRadius::setGeometryId(const ZkDbObjectId& id) {
    // The same id returns before the object is marked, so it leaves no modification behind.
    if (id == geometryId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    // Must come before the assignment: when marking fails, the old curve id stays.
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    tevNotifyChanged(this);
    geometryId_ = id;
    return Zkad::eOk;
}
TevbSolverNode TevbImpColDimRadius::radiusNode() const {
    ZkDbObject* owner = tevImpDbObject(this);
    return owner ? tevbSolverNodeForId(owner->objectId()) : nullptr;
}
Zkad::ErrorStatus TevbImpColDimRadius::setRadiusNode(TevbSolverNode node) {
    ZkDbObject* owner = tevImpDbObject(this);
    if (!owner) return Zkad::eNullObjectPointer;
    tevbSetSolverNodeForId(owner->objectId(), node);
    return Zkad::eOk;
}

// The radius node leaves the solver before the base library's erase runs: should that erase
// fail, the node stays erased and the dimension keeps its place on the plane. An erase an undo
// or redo made is followed by the work-plane limit's hook alone.
Zkad::ErrorStatus TevbDbColDimRadius::subErase(bool erasing) {
    ZkDbDatabase* db = database();
    // An unerase skips this block as well: it does not build the radius node again, which takes a
    // new addToSolver.
    if (erasing && !(db && db->isUndoing())) {
        if (ZelcorGraphManager* graph = tevbGetGraphManager(database())) {
            graph->lock();
            DCM_dimension_system* system = systemOfPlane(workPlaneId());
            auto* node = static_cast<DCM_r_node*>(radiusNode());
            if (node && system) {
                DCM_erase_r(system, node);
                // Clears the record of the erased node, so solverStatus answers 0 instead of
                // passing the kit a node that is gone.
                setRadiusNode(nullptr);
            }
            graph->unlock();
        }
    }
    return TevbDbColWorkPlaneLimit::subErase(erasing);
}

// ---- diameter, major and minor radius ----

Zkad::ErrorStatus TevbImpColDimDiameter::copyFrom(const ZkRxObject* other) {
    // Given a plain radius, this still copies its curve id and then answers eInvalidInput, because
    // the cast asks for a diameter.
    TevbImpColDimRadius::copyFrom(other);
    return TevbImpColDimDiameter::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}
double TevbImpColDimDiameter::value(bool forSolver) const {
    // The stored value is asked for with false, so the halving happens just here: a diameter of 30
    // reaches the solver as 15 and reads as 30 elsewhere.
    const double stored = TevbImpColDimRadius::value(false);
    return forSolver ? stored * 0.5 : stored;
}

Zkad::ErrorStatus TevbImpColDimMajorRadius::copyFrom(const ZkRxObject* other) {
    TevbImpColDimRadius::copyFrom(other);
    return TevbImpColDimMajorRadius::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpColDimMinorRadius::copyFrom(const ZkRxObject* other) {
    TevbImpColDimRadius::copyFrom(other);
    return TevbImpColDimMinorRadius::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

// These macros are the input of the include below and have to be defined before it.
#define TEV_OPS_FILE "zelcor45/objects/dimradius.ops"
#define TEV_OPS_DB TevbDbColDimRadius
#define TEV_OPS_IMP TevbImpColDimRadius
#include "tevbase/opsforward.inc"
