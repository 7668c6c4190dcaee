// Sweeps through the solid facade against OpenCASCADE's own call for the same body: a profile
// wire is built, covered and swept along a vector, about an axis (also tapering on the way) or
// along a path, and the result is dropped. Both sides build the same profile and path the same
// way, and each case prints the volumes both sides made (outside the timing): a row whose bodies
// differ is marked, since it compares no like work. The ratio is what the facade adds (its entity
// objects, its checks and its orientation handling). The facade's bodies are measured on the
// shapes they hold (the facade's internal header), the same way as the references' shapes.
//
// The references: a prism, a revolution, a pipe along the arc; along the polyline the pipe shell
// with right-cornered transitions, which mitres the stretches as the facade does; a taper about
// an axis the pipe shell along the arc the profile's centre runs, scaled by a linear law; a
// rectangle tapering in one direction along an arc the pipe shell given its two end sections.
//
// Run by hand from a Release build: build-rel/bench/sweep_bench

#include "benchutil.h"

#include "solidkernel/api.h"
#include "solidkernel/internal.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Law_Linear.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// --- Profiles: each side builds the same closed wire ------------------------------------------

struct Profile {
    const char* name;
    std::vector<ZkGePoint3d> corners; // a closed polygon; empty for the circle
    double radius = 0.0;              // the circle's radius, centred at the origin in z = 0
};

BODY* facadeProfile(const Profile& p) {
    BODY* wire = nullptr;
    if (p.corners.empty()) {
        EDGE* edge = nullptr;
        if (!api_mk_ed_ellipse(ZkGePoint3d(), ZkGeVector3d(0, 0, 1), ZkGeVector3d(p.radius, 0, 0),
                               1.0, 0.0, kTwoPi, edge)
                 .ok() ||
            !api_make_ewire(1, &edge, wire).ok())
            std::abort();
        return wire;
    }
    if (!api_build_wire(nullptr, true, static_cast<int>(p.corners.size()), p.corners.data(), wire)
             .ok())
        std::abort();
    return wire;
}

TopoDS_Face directProfile(const Profile& p) {
    TopoDS_Wire wire;
    if (p.corners.empty()) {
        Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp::Origin(), gp::DZ()), p.radius);
        TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle, 0.0, kTwoPi).Edge();
        wire = BRepBuilderAPI_MakeWire(edge).Wire();
    } else {
        BRepBuilderAPI_MakePolygon polygon;
        for (const ZkGePoint3d& c : p.corners)
            polygon.Add(gp_Pnt(c.x, c.y, c.z));
        polygon.Close();
        wire = polygon.Wire();
    }
    return BRepBuilderAPI_MakeFace(wire, Standard_True).Face();
}

// --- Paths: a polyline or an arc, built once per case -----------------------------------------

struct Path {
    const char* name;
    std::vector<ZkGePoint3d> points; // a polyline; empty for the arc
};

BODY* facadePath(const Path& p) {
    BODY* wire = nullptr;
    if (p.points.empty()) {
        // A quarter circle of radius 20 about (20, 0, 0) in the xz plane, leaving the origin
        // along +z.
        EDGE* arc = nullptr;
        if (!api_mk_ed_ellipse(ZkGePoint3d(20, 0, 0), ZkGeVector3d(0, 1, 0),
                               ZkGeVector3d(-20, 0, 0), 1.0, 0.0, kTwoPi / 4, arc)
                 .ok() ||
            !api_make_ewire(1, &arc, wire).ok())
            std::abort();
        return wire;
    }
    if (!api_make_wire(nullptr, static_cast<int>(p.points.size()), p.points.data(), wire).ok())
        std::abort();
    return wire;
}

TopoDS_Wire directPath(const Path& p) {
    if (p.points.empty()) {
        Handle(Geom_Circle) circle =
            new Geom_Circle(gp_Ax2(gp_Pnt(20, 0, 0), gp::DY(), -gp::DX()), 20.0);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle, 0.0, kTwoPi / 4).Edge())
            .Wire();
    }
    BRepBuilderAPI_MakePolygon polygon;
    for (const ZkGePoint3d& c : p.points)
        polygon.Add(gp_Pnt(c.x, c.y, c.z));
    return polygon.Wire();
}

// --- The cases --------------------------------------------------------------------------------

// One side of a case: builds its body and drops it, answering the body's volume when asked to
// measure it (the measuring is never timed).
using Side = std::function<double(bool measure)>;

// The volume of a shape, integrated finely: the kernel's quick rule is a percent out on the
// spline faces of a round section swept along a polyline, and its adaptive rule is no better
// than about 1e-5 when asked for 1e-6, so both sides are measured asking for 1e-9.
double shapeVolume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, 1e-9, Standard_True);
    return props.Mass();
}

// The facade's body is measured on the shape it holds, the same way as the reference's.
double facadeVolume(const BODY* body) {
    return shapeVolume(body->rep().shape);
}

// The facade's side: the profile's wire body swept by `sweep`, then measured and freed.
Side facadeSide(const Profile& p, const std::function<outcome(BODY*)>& sweep) {
    return [&p, sweep](bool measure) {
        BODY* wire = facadeProfile(p);
        if (!sweep(wire).ok()) std::abort();
        const double volume = measure ? facadeVolume(wire) : 0.0;
        api_del_entity(wire);
        return volume;
    };
}

// OpenCASCADE's side: the profile's face made into a shape by `sweep`, then measured.
Side directSide(const Profile& p, const std::function<TopoDS_Shape(const TopoDS_Face&)>& sweep) {
    return [&p, sweep](bool measure) {
        const TopoDS_Shape shape = sweep(directProfile(p));
        if (shape.IsNull()) std::abort();
        return measure ? shapeVolume(shape) : 0.0;
    };
}

int differing = 0;

void compare(const std::string& label, const Side& ours, const Side& reference) {
    // Warm both up once (measuring) so that first-use costs fall on neither side, then take
    // turns run by run, so that a busy machine's bursts fall on both sides alike; the lower
    // quartile of each side's runs counts (a loaded machine only ever adds time).
    const double ourVolume = ours(true), referenceVolume = reference(true);
    using Clock = std::chrono::steady_clock;
    auto once = [](const Side& side) {
        const auto t0 = Clock::now();
        side(false);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> ourRuns, referenceRuns;
    const auto start = Clock::now();
    while (ourRuns.size() < 20 ||
           (std::chrono::duration<double>(Clock::now() - start).count() < 1.0 &&
            ourRuns.size() < 2000)) {
        ourRuns.push_back(once(ours));
        referenceRuns.push_back(once(reference));
    }
    auto lowerQuartile = [](std::vector<double>& runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 4];
    };
    const double a = lowerQuartile(ourRuns), b = lowerQuartile(referenceRuns);
    const bool same = std::fabs(ourVolume - referenceVolume) <= 1e-6 * std::fabs(referenceVolume);
    if (!same) ++differing;
    std::printf("%-44s %14s | %14s | %6.2fx | %12.6f | %12.6f%s\n", label.c_str(),
                bench::formatSeconds(a).c_str(), bench::formatSeconds(b).c_str(), a / b, ourVolume,
                referenceVolume, same ? "" : "  BODIES DIFFER");
    std::fflush(stdout);
}

} // namespace

int main() {
    const std::vector<Profile> profiles = {
        {"rectangle", {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}}},
        {"rectangle reversed", {{-2, 1, 0}, {2, 1, 0}, {2, -1, 0}, {-2, -1, 0}}},
        {"L-section",
         {{-2, -2, 0}, {2, -2, 0}, {2, -1.5, 0}, {-1.5, -1.5, 0}, {-1.5, 2, 0}, {-2, 2, 0}}},
        {"circle", {}, 1.5},
    };
    // The sections a run tapers with: a square and a circle about their centres.
    const std::vector<Profile> tapering = {
        {"square", {{-1.5, -1.5, 0}, {1.5, -1.5, 0}, {1.5, 1.5, 0}, {-1.5, 1.5, 0}}},
        {"square reversed", {{-1.5, 1.5, 0}, {1.5, 1.5, 0}, {1.5, -1.5, 0}, {-1.5, -1.5, 0}}},
        {"circle", {}, 1.5},
    };
    const std::vector<Path> paths = {
        {"a polyline", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}}},
        {"an arc", {}},
    };

    std::printf("%-44s %14s | %14s | %7s | %12s | %12s\n", "sweep", "facade", "OpenCASCADE",
                "ratio", "volume", "its volume");

    for (const Profile& p : profiles) {
        compare(std::string("along a vector: ") + p.name,
                facadeSide(p,
                           [](BODY* wire) {
                               BODY* none = nullptr;
                               return api_sweep_with_options(wire, ZkGeVector3d(0.5, 0, 8), nullptr,
                                                             none);
                           }),
                directSide(p, [](const TopoDS_Face& face) {
                    BRepPrimAPI_MakePrism prism(face, gp_Vec(0.5, 0, 8), Standard_True);
                    return prism.IsDone() ? prism.Shape() : TopoDS_Shape();
                }));
    }
    // A run's body is swept where it is easy to build and then placed by a transform: turned
    // and moved, which keeps the solid the right way out with no check.
    const transf place =
        rotate_transf(0.7, ZkGeVector3d(1, 2, 3)) * translate_transf(ZkGeVector3d(100, -50, 20));
    gp_Trsf directPlace;
    directPlace.SetValues(place.element(0, 0), place.element(0, 1), place.element(0, 2),
                          place.element(0, 3), place.element(1, 0), place.element(1, 1),
                          place.element(1, 2), place.element(1, 3), place.element(2, 0),
                          place.element(2, 1), place.element(2, 2), place.element(2, 3));
    for (const Profile& p : profiles) {
        compare(std::string("along a vector, placed: ") + p.name,
                facadeSide(p,
                           [&](BODY* wire) {
                               BODY* none = nullptr;
                               outcome swept = api_sweep_with_options(wire, ZkGeVector3d(0.5, 0, 8),
                                                                      nullptr, none);
                               return swept.ok() ? api_apply_transf(wire, place) : swept;
                           }),
                directSide(p, [&](const TopoDS_Face& face) {
                    BRepPrimAPI_MakePrism prism(face, gp_Vec(0.5, 0, 8), Standard_True);
                    if (!prism.IsDone()) return TopoDS_Shape();
                    BRepBuilderAPI_Transform moved(prism.Shape(), directPlace, Standard_True);
                    return moved.IsDone() ? moved.Shape() : TopoDS_Shape();
                }));
    }
    const ZkGePoint3d axisRoot(5, 0, 0);
    const ZkGeVector3d axis(0, 1, 0);
    const double turn = kTwoPi / 3;
    // The facade's revolution of the profile a third of a turn about the axis, growing by the
    // draft on the way.
    auto revolve = [&](double draft) {
        return [&, draft](BODY* wire) {
            BODY* none = nullptr;
            sweep_options options;
            options.set_sweep_angle(turn);
            options.set_end_draft_dist(draft);
            return api_sweep_with_options(wire, axisRoot, axis, &options, none);
        };
    };
    for (const Profile& p : profiles) {
        compare(std::string("about an axis: ") + p.name,
                facadeSide(p, revolve(0.0)),
                directSide(p, [&](const TopoDS_Face& face) {
                    BRepPrimAPI_MakeRevol revol(face, gp_Ax1(gp_Pnt(5, 0, 0), gp::DY()), turn,
                                                Standard_True);
                    return revol.IsDone() ? revol.Shape() : TopoDS_Shape();
                }));
    }
    // Tapering about the axis: the profile grows by 0.5 on every side on the way. The profile's
    // centre (the origin) runs round the axis on a circle of radius 5.
    const double draft = 0.5;
    const TopoDS_Wire taperSpine = [&] {
        Handle(Geom_Circle) circle =
            new Geom_Circle(gp_Ax2(gp_Pnt(5, 0, 0), gp::DY(), -gp::DX()), 5.0);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle, 0.0, turn).Edge()).Wire();
    }();
    for (const Profile& p : tapering) {
        // The distance of the profile's edges from its centre, which the draft grows.
        const double reach = p.corners.empty() ? p.radius : std::fabs(p.corners.front().x);
        compare(std::string("tapering about an axis: ") + p.name,
                facadeSide(p, revolve(draft)),
                directSide(p, [&](const TopoDS_Face& face) {
                    BRepOffsetAPI_MakePipeShell pipe(taperSpine);
                    pipe.SetMode(gp::DY());
                    Handle(Law_Linear) law = new Law_Linear();
                    law->Set(0.0, 1.0, turn, (reach + draft) / reach);
                    pipe.SetLaw(BRepTools::OuterWire(face), law, Standard_False, Standard_False);
                    pipe.Build();
                    if (!pipe.IsDone() || !pipe.MakeSolid()) return TopoDS_Shape();
                    return pipe.Shape();
                }));
    }
    for (const Path& path : paths) {
        BODY* facadeSpine = facadePath(path);
        const TopoDS_Wire directSpine = directPath(path);
        const bool corners = !path.points.empty();
        for (const Profile& p : profiles) {
            compare(std::string("along ") + path.name + ": " + p.name,
                    facadeSide(p,
                               [&](BODY* wire) {
                                   BODY* none = nullptr;
                                   return api_sweep_with_options(wire, facadeSpine, nullptr, none);
                               }),
                    directSide(p, [&](const TopoDS_Face& face) {
                        if (corners) {
                            // Mitred at the corners, the section kept from spinning about the
                            // path.
                            BRepOffsetAPI_MakePipeShell pipe(directSpine);
                            pipe.SetMode(Standard_False);
                            pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
                            pipe.Add(BRepTools::OuterWire(face), Standard_False, Standard_False);
                            pipe.Build();
                            if (!pipe.IsDone() || !pipe.MakeSolid()) return TopoDS_Shape();
                            return pipe.Shape();
                        }
                        BRepOffsetAPI_MakePipe pipe(directSpine, face);
                        pipe.Build();
                        return pipe.IsDone() ? pipe.Shape() : TopoDS_Shape();
                    }));
        }
        api_del_entity(facadeSpine);
    }
    // A rectangle tapering in one direction only (20 x 10 to 12 x 10, the width radial in the
    // arc's plane) along the quarter arc of radius 20: the facade's skin along the arc through
    // the two sections against the pipe shell given the same two.
    {
        auto sectionAt = [](double f) {
            const double a = f * kTwoPi / 4, w = 20.0 + (12.0 - 20.0) * f, h = 10.0;
            const ZkGePoint3d at(20 - 20 * std::cos(a), 0, 20 * std::sin(a));
            const ZkGeVector3d radial(-std::cos(a), 0, std::sin(a)), across(0, 1, 0);
            return std::vector<ZkGePoint3d>{
                at - radial * (w / 2) - across * (h / 2), at + radial * (w / 2) - across * (h / 2),
                at + radial * (w / 2) + across * (h / 2), at - radial * (w / 2) + across * (h / 2)};
        };
        auto facadeSection = [](const std::vector<ZkGePoint3d>& corners) {
            BODY* wire = nullptr;
            if (!api_build_wire(nullptr, true, 4, corners.data(), wire).ok()) std::abort();
            return wire;
        };
        BODY* arcSpine = facadePath(Path{"an arc", {}});
        const TopoDS_Wire directSpine = directPath(Path{"an arc", {}});
        auto twoSections = [&](bool measure) {
            BODY* wires[] = {facadeSection(sectionAt(0)), facadeSection(sectionAt(1))};
            BODY* built = nullptr;
            if (!api_skin_wires(2, wires, arcSpine, built, nullptr).ok()) std::abort();
            const double volume = measure ? facadeVolume(built) : 0.0;
            for (BODY* w : wires)
                api_del_entity(w);
            api_del_entity(built);
            return volume;
        };
        auto directWire = [](const std::vector<ZkGePoint3d>& corners) {
            BRepBuilderAPI_MakePolygon polygon;
            for (const ZkGePoint3d& c : corners)
                polygon.Add(gp_Pnt(c.x, c.y, c.z));
            polygon.Close();
            return polygon.Wire();
        };
        auto pipeShell = [&](bool measure) {
            TopoDS_Vertex first, last;
            TopExp::Vertices(directSpine, first, last);
            BRepOffsetAPI_MakePipeShell pipe(directSpine);
            pipe.SetMode(Standard_False);
            pipe.Add(directWire(sectionAt(0)), first, Standard_False, Standard_False);
            pipe.Add(directWire(sectionAt(1)), last, Standard_False, Standard_False);
            pipe.Build();
            if (!pipe.IsDone() || !pipe.MakeSolid()) std::abort();
            return measure ? shapeVolume(pipe.Shape()) : 0.0;
        };
        compare("tapering along an arc: two sections", twoSections, pipeShell);
        api_del_entity(arcSpine);
    }
    if (differing) std::printf("%d case(s) built different bodies\n", differing);
    return differing ? 1 : 0;
}
