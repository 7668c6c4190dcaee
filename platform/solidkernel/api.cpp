#include "solidkernel/api.h"

#include "contentmemo.h"
#include "internal.h"

#include <BOPAlgo_Alerts.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BinTools.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Plane.hxx>
#include <Geom2d_Curve.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

TopoDS_Compound makeCompound() {
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    return compound;
}

// Adds the shape to the compound, flattening compounds so that lumps stay top-level.
void addFlat(TopoDS_Compound& compound, const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    if (shape.ShapeType() != TopAbs_COMPOUND) {
        BRep_Builder().Add(compound, shape);
        return;
    }
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        addFlat(compound, it.Value());
}

outcome answerBody(BODY*& out, const TopoDS_Shape& shape) {
    out = sk::newBody(shape);
    return outcome();
}

} // namespace

// --- Bodies from numbers -------------------------------------------------------------------

outcome api_body(BODY*& body) {
    body = nullptr;
    return api_guarded([&] { return answerBody(body, TopoDS_Shape()); });
}

outcome api_solid_block(const ZkGePoint3d& c1, const ZkGePoint3d& c2, BODY*& body) {
    body = nullptr;
    return api_guarded([&] {
        if (!sk::finite(c1, c2, c2 - c1)) return kFailed;
        // The kernel throws on a flat box; refuse it here.
        if (std::fabs(c2.x - c1.x) < resabs || std::fabs(c2.y - c1.y) < resabs ||
            std::fabs(c2.z - c1.z) < resabs)
            return kFailed;
        gp_Pnt low(std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::min(c1.z, c2.z));
        gp_Pnt high(std::max(c1.x, c2.x), std::max(c1.y, c2.y), std::max(c1.z, c2.z));
        return answerBody(body, BRepPrimAPI_MakeBox(low, high).Shape());
    });
}

outcome api_solid_cylinder_cone(const ZkGePoint3d& bottom, const ZkGePoint3d& top,
                                double major_radius, double minor_radius, double top_radius,
                                const ZkGePoint3d* x_point, BODY*& body) {
    body = nullptr;
    return api_guarded([&] {
        if (!sk::finite(bottom, top, major_radius, minor_radius, top_radius)) return kFailed;
        if (x_point && !sk::finite(*x_point)) return kFailed;
        gp_Vec axis(sk::pnt(bottom), sk::pnt(top));
        double height = axis.Magnitude();
        if (height < resabs || !sk::finite(height)) return kFailed;
        if (std::fabs(major_radius - minor_radius) > resabs) return kFailed;
        if (major_radius < 0.0 || top_radius < 0.0) return kFailed;
        if (major_radius < resabs && top_radius < resabs) return kFailed;
        // Without an x point the seam lies where the kernel's own choice of x for the axis puts
        // it. That choice jumps where a component of the axis passes zero, so it is made for
        // the axis with components a round-off in size taken as zero, and the axis set after
        // it (x kept as near as it stays square to the axis): an axis a round-off off a world
        // axis or plane gets the seam the exact one gets, and a member moved away and back,
        // or built far from the origin, the body it had.
        gp_Vec snapped = axis;
        const double tiny = 1e-9 * height;
        if (std::fabs(snapped.X()) <= tiny) snapped.SetX(0.0);
        if (std::fabs(snapped.Y()) <= tiny) snapped.SetY(0.0);
        if (std::fabs(snapped.Z()) <= tiny) snapped.SetZ(0.0);
        gp_Ax2 frame(sk::pnt(bottom), gp_Dir(snapped));
        frame.SetDirection(gp_Dir(axis));
        if (x_point) {
            gp_Vec x(sk::pnt(bottom), sk::pnt(*x_point));
            x -= gp_Vec(frame.Direction()) * x.Dot(gp_Vec(frame.Direction()));
            if (x.Magnitude() > resabs) frame.SetXDirection(gp_Dir(x));
        }
        // The kernel's cone throws when both radii are equal: that is a cylinder.
        if (std::fabs(major_radius - top_radius) <= resabs)
            return answerBody(body, BRepPrimAPI_MakeCylinder(frame, major_radius, height).Shape());
        return answerBody(body,
                          BRepPrimAPI_MakeCone(frame, major_radius, top_radius, height).Shape());
    });
}

outcome api_solid_sphere(const ZkGePoint3d& centre, double radius, BODY*& body) {
    body = nullptr;
    return api_guarded([&] {
        if (!sk::finite(centre, radius) || radius < resabs) return kFailed;
        return answerBody(body, BRepPrimAPI_MakeSphere(sk::pnt(centre), radius).Shape());
    });
}

outcome api_solid_torus(const ZkGePoint3d& centre, double major_radius, double minor_radius,
                        BODY*& body) {
    body = nullptr;
    return api_guarded([&] {
        if (!sk::finite(centre, major_radius, minor_radius)) return kFailed;
        if (minor_radius < resabs || major_radius - minor_radius < resabs) return kFailed;
        gp_Ax2 frame(sk::pnt(centre), gp::DZ());
        return answerBody(body, BRepPrimAPI_MakeTorus(frame, major_radius, minor_radius).Shape());
    });
}

outcome api_make_pyramid(double height, double major_radius, double minor_radius, double top,
                         int sides, BODY*& body) {
    body = nullptr;
    return api_guarded([&] {
        if (!sk::finite(height, major_radius, minor_radius, top)) return kFailed;
        if (sides < 3 || sides > max_polygon_sides || height < resabs || major_radius < resabs ||
            minor_radius < resabs || top < 0.0)
            return kFailed;
        auto ring = [&](double scale, double z) {
            BRepBuilderAPI_MakePolygon polygon;
            for (int i = 0; i < sides; ++i) {
                double a = kTwoPi * i / sides;
                polygon.Add(gp_Pnt(scale * major_radius * std::cos(a),
                                   scale * minor_radius * std::sin(a), z));
            }
            polygon.Close();
            return polygon.Wire();
        };
        BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
        loft.AddWire(ring(1.0, -height / 2));
        if (top < resabs)
            loft.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, height / 2)).Vertex());
        else
            loft.AddWire(ring(top / major_radius, height / 2));
        loft.Build();
        if (!loft.IsDone()) return kFailed;
        return answerBody(body, sk::orientSolids(loft.Shape()));
    });
}

outcome api_make_prism(double height, double major_radius, double minor_radius, int sides,
                       BODY*& body) {
    return api_make_pyramid(height, major_radius, minor_radius, major_radius, sides, body);
}

// --- Copy, delete, clean -------------------------------------------------------------------

outcome api_copy_body(const BODY* body, BODY*& copy) {
    copy = nullptr;
    return api_guarded([&] {
        if (!body) return kFailed;
        const TopoDS_Shape& shape = body->rep().shape;
        if (shape.IsNull()) return answerBody(copy, shape);
        return answerBody(copy, BRepBuilderAPI_Copy(shape).Shape());
    });
}

outcome api_body_content(const BODY* body, std::string& bytes) {
    bytes.clear();
    return api_guarded([&] {
        if (!body) return kFailed;
        std::ostringstream out(std::ios::out | std::ios::binary);
        if (!skWriteShapeContent(body->rep().shape, out) || !out) return kFailed;
        bytes = out.str();
        return outcome();
    });
}

outcome api_del_entity(ENTITY* entity) {
    // Freeing cannot fail: a failure forced on this call is spent here (the call still counts
    // and reports it, so the numbering of later calls stays the same), but a free entity is
    // freed all the same, since no caller keeps or retries an entity it asked to delete.
    const int forced = sk_take_forced_failure();
    if (entity && entity->owner()) return forced ? outcome(forced) : kFailed;
    delete entity;
    return outcome(forced);
}

outcome api_clean_body(BODY* body) {
    return api_guarded([&] {
        if (!body) return kFailed;
        if (sk::isEmptyShape(body->rep().shape)) return outcome();
        ShapeUpgrade_UnifySameDomain unify(body->rep().shape, Standard_True, Standard_True,
                                           Standard_True);
        unify.Build();
        sk::setShape(body, unify.Shape());
        return outcome();
    });
}

outcome api_manifold_class(BODY* body) {
    return api_guarded([&] {
        if (!body) return kFailed;
        const TopoDS_Shape& shape = body->rep().shape;
        TopExp_Explorer looseFaces(shape, TopAbs_FACE, TopAbs_SOLID);
        if (!looseFaces.More()) return outcome();
        BRepBuilderAPI_Sewing sewing(1e-6);
        for (; looseFaces.More(); looseFaces.Next())
            sewing.Add(looseFaces.Current());
        sewing.Perform();
        TopoDS_Compound result = makeCompound();
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
            addFlat(result, s.Current());
        const TopoDS_Shape sewn = sewing.SewedShape();
        bool anyShell = false;
        for (TopExp_Explorer sh(sewn, TopAbs_SHELL); sh.More(); sh.Next()) {
            anyShell = true;
            if (!BRep_Tool::IsClosed(sh.Current())) {
                addFlat(result, sh.Current());
                continue;
            }
            BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sh.Current()));
            if (!solid.IsDone()) return kFailed;
            addFlat(result, sk::orientSolids(solid.Solid()));
        }
        if (!anyShell) addFlat(result, sewn);
        sk::setShape(body, result);
        return outcome();
    });
}

outcome api_body_to_2d(BODY* body) {
    return api_guarded([&] { return body ? outcome() : kFailed; });
}

// --- Booleans ------------------------------------------------------------------------------

namespace {

enum class BooleanKind { unite, subtract, intersect };

// The booleans worked out lately, by what they depend on: the two shapes' whole content written
// out exactly (geometry, topology, tolerances, placements and orientations) and the kind. A member
// drawn again and again (in each view kind, asked again, moved and moved back) sweeps each piece
// anew into a body equal to the last and cuts its ends with the same tools; the kernel's boolean,
// the bulk of that work, is not run again on what it has answered. A changed shape has other
// content and finds nothing kept. An answer is kept written out (a byte for its success, then the
// shape's content) and each one handed out is read back into a shape of its own.
class BooleanMemo {
public:
    // The key of a boolean; empty (nothing is found or kept) where a shape cannot be written.
    static std::string keyOf(const TopoDS_Shape& a, const TopoDS_Shape& b, BooleanKind kind) {
        try {
            std::ostringstream out(std::ios::out | std::ios::binary);
            out.put(static_cast<char>(kind));
            for (const TopoDS_Shape* shape : {&a, &b}) {
                std::ostringstream one(std::ios::out | std::ios::binary);
                if (!skWriteShapeContent(*shape, one)) return std::string();
                const std::string bytes = one.str();
                const uint64_t size = bytes.size();
                out.write(reinterpret_cast<const char*>(&size), sizeof size);
                out << bytes;
            }
            return out ? out.str() : std::string();
        } catch (...) {
            return std::string();
        }
    }

    // The answer kept for key (the shape, or a failure): false when none is kept.
    static bool find(const std::string& key, bool& ok, TopoDS_Shape& result) {
        std::string kept;
        if (!skBooleanMemo().find(key, kept) || kept.empty()) return false;
        ok = kept[0] == kSucceeded;
        if (!ok || kept.size() == 1) return true;
        std::istringstream in(kept.substr(1), std::ios::in | std::ios::binary);
        TopoDS_Shape read;
        if (!skReadShapeContent(in, read)) return false;
        result = read;
        return true;
    }

    static void keep(std::string key, bool ok, const TopoDS_Shape& result) {
        if (key.empty()) return;
        try {
            std::ostringstream out(std::ios::out | std::ios::binary);
            out.put(ok ? kSucceeded : kFailedBoolean);
            if (ok && !result.IsNull() && !skWriteShapeContent(result, out)) return;
            skBooleanMemo().keep(std::move(key), out.str());
        } catch (...) {
            // An answer that cannot be written is not kept.
        }
    }

private:
    static constexpr char kFailedBoolean = 0, kSucceeded = 1;
};

} // namespace

SkContentMemo& skBooleanMemo() {
    static SkContentMemo memo{256, kBooleanMemoBytes};
    return memo;
}

namespace {

bool booleanWorkedOut(const TopoDS_Shape& a, const TopoDS_Shape& b, BooleanKind kind,
                      TopoDS_Shape& result);

// The kernel's boolean of two non-empty shapes; false where it failed or warned of a failure.
bool booleanOf(const TopoDS_Shape& a, const TopoDS_Shape& b, BooleanKind kind,
               TopoDS_Shape& result) {
    std::string key = BooleanMemo::keyOf(a, b, kind);
    bool ok = false;
    if (BooleanMemo::find(key, ok, result)) return ok;
    ok = booleanWorkedOut(a, b, kind, result);
    BooleanMemo::keep(std::move(key), ok, result);
    return ok;
}

} // namespace

std::size_t sk_kept_bytes() {
    return skBooleanMemo().bytes() + skSilhouetteMemo().bytes();
}

void sk_forget_kept() {
    skBooleanMemo().clear();
    skSilhouetteMemo().clear();
}

void sk_bound_kept_bytes(std::size_t bytes) {
    skBooleanMemo().setMaxBytes(bytes ? bytes : kBooleanMemoBytes);
    skSilhouetteMemo().setMaxBytes(bytes ? bytes : kSilhouetteMemoBytes);
}

namespace {

bool booleanWorkedOut(const TopoDS_Shape& a, const TopoDS_Shape& b, BooleanKind kind,
                      TopoDS_Shape& result) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (kind == BooleanKind::unite) op = std::make_unique<BRepAlgoAPI_Fuse>(a, b);
    if (kind == BooleanKind::subtract) op = std::make_unique<BRepAlgoAPI_Cut>(a, b);
    if (kind == BooleanKind::intersect) op = std::make_unique<BRepAlgoAPI_Common>(a, b);
    if (!op->IsDone() || op->HasErrors()) return false;
    // The kernel reports some failures only as warnings and answers a shape anyway: a pair of
    // faces it could not intersect, or faces it could not place in any solid. That shape misses
    // or keeps pieces it should not (a duct cut by a stretch of itself keeps most of it), so it
    // is refused rather than passed on.
    if (op->HasWarning(STANDARD_TYPE(BOPAlgo_AlertIntersectionOfPairOfShapesFailed)) ||
        op->HasWarning(STANDARD_TYPE(BOPAlgo_AlertSolidBuilderUnusedFaces)))
        return false;
    result = op->Shape();
    return true;
}

// The solids of a shape that is nothing but two or more solids (in compounds at any depth);
// empty for any other shape.
std::vector<TopoDS_Shape> lumpsOf(const TopoDS_Shape& shape) {
    TopoDS_Compound flat = makeCompound();
    addFlat(flat, shape);
    std::vector<TopoDS_Shape> lumps;
    for (TopoDS_Iterator it(flat); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_SOLID) return {};
        lumps.push_back(it.Value());
    }
    if (lumps.size() < 2) return {};
    return lumps;
}

outcome runBoolean(BODY* tool, BODY* blank, BooleanKind kind) {
    return api_guarded([&] {
        if (!tool || !blank || tool == blank) return kFailed;
        const TopoDS_Shape a = blank->rep().shape;
        const TopoDS_Shape b = tool->rep().shape;
        const bool emptyA = sk::isEmptyShape(a), emptyB = sk::isEmptyShape(b);
        TopoDS_Shape result;
        const std::vector<TopoDS_Shape> lumps =
            kind != BooleanKind::unite ? lumpsOf(a) : std::vector<TopoDS_Shape>();
        if (kind == BooleanKind::unite && (emptyA || emptyB)) {
            result = emptyA ? b : a;
        } else if (kind == BooleanKind::subtract && (emptyA || emptyB)) {
            result = a;
        } else if (kind == BooleanKind::intersect && (emptyA || emptyB)) {
            result = TopoDS_Shape();
        } else if (!lumps.empty()) {
            // A body of several solids is intersected and subtracted from a solid at a time:
            // the lumps of a member built of pieces meet face to face, and the kernel's boolean
            // of them all at once goes wrong where each piece alone comes through (a flexible
            // run's smooth path of four pieces, clipped by a plane beside it, kept three; the
            // lower half of it cut away kept 1.95 of its 2.62 where 1.31).
            TopoDS_Compound gathered = makeCompound();
            for (const TopoDS_Shape& lump : lumps) {
                TopoDS_Shape part;
                if (!booleanOf(lump, b, kind, part)) return kFailed;
                addFlat(gathered, part);
            }
            result = gathered;
        } else {
            if (!booleanOf(a, b, kind, result)) return kFailed;
            if (kind == BooleanKind::unite) {
                // Keep the union as the kernel would: one face per surface.
                ShapeUpgrade_UnifySameDomain unify(result, Standard_True, Standard_True,
                                                   Standard_True);
                unify.Build();
                result = unify.Shape();
            }
        }
        sk::setShape(blank, result);
        // The kernel's booleans leave the tool alone; ours use it up, as the callers expect.
        delete tool;
        return outcome();
    });
}

} // namespace

outcome api_unite(BODY* tool, BODY* blank) {
    return runBoolean(tool, blank, BooleanKind::unite);
}
outcome api_subtract(BODY* tool, BODY* blank) {
    return runBoolean(tool, blank, BooleanKind::subtract);
}
outcome api_intersect(BODY* tool, BODY* blank) {
    return runBoolean(tool, blank, BooleanKind::intersect);
}

outcome api_combine_body(BODY* from, BODY* to) {
    return api_guarded([&] {
        if (!from || !to || from == to) return kFailed;
        TopoDS_Compound result = makeCompound();
        addFlat(result, to->rep().shape);
        addFlat(result, from->rep().shape);
        sk::setShape(to, result);
        delete from;
        return outcome();
    });
}

// --- Transforms ----------------------------------------------------------------------------

namespace {

// Gives each face on a plane in the rebuilt shape its edges' curves in the plane's parameters as
// the face held them before the rebuild.
void keepPlaneOutlines(const TopoDS_Shape& shape, const BRepBuilderAPI_Transform& apply) {
    BRep_Builder builder;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
        const TopoDS_Face& face = TopoDS::Face(faces(f));
        TopLoc_Location at;
        if (!Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, at))) continue;
        const TopoDS_Shape carriedFace = apply.ModifiedShape(face);
        if (carriedFace.IsNull() || carriedFace.ShapeType() != TopAbs_FACE) continue;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(face, TopAbs_EDGE, edges);
        for (int e = 1; e <= edges.Extent(); ++e) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
            double first = 0.0, last = 0.0;
            const Handle(Geom2d_Curve) onPlane = BRep_Tool::CurveOnSurface(edge, face, first, last);
            const TopoDS_Shape carriedEdge = apply.ModifiedShape(edge);
            if (onPlane.IsNull() || carriedEdge.IsNull() || carriedEdge.ShapeType() != TopAbs_EDGE)
                continue;
            const TopoDS_Edge& to = TopoDS::Edge(carriedEdge);
            builder.UpdateEdge(to, Handle(Geom2d_Curve)::DownCast(onPlane->Copy()),
                               TopoDS::Face(carriedFace), BRep_Tool::Tolerance(to));
        }
    }
}

// The shape carried by the transform (a rotation and translation, with one scale factor or a
// mirror), its geometry rebuilt. The rebuild leaves the faces on planes without their edges' curves
// in the planes' parameters, which are then found again by projecting each carried edge onto each
// carried plane; far from the origin the edges and planes carry the rounding of their
// coordinates, each its own, and the outlines found so no longer close (by 2e-9 at 1e7). A volume
// integrated over the faces turns those gaps into a loss as large as the gaps times the faces'
// extent times their distance from where it is taken: a tee 0.1 thick with legs 10000 long,
// turned and moved out to 1e7, measured 0.041 of its 6000 short. A rigid motion carries a plane's
// parameters with it, so those curves are the same on the carried plane: under a rigid motion
// they are given back to each carried face as the face held them.
TopoDS_Shape carriedShape(const TopoDS_Shape& shape, const gp_Trsf& trsf) {
    BRepBuilderAPI_Transform apply(shape, trsf, Standard_True);
    if (!apply.IsDone()) return TopoDS_Shape();
    const TopoDS_Shape result = apply.Shape();
    if (std::fabs(trsf.ScaleFactor() - 1.0) > 1e-12) return result;
    try {
        keepPlaneOutlines(shape, apply);
    } catch (const Standard_Failure&) {
        // A face or edge the rebuild did not map keeps the outline found by projection.
    }
    return result;
}

// The middle of the shape's box; the origin for a shape without one.
gp_Vec boxMiddle(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    if (box.IsVoid()) return gp_Vec(0, 0, 0);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return gp_Vec((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
}

// Applies the transform by rebuilding the geometry: the kernel refuses scaled or mirrored
// placements, so nothing is left as a placement. The identity leaves the shape as it is. A map of
// positive determinant carries each face's outward side to the outward side of its image, so the
// solids come out the right way as they went in; only a mirror (negative determinant) has its
// solids checked and turned the right way out.
bool transformShape(const TopoDS_Shape& shape, const transf& t, TopoDS_Shape& result) {
    const double determinant = t.determinant();
    if (!sk::finite(t, determinant)) return false;
    if (std::fabs(determinant) < 1e-12) return false;
    if (shape.IsNull() || t.identity()) {
        result = shape;
        return true;
    }
    const bool mirror = determinant < 0.0;
    if (t.uniform()) {
        gp_Trsf trsf;
        trsf.SetValues(t.element(0, 0), t.element(0, 1), t.element(0, 2), t.element(0, 3),
                       t.element(1, 0), t.element(1, 1), t.element(1, 2), t.element(1, 3),
                       t.element(2, 0), t.element(2, 1), t.element(2, 2), t.element(2, 3));
        const TopoDS_Shape carried = carriedShape(shape, trsf);
        if (carried.IsNull()) return false;
        result = mirror ? sk::orientSolids(carried) : carried;
        return true;
    }
    gp_GTrsf gtrsf;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            gtrsf.SetValue(r + 1, c + 1, t.element(r, c));
    BRepBuilderAPI_GTransform apply(shape, gtrsf, Standard_True);
    if (!apply.IsDone()) return false;
    result = mirror ? sk::orientSolids(apply.Shape()) : apply.Shape();
    return true;
}

} // namespace

outcome api_apply_transf(BODY* body, const transf& t) {
    if (int forced = sk_take_forced_failure()) return outcome(forced);
    outcome result = api_guarded([&] {
        if (!body) return outcome(SK_TRANSFORM_REFUSED);
        TopoDS_Shape moved;
        if (!transformShape(body->rep().shape, t, moved)) return outcome(SK_TRANSFORM_REFUSED);
        // The identity keeps the body, and with it the faces and edges handed out before.
        if (!t.identity()) sk::setShape(body, moved);
        return outcome();
    });
    // A kernel exception inside a transform is a refused transform too.
    if (result.error_number() == SK_KERNEL_FAILURE) return outcome(SK_TRANSFORM_REFUSED);
    return result;
}

outcome api_change_body_trans(BODY* body, const transf* t, bool) {
    return api_guarded(
        [&] { return body && sk::finite(t) ? outcome() : outcome(SK_TRANSFORM_REFUSED); });
}

outcome api_transform_entity(ENTITY* entity, const transf& t) {
    if (auto* body = dynamic_cast<BODY*>(entity)) return api_apply_transf(body, t);
    return api_guarded([&] {
        auto* edge = dynamic_cast<EDGE*>(entity);
        if (!edge || edge->owner()) return outcome(SK_TRANSFORM_REFUSED);
        TopoDS_Shape moved;
        if (!transformShape(edge->rep().shape, t, moved)) return outcome(SK_TRANSFORM_REFUSED);
        edge->rep().shape = moved;
        return outcome();
    });
}

// --- Queries -------------------------------------------------------------------------------

namespace {

// Whether the fixed integration rule is close on a face: one on a plane, cylinder, cone, sphere
// or torus bounded by lines and conics. On a spline surface, or along a spline edge, it takes one
// rule across the whole span, knots and all, whatever the face's size: the ruled face of a round
// run swept along one stretch of a polyline (a circle 10 across, the stretch some hundreds long)
// came out 1.4% off, and the run's volume as much, differently for each way the run was turned;
// the run's flat end bounded by one spline edge, 0.1%.
bool fixedRuleIsClose(const TopoDS_Face& face) {
    switch (BRepAdaptor_Surface(face, Standard_False).GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
        break;
    default:
        return false;
    }
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        switch (BRepAdaptor_Curve(edge).GetType()) {
        case GeomAbs_Line:
        case GeomAbs_Circle:
        case GeomAbs_Ellipse:
        case GeomAbs_Hyperbola:
        case GeomAbs_Parabola:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool hasSplineFaces(const TopoDS_Shape& shape) {
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (!fixedRuleIsClose(TopoDS::Face(f.Current()))) return true;
    return false;
}

// What the adaptive integration is asked of a face the fixed rule is not close on, relative to
// the face's own part of the volume. A face's part, taken about the middle of the body's box,
// can be many times the volume of a long thin body, so the request is well below what the volume
// needs; the adaptive rule starts from the face's knot spans and reaches it in about the time it
// takes to reach 1e-7.
constexpr double kSplineFaceAccuracy = 1e-10;

// The volume properties of the closed shells of a shape, each face's part taken about the
// origin: by the fixed rule on the faces it is close on, adaptively on the others. The faces are
// those the whole-shape integration takes (each closed shell's faces, oriented as they lie in
// it); unlike it, every part is taken about one point, so that the parts add up (the
// whole-shape integration of one face alone takes it about the middle of that face's box).
GProp_GProps fixedRuleVolumeProperties(const TopoDS_Shape& shape) {
    const gp_Pnt origin(0, 0, 0);
    GProp_GProps total(origin);
    for (TopExp_Explorer s(shape, TopAbs_SHELL); s.More(); s.Next()) {
        if (!BRep_Tool::IsClosed(s.Current())) continue;
        for (TopExp_Explorer f(s.Current(), TopAbs_FACE); f.More(); f.Next()) {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            BRepGProp_Face surface;
            surface.Load(face);
            // A face with no wires is bounded by its surface's own limits.
            const bool bounded = face.NbChildren() != 0;
            BRepGProp_Domain domain;
            if (bounded) domain.Init(face);
            BRepGProp_Vinert part;
            part.SetLocation(origin);
            if (fixedRuleIsClose(face)) {
                if (bounded)
                    part.Perform(surface, domain);
                else
                    part.Perform(surface);
            } else if (bounded) {
                part.Perform(surface, domain, kSplineFaceAccuracy);
            } else {
                part.Perform(surface, kSplineFaceAccuracy);
            }
            total.Add(part);
        }
    }
    return total;
}

} // namespace

outcome api_body_mass_pr(const BODY* body, const ZkGePoint3d& root, const ZkGeVector3d& normal, int,
                         double req_rel_accy, double& volume, ZkGePoint3d& centroid,
                         double& est_rel_accy) {
    return api_guarded([&] {
        if (!body || !sk::finite(root, normal, req_rel_accy)) return kFailed;
        volume = 0.0;
        centroid = ZkGePoint3d();
        est_rel_accy = 0.0;
        if (sk::isEmptyShape(body->rep().shape)) return outcome();
        // The integrals are taken about the middle of the body's box, on a copy moved there:
        // taken about the origin, each face of a body far from it adds a product of its distance
        // and its area, and their sum loses the digits of the volume (a run 0.1 across on an arc,
        // 1.6e7 out, came 1.2e-6 short of the same run at the origin).
        const gp_Vec middle = boxMiddle(body->rep().shape);
        gp_Trsf toMiddle;
        toMiddle.SetTranslation(-middle);
        const TopoDS_Shape moved = carriedShape(body->rep().shape, toMiddle);
        GProp_GProps props;
        if (req_rel_accy > 0.0 && req_rel_accy < kFixedRuleAccuracy) {
            // The adaptive integration, refined until its estimate of the error is within the
            // request: the fixed rule's answer for a long curved piece cut across (a round run
            // 4 across on an arc of radius 1107, cut by a plane) is 1.3e-4 short of it.
            est_rel_accy = BRepGProp::VolumeProperties(moved, props, req_rel_accy, Standard_True);
        } else if (hasSplineFaces(moved)) {
            props = fixedRuleVolumeProperties(moved);
        } else {
            BRepGProp::VolumeProperties(moved, props, Standard_True);
        }
        volume = props.Mass();
        if (std::fabs(volume) > 0.0) centroid = sk::point(props.CentreOfMass().Translated(middle));
        return outcome();
    });
}

outcome api_get_edges(ENTITY* entity, ENTITY_LIST& edges) {
    return api_guarded([&] {
        if (!entity) return kFailed;
        if (auto* body = dynamic_cast<BODY*>(entity)) {
            for (EDGE* e : body->cache().edges)
                edges.add(e);
            return outcome();
        }
        BODY* owner = entity->owner();
        if (!owner) {
            if (!dynamic_cast<EDGE*>(entity)) return kFailed;
            edges.add(entity);
            return outcome();
        }
        SkBodyCache& cache = owner->cache();
        TopTools_IndexedMapOfShape found;
        TopExp::MapShapes(entity->rep().shape, TopAbs_EDGE, found);
        for (int i = 1; i <= found.Extent(); ++i)
            if (EDGE* e = cache.edgeFor(found(i))) edges.add(e);
        return outcome();
    });
}

outcome api_get_faces(ENTITY* entity, ENTITY_LIST& faces) {
    return api_guarded([&] {
        if (!entity) return kFailed;
        if (auto* body = dynamic_cast<BODY*>(entity)) {
            for (FACE* f : body->cache().faces)
                faces.add(f);
            return outcome();
        }
        BODY* owner = entity->owner();
        if (!owner) return outcome();
        SkBodyCache& cache = owner->cache();
        for (TopExp_Explorer f(entity->rep().shape, TopAbs_FACE); f.More(); f.Next())
            if (FACE* face = cache.faceFor(f.Current())) faces.add(face);
        return outcome();
    });
}

outcome api_planar_slice(const BODY* body, const ZkGePoint3d& root, const ZkGeVector3d& normal,
                         BODY*& slice) {
    slice = nullptr;
    return api_guarded([&] {
        if (!body || !sk::finite(root, normal, sk::length(normal))) return kFailed;
        if (sk::length(normal) < resabs) return kFailed;
        if (sk::isEmptyShape(body->rep().shape)) return answerBody(slice, TopoDS_Shape());
        // The section is taken about the middle of the body's box, on a copy moved there, and
        // its edges moved back: far from the origin the kernel's section of a plane with a
        // spline face can lose that face's curve (a round run 0.19 across skinned round an arc
        // of radius 1 about (-94120.56, 0, -100000), cut across just inside its start, gave
        // three of the ring's four edges; the same run carried to the origin gave all four).
        const gp_Vec middle = boxMiddle(body->rep().shape);
        gp_Trsf toMiddle, back;
        toMiddle.SetTranslation(-middle);
        back.SetTranslation(middle);
        const TopoDS_Shape moved = carriedShape(body->rep().shape, toMiddle);
        if (moved.IsNull()) return kFailed;
        BRepAlgoAPI_Section section(
            moved, gp_Pln(sk::pnt(root).Translated(-middle), gp_Dir(sk::vec(normal))),
            Standard_False);
        section.Approximation(Standard_False);
        section.Build();
        if (!section.IsDone() || section.HasErrors()) return kFailed;
        const TopoDS_Shape cut = section.Shape();
        if (sk::isEmptyShape(cut)) return answerBody(slice, cut);
        const TopoDS_Shape placed = carriedShape(cut, back);
        if (placed.IsNull()) return kFailed;
        return answerBody(slice, placed);
    });
}

// --- Edges and wires -----------------------------------------------------------------------

outcome api_mk_ed_line(const ZkGePoint3d& start, const ZkGePoint3d& end, EDGE*& edge) {
    edge = nullptr;
    return api_guarded([&] {
        if (!sk::finite(start, end, sk::pnt(start).Distance(sk::pnt(end)))) return kFailed;
        if (sk::pnt(start).Distance(sk::pnt(end)) < resabs) return kFailed;
        BRepBuilderAPI_MakeEdge make(sk::pnt(start), sk::pnt(end));
        if (!make.IsDone()) return kFailed;
        edge = sk::newFreeEdge(make.Edge());
        return outcome();
    });
}

outcome api_mk_ed_ellipse(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                          const ZkGeVector3d& major_axis, double radius_ratio, double start_angle,
                          double end_angle, EDGE*& edge) {
    edge = nullptr;
    return api_guarded([&] {
        if (!sk::finite(centre, normal, major_axis, radius_ratio, start_angle, end_angle,
                        end_angle - start_angle, sk::length(normal), sk::length(major_axis)))
            return kFailed;
        gp_Vec n = sk::vec(normal), x = sk::vec(major_axis);
        double major = x.Magnitude();
        if (n.Magnitude() < resabs || major < resabs) return kFailed;
        if (radius_ratio <= 0.0 || radius_ratio > 1.0 + 1e-12) return kFailed;
        if (std::fabs(n.Normalized().Dot(x.Normalized())) > 1e-6) return kFailed;
        double span = end_angle - start_angle;
        if (span <= 1e-10) return kFailed;
        gp_Ax2 frame(sk::pnt(centre), gp_Dir(n), gp_Dir(x));
        Handle(Geom_Curve) conic;
        if (std::fabs(radius_ratio - 1.0) <= 1e-12)
            conic = new Geom_Circle(frame, major);
        else
            conic = new Geom_Ellipse(frame, major, major * radius_ratio);
        double end = start_angle + std::min(span, kTwoPi);
        BRepBuilderAPI_MakeEdge make(conic, start_angle, end);
        if (!make.IsDone()) return kFailed;
        edge = sk::newFreeEdge(make.Edge());
        return outcome();
    });
}

outcome api_make_ewire(int count, EDGE* const edges[], BODY*& wire) {
    wire = nullptr;
    // The edges the call consumes, each once however often it is listed.
    std::vector<EDGE*> distinct;
    if (edges && count > 0) {
        distinct.assign(edges, edges + count);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    }
    outcome result = api_guarded([&] {
        if (count < 1 || count > max_wire_edges || !edges) return kFailed;
        // An edge listed twice would run through the wire twice and be freed twice.
        if (static_cast<int>(distinct.size()) != count) return kFailed;
        BRepBuilderAPI_MakeWire make;
        for (int i = 0; i < count; ++i) {
            if (!edges[i]) return kFailed;
            make.Add(TopoDS::Edge(edges[i]->rep().shape));
            if (!make.IsDone()) return kFailed;
        }
        return answerBody(wire, make.Wire());
    });
    // The edges now live in the wire (or are of no further use): free the caller's ones.
    for (EDGE* edge : distinct)
        if (edge && !edge->owner()) delete edge;
    return result;
}

namespace {

outcome polylineWire(BODY* in, bool closed, int count, const ZkGePoint3d points[], BODY*& wire) {
    wire = nullptr;
    return api_guarded([&] {
        if (in || count < 2 || count > max_wire_edges || !points) return kFailed;
        if (!sk::finitePoints(count, points)) return kFailed;
        BRepBuilderAPI_MakePolygon polygon;
        int added = 0;
        gp_Pnt last;
        for (int i = 0; i < count; ++i) {
            gp_Pnt p = sk::pnt(points[i]);
            if (added > 0 && p.Distance(last) < resabs) continue;
            polygon.Add(p);
            last = p;
            ++added;
        }
        if (added < 2) return kFailed;
        if (closed) polygon.Close();
        if (!polygon.IsDone()) return kFailed;
        return answerBody(wire, polygon.Wire());
    });
}

} // namespace

outcome api_make_wire(BODY* in, int count, const ZkGePoint3d points[], BODY*& wire) {
    return polylineWire(in, false, count, points, wire);
}

outcome api_build_wire(BODY* in, bool closed, int count, const ZkGePoint3d points[], BODY*& wire) {
    return polylineWire(in, closed, count, points, wire);
}

namespace {

// An edge of a self-intersection check: its box (grown by resabs), its end vertices, and for a
// straight edge its end points.
struct CheckedEdge {
    TopoDS_Edge edge;
    TopoDS_Vertex first, last;
    double low[3], high[3];
    bool straight = false;
    gp_Pnt start, end;
};

bool sharesVertex(const CheckedEdge& a, const CheckedEdge& b) {
    for (const TopoDS_Vertex* v : {&a.first, &a.last})
        if (!v->IsNull() && (v->IsSame(b.first) || v->IsSame(b.last))) return true;
    return false;
}

// The squared distance between the segments pq and rs (closest points clamped to both).
double segmentDistanceSquared(const gp_Pnt& p, const gp_Pnt& q, const gp_Pnt& r, const gp_Pnt& s) {
    const gp_Vec d1(p, q), d2(r, s), w(r, p);
    const double a = d1.SquareMagnitude(), e = d2.SquareMagnitude(), f = d2.Dot(w);
    double t1 = 0.0, t2 = 0.0;
    if (a <= 1e-300 && e <= 1e-300) return p.SquareDistance(r);
    if (a <= 1e-300) {
        t2 = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.Dot(w);
        if (e <= 1e-300) {
            t1 = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.Dot(d2), denominator = a * e - b * b;
            t1 = denominator > 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            t2 = (b * t1 + f) / e;
            if (t2 < 0.0) {
                t2 = 0.0;
                t1 = std::clamp(-c / a, 0.0, 1.0);
            } else if (t2 > 1.0) {
                t2 = 1.0;
                t1 = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const gp_Pnt c1 = p.Translated(d1 * t1), c2 = r.Translated(d2 * t2);
    return c1.SquareDistance(c2);
}

bool edgesTouch(const CheckedEdge& a, const CheckedEdge& b) {
    if (a.straight && b.straight)
        return segmentDistanceSquared(a.start, a.end, b.start, b.end) < resabs * resabs;
    BRepExtrema_DistShapeShape distance(a.edge, b.edge);
    return distance.IsDone() && distance.Value() < resabs;
}

} // namespace

outcome api_check_wire_self_inters(const BODY* wire) {
    return api_guarded([&] {
        if (!wire) return kFailed;
        TopTools_IndexedMapOfShape edgeMap;
        TopExp::MapShapes(wire->rep().shape, TopAbs_EDGE, edgeMap);
        std::vector<CheckedEdge> edges(edgeMap.Extent());
        double spreadLow[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        double spreadHigh[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int i = 0; i < edgeMap.Extent(); ++i) {
            CheckedEdge& e = edges[i];
            e.edge = TopoDS::Edge(edgeMap(i + 1));
            TopExp::Vertices(e.edge, e.first, e.last);
            Bnd_Box bounds;
            BRepAdaptor_Curve curve(e.edge);
            if (curve.GetType() == GeomAbs_Line) {
                e.straight = true;
                e.start = curve.Value(curve.FirstParameter());
                e.end = curve.Value(curve.LastParameter());
                bounds.Add(e.start);
                bounds.Add(e.end);
            } else {
                BRepBndLib::Add(e.edge, bounds, Standard_False);
            }
            if (bounds.IsVoid()) return kFailed;
            bounds.Get(e.low[0], e.low[1], e.low[2], e.high[0], e.high[1], e.high[2]);
            for (int k = 0; k < 3; ++k) {
                e.low[k] -= resabs;
                e.high[k] += resabs;
                spreadLow[k] = std::min(spreadLow[k], e.low[k]);
                spreadHigh[k] = std::max(spreadHigh[k], e.high[k]);
            }
        }
        // Sort and sweep along the axis the wire spreads most: only edges whose boxes overlap
        // on that axis meet, and of those only the ones whose boxes overlap on all three are
        // measured.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (spreadHigh[k] - spreadLow[k] > spreadHigh[axis] - spreadLow[axis]) axis = k;
        std::sort(edges.begin(), edges.end(), [axis](const CheckedEdge& a, const CheckedEdge& b) {
            return a.low[axis] < b.low[axis];
        });
        for (size_t i = 0; i < edges.size(); ++i) {
            const CheckedEdge& a = edges[i];
            for (size_t j = i + 1; j < edges.size() && edges[j].low[axis] <= a.high[axis]; ++j) {
                const CheckedEdge& b = edges[j];
                bool overlap = true;
                for (int k = 0; k < 3 && overlap; ++k)
                    overlap = a.low[k] <= b.high[k] && b.low[k] <= a.high[k];
                if (!overlap || sharesVertex(a, b)) continue;
                if (edgesTouch(a, b)) return kFailed;
            }
        }
        return outcome();
    });
}

// --- Covering ------------------------------------------------------------------------------

outcome api_cover_wires(BODY* body, const plane* surface, ENTITY_LIST& faces) {
    return api_guarded([&] {
        if (!body || !sk::finite(surface)) return outcome(SK_COVER_FAILED);
        const TopoDS_Shape shape = body->rep().shape;
        std::vector<TopoDS_Wire> wires = sk::wiresOf(shape);
        if (wires.empty()) return outcome(SK_COVER_FAILED);
        TopoDS_Compound result = makeCompound();
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
            addFlat(result, f.Current());
        std::vector<TopoDS_Shape> made;
        for (const TopoDS_Wire& wire : wires) {
            if (!BRep_Tool::IsClosed(wire)) return outcome(SK_COVER_FAILED);
            std::unique_ptr<BRepBuilderAPI_MakeFace> face;
            if (surface) {
                if (sk::length(surface->normal) < resabs) return outcome(SK_COVER_FAILED);
                gp_Pln pln(sk::pnt(surface->root), gp_Dir(sk::vec(surface->normal)));
                face = std::make_unique<BRepBuilderAPI_MakeFace>(pln, wire, Standard_True);
            } else {
                face = std::make_unique<BRepBuilderAPI_MakeFace>(wire, Standard_True);
            }
            if (!face->IsDone()) return outcome(SK_COVER_FAILED);
            addFlat(result, face->Face());
            made.push_back(face->Face());
        }
        sk::setShape(body, result);
        SkBodyCache& cache = body->cache();
        for (const TopoDS_Shape& f : made)
            if (FACE* face = cache.faceFor(f)) faces.add(face);
        return outcome();
    });
}

outcome api_cover_sheet(BODY* sheet, const plane* surface, ENTITY_LIST& faces, bool) {
    if (!sheet || !sk::finite(surface)) return api_guarded([] { return outcome(SK_COVER_FAILED); });
    if (!sk::wiresOf(sheet->rep().shape).empty()) {
        ENTITY_LIST covered;
        outcome result = api_cover_wires(sheet, surface, covered);
        if (!result.ok()) return result;
    }
    return api_guarded([&] {
        TopoDS_Compound result = makeCompound();
        std::vector<TopoDS_Shape> twins;
        TopTools_IndexedMapOfShape seen;
        for (TopExp_Explorer s(sheet->rep().shape, TopAbs_SOLID); s.More(); s.Next())
            addFlat(result, s.Current());
        for (TopExp_Explorer f(sheet->rep().shape, TopAbs_FACE, TopAbs_SOLID); f.More(); f.Next()) {
            if (seen.Contains(f.Current())) continue;
            seen.Add(f.Current());
            addFlat(result, f.Current());
            addFlat(result, f.Current().Reversed());
            twins.push_back(f.Current().Reversed());
        }
        if (seen.IsEmpty()) return outcome(SK_COVER_FAILED);
        sk::setShape(sheet, result);
        SkBodyCache& cache = sheet->cache();
        for (const TopoDS_Shape& f : twins)
            if (FACE* face = cache.faceFor(f)) faces.add(face);
        return outcome();
    });
}

bool skWriteShapeContent(const TopoDS_Shape& shape, std::ostream& out) {
    BinTools::Write(shape, out, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    return static_cast<bool>(out);
}

bool skReadShapeContent(std::istream& in, TopoDS_Shape& shape) {
    shape.Nullify();
    try {
        BinTools::Read(shape, in);
    } catch (const Standard_Failure&) {
        shape.Nullify();
        return false;
    }
    return !shape.IsNull() && !in.fail();
}
