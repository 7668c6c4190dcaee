/*
 * Feeds the constraint solver with the state of the drawing's objects and writes its results back
 * to them. The solver knows an object only by an opaque handle; a callback turns it into an object
 * id, finds the drawing's session and opens the object through the Opened guard, which closes it
 * again on return. Reads that reach no object answer with a fixed neutral value, and writes that
 * reach none do nothing. Equations are the exception: their pointer is the equation itself.
 * Constraints found by the solver become new entities in model space. The callbacks take effect
 * only once zelcorInstallSolverCallbacks has handed over the table.
 */
#include "zelcor45/objects/solvercallbacks.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/layoutaccess.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/solving/equation.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/symboltable.h"
#include "zk/db/database.h"

#include <dlfcn.h>
#include <type_traits>

namespace {

// An object opened for a callback: through the drawing's session (which owns what it answers
// with -26) or by the callback itself (0: closed here).
// With `undone` set, a read refused because an undo is restoring the object (84) is answered
// from the object the undo holds, when it is that object, of the class asked and readable.
template <class T> class Opened {
public:
    Opened(void* handle, ZkDb::OpenMode mode, bool undone = false) {
        const ZkDbObjectId id = tevbIdOfSolverHandle(handle);
        ZelcorSession* session = id.isNull() ? nullptr : tevbGetSession(id.database());
        // Leaving here keeps obj_ null and status_ at eNullObjectId, so the guard tests false and
        // the destructor closes nothing.
        if (!session) return;
        // Geometry is read from the session's copies while it defers updates.
        if constexpr (std::is_base_of_v<TevbDbColGeometry, T>)
            status_ = session->openCached(obj_, id, mode);
        else
            status_ = session->openPlain(obj_, id, mode);
        // The fallback is limited to reads that asked for it; a write to an object held by an undo
        // ends with no object and is dropped by the callback.
        if (status_ == Zkad::eWasOpenedForUndo && undone && mode == ZkDb::kForRead) {
            obj_ = T::cast(tevObjectManagerEntity(id.database()));
            // Borrowed: never closed here.
            status_ = Zkad::eObjectFromSession;
            // The object the undo holds may be a different one from the one asked for, or may not
            // be open for reading; either way the guard ends up empty.
            if (obj_ && (obj_->objectId() != id || !obj_->isReadEnabled())) obj_ = nullptr;
        }
        // After this line a non-null obj_ implies one of the two usable statuses, which the close
        // decisions below and in the destructor rely on.
        if (status_ != Zkad::eOk && status_ != Zkad::eObjectFromSession) obj_ = nullptr;
        // The solver never reads or moves an erased object, however it reached it (lent by a
        // caller, dragged, held by an undo).
        if (obj_ && obj_->isErased()) {
            // Only an object this guard opened itself is closed; one that belongs to the session
            // or the undo is merely let go.
            if (status_ == Zkad::eOk) obj_->close();
            obj_ = nullptr;
        }
    }
    ~Opened() {
        // The same ownership rule as in the constructor: eOk means the open is ours to undo,
        // eObjectFromSession means somebody else closes it.
        if (obj_ && status_ == Zkad::eOk) obj_->close();
    }
    // A copy would hold the same obj_ with the same eOk status and close it a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    T* operator->() const { return obj_; }
    T* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    T* obj_ = nullptr;
    // Doubles as the ownership flag, so it must not be changed after the constructor has settled
    // it.
    Zkad::ErrorStatus status_ = Zkad::eNullObjectId;
};

void write(double out[2], double x, double y) {
    out[0] = x;
    out[1] = y;
}

int gIdentify(void* ag) {
    Opened<TevbDbColGeometry> g(ag, ZkDb::kForRead, true);
    // 0 stands for a handle that leads to no readable geometry.
    return g ? g->geometryType() : 0;
}

void gPointPoint(double point[2], void* ag) {
    Opened<TevbDbColPoint2d> p(ag, ZkDb::kForRead, true);
    // The solver's buffer is written even when nothing opened, so it never goes on with leftover
    // values; the other position and direction callbacks do the same.
    const ZkGePoint2d at = p ? p->point() : ZkGePoint2d::kOrigin;
    write(point, at.x, at.y);
}

void gLinePoint(double point[2], void* ag) {
    Opened<TevbDbColLine2d> l(ag, ZkDb::kForRead, true);
    // The start point serves as the point on the line; together with gLineDirection it gives the
    // solver the line, while the segment's length is not passed.
    const ZkGePoint2d at = l ? l->startPoint() : ZkGePoint2d::kOrigin;
    write(point, at.x, at.y);
}

void gLineDirection(double dir[2], void* ag) {
    Opened<TevbDbColLine2d> l(ag, ZkDb::kForRead, true);
    // A line that does not open yields the zero vector rather than some arbitrary direction.
    const ZkGeVector2d d = l ? l->direction() : ZkGeVector2d(0.0, 0.0);
    write(dir, d.x, d.y);
}

void gCircleCenter(double point[2], void* ag) {
    Opened<TevbDbColCircArc2d> a(ag, ZkDb::kForRead, true);
    const ZkGePoint2d at = a ? a->center() : ZkGePoint2d::kOrigin;
    write(point, at.x, at.y);
}

double gCircleRadius(void* ag) {
    Opened<TevbDbColCircArc2d> a(ag, ZkDb::kForRead, true);
    // The fallback is 1.0 and not 0.0, so that a circle that cannot be read still has a positive
    // radius; the ellipse radii follow the same rule.
    return a ? a->radius() : 1.0;
}

void gSetRadius(double radius, void* ag) {
    // Opened without the undo fallback, as in the other setters: a radius for an object that is
    // not writable is discarded silently.
    Opened<TevbDbColCircArc2d> a(ag, ZkDb::kForWrite);
    if (a) a->setRadius(radius);
}

void gEllipseCenter(double point[2], void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForRead, true);
    const ZkGePoint2d at = e ? e->center() : ZkGePoint2d::kOrigin;
    write(point, at.x, at.y);
}

void gEllipseDirection(double dir[2], void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForRead, true);
    // The direction is that of the major axis, so it belongs with gEllipseMajorRadius; swapping
    // the two radii would turn the ellipse by a quarter.
    const ZkGeVector2d d = e ? e->ellipse().majorAxis() : ZkGeVector2d(0.0, 0.0);
    write(dir, d.x, d.y);
}

double gEllipseMajorRadius(void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForRead, true);
    return e ? e->majorRadius() : 1.0;
}

double gEllipseMinorRadius(void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForRead, true);
    return e ? e->minorRadius() : 1.0;
}

void gSetMajorRadius(double radius, void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForWrite);
    if (e) e->setMajorRadius(radius);
}

void gSetMinorRadius(double radius, void* ag) {
    Opened<TevbDbColEllipArc2d> e(ag, ZkDb::kForWrite);
    if (e) e->setMinorRadius(radius);
}

int gDimensionType(void* ad) {
    // Opened as the work plane limit base class, because constraints without a value pass through
    // here as well as dimensions.
    Opened<TevbDbColWorkPlaneLimit> d(ad, ZkDb::kForRead);
    return d ? d->dimensionType() : 0;
}

double gDimensionValue(void* ad) {
    Opened<TevbDbColDimension> d(ad, ZkDb::kForRead, true);
    return d ? d->value(true) : 1.0;
}

// The return value tells the solver which output to look at: `dir` for a fixed direction, `line`
// for a direction taken from a line. For other kinds neither is written.
int gDirectedDistance(void* ad, double dir[2], DCM_g_node** line) {
    Opened<TevbDbColDimDistance> d(ad, ZkDb::kForRead);
    if (!d) return 0;
    const int kind = d->directionKind();
    if (kind == DCM_FIXED_DIRECTION) {
        const ZkGeVector2d v = d->direction();
        write(dir, v.x, v.y);
    } else if (kind == DCM_PERPENDICULAR_TO_LINE || kind == DCM_PARALLEL_TO_LINE) {
        // Opened takes solver handles, so the line's id is converted to one first. The solver
        // wants its own node for the line, not the application pointer.
        Opened<TevbDbColLine2d> l(tevbSolverHandle(d->directionLineId()), ZkDb::kForRead);
        if (l) *line = static_cast<DCM_g_node*>(l->solverNode());
    }
    return kind;
}

// The help point of one of the dimension's geometries. A geometry that is neither of the
// object's gets no point and the answer says so: answering "given" without writing one would
// hand the solver whatever the buffer held.
int gDimensionPoint(double point[2], void* ad, void* ag) {
    // Opened through the common base because the solver does not say which kind of limit it asks
    // about; the casts below sort out the three kinds that carry help points.
    Opened<TevbDbColWorkPlaneLimit> limit(ad, ZkDb::kForRead);
    if (!limit) return 0;
    const ZkDbObjectId gid = tevbIdOfSolverHandle(ag);
    // Returns 1 when a point was written and 0 when not. geometry1 is tested first, so if both
    // geometries were the same object, its first help point would be the answer.
    auto answer = [&](bool use, const ZkDbObjectId& g1, const ZkGePoint2d& p1,
                      const ZkDbObjectId& g2, const ZkGePoint2d& p2) {
        if (!use) return 0;
        if (gid == g1) {
            write(point, p1.x, p1.y);
            return 1;
        }
        if (gid == g2) {
            write(point, p2.x, p2.y);
            return 1;
        }
        return 0;
    };
    if (auto* d = TevbDbColDimDistance::cast(limit.get()))
        return answer(d->useHelpPoints(), d->geometry1(), d->helpPoint1(), d->geometry2(),
                      d->helpPoint2());
    if (auto* c = TevbDbColConCoincident::cast(limit.get()))
        return answer(c->useHelpPoints(), c->geometry1(), c->helpPoint1(), c->geometry2(),
                      c->helpPoint2());
    if (auto* t = TevbDbColConTangent::cast(limit.get()))
        return answer(t->useHelpPoints(), t->geometry1(), t->helpPoint1(), t->geometry2(),
                      t->helpPoint2());
    return 0;
}

void gDimensionPointUpdate(double point[2], void* ad, void* ag) {
    // Stores a point the solver has moved. The use flag is neither consulted nor changed, and the
    // geometries are matched in the same order as in gDimensionPoint, so a point read from one
    // slot goes back to that slot.
    Opened<TevbDbColWorkPlaneLimit> limit(ad, ZkDb::kForWrite);
    if (!limit) return;
    const ZkDbObjectId gid = tevbIdOfSolverHandle(ag);
    const ZkGePoint2d p(point[0], point[1]);
    if (auto* d = TevbDbColDimDistance::cast(limit.get())) {
        if (gid == d->geometry1())
            d->setHelpPoint1(p);
        else if (gid == d->geometry2())
            d->setHelpPoint2(p);
    } else if (auto* c = TevbDbColConCoincident::cast(limit.get())) {
        if (gid == c->geometry1())
            c->setHelpPoint1(p);
        else if (gid == c->geometry2())
            c->setHelpPoint2(p);
    } else if (auto* t = TevbDbColConTangent::cast(limit.get())) {
        if (gid == t->geometry1())
            t->setHelpPoint1(p);
        else if (gid == t->geometry2())
            t->setHelpPoint2(p);
    }
}

void gTransform(double mat[3][3], void* ag) {
    ZkGeMatrix2d m;
    // Row and column keep their places, matching the way moveNodes fills the matrices it gives to
    // the solver.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = mat[r][c];
    const ZkDbObjectId id = tevbIdOfSolverHandle(ag);
    ZelcorSession* session = id.isNull() ? nullptr : tevbGetSession(id.database());
    // While updates are deferred the matrix is only recorded under the object's id and the object
    // is not opened for writing; transforming it here too would apply the move twice.
    if (session && session->isDeferringUpdates()) {
        session->deferTransform(id, m);
        return;
    }
    Opened<TevbDbColGeometry> g(ag, ZkDb::kForWrite);
    if (g) g->transformBy(m);
}

void gErasedNode(int type, DCM_dimension_system* /*ds*/, void* app) {
    // An equation's application pointer is the address of an equation and not a handle, so its
    // node is cleared by that key. Sending it through tevbIdOfSolverHandle would treat an address
    // as an object id.
    if (type == DCM_E_NODE) {
        tevbSetSolverNodeForKey(app, nullptr);
        return;
    }
    // Clearing the stored node keeps later calls from passing a node the solver has already
    // erased.
    if (type == DCM_G_NODE || type == DCM_D_NODE || type == DCM_R_NODE || type == DCM_V_NODE)
        tevbSetSolverNodeForId(tevbIdOfSolverHandle(app), nullptr);
}

double gVariableStart(void* av) {
    Opened<TevbDbColParameter> p(av, ZkDb::kForRead, true);
    return p ? p->value() : 0.0;
}

void gVariableNewValue(double value, void* av) {
    Opened<TevbDbColParameter> p(av, ZkDb::kForWrite);
    if (p) p->setValue(value);
}

const ZelcorEquation* equationOf(void* ae) {
    // The pointer must have been registered as a ZelcorEquation pointer: a static_cast from void*
    // adjusts nothing, and the dynamic_casts in the callbacks below start from this result.
    return static_cast<const ZelcorEquation*>(ae);
}

int gEquationType(void* ae) {
    // A null equation counts as linear, and the two callbacks below then answer 0.0 for its
    // constant and its coefficients, so it states nothing more than 0 = 0.
    return ae ? equationOf(ae)->kind() : DCM_LINEAR_EQUATION;
}

double gEquationConstant(void* ae) {
    // dynamic_cast of a null pointer gives null, so a missing equation and a nonlinear one share
    // the 0.0 answer.
    const auto* e = dynamic_cast<const ZelcorEquationLinear*>(equationOf(ae));
    return e ? e->constant() : 0.0;
}

double gEquationCoefficient(void* ae, void* av) {
    const auto* e = dynamic_cast<const ZelcorEquationLinear*>(equationOf(ae));
    return e ? e->coefficientOf(tevbIdOfSolverHandle(av)) : 0.0;
}

int gEquationResidual(double* residual, void* ae) {
    // An equation that is not nonlinear reports a residual of 0.0 and success, so it counts as
    // satisfied here.
    const auto* e = dynamic_cast<const ZelcorEquationNonlinear*>(equationOf(ae));
    if (!e) {
        *residual = 0.0;
        return 0;
    }
    double value = 0.0;
    const Zkad::ErrorStatus es = e->residual(true, value);
    *residual = value;
    // 1 tells the solver that the evaluation failed; the residual has been written by then in
    // either case.
    return es == Zkad::eOk ? 0 : 1;
}

// The derivative from the equation's terms; 1 (the kit takes a difference quotient) where the
// terms give none.
int gEquationDerivative(double* derivative, void* ae, void* av) {
    const auto* e = dynamic_cast<const ZelcorEquationNonlinear*>(equationOf(ae));
    double value = 0.0;
    // On this path the solver's output is left untouched, unlike in gEquationResidual; the return
    // value alone says that there is no derivative.
    if (!e || e->derivative(tevbIdOfSolverHandle(av), true, value) != Zkad::eOk) return 1;
    *derivative = value;
    return 0;
}

// A constraint the solver's automatic constraining found, between geometries of one drawing:
// added to that drawing (whichever drawing is current) and to the first geometry's plane.
template <class T>
void addFoundConstraint(const ZkDbObjectId& g1, const ZkDbObjectId& g2, const double* hp1 = nullptr,
                        const double* hp2 = nullptr) {
    ZkDbDatabase* db = g1.database();
    // Checked before anything is allocated, so an unusable pair leaves nothing to clean up.
    if (!db || g2.isNull()) return;
    ZkDbObjectId planeId;
    {
        // The inner scope closes the geometry before the drawing is changed. If it does not open,
        // planeId stays null and is passed on like that.
        ZkDbObjectPointer<TevbDbColGeometry> g(g1, ZkDb::kForRead);
        if (g) planeId = g->workPlaneId();
    }
    auto* c = new T;
    c->setGeometry1(g1);
    c->setGeometry2(g2);
    if constexpr (std::is_same_v<T, TevbDbColConCoincident> ||
                  std::is_same_v<T, TevbDbColConTangent>) {
        // One given point is enough to set the flag; a missing one keeps the constraint's own
        // initial value. For other constraint types this block is not compiled and the points are
        // ignored.
        if (hp1 || hp2) c->setUseHelpPoints(true);
        if (hp1) c->setHelpPoint1(ZkGePoint2d(hp1[0], hp1[1]));
        if (hp2) c->setHelpPoint2(ZkGePoint2d(hp2[0], hp2[1]));
    }
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        // Until the append succeeds the constraint belongs to this function and is deleted on
        // failure. Afterwards it belongs to the database and may only be closed.
        if (!space || space->appendZkDbEntity(id, c) != Zkad::eOk) {
            delete c;
            return;
        }
    }
    // Closed before the assignment, which gets only the id, so the new entity is not still open
    // for writing at that point.
    c->close();
    tevbAssignToWorkPlane({id}, planeId);
}

// The kinds the module has; the others are not made.
void addFoundConstraint(int type, void* ag1, void* ag2, const double* hp1, const double* hp2) {
    const ZkDbObjectId g1 = tevbIdOfSolverHandle(ag1);
    const ZkDbObjectId g2 = tevbIdOfSolverHandle(ag2);
    // Each call below names its type argument and so picks the template, not this function again.
    switch (type) {
    case DCM_CONCENTRIC:
        addFoundConstraint<TevbDbColConConcentric>(g1, g2);
        break;
    case DCM_PARALLEL:
        addFoundConstraint<TevbDbColConParallel>(g1, g2);
        break;
    case DCM_PERPENDICULAR:
        addFoundConstraint<TevbDbColConPerpendicular>(g1, g2);
        break;
    case DCM_EQUAL_RADIUS:
        addFoundConstraint<TevbDbColConEqualRadius>(g1, g2);
        break;
    case DCM_NORMAL:
        addFoundConstraint<TevbDbColConNormal>(g1, g2);
        break;
    case DCM_COINCIDENT:
    // Identical geometries are recorded as coincident, with any help points passed along.
    case DCM_IDENTICAL:
        addFoundConstraint<TevbDbColConCoincident>(g1, g2, hp1, hp2);
        break;
    case DCM_TANGENT:
        addFoundConstraint<TevbDbColConTangent>(g1, g2, hp1, hp2);
        break;
    default:
        break;
    }
}

void gAutomaticClass(int type, int count, void** ags) {
    // One geometry alone forms no pair, so there is nothing to constrain.
    if (!ags || count < 2) return;
    // A class is of a relation that passes on from pair to pair.
    if (type != DCM_CONCENTRIC && type != DCM_PARALLEL && type != DCM_COINCIDENT &&
        type != DCM_IDENTICAL && type != DCM_EQUAL_RADIUS)
        return;
    // Each member is tied to the first only, which is enough for a relation that passes on: for
    // four geometries a, b, c and d this makes a-b, a-c and a-d, three constraints instead of the
    // six possible pairs.
    for (int i = 1; i < count; ++i)
        addFoundConstraint(type, ags[0], ags[i], nullptr, nullptr);
}

void gAutomaticConstraint(int type, void* ag1, void* ag2, double* hp1, double* hp2) {
    addFoundConstraint(type, ag1, ag2, hp1, hp2);
}

// A symmetry of two geometries about an axis line, in the first geometry's drawing and plane.
void gAutomaticConstraint3(int /*type*/, void* ag1, void* ag2, void* axis) {
    const ZkDbObjectId g1 = tevbIdOfSolverHandle(ag1);
    const ZkDbObjectId g2 = tevbIdOfSolverHandle(ag2);
    const ZkDbObjectId a = tevbIdOfSolverHandle(axis);
    ZkDbDatabase* db = g1.database();
    // The axis is required as well; without it no symmetry is created.
    if (!db || g2.isNull() || a.isNull()) return;
    ZkDbObjectId planeId;
    {
        ZkDbObjectPointer<TevbDbColGeometry> g(g1, ZkDb::kForRead);
        if (g) planeId = g->workPlaneId();
    }
    auto* c = new TevbDbColConSymmetric;
    c->setGeometry1(g1);
    c->setGeometry2(g2);
    c->setAxis(a);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        // Ownership passes to the database as in addFoundConstraint: delete before a successful
        // append, close after it.
        if (!space || space->appendZkDbEntity(id, c) != Zkad::eOk) {
            delete c;
            return;
        }
    }
    c->close();
    tevbAssignToWorkPlane({id}, planeId);
}

// Set only after the table has been handed over, so that removal without a previous installation
// does not touch the solver.
bool gInstalled = false;

} // namespace

namespace {
// The solver kit and the geometry library under it come with this module and would go with it;
// the geometry library keeps memory for the process's lifetime, which an unloaded library
// leaves behind unreachable. The kit stays loaded once it has been.
void keepKitLoaded() {
    // The address of a function in the kit lets dladdr find the path of the library that is really
    // loaded, with no file name fixed here.
    Dl_info info{};
    // Without a path nothing is pinned, and the installation goes on all the same. RTLD_NOLOAD
    // below makes dlopen act only on the copy already in memory, never load another.
    if (!dladdr(reinterpret_cast<void*>(&DCM_install_callbacks), &info) || !info.dli_fname) return;
    // A reference taken with RTLD_NODELETE is never given back: the library stays.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

void zelcorInstallSolverCallbacks() {
    keepKitLoaded();
    // Value-initialised, so a callback not assigned below is null and not a stray pointer.
    DCM_callbacks table{};
    table.DCM_g_identify = gIdentify;
    table.DCM_point_point = gPointPoint;
    table.DCM_line_point = gLinePoint;
    table.DCM_line_direction = gLineDirection;
    table.DCM_circle_center = gCircleCenter;
    table.DCM_circle_radius = gCircleRadius;
    table.DCM_set_radius = gSetRadius;
    table.DCM_ellipse_center = gEllipseCenter;
    table.DCM_ellipse_direction = gEllipseDirection;
    table.DCM_ellipse_major_radius = gEllipseMajorRadius;
    table.DCM_ellipse_minor_radius = gEllipseMinorRadius;
    table.DCM_set_major_radius = gSetMajorRadius;
    table.DCM_set_minor_radius = gSetMinorRadius;
    table.DCM_dimension_type = gDimensionType;
    table.DCM_dimension_value = gDimensionValue;
    table.DCM_directed_distance = gDirectedDistance;
    table.DCM_dimension_point = gDimensionPoint;
    table.DCM_dimension_point_update = gDimensionPointUpdate;
    table.DCM_variable_start_value = gVariableStart;
    table.DCM_variable_new_value = gVariableNewValue;
    table.DCM_equation_type = gEquationType;
    table.DCM_equation_constant_value = gEquationConstant;
    table.DCM_equation_coefficient_value = gEquationCoefficient;
    table.DCM_equation_residual = gEquationResidual;
    table.DCM_equation_derivative = gEquationDerivative;
    table.DCM_transform = gTransform;
    table.DCM_erased_node = gErasedNode;
    table.DCM_automatic_class = gAutomaticClass;
    table.DCM_automatic_constraint = gAutomaticConstraint;
    table.DCM_automatic_constraint3 = gAutomaticConstraint3;
    DCM_install_callbacks(&table);
    gInstalled = true;
}

void zelcorRemoveSolverCallbacks() {
    // A second call in a row returns here, since the flag is cleared after the first.
    if (!gInstalled) return;
    DCM_install_callbacks(nullptr);
    gInstalled = false;
}
