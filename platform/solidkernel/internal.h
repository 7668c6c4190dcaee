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

#include <memory>
#include <vector>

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
