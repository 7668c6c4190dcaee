#pragma once

// What stands behind the kernel entities: OpenCASCADE shapes and curves. Only the facade's own
// sources include this header.

#include "solidkernel/api.h"

#include <Geom_Curve.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <memory>
#include <vector>

// What a call answers when the kernel fails it, and a full turn.
inline const outcome kFailed(SK_KERNEL_FAILURE);
constexpr double kTwoPi = 6.283185307179586;

struct SkShape {
    TopoDS_Shape shape;
};

struct SkCurve {
    Handle(Geom_Curve) curve;
    double first = 0.0;
    double last = 0.0;
};

// A body's topology as entities, made from its shape on first use.
struct SkBodyCache {
    std::vector<std::unique_ptr<ENTITY>> owned;
    LUMP* firstLump = nullptr;
    WIRE* firstWire = nullptr;
    std::vector<FACE*> faces; // every face, in lump and shell order
    std::vector<EDGE*> edges; // every edge that is neither a seam nor degenerate
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;

    void build(BODY& body);
    EDGE* edgeFor(const TopoDS_Shape& edge) const;
    FACE* faceFor(const TopoDS_Shape& face) const;
};

namespace sk {

// Non-finite numbers: the kernel's algorithms do not come back from NaN or infinite
// coordinates, so every entry refuses them before anything else.
inline bool finiteNumber(double v) {
    return std::isfinite(v);
}
inline bool finiteNumber(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool finiteNumber(const ZkGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finiteNumber(const transf& t) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(t.element(r, c))) return false;
    return true;
}
// Absent options and planes have nothing to check.
inline bool finiteNumber(const transf* t) {
    return !t || finiteNumber(*t);
}
inline bool finiteNumber(const plane* p) {
    return !p || (finiteNumber(p->root) && finiteNumber(p->normal));
}
inline bool finiteNumber(const sweep_options* o) {
    return !o || (std::isfinite(o->sweep_angle()) && std::isfinite(o->end_draft_dist()) &&
                  std::isfinite(o->twist_angle()));
}
template <class... Numbers> bool finite(const Numbers&... numbers) {
    return (finiteNumber(numbers) && ...);
}
inline bool finitePoints(int count, const ZkGePoint3d points[]) {
    for (int i = 0; i < count; ++i)
        if (!finiteNumber(points[i])) return false;
    return true;
}

inline gp_Pnt pnt(const ZkGePoint3d& p) {
    return gp_Pnt(p.x, p.y, p.z);
}
inline gp_Vec vec(const ZkGeVector3d& v) {
    return gp_Vec(v.x, v.y, v.z);
}
inline ZkGePoint3d point(const gp_Pnt& p) {
    return ZkGePoint3d(p.X(), p.Y(), p.Z());
}
inline ZkGeVector3d vector(const gp_Vec& v) {
    return ZkGeVector3d(v.X(), v.Y(), v.Z());
}
inline double length(const ZkGeVector3d& v) {
    return vec(v).Magnitude();
}

const TopoDS_Shape& shapeOf(const ENTITY* entity);
// Replaces a body's shape and drops its cached topology.
void setShape(BODY* body, const TopoDS_Shape& shape);
BODY* newBody(const TopoDS_Shape& shape);
EDGE* newFreeEdge(const TopoDS_Edge& edge);
// The body a sweep or transform acts on: the entity itself when it is a body, else its owner.
BODY* bodyOf(ENTITY* entity);

// Whether the shape holds anything at all.
bool isEmptyShape(const TopoDS_Shape& shape);
// Seam edges of closed surfaces and degenerate edges are no edges to the callers.
bool isHiddenEdge(const TopoDS_Edge& edge,
                  const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces);
// The wires of a wire body: its free wires, then its loose edges joined into wires.
std::vector<TopoDS_Wire> wiresOf(const TopoDS_Shape& shape);
// Turns solids whose volume comes out negative the right way out.
TopoDS_Shape orientSolids(const TopoDS_Shape& shape);

} // namespace sk
