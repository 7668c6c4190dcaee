/*
 * Runs solver operations on a work plane's dimension system and works out where a new dimension's
 * text should go. The solver functions find the system from the plane's id, or from the plane of
 * the geometry to be moved, and do nothing to it when there is none. Moves pair solver nodes with
 * matrices and let the solver evaluate the result, which reaches the objects through its
 * callbacks. Placement depends on the dimension's class and is geometric only, unless a hook has
 * been set, which then takes over completely.
 */
#include "zelcor45/objects/solverutils.h"

#include "dcm2d/dcm2d.h"
#include "zelcor45/body/geomutils.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The plane's system, null when the plane does not open (status in `es`) or has none.
DCM_dimension_system* systemOf(const ZkDbObjectId& planeId, Zkad::ErrorStatus* es = nullptr) {
    TevbDbColWorkPlane* plane = nullptr;
    Zkad::ErrorStatus status = TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead);
    if (es) *es = status;
    if (status != Zkad::eOk) return nullptr;
    DCM_dimension_system* system = plane->dimensionSystem();
    // The plane is closed before the pointer is returned, so callers do not hold it open while the
    // solver runs and its callbacks open objects.
    plane->close();
    return system;
}

// Only the slots of geometries with a node are handed over.
void moveNodes(DCM_dimension_system* system, const std::vector<DCM_g_node*>& nodes,
               const std::vector<ZkGeMatrix2d>& matrices) {
    std::vector<DCM_g_node*> used;
    std::vector<size_t> from;
    // Stops at the shorter list, so a surplus node or matrix is ignored and not read out of range.
    for (size_t i = 0; i < nodes.size() && i < matrices.size(); ++i)
        if (nodes[i]) {
            used.push_back(nodes[i]);
            // Remembers the original slot, because dropping empty ones shifts the rest: nodes {A,
            // null, B} become {A, B} with `from` {0, 2}, and B still gets matrices[2].
            from.push_back(i);
        }
    if (used.empty()) return;
    // The solver takes one contiguous block of 3 by 3 matrices, in the order of `used`; the block
    // lives until the call below has returned.
    std::unique_ptr<double[][3][3]> transforms(new double[used.size()][3][3]);
    for (size_t k = 0; k < used.size(); ++k)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transforms[k][r][c] = matrices[from[k]](r, c);
    DCM_move_and_evaluate(system, static_cast<int>(used.size()), used.data(), transforms.get(),
                          nullptr, nullptr, 3);
}

} // namespace

Zkad::ErrorStatus tevbConstraintBalance(const ZkDbObjectId& planeId, int& balance) {
    TevbDbColWorkPlane* plane = nullptr;
    Zkad::ErrorStatus es = TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // A plane without a system returns eOk and leaves `balance` as the caller set it, so the
    // caller should give it a starting value.
    if (DCM_dimension_system* system = plane->dimensionSystem()) {
        int freedoms = 0, dimensions = 0, fixed = 0;
        DCM_constraint_balance(system, &freedoms, &dimensions, &fixed);
        // What remains free after dimensions and fixed geometry are taken off: 10 freedoms, 6
        // dimensions and 3 fixed give 1. Too many dimensions make it negative.
        balance = freedoms - dimensions - fixed;
    }
    plane->close();
    return Zkad::eOk;
}

void tevbAutodimension(const ZkDbObjectId& planeId) {
    if (planeId.isNull()) return;
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    DCM_add_autodimension_mask(system, 5, 5, 8, 0, nullptr, 0, nullptr, 0, nullptr);
    DCM_autodimension(system);
    // Evaluated after the dimensions have been added, so that the system is solved with them in
    // place.
    DCM_evaluate(system, 0, nullptr, 1);
}

void tevbAutoconstrain(const ZkDbObjectId& planeId) {
    if (planeId.isNull()) return;
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    DCM_autoconstrain(system, 1e-8, 1e-8 / 1000.0, 511, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                      nullptr);
    // The constraints found reach the drawing through the solver's automatic constraint callbacks;
    // the evaluation follows once they have been found.
    DCM_evaluate(system, 0, nullptr, 1);
}

void tevbMoveGeometriesByVector(const ZkDbObjectId& planeId, const std::vector<ZkDbObjectId>& ids,
                                const ZkGeVector2d& vector) {
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    std::vector<DCM_g_node*> nodes;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
        // A geometry that does not open still takes a slot, as null, and moveNodes skips it.
        nodes.push_back(g ? static_cast<DCM_g_node*>(g->solverNode()) : nullptr);
    }
    ZkGeMatrix2d move;
    move.setToTranslation(vector);
    moveNodes(system, nodes, std::vector<ZkGeMatrix2d>(nodes.size(), move));
}

void tevbMoveGeometry(TevbDbColGeometry* geometry, const ZkGeVector2d& vector) {
    // A zero vector ends here, so no evaluation is started for a move that changes nothing.
    if (!geometry || vector.isZeroLength()) return;
    auto* node = static_cast<DCM_g_node*>(geometry->solverNode());
    if (!node) return;
    DCM_dimension_system* system = systemOf(geometry->workPlaneId());
    ZelcorSession* session = tevbGetSession(geometry->database());
    if (!system || !session) return;
    ZkGeMatrix2d move;
    move.setToTranslation(vector);
    // The solver's reads and its transform of this geometry reach the object the caller holds.
    ZkDbObject* lentBefore = session->lendObject(geometry);
    session->begin();
    moveNodes(system, {node}, {move});
    session->end();
    // Given back only after the session has ended, since the solver's access to the geometry must
    // find the caller's object until then.
    session->lendObject(lentBefore);
}

void tevbMoveGeometries(const std::vector<ZkDbObjectId>& ids,
                        const std::vector<ZkGeMatrix2d>& matrices) {
    if (ids.empty()) return;
    DCM_dimension_system* system = nullptr;
    ZelcorSession* session = nullptr;
    {
        ZkDbObjectPointer<TevbDbColGeometry> first(ids.front(), ZkDb::kForRead);
        if (!first) return;
        // The first geometry decides the system and the session for the whole list, so the ids
        // must all belong to one plane.
        system = systemOf(first->workPlaneId());
        session = tevbGetSession(first->database());
    }
    if (!system || !session) return;
    std::vector<DCM_g_node*> nodes;
    for (const ZkDbObjectId& id : ids) {
        // Each pointer closes its geometry at the end of the pass, so none is still open for
        // reading when the solver writes the moves back.
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
        // The null keeps nodes[i] in step with matrices[i]; leaving the entry out would give every
        // later geometry its neighbour's matrix.
        nodes.push_back(g ? static_cast<DCM_g_node*>(g->solverNode()) : nullptr);
    }
    session->begin();
    moveNodes(system, nodes, matrices);
    session->end();
}

Zkad::ErrorStatus tevbDebugTransmit(const ZkDbObjectId& planeId, const std::string& fileName) {
    if (planeId.isNull() || fileName.empty()) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = Zkad::eOk;
    DCM_dimension_system* system = systemOf(planeId, &es);
    // A plane that opens but has no system still returns eOk, with no file written.
    if (system) DCM_debug_xmit(system, fileName.c_str(), 10);
    return es;
}

namespace {

// One slot for the whole process; null means the built-in placement.
TevbDimensionPlacementHook gPlacementHook = nullptr;

// A point of a geometry, through one read open whose status is kept in `es`.
template <class T, class Fn>
bool readGeometry(const ZkDbObjectId& id, Zkad::ErrorStatus& es, Fn&& fn) {
    // `fn` runs only while the object is open and must not keep a reference to it. On failure it
    // is not called, and what it would have set keeps its earlier value.
    T* g = nullptr;
    es = T::openAndCast(g, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return false;
    fn(*g);
    g->close();
    return true;
}

// Beside the middle of what the distance measures: p1 on one geometry, p2 the closest point of
// the other.
Zkad::ErrorStatus placeDistance(double textHeight, const ZkDbObjectId& firstId,
                                const ZkDbObjectId& secondId, ZkGePoint2d& point) {
    Zkad::ErrorStatus es = Zkad::eOk;
    ZkGePoint2d p1, p2;
    bool firstIsPoint = false;
    {
        ZkDbObjectPointer<TevbDbColGeometry> first(firstId, ZkDb::kForRead);
        es = first.openStatus();
        // A point is the best reference, since the closest point of the other geometry then gives
        // the measured distance directly.
        if (const TevbDbColPoint2d* p = first ? TevbDbColPoint2d::cast(first.object()) : nullptr) {
            firstIsPoint = true;
            p1 = p->point();
        }
    }
    if (firstIsPoint) {
        readGeometry<TevbDbColGeometry>(secondId, es,
                                        [&](TevbDbColGeometry& g) { p2 = g.closestPointTo(p1); });
    } else {
        bool known = false;
        {
            // With no point first, the second geometry supplies the reference: its position if it
            // is a point, its midpoint if it is a line. The first then gives the closest point.
            ZkDbObjectPointer<TevbDbColGeometry> second(secondId, ZkDb::kForRead);
            es = second.openStatus();
            if (second) {
                if (const TevbDbColPoint2d* p = TevbDbColPoint2d::cast(second.object())) {
                    p1 = p->point();
                    known = true;
                } else if (const TevbDbColLine2d* l = TevbDbColLine2d::cast(second.object())) {
                    p1 = l->segment().midPoint();
                    known = true;
                }
            }
        }
        if (!known) {
            // Two geometries that offer no reference point, such as two circles, get the origin.
            point = ZkGePoint2d::kOrigin;
            return es;
        }
        readGeometry<TevbDbColGeometry>(firstId, es,
                                        [&](TevbDbColGeometry& g) { p2 = g.closestPointTo(p1); });
    }
    // Coinciding ends give no side to stand off to: the middle itself.
    const ZkGeVector2d off = (p1 - p2).normal();
    const ZkGePoint2d middle = p2 + (p1 - p2) * 0.5;
    // With p1 at (0, 0), p2 at (10, 0) and a text height of 2.5, the middle is (5, 0), `off` is
    // (-1, 0) and the result is (4, 0).
    point = off.isZeroLength() ? middle : middle + off * (0.4 * textHeight);
    return es;
}

// Inside the corner of the two lines.
Zkad::ErrorStatus placeAngle(const ZkDbObjectId& firstId, const ZkDbObjectId& secondId,
                             ZkGePoint2d& point) {
    Zkad::ErrorStatus es = Zkad::eOk;
    ZkGeLineSeg2d s1, s2;
    const bool has1 =
        readGeometry<TevbDbColLine2d>(firstId, es, [&](TevbDbColLine2d& l) { s1 = l.segment(); });
    const bool has2 =
        readGeometry<TevbDbColLine2d>(secondId, es, [&](TevbDbColLine2d& l) { s2 = l.segment(); });
    if (!has1 || !has2) return es;
    const ZkGeVector2d d1 = s1.endPoint() - s1.startPoint();
    const ZkGeVector2d d2 = s2.endPoint() - s2.startPoint();
    const double cross = d1.crossProduct(d2);
    // Parallel or zero-length lines have no single corner, so the caller's point stays as it was.
    // The test precedes the division by `cross`, which would be zero for them.
    if (d1.isZeroLength() || d2.isZeroLength() || d1.isParallelTo(d2)) return es;
    // Solves for the corner along the first line, extended if necessary. For (0, 0)-(10, 0) and
    // (2, 2)-(2, 12), `cross` is 100 and t is 20 / 100 = 0.2, so b is (2, 0).
    const double t = (s2.startPoint() - s1.startPoint()).crossProduct(d2) / cross;
    const ZkGePoint2d b = s1.startPoint() + d1 * t;
    const ZkGePoint2d m1 = s1.midPoint();
    const ZkGePoint2d m2 = s2.midPoint();
    // Both directions are normalised first, so a longer line does not pull the bisector towards
    // itself.
    const ZkGeVector2d bisector = ((m1 - b).normal() + (m2 - b).normal()).normal();
    // The mean distance from the corner to the midpoints: in the example above 3 and 7 give 5, and
    // the point lands at about (5.54, 3.54).
    const double reach = 0.5 * (b.distanceTo(m1) + b.distanceTo(m2));
    point = bisector.isZeroLength() ? b : b + bisector * reach;
    return es;
}

// Beside a circle, or off the middle of an arc, away from its centre.
Zkad::ErrorStatus placeRadius(double textHeight, const ZkDbObjectId& curveId, ZkGePoint2d& point) {
    Zkad::ErrorStatus es = Zkad::eOk;
    readGeometry<TevbDbColCircArc2d>(curveId, es, [&](TevbDbColCircArc2d& a) {
        const double h = textHeight;
        if (a.isFullCircle()) {
            point = point + ZkGeVector2d(std::cos(4.0 * h), std::sin(4.0 * h)) * (1.2 * h);
            return;
        }
        ZkGePoint2d middle;
        tevbCurve2dMidPoint(a.arc(), middle);
        // For an arc centred on (0, 0) with its middle at (10, 0), a text height of 2.5 puts the
        // point at (11, 0).
        point = middle + (middle - a.center()).normal() * (0.4 * h);
    });
    return es;
}

} // namespace

Zkad::ErrorStatus tevbDimensionPlacement(ZkRxClass* dimensionClass, double textHeight,
                                         const ZkDbObjectId& firstId, const ZkDbObjectId& secondId,
                                         ZkGePoint2d& point) {
    // One null id is allowed, because a radius dimension needs only the first geometry.
    if (!dimensionClass || (firstId.isNull() && secondId.isNull())) return Zkad::eInvalidInput;
    // The hook comes before the class tests, so it also decides for classes the built-in placement
    // would refuse.
    if (gPlacementHook) return gPlacementHook(dimensionClass, textHeight, firstId, secondId, point);
    if (dimensionClass->isDerivedFrom(TevbDbColDimDistance::desc()))
        return placeDistance(textHeight, firstId, secondId, point);
    if (dimensionClass->isDerivedFrom(TevbDbColDimRadius::desc()))
        return placeRadius(textHeight, firstId, point);
    if (dimensionClass->isDerivedFrom(TevbDbColDimAngle::desc()))
        return placeAngle(firstId, secondId, point);
    return Zkad::eInvalidInput;
}

TevbDimensionPlacementHook tevbDimensionPlacementHook() {
    return gPlacementHook;
}

TevbDimensionPlacementHook tevbSetDimensionPlacementHook(TevbDimensionPlacementHook hook) {
    // Passing null brings the built-in placement back.
    gPlacementHook = hook;
    return gPlacementHook;
}
