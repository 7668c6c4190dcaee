#include "solidkernel/api.h"

#include "internal.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Law_Linear.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>

namespace {

// What a sweep moves: a face as it is; a sheet body's faces (one of each double-sided pair);
// a wire body's wires, closed planar ones as faces when a solid is asked for; a free edge.
bool profileOf(ENTITY* profile, bool solid, TopoDS_Shape& result) {
    if (!profile) return false;
    const TopoDS_Shape& shape = profile->rep().shape;
    if (shape.IsNull()) return false;
    if (shape.ShapeType() == TopAbs_FACE || shape.ShapeType() == TopAbs_EDGE) {
        result = shape;
        return true;
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int count = 0;
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        if (seen.Contains(f.Current())) continue;
        seen.Add(f.Current());
        builder.Add(compound, f.Current());
        ++count;
    }
    if (count == 0) {
        for (const TopoDS_Wire& wire : sk::wiresOf(shape)) {
            TopoDS_Shape piece = wire;
            if (solid && BRep_Tool::IsClosed(wire)) {
                BRepBuilderAPI_MakeFace face(wire, Standard_True);
                if (face.IsDone()) piece = face.Face();
            }
            builder.Add(compound, piece);
            ++count;
        }
    }
    if (count == 0) return false;
    TopoDS_Iterator only(compound);
    result = count == 1 ? only.Value() : TopoDS_Shape(compound);
    return true;
}

// Whether a sweep's solids may come out inside out, so that their orientation has to be checked
// (by integrating their volume, which costs as much as the sweep itself).
//
// The kernel's extrusions (prisms) and revolutions orient each solid from the sweep direction,
// or the axis and the sign of the angle, against the face's normal; its lofts of open runs of
// sections orient their solids too. What it leaves unoriented are lofts whose sections close on
// themselves (the last section is the first, so the loft has no end caps to tell inside from
// outside): a closed skin and a lofted revolution through a full turn. Those are checked here;
// a sweep along a path checks its pipes itself (sweepAlong).
enum class Orientation { kernels, check };

// Puts a sweep's result where the callers look for it: in the profile's body, or in a new body
// when the profile was a free edge.
outcome placeResult(ENTITY* profile, const TopoDS_Shape& swept, BODY*& new_body,
                    Orientation orientation = Orientation::kernels) {
    const TopoDS_Shape oriented =
        orientation == Orientation::check ? sk::orientSolids(swept) : swept;
    BODY* body = sk::bodyOf(profile);
    if (!body) {
        new_body = sk::newBody(oriented);
        return outcome();
    }
    sk::setShape(body, oriented);
    return outcome();
}

bool pathWireOf(const ENTITY* path, TopoDS_Wire& wire) {
    if (!path) return false;
    const TopoDS_Shape& shape = path->rep().shape;
    if (shape.IsNull()) return false;
    if (shape.ShapeType() == TopAbs_EDGE) {
        wire = BRepBuilderAPI_MakeWire(TopoDS::Edge(shape)).Wire();
        return true;
    }
    std::vector<TopoDS_Wire> wires = sk::wiresOf(shape);
    if (wires.size() != 1) return false;
    wire = wires.front();
    return true;
}

// Whether the wire turns sharply between two of its edges. Along a smooth wire the kernel's pipe
// turns the section with the path; at a corner it would only carry it across unturned.
bool hasCorners(const TopoDS_Wire& spine) {
    constexpr double kStraight = 1e-6; // radians between neighbouring tangents
    gp_Vec previous;
    bool first = true;
    for (BRepTools_WireExplorer e(spine); e.More(); e.Next()) {
        const TopoDS_Edge& edge = e.Current();
        if (BRep_Tool::Degenerated(edge)) continue;
        BRepAdaptor_Curve curve(edge);
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        gp_Pnt at;
        gp_Vec start, end;
        curve.D1(reversed ? curve.LastParameter() : curve.FirstParameter(), at, start);
        curve.D1(reversed ? curve.FirstParameter() : curve.LastParameter(), at, end);
        if (reversed) {
            start.Reverse();
            end.Reverse();
        }
        if (!first && previous.Magnitude() > gp::Resolution() &&
            start.Magnitude() > gp::Resolution() && previous.Angle(start) > kStraight)
            return true;
        previous = end;
        first = false;
    }
    return false;
}

// Whether the wire is a single circular edge.
bool isOneArc(const TopoDS_Wire& spine) {
    int edges = 0;
    bool circle = false;
    for (TopExp_Explorer e(spine, TopAbs_EDGE); e.More(); e.Next()) {
        ++edges;
        circle = BRepAdaptor_Curve(TopoDS::Edge(e.Current())).GetType() == GeomAbs_Circle;
    }
    return edges == 1 && circle;
}

// One closed or open wire swept along a wire with corners: the section keeps its place across
// the path (the trihedron follows the path's turn, corrected so that it does not spin about
// the path), and at each corner the two stretches are cut by the plane that halves the corner
// and meet there face to face.
bool mitredPipe(const TopoDS_Wire& spine, const TopoDS_Wire& section, bool solid,
                TopoDS_Shape& result) {
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetMode(Standard_False); // corrected Frenet
    pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
    pipe.Add(section, Standard_False, Standard_False);
    pipe.Build();
    if (!pipe.IsDone()) return false;
    if (solid && !pipe.MakeSolid()) return false;
    // The pipe shell's solid is not oriented from the section: check it.
    result = solid ? sk::orientSolids(pipe.Shape()) : pipe.Shape();
    return !result.IsNull();
}

// The corners of a wire made of straight edges only, in order from its start to its end; false
// when an edge is not straight.
bool polylineOf(const TopoDS_Wire& spine, std::vector<gp_Pnt>& points) {
    points.clear();
    for (BRepTools_WireExplorer e(spine); e.More(); e.Next()) {
        if (BRep_Tool::Degenerated(e.Current())) continue;
        if (BRepAdaptor_Curve(e.Current()).GetType() != GeomAbs_Line) return false;
        TopoDS_Vertex from, to;
        TopExp::Vertices(e.Current(), from, to, Standard_True);
        if (from.IsNull() || to.IsNull()) return false;
        if (points.empty()) points.push_back(BRep_Tool::Pnt(from));
        points.push_back(BRep_Tool::Pnt(to));
    }
    return points.size() >= 2;
}

// A wire swept along a polyline, mitred at its corners. Each stretch moves its section straight
// along it, so the swept piece between two corners is the ruled skin between the section cut by
// the one corner's halving plane and by the next one's; the section is carried round each corner
// by the turn that takes one stretch into the next. The pieces are exact (no approximation), and
// much cheaper than the general pipe.
bool mitredSkin(const std::vector<gp_Pnt>& points, const TopoDS_Wire& given, bool solid,
                TopoDS_Shape& result) {
    const size_t stretches = points.size() - 1;
    // The skin joins points of equal parameter on neighbouring sections. The halving planes'
    // cuts of a curved section are spline curves: every section is made one, so that the
    // parameters keep matching and the rulings run straight along the stretches.
    TopoDS_Wire section = given;
    for (TopExp_Explorer e(given, TopAbs_EDGE); e.More(); e.Next()) {
        if (BRepAdaptor_Curve(TopoDS::Edge(e.Current())).GetType() == GeomAbs_Line) continue;
        BRepBuilderAPI_NurbsConvert spline(given, Standard_True);
        if (!spline.IsDone()) return false;
        TopExp_Explorer w(spline.Shape(), TopAbs_WIRE);
        if (!w.More()) return false;
        section = TopoDS::Wire(w.Current());
        break;
    }
    std::vector<gp_Dir> along;
    for (size_t i = 0; i < stretches; ++i) {
        const gp_Vec d(points[i], points[i + 1]);
        if (d.Magnitude() < resabs) return false;
        along.emplace_back(d);
    }
    BRepOffsetAPI_ThruSections loft(solid ? Standard_True : Standard_False, Standard_True, 1e-6);
    loft.CheckCompatibility(Standard_False);
    loft.AddWire(section);
    gp_Trsf turned; // the turn carried so far, about the first point
    for (size_t i = 1; i <= stretches; ++i) {
        // The section as it leaves the start of stretch i - 1.
        gp_Trsf move;
        move.SetTranslation(gp_Vec(points[0], points[i - 1]));
        const TopoDS_Shape leaving =
            BRepBuilderAPI_Transform(section, move * turned, Standard_True).Shape();
        const gp_Dir& d = along[i - 1];
        if (i == stretches) {
            gp_Trsf last;
            last.SetTranslation(gp_Vec(points[i - 1], points[i]));
            loft.AddWire(
                TopoDS::Wire(BRepBuilderAPI_Transform(leaving, last, Standard_True).Shape()));
            break;
        }
        // Projected along the stretch onto the plane halving the corner at points[i].
        const gp_Vec sum = gp_Vec(d) + gp_Vec(along[i]);
        if (sum.Magnitude() < 1e-9) return false; // the path turns straight back
        const gp_Dir m(sum);
        const double dm = gp_Vec(d).Dot(gp_Vec(m));
        gp_Mat a;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                a.SetValue(r, c, (r == c ? 1.0 : 0.0) - d.Coord(r) * m.Coord(c) / dm);
        gp_GTrsf project;
        project.SetVectorialPart(a);
        project.SetTranslationPart(d.XYZ() * (points[i].XYZ().Dot(m.XYZ()) / dm));
        BRepBuilderAPI_GTransform mitre(leaving, project, Standard_True);
        if (!mitre.IsDone()) return false;
        TopExp_Explorer w(mitre.Shape(), TopAbs_WIRE);
        if (!w.More()) return false;
        loft.AddWire(TopoDS::Wire(w.Current()));
        // Carry the section round the corner.
        const gp_Vec axis = gp_Vec(d).Crossed(gp_Vec(along[i]));
        if (axis.Magnitude() > 1e-12) {
            gp_Trsf turn;
            turn.SetRotation(gp_Ax1(points[0], gp_Dir(axis)), d.Angle(along[i]));
            turned = turn * turned;
        }
    }
    loft.Build();
    if (!loft.IsDone()) return false;
    result = loft.Shape();
    return !result.IsNull();
}

// One wire swept along a wire with corners: mitred ruled skins along a polyline, the general
// pipe otherwise.
bool mitredWire(const TopoDS_Wire& spine, const TopoDS_Wire& section, bool solid,
                TopoDS_Shape& result) {
    std::vector<gp_Pnt> points;
    if (polylineOf(spine, points)) return mitredSkin(points, section, solid, result);
    return mitredPipe(spine, section, solid, result);
}

// A face, wire, edge or compound of them swept along a wire with corners (see mitredWire): a
// face becomes the solid of its outer wire less the solids of its holes.
bool mitredSweep(const TopoDS_Wire& spine, const TopoDS_Shape& profile, TopoDS_Shape& result) {
    switch (profile.ShapeType()) {
    case TopAbs_EDGE:
        return mitredWire(spine, BRepBuilderAPI_MakeWire(TopoDS::Edge(profile)).Wire(), false,
                          result);
    case TopAbs_WIRE:
        return mitredWire(spine, TopoDS::Wire(profile), false, result);
    case TopAbs_FACE: {
        const TopoDS_Face& face = TopoDS::Face(profile);
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        TopoDS_Shape body;
        if (outer.IsNull() || !mitredWire(spine, outer, true, body)) return false;
        BRep_Builder builder;
        TopoDS_Compound holes;
        builder.MakeCompound(holes);
        bool anyHole = false;
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            if (w.Value().ShapeType() != TopAbs_WIRE || w.Value().IsSame(outer)) continue;
            TopoDS_Shape hole;
            if (!mitredWire(spine, TopoDS::Wire(w.Value()), true, hole)) return false;
            builder.Add(holes, hole);
            anyHole = true;
        }
        if (!anyHole) {
            result = body;
            return true;
        }
        BRepAlgoAPI_Cut cut(body, holes);
        if (!cut.IsDone()) return false;
        result = cut.Shape();
        return !result.IsNull();
    }
    case TopAbs_COMPOUND: {
        BRep_Builder builder;
        TopoDS_Compound all;
        builder.MakeCompound(all);
        for (TopoDS_Iterator part(profile); part.More(); part.Next()) {
            TopoDS_Shape swept;
            if (!mitredSweep(spine, part.Value(), swept)) return false;
            builder.Add(all, swept);
        }
        result = all;
        return true;
    }
    default:
        return false;
    }
}

// A profile swept along a path wire, the section kept across the path as the path turns: along
// a smooth wire by the kernel's pipe, along a wire with corners by mitred stretches.
bool sweepAlong(const TopoDS_Wire& spine, const TopoDS_Shape& profile, TopoDS_Shape& result) {
    if (hasCorners(spine)) return mitredSweep(spine, profile, result);
    BRepOffsetAPI_MakePipe pipe(spine, profile);
    pipe.Build();
    if (!pipe.IsDone()) return false;
    // The pipe's solid mostly comes out the right way, but not always far from the origin (a
    // round face 0.1 across along one straight stretch 0.6 long, 9.9e6 out, came out inside
    // out): it is checked, as a mitred pipe's is.
    result = sk::orientSolids(pipe.Shape());
    return !result.IsNull();
}

// A circle of the profile turned about an axis in its own plane sweeps a torus, but the kernel
// makes the torus only when the circle's parameter starts on the side facing away from the
// axis; any other start gives a general surface of revolution. Booleans between two such
// surfaces lying on each other fail (a duct cut by a stretch of itself keeps faces it should
// lose and can leave no valid solid). A torus whose one face closes at a seam on any other side
// fails the same way, and cleaning a body merges the faces swept by a ring of arcs into one
// face closing where the ring's arcs met. So, before a revolution, a ring of arcs that together
// make one circle becomes that circle, and each circle that sweeps a torus is restated,
// unchanged as a point set and in its direction, with its parameter starting on the outer side:
// a full circle then has its seam there; an arc keeps its end vertices.

// The direction from the axis to the centre of a circle that sweeps a torus about it; false
// for a circle whose plane does not hold the axis or whose centre lies on it (a sphere).
bool outwardOf(const gp_Circ& circle, const gp_Ax1& axis, gp_Dir& outward) {
    const gp_Dir& normal = circle.Axis().Direction();
    const gp_Vec offset(axis.Location(), circle.Location());
    if (!normal.IsNormal(axis.Direction(), 1e-9) || std::fabs(offset.Dot(gp_Vec(normal))) > resabs)
        return false;
    const gp_Vec along(axis.Direction());
    const gp_Vec radial = offset - along * offset.Dot(along);
    if (radial.Magnitude() < resabs) return false;
    outward = gp_Dir(radial);
    return true;
}

// The circle a closed wire of two or more arcs runs once around, about the normal it runs
// about; false for any other wire.
bool ringCircle(const TopoDS_Wire& wire, gp_Circ& ring) {
    if (!BRep_Tool::IsClosed(wire)) return false;
    int count = 0;
    double span = 0.0;
    for (TopExp_Explorer e(wire.Oriented(TopAbs_FORWARD), TopAbs_EDGE); e.More(); e.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
        if (curve.GetType() != GeomAbs_Circle) return false;
        gp_Circ circle = curve.Circle();
        if (e.Current().Orientation() == TopAbs_REVERSED) circle.SetAxis(circle.Axis().Reversed());
        if (count > 0 && (!circle.Location().IsEqual(ring.Location(), resabs) ||
                          std::fabs(circle.Radius() - ring.Radius()) > resabs ||
                          !circle.Axis().Direction().IsEqual(ring.Axis().Direction(), 1e-9)))
            return false;
        if (count++ == 0) ring = circle;
        span += curve.LastParameter() - curve.FirstParameter();
    }
    return count > 1 && std::fabs(span - kTwoPi) < 1e-9;
}

TopoDS_Shape withOutwardCircles(const TopoDS_Shape& profile, const gp_Ax1& axis) {
    BRepTools_ReShape rings;
    bool changed = false;
    for (TopExp_Explorer w(profile, TopAbs_WIRE); w.More(); w.Next()) {
        const TopoDS_Wire wire = TopoDS::Wire(w.Current().Oriented(TopAbs_FORWARD));
        gp_Circ ring;
        gp_Dir outward;
        if (!ringCircle(wire, ring) || !outwardOf(ring, axis, outward)) continue;
        const gp_Circ whole(gp_Ax2(ring.Location(), ring.Axis().Direction(), outward),
                            ring.Radius());
        rings.Replace(wire, BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(whole).Edge()).Wire());
        changed = true;
    }
    const TopoDS_Shape merged = changed ? rings.Apply(profile) : profile;

    BRepTools_ReShape reshape;
    changed = false;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(merged, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
        if (BRep_Tool::Degenerated(edge)) continue;
        BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle) continue;
        const gp_Circ circle = curve.Circle();
        gp_Dir outward;
        if (!outwardOf(circle, axis, outward)) continue;
        const gp_Dir& normal = circle.Axis().Direction();
        const gp_Dir start = circle.XAxis().Direction();
        if (start.IsEqual(outward, 1e-12)) continue;
        // The old parameter t is the new parameter t + shift.
        const double shift = outward.AngleWithRef(start, normal);
        const gp_Circ restated(gp_Ax2(circle.Location(), normal, outward), circle.Radius());
        TopoDS_Edge replacement;
        if (BRep_Tool::IsClosed(edge)) {
            replacement = BRepBuilderAPI_MakeEdge(restated).Edge();
        } else {
            TopoDS_Vertex first, last;
            TopExp::Vertices(edge, first, last);
            BRepBuilderAPI_MakeEdge made(Handle(Geom_Curve)(new Geom_Circle(restated)), first, last,
                                         curve.FirstParameter() + shift,
                                         curve.LastParameter() + shift);
            if (!made.IsDone()) continue;
            replacement = made.Edge();
        }
        reshape.Replace(edge, replacement);
        changed = true;
    }
    return changed ? reshape.Apply(merged) : merged;
}

// The profile of a revolution that grows or twists: its outer wire, the plane it lies in, and
// its centre (the centre of its length), about which it grows and turns.
struct RevolvedProfile {
    TopoDS_Wire wire;
    gp_Ax1 ownAxis; // through the centre, along the plane's normal
};

bool revolvedProfileOf(const TopoDS_Shape& profile, RevolvedProfile& result) {
    if (profile.ShapeType() == TopAbs_FACE)
        result.wire = BRepTools::OuterWire(TopoDS::Face(profile));
    else if (profile.ShapeType() == TopAbs_WIRE)
        result.wire = TopoDS::Wire(profile);
    else
        return false;
    if (result.wire.IsNull()) return false;
    BRepLib_FindSurface find(result.wire, -1, Standard_True);
    if (!find.Found()) return false;
    Handle(Geom_Plane) pln = Handle(Geom_Plane)::DownCast(find.Surface());
    if (pln.IsNull()) return false;
    GProp_GProps props;
    BRepGProp::LinearProperties(result.wire, props);
    result.ownAxis = gp_Ax1(props.CentreOfMass(), pln->Pln().Axis().Direction());
    return true;
}

// Whether growing the wire outward by a distance is the same as scaling it about its centre, and
// the distance of its edges from the centre. So it is when the wire runs once round the centre,
// always turning the same way, and each edge is a straight line or a circular arc about the
// centre at one distance from it (a circle, a square, a regular polygon): the offset then moves
// every edge that much further out, as the scaling does, and the corners follow the edges.
bool growsByScaling(const RevolvedProfile& profile, double& reach) {
    const gp_Pnt& centre = profile.ownAxis.Location();
    const gp_Dir& normal = profile.ownAxis.Direction();
    if (!BRep_Tool::IsClosed(profile.wire)) return false;
    reach = -1.0;
    int turning = 0;  // the side the wire passes the centre on: +1 or -1 about the normal
    double swept = 0; // the angle the wire runs round the centre
    for (BRepTools_WireExplorer e(profile.wire); e.More(); e.Next()) {
        BRepAdaptor_Curve curve(e.Current());
        double distance = 0.0;
        if (curve.GetType() == GeomAbs_Line) {
            distance = curve.Line().Distance(centre);
        } else if (curve.GetType() == GeomAbs_Circle) {
            if (curve.Circle().Location().Distance(centre) > resabs) return false;
            distance = curve.Circle().Radius();
        } else {
            return false;
        }
        if (reach < 0.0) reach = distance;
        if (std::fabs(distance - reach) > resabs) return false;
        // Which way round the centre the edge runs, at its middle and over its ends.
        const bool reversed = e.Current().Orientation() == TopAbs_REVERSED;
        const double first = curve.FirstParameter(), last = curve.LastParameter();
        gp_Pnt middle;
        gp_Vec tangent;
        curve.D1(0.5 * (first + last), middle, tangent);
        if (reversed) tangent.Reverse();
        const double side = gp_Vec(centre, middle).Crossed(tangent).Dot(gp_Vec(normal));
        const int sign = side > 0.0 ? 1 : -1;
        if (std::fabs(side) <= resabs * tangent.Magnitude() || (turning && sign != turning))
            return false;
        turning = sign;
        const gp_Vec from(centre, curve.Value(reversed ? last : first));
        const gp_Vec to(centre, curve.Value(reversed ? first : last));
        double angle = from.AngleWithRef(to, gp_Vec(normal));
        // An arc running more than half round (a full circle's ends meet) turns by its span.
        if (curve.GetType() == GeomAbs_Circle) angle = sign * std::fabs(last - first);
        swept += angle;
    }
    return reach > resabs && std::fabs(std::fabs(swept) - kTwoPi) < 1e-6;
}

// A revolution whose profile grows uniformly on the way, short of a full turn: the kernel's pipe
// along the arc its centre runs, the section scaled about that centre by a linear law from its
// own size to the size grown by the draft. False when the growth is not a scaling (see
// growsByScaling).
bool taperedRevolution(const RevolvedProfile& profile, const gp_Ax1& axis, double angle,
                       double draft, TopoDS_Shape& result) {
    double reach = 0.0;
    if (std::fabs(angle) >= kTwoPi - 1e-9 || !growsByScaling(profile, reach)) return false;
    if (reach + draft < resabs) return false;
    const gp_Pnt& centre = profile.ownAxis.Location();
    const gp_Lin line(axis);
    const double radius = line.Distance(centre);
    if (radius < resabs) return false;
    const gp_Pnt foot = ElCLib::Value(ElCLib::Parameter(line, centre), line);
    const gp_Dir turn = angle > 0.0 ? axis.Direction() : axis.Direction().Reversed();
    Handle(Geom_Circle) arc =
        new Geom_Circle(gp_Ax2(foot, turn, gp_Dir(gp_Vec(foot, centre))), radius);
    BRepBuilderAPI_MakeEdge edge(arc, 0.0, std::fabs(angle));
    if (!edge.IsDone()) return false;
    // Where the pipe gives up, the caller lofts the revolution instead.
    try {
        BRepOffsetAPI_MakePipeShell pipe(BRepBuilderAPI_MakeWire(edge.Edge()).Wire());
        pipe.SetMode(turn); // the section keeps its angle to the axis, as in a revolution
        Handle(Law_Linear) law = new Law_Linear();
        law->Set(0.0, 1.0, std::fabs(angle), (reach + draft) / reach);
        pipe.SetLaw(profile.wire, law, Standard_False, Standard_False);
        pipe.Build();
        if (!pipe.IsDone() || !pipe.MakeSolid()) return false;
        // Swept round an arc, the pipe shell's solid comes out the right way whichever way the
        // profile runs and the turn goes: it needs no check.
        result = pipe.Shape();
    } catch (const Standard_Failure&) {
        return false;
    }
    return !result.IsNull();
}

// Whether the wire is one whole circle, in one closed edge or in arcs of it end to end: its
// circle (the first edge's, its axis along the profile's normal) when so.
bool wholeCircle(const RevolvedProfile& profile, gp_Circ& whole) {
    if (!BRep_Tool::IsClosed(profile.wire)) return false;
    int count = 0;
    double span = 0.0;
    for (TopExp_Explorer e(profile.wire, TopAbs_EDGE); e.More(); e.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
        if (curve.GetType() != GeomAbs_Circle) return false;
        const gp_Circ circle = curve.Circle();
        if (count > 0 && (!circle.Location().IsEqual(whole.Location(), resabs) ||
                          std::fabs(circle.Radius() - whole.Radius()) > resabs ||
                          !circle.Axis().IsParallel(whole.Axis(), 1e-9)))
            return false;
        if (count++ == 0) whole = circle;
        span += curve.LastParameter() - curve.FirstParameter();
    }
    if (count == 0 || std::fabs(span - kTwoPi) > 1e-9 || whole.Radius() <= resabs) return false;
    if (!whole.Axis().IsParallel(profile.ownAxis, 1e-9)) return false;
    whole.SetAxis(gp_Ax1(whole.Location(), profile.ownAxis.Direction()));
    return true;
}

// A revolution whose profile grows and twists on the way: a skin through profile sections
// placed along the turn, each offset outward by its share of the draft and turned about the
// profile's own centre and normal by its share of the twist. A whole circle grows as the circle
// of the grown radius (the kernel's offset, which works through the wire's medial axis, reads
// a null bisector for a circle and crashes). False when the draft shrinks a circle to nothing.
bool loftedRevolution(const RevolvedProfile& profile, const gp_Ax1& axis, double angle,
                      double draft, double twist, TopoDS_Shape& result) {
    const TopoDS_Wire& wire = profile.wire;
    gp_Circ circle;
    const bool round = wholeCircle(profile, circle);
    if (round && circle.Radius() + std::min(draft, 0.0) <= resabs) return false;
    const int sections =
        std::max(3, static_cast<int>(std::ceil(std::fabs(angle) / (M_PI / 8))) + 1);
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-6);
    loft.CheckCompatibility(Standard_False);
    for (int i = 0; i < sections; ++i) {
        double f = static_cast<double>(i) / (sections - 1);
        TopoDS_Wire section = wire;
        if (round) {
            gp_Circ grown = circle;
            grown.SetRadius(circle.Radius() + draft * f);
            BRepBuilderAPI_MakeEdge edge(grown);
            if (!edge.IsDone()) return false;
            section = BRepBuilderAPI_MakeWire(edge.Edge()).Wire();
        } else if (std::fabs(draft * f) > resabs) {
            BRepOffsetAPI_MakeOffset offset(wire, GeomAbs_Intersection);
            offset.Perform(draft * f);
            if (!offset.IsDone()) return false;
            TopExp_Explorer w(offset.Shape(), TopAbs_WIRE);
            if (!w.More()) return false;
            section = TopoDS::Wire(w.Current());
        }
        gp_Trsf turn, place;
        turn.SetRotation(profile.ownAxis, twist * f);
        place.SetRotation(axis, angle * f);
        section =
            TopoDS::Wire(BRepBuilderAPI_Transform(section, place * turn, Standard_True).Shape());
        loft.AddWire(section);
    }
    loft.Build();
    if (!loft.IsDone()) return false;
    result = loft.Shape();
    return true;
}

// The sections of a skin: the one wire of each of the count bodies, in order, and the first
// again at the end of a closed skin; allClosed says whether every section is a closed wire.
// False for fewer than two bodies or more than the kernel takes, a missing body, or a body
// holding no wire or more than one.
bool skinSectionsOf(int count, BODY* const wires[], bool closed, std::vector<TopoDS_Wire>& sections,
                    bool& allClosed) {
    if (count < 2 || count > max_skin_wires || !wires) return false;
    sections.clear();
    allClosed = true;
    for (int i = 0; i < count; ++i) {
        if (!wires[i]) return false;
        std::vector<TopoDS_Wire> found = sk::wiresOf(wires[i]->rep().shape);
        if (found.size() != 1) return false;
        allClosed = allClosed && BRep_Tool::IsClosed(found.front());
        sections.push_back(found.front());
    }
    if (closed) sections.push_back(sections.front());
    return true;
}

} // namespace

outcome api_sweep_with_options(ENTITY* profile, const ZkGeVector3d& vector,
                               const sweep_options* options, BODY*& new_body) {
    new_body = nullptr;
    return api_guarded([&] {
        TopoDS_Shape shape;
        if (!sk::finite(vector, options, sk::length(vector))) return kFailed;
        if (sk::length(vector) < resabs) return kFailed;
        if (!profileOf(profile, options ? options->solid() : true, shape)) return kFailed;
        BRepPrimAPI_MakePrism prism(shape, sk::vec(vector), Standard_True);
        if (!prism.IsDone()) return kFailed;
        return placeResult(profile, prism.Shape(), new_body);
    });
}

outcome api_sweep_with_options(ENTITY* profile, const ZkGePoint3d& root, const ZkGeVector3d& axis,
                               const sweep_options* options, BODY*& new_body) {
    new_body = nullptr;
    return api_guarded([&] {
        sweep_options defaults;
        const sweep_options& opts = options ? *options : defaults;
        TopoDS_Shape shape;
        if (!sk::finite(root, axis, options, sk::length(axis))) return kFailed;
        if (sk::length(axis) < resabs) return kFailed;
        if (std::fabs(opts.sweep_angle()) < 1e-9) return kFailed;
        if (!profileOf(profile, opts.solid(), shape)) return kFailed;
        gp_Ax1 ax(sk::pnt(root), gp_Dir(sk::vec(axis)));
        double angle = std::max(-kTwoPi, std::min(kTwoPi, opts.sweep_angle()));
        const double draft = opts.end_draft_dist();
        double twist = opts.twist_angle();
        if (std::fabs(draft) > resabs || std::fabs(twist) > 1e-9) {
            RevolvedProfile revolved;
            if (!revolvedProfileOf(shape, revolved)) return kFailed;
            // A whole circle turned about its own centre is the same circle: its twist changes
            // nothing (without a draft the revolution is the plain one below).
            gp_Circ circle;
            if (wholeCircle(revolved, circle)) twist = 0.0;
        }
        if (std::fabs(draft) > resabs || std::fabs(twist) > 1e-9) {
            RevolvedProfile revolved;
            if (!revolvedProfileOf(shape, revolved)) return kFailed;
            TopoDS_Shape tapered;
            if (std::fabs(twist) <= 1e-9 && taperedRevolution(revolved, ax, angle, draft, tapered))
                return placeResult(profile, tapered, new_body);
            TopoDS_Shape lofted;
            if (!loftedRevolution(revolved, ax, angle, draft, twist, lofted)) return kFailed;
            const bool fullTurn = std::fabs(angle) >= kTwoPi - 1e-9;
            return placeResult(profile, lofted, new_body,
                               fullTurn ? Orientation::check : Orientation::kernels);
        }
        BRepPrimAPI_MakeRevol revol(withOutwardCircles(shape, ax), ax, angle, Standard_True);
        if (!revol.IsDone()) return kFailed;
        return placeResult(profile, revol.Shape(), new_body);
    });
}

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* options,
                               BODY*& new_body) {
    new_body = nullptr;
    return api_guarded([&] {
        TopoDS_Shape shape;
        TopoDS_Wire spine;
        if (!sk::finite(options)) return kFailed;
        if (!pathWireOf(path, spine)) return kFailed;
        if (!profileOf(profile, options ? options->solid() : true, shape)) return kFailed;
        TopoDS_Shape swept;
        if (!sweepAlong(spine, shape, swept)) return kFailed;
        return placeResult(profile, swept, new_body);
    });
}

outcome api_sw_wire_axis_sol(BODY* wire, const ZkGePoint3d& root, const ZkGeVector3d& axis,
                             double angle, int, double draft_angle, int) {
    if (!sk::finite(angle, draft_angle) || std::fabs(draft_angle) > 1e-12)
        return api_guarded([] { return kFailed; });
    sweep_options options;
    options.set_sweep_angle(angle);
    BODY* unused = nullptr;
    return api_sweep_with_options(wire, root, axis, &options, unused);
}

outcome api_rsw_face_vec(FACE* face, int, const ZkGeVector3d& vector,
                         const sweep_options* options) {
    if (!face || !face->owner()) return api_guarded([] { return kFailed; });
    BODY* unused = nullptr;
    return api_sweep_with_options(face, vector, options, unused);
}

outcome api_sw_face_norm(FACE* face, int, double distance, double draft_angle, int) {
    return api_guarded([&] {
        if (!face || !face->owner() || !sk::finite(distance, draft_angle)) return kFailed;
        if (std::fabs(draft_angle) > 1e-12 || std::fabs(distance) < resabs) return kFailed;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face->rep().shape, props);
        ZkGeVector3d normal;
        if (!face->normal_at(sk::point(props.CentreOfMass()), normal)) return kFailed;
        BRepPrimAPI_MakePrism prism(face->rep().shape, sk::vec(normal) * distance, Standard_True);
        if (!prism.IsDone()) return kFailed;
        BODY* unused = nullptr;
        return placeResult(face, prism.Shape(), unused);
    });
}

outcome api_sw_face_wire(FACE* face, int, const BODY* path, double draft_angle, int) {
    return api_guarded([&] {
        if (!face || !face->owner() || !sk::finite(draft_angle)) return kFailed;
        if (std::fabs(draft_angle) > 1e-12) return kFailed;
        TopoDS_Wire spine;
        if (!pathWireOf(path, spine)) return kFailed;
        TopoDS_Shape swept;
        if (!sweepAlong(spine, face->rep().shape, swept)) return kFailed;
        BODY* unused = nullptr;
        return placeResult(face, swept, unused);
    });
}

outcome api_skin_wires(int count, BODY* const wires[], BODY*& body, const skin_options* options) {
    body = nullptr;
    return api_guarded([&] {
        skin_options defaults;
        const skin_options& opts = options ? *options : defaults;
        std::vector<TopoDS_Wire> sections;
        bool allClosed = true;
        if (!skinSectionsOf(count, wires, opts.closed, sections, allClosed)) return kFailed;
        BRepOffsetAPI_ThruSections loft(opts.solid && allClosed, Standard_False, 1e-6);
        loft.CheckCompatibility(opts.align);
        if (opts.perpendicular || opts.arc_length) loft.SetSmoothing(Standard_True);
        for (const TopoDS_Wire& w : sections)
            loft.AddWire(w);
        loft.Build();
        if (!loft.IsDone()) return kFailed;
        // A closed skin has no end caps: the kernel leaves its solid as the sections ran.
        body = sk::newBody(opts.closed ? sk::orientSolids(loft.Shape()) : loft.Shape());
        return outcome();
    });
}

outcome api_skin_wires(int count, BODY* const wires[], BODY*& body, bool arc_length, bool no_twist,
                       bool align, bool perpendicular, bool simplify, bool closed) {
    skin_options options;
    options.arc_length = arc_length;
    options.no_twist = no_twist;
    options.align = align;
    options.perpendicular = perpendicular;
    options.simplify = simplify;
    options.closed = closed;
    return api_skin_wires(count, wires, body, &options);
}

outcome api_skin_wires(int count, BODY* const wires[], const BODY* path, BODY*& body,
                       const skin_options* options) {
    body = nullptr;
    return api_guarded([&] {
        skin_options defaults;
        const skin_options& opts = options ? *options : defaults;
        TopoDS_Wire spine;
        if (!pathWireOf(path, spine) || hasCorners(spine)) return kFailed;
        TopoDS_Vertex first, last;
        TopExp::Vertices(spine, first, last);
        if (first.IsNull() || last.IsNull()) return kFailed;
        std::vector<TopoDS_Wire> sections;
        bool allClosed = true;
        if (!skinSectionsOf(count, wires, opts.closed, sections, allClosed)) return kFailed;
        BRepOffsetAPI_MakePipeShell pipe(spine);
        pipe.SetMode(Standard_False); // corrected Frenet: the sections turn with the path
        {
            // The surfaces are fitted to a tolerance that follows the smallest section's size:
            // the default 1e-4 is 1.4% of a section 0.007 across, and a bend 0.1 in radius with
            // such sections came out 0.25% larger than its closed-form volume.
            double size = 1.0;
            for (const TopoDS_Wire& section : sections) {
                Bnd_Box box;
                BRepBndLib::Add(section, box);
                if (box.IsVoid()) continue;
                double x0, y0, z0, x1, y1, z1;
                box.Get(x0, y0, z0, x1, y1, z1);
                size = std::min(size, std::max({x1 - x0, y1 - y0, z1 - z0}));
            }
            pipe.SetTolerance(std::clamp(1e-4 * size, 1e-7, 1e-4));
        }
        for (size_t i = 0; i < sections.size(); ++i) {
            if (i == 0)
                pipe.Add(sections[i], first, Standard_False, Standard_False);
            else if (i + 1 == sections.size())
                pipe.Add(sections[i], last, Standard_False, Standard_False);
            else
                pipe.Add(sections[i], Standard_False, Standard_False);
        }
        pipe.Build();
        if (!pipe.IsDone()) return kFailed;
        const bool solid = opts.solid && allClosed;
        if (solid && !pipe.MakeSolid()) return kFailed;
        // Round one arc the pipe shell's solid comes out the right way whichever way the sections
        // run and the arc turns (as the tapered revolution's does); along any other path it is
        // not oriented from its sections and is checked, as a mitred pipe's is.
        const bool oriented = !solid || isOneArc(spine);
        body = sk::newBody(oriented ? pipe.Shape() : sk::orientSolids(pipe.Shape()));
        return outcome();
    });
}

namespace sk {

std::vector<TopoDS_Wire> wiresOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer w(shape, TopAbs_WIRE, TopAbs_FACE); w.More(); w.Next())
        wires.push_back(TopoDS::Wire(w.Current()));
    Handle(TopTools_HSequenceOfShape) loose = new TopTools_HSequenceOfShape();
    for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_WIRE); e.More(); e.Next())
        loose->Append(e.Current());
    if (!loose->IsEmpty()) {
        Handle(TopTools_HSequenceOfShape) joined;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loose, 1e-6, Standard_False, joined);
        for (int i = 1; i <= joined->Length(); ++i)
            wires.push_back(TopoDS::Wire(joined->Value(i)));
    }
    return wires;
}

} // namespace sk
