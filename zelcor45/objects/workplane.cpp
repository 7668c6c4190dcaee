#include "zelcor45/objects/workplane.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevresmgr/strings.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/strings.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"
#include "zk/ge/plane.h"
#include "zk/ui/output.h"

#include <iterator>
#include <string>

TEV_RX_DEFINE_FILED(TevbImpColWorkPlane, TevbImpColObject, &TevbImpColWorkPlane::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColWorkPlane, TevbDbColObject, &TevbDbColWorkPlane::create)

namespace {

DCM_dimension_system* gCurrentSystem = nullptr;
// Set while the host clones a work plane: the copy read from the clone does not rebuild.
bool gCloning = false;

// The most corners a record may list; an outline has four.
constexpr int32_t kMaxCorners = 4096;

} // namespace

double tevbDefaultPlaneSize(ZkDbDatabase* db) {
    if (!db) db = tevbCurrentDatabase();
    int code = kTevUnitInches;
    if (db) tevDrawingUnitCode(db, code);
    return tevIsImperialUnitCode(code) ? 30.0 : 750.0;
}

void tevbStandardPlane(ZkGePlane& plane, ZkDbDatabase* db, int kind) {
    const double s = tevbDefaultPlaneSize(db), h = s / 2;
    struct Standard {
        ZkGePoint3d origin;
        ZkGeVector3d u, v;
    };
    const Standard standards[] = {
        {{-h, -h, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, -h, -h}, {0, 1, 0}, {0, 0, 1}},
        {{h, 0, -h}, {-1, 0, 0}, {0, 0, 1}}, {{0, 0, s}, {1, 0, 0}, {0, 1, 0}},
        {{0, s, 0}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{s, s, 0}, {-1, 0, 0}, {0, 0, 1}},  {{0, s, 0}, {0, -1, 0}, {0, 0, 1}},
        {{s, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    if (kind < 0 || kind >= static_cast<int>(std::size(standards))) {
        plane = ZkGePlane::kXYPlane;
        return;
    }
    const Standard& st = standards[kind];
    plane.set(st.origin, st.u, st.v);
}

DCM_dimension_system* TevbDbColWorkPlane::currentDimensionSystem() {
    return gCurrentSystem;
}

ZkDbObject* TevbDbColWorkPlane::clone() const {
    gCloning = true;
    ZkDbObject* copy = TevDbShell::clone();
    gCloning = false;
    return copy;
}

TevbImpColWorkPlane::~TevbImpColWorkPlane() {
    if (system_) {
        deleteSystem();
        gCurrentSystem = nullptr;
    }
}

void TevbImpColWorkPlane::deleteSystem() {
    if (!system_) return;
    if (gCurrentSystem == system_) gCurrentSystem = nullptr;
    DCM_delete_dimension_system(system_);
    system_ = nullptr;
}

Zkad::ErrorStatus TevbImpColWorkPlane::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColWorkPlane* src = TevbImpColWorkPlane::cast(other);
    if (!src) return Zkad::eInvalidInput;
    corners_ = src->corners_;
    children_ = src->children_;
    origin_ = src->origin_;
    axis1_ = src->axis1_;
    axis2_ = src->axis2_;
    solving_ = src->solving_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColWorkPlane::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        int32_t n = 0;
        if (io.count(n) != Zkad::eOk) return io.status();
        if (n > kMaxCorners) return Zkad::eFilerError;
        self.corners_.assign(static_cast<size_t>(n), ZkGePoint3d());
    } else {
        io.count(static_cast<int32_t>(self.corners_.size()));
    }
    for (auto& p : self.corners_)
        io.point3d(p);
    io.idList(self.children_, TevIdKind::HardPointer);
    io.point3d(self.origin_);
    io.vector3d(self.axis1_);
    io.vector3d(self.axis2_);
    io.flag(self.solving_);
    if constexpr (Io::isReading()) {
        // No solve runs while the plane is read: a flag read as set (foreign data) would stop
        // every later solve of this plane.
        self.solving_ = false;
    }
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColWorkPlane)

Zkad::ErrorStatus TevbImpColWorkPlane::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es =
        tevDwgInLevel<TevbImpColObject>(this, TevbImpColWorkPlane::desc(), filer);
    if (es != Zkad::eOk) return es;
    if (objectVersion() <= 33) {
        const ZkGeMatrix3d m = matrix();
        for (ZkGePoint3d& p : corners_)
            p.transformBy(m);
    }
    if (rebuildOnRead_) rebuildAfterRead();
    return Zkad::eOk;
}

void TevbImpColWorkPlane::rebuildAfterRead() {
    if (!gCloning && tevImpDbObject(this) && tevImpDbObject(this)->database()) rebuild();
}

// The plane keeps the stored axes: the display writes the name along the first.
ZkGePlane TevbImpColWorkPlane::plane() const {
    return ZkGePlane(origin_, axis1_, axis2_);
}

ZkGeMatrix3d TevbImpColWorkPlane::matrix() const {
    ZkGeMatrix3d m;
    m.setCoordSystem(origin_, axis1_, axis2_, axis1_.crossProduct(axis2_).normal());
    return m;
}

void TevbImpColWorkPlane::resizeCorners(double width, double height) {
    corners_.clear();
    if (width <= 0.0 || height <= 0.0) return;
    const ZkGeVector3d a = axis1_ * width;
    const ZkGeVector3d b = axis2_ * height;
    corners_ = {origin_, origin_ + a, origin_ + a + b, origin_ + b};
}

namespace {
ZkDbDatabase* databaseOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->database() : nullptr;
}
} // namespace

Zkad::ErrorStatus TevbImpColWorkPlane::setMatrix(const ZkGeMatrix3d& m) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ZkGeVector3d z;
    m.getCoordSystem(origin_, axis1_, axis2_, z);
    const double size = tevbDefaultPlaneSize(databaseOf(this));
    resizeCorners(size, size);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::setPlane(const ZkGePlane& p) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    p.getCoordSystem(origin_, axis1_, axis2_);
    const double size = tevbDefaultPlaneSize(databaseOf(this));
    resizeCorners(size, size);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::setPlane(const ZkGePoint3d& origin,
                                                const ZkGeVector3d& normal) {
    return setPlane(ZkGePlane(origin, normal));
}

std::vector<ZkGePoint3d> TevbImpColWorkPlane::corners() const {
    return corners_;
}

Zkad::ErrorStatus TevbImpColWorkPlane::setCorners(const std::vector<ZkGePoint3d>& points) {
    if (points.size() != 4) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    corners_ = points;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::addChild(const ZkDbObjectId& id, bool addNow) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    for (const ZkDbObjectId& c : children_)
        if (c == id) return Zkad::eDuplicateKey;
    {
        ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForRead);
        if (!obj) return Zkad::eOk;
        children_.push_back(id);
    }
    if (addNow) addObjectToSolver(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::addChildren(const std::vector<ZkDbObjectId>& ids,
                                                   bool addNow) {
    std::vector<ZkDbObjectId> added;
    for (const ZkDbObjectId& id : ids) {
        const size_t before = children_.size();
        if (addChild(id, false) == Zkad::eOk && children_.size() > before) added.push_back(id);
    }
    if (addNow) build(added);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::removeChild(const ZkDbObjectId& id, bool /*unused*/) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (*it == id) {
            children_.erase(it);
            break;
        }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlane::removeChildren(const std::vector<ZkDbObjectId>& ids,
                                                      bool /*unused*/) {
    for (const ZkDbObjectId& id : ids)
        removeChild(id, false);
    return Zkad::eOk;
}

DCM_dimension_system* TevbImpColWorkPlane::dimensionSystem() const {
    return system_;
}

// Geometries enter first and constraints and dimensions after them, whatever order the ids
// come in: a limit needs its geometries' nodes. A limit of the plane still without a node (one
// assigned before its geometry) is tried again once new geometry has entered, so it is
// enforced as soon as what it holds is in the plane.
void TevbImpColWorkPlane::build(const std::vector<ZkDbObjectId>& ids) {
    if (!system_) system_ = DCM_create_dimension_system(1e-8, 1000.0);
    gCurrentSystem = system_;
    bool geometryAdded = false;
    for (const ZkDbObjectId& id : ids) {
        if (!hasChild(id)) continue;
        // A read open is enough: the node is recorded in the registry under the object's id,
        // nothing of the object changes.
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
        if (!g) continue;
        if (const TevbImpColGeometry* imp = g->getImpForRead()) {
            const_cast<TevbImpColGeometry*>(imp)->addToSolver(system_);
            geometryAdded = true;
        }
    }
    const std::vector<ZkDbObjectId>& limits = geometryAdded ? children_ : ids;
    for (const ZkDbObjectId& id : limits) {
        if (!hasChild(id)) continue;
        ZkDbObjectPointer<TevbDbColWorkPlaneLimit> l(id, ZkDb::kForRead);
        if (!l || l->solverNode()) continue;
        if (const TevbImpColWorkPlaneLimit* imp = l->getImpForRead())
            const_cast<TevbImpColWorkPlaneLimit*>(imp)->addToSolver(system_);
    }
}

void TevbImpColWorkPlane::addObjectToSolver(const ZkDbObjectId& id) {
    build({id});
}

// Rebuilt when the drawing is read, the system is not evaluated: the geometry stays as it was
// stored (solved when it was last edited). Evaluating here would move it on every open of a
// sketch the solver cannot satisfy (a negative distance, damaged data), so that each open and
// save changed the drawing; the next edit solves it as any edit does.
void TevbImpColWorkPlane::rebuild() {
    deleteSystem();
    system_ = DCM_create_dimension_system(1e-8, 1000.0);
    gCurrentSystem = system_;
    build(children_);
}

// Takes out of the system the nodes of children erased since they entered it (an erase that
// could not reach the plane, open elsewhere at the time, leaves them there), so that the solver
// never reads or moves an erased object. The children list keeps them: an undo that brings one
// back adds it again through its erase hook, and so does the next rebuild.
void TevbImpColWorkPlane::dropErasedNodes() {
    for (const ZkDbObjectId& id : children_) {
        if (!id.isErased()) continue;
        if (!tevbSolverNodeForId(id)) continue;
        ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForRead, true);
        if (obj) tevbEraseSolverNode(system_, obj.object());
    }
}

void TevbImpColWorkPlane::solve(bool full) {
    if (!system_) return;
    gCurrentSystem = system_;
    if (solving_) return;
    dropErasedNodes();
    solving_ = true;
    if (full)
        DCM_evaluate(system_, 0, nullptr, 1);
    else
        DCM_re_evaluate(system_, 0, nullptr, 0, 1);
    solving_ = false;
}

void TevbImpColWorkPlane::childrenOfClass(ZkRxClass* cls, std::vector<ZkDbObjectId>& out) const {
    if (!cls) return;
    for (const ZkDbObjectId& id : children_) {
        ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForRead);
        if (obj && obj->isKindOf(cls)) out.push_back(id);
    }
}

bool TevbImpColWorkPlane::hasChild(const ZkDbObjectId& id) const {
    for (const ZkDbObjectId& c : children_)
        if (c == id) return true;
    return false;
}

#define TEV_OPS_FILE "zelcor45/objects/workplane.ops"
#define TEV_OPS_DB TevbDbColWorkPlane
#define TEV_OPS_IMP TevbImpColWorkPlane
#include "tevbase/opsforward.inc"

namespace {
// Sets (or clears) the work plane id of a geometry, constraint or dimension.
Zkad::ErrorStatus setPlaneOf(const ZkDbObjectId& id, const ZkDbObjectId& planeId) {
    ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForWrite);
    if (!obj) return obj.openStatus();
    if (TevbDbColGeometry* g = TevbDbColGeometry::cast(obj.object()))
        g->setWorkPlaneId(planeId);
    else if (TevbDbColWorkPlaneLimit* l = TevbDbColWorkPlaneLimit::cast(obj.object()))
        l->setWorkPlaneId(planeId);
    return Zkad::eOk;
}

// Tells the user how far the plane's sketch is from being determined. The texts carry the
// number as "%d"; it is put in here, so a text of any wording prints safely.
void printBalance(int balance) {
    const int id = balance < 0    ? kZelcorOverConstrainedMessage
                   : balance == 0 ? kZelcorWellConstrainedMessage
                                  : kZelcorUnderConstrainedMessage;
    std::string text = tevLoadString(zelcorResourceTable(), id);
    if (balance != 0) {
        const size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(balance));
    }
    zkuiPrintf("%s", text.c_str());
}
} // namespace

Zkad::ErrorStatus tevbAssignToWorkPlane(const std::vector<ZkDbObjectId>& ids,
                                        const ZkDbObjectId& planeId) {
    if (ids.empty()) return Zkad::eOk;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(planeId, ZkDb::kForWrite);
        if (!plane) return plane.openStatus();
        plane->addChildren(ids, true);
    }
    for (const ZkDbObjectId& id : ids)
        setPlaneOf(id, planeId);
    int balance = 0;
    if (tevbConstraintBalance(planeId, balance) == Zkad::eOk) printBalance(balance);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAssignObjectToWorkPlane(const ZkDbObjectId& id, const ZkDbObjectId& planeId) {
    return tevbAssignToWorkPlane({id}, planeId);
}

void tevbEraseSolverNode(DCM_dimension_system* system, const ZkDbObject* member) {
    const ZkDbObjectId id = member->objectId();
    TevbSolverNode node = tevbSolverNodeForId(id);
    if (!node) return;
    if (TevbDbColGeometry::cast(member))
        DCM_erase_g(system, static_cast<DCM_g_node*>(node));
    else if (TevbDbColDimRadius::cast(member))
        DCM_erase_r(system, static_cast<DCM_r_node*>(node));
    else if (TevbDbColWorkPlaneLimit::cast(member))
        DCM_erase_d(system, static_cast<DCM_d_node*>(node));
    tevbSetSolverNodeForId(id, nullptr);
}

namespace {

// The plane's part of an erased mark an undo or redo changed.
void followUndoneErase(const ZkDbObject* member, const ZkDbObjectId& planeId, bool erasing) {
    ZkDbObjectPointer<TevbDbColWorkPlane> plane(planeId, ZkDb::kForWrite);
    TevbImpColWorkPlane* imp = plane ? plane->getImpForWrite() : nullptr;
    DCM_dimension_system* system = imp ? imp->dimensionSystem() : nullptr;
    if (!system) return;
    if (erasing) {
        tevbEraseSolverNode(system, member);
        return;
    }
    const ZkDbObjectId id = member->objectId();
    if (imp->hasChild(id) && !tevbSolverNodeForId(id)) imp->addObjectToSolver(id);
}

} // namespace

void tevbWorkPlaneMemberErased(const ZkDbObject* member, const ZkDbObjectId& planeId,
                               bool erasing) {
    ZkDbDatabase* db = member->database();
    if (db && db->isUndoing()) {
        followUndoneErase(member, planeId, erasing);
        return;
    }
    if (!erasing) return;
    ZelcorGraphManager* graph = tevbGetGraphManager(db);
    if (!graph) return;
    graph->lock();
    DCM_dimension_system* system = nullptr;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(planeId, ZkDb::kForWrite);
        if (plane) {
            plane->removeChild(member->objectId(), false);
            system = plane->dimensionSystem();
        }
    }
    if (system) tevbEraseSolverNode(system, member);
    graph->unlock();
}

Zkad::ErrorStatus tevbRemoveFromWorkPlane(const ZkDbObjectId& planeId,
                                          const std::vector<ZkDbObjectId>& ids) {
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(planeId, ZkDb::kForWrite);
        if (!plane) return plane.openStatus();
        plane->removeChildren(ids, true);
    }
    Zkad::ErrorStatus es = Zkad::eOk;
    for (const ZkDbObjectId& id : ids)
        es = setPlaneOf(id, ZkDbObjectId());
    return es;
}
