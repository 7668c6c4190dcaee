// Sweeps through the solid facade against the same OpenCASCADE calls made directly: a profile
// wire is built, covered and swept along a vector, about an axis or along a path, and the result
// is dropped. Both sides build the same profile and path the same way, so the ratio is what the
// facade adds (its entity objects, its checks and its orientation handling).
//
// Run by hand from a Release build: build-rel/bench/sweep_bench

#include "benchutil.h"

#include "solidkernel/api.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Geom_Circle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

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

void compare(const std::string& label, const std::function<void()>& ours,
             const std::function<void()>& reference) {
    // Warm both up once so that first-use costs fall on neither side, then take turns so that
    // a busy machine slows both alike; the best median of each side counts.
    ours();
    reference();
    double a = 1e9, b = 1e9;
    for (int round = 0; round < 5; ++round) {
        a = std::min(a, bench::medianSeconds(ours, 0.1, 10));
        b = std::min(b, bench::medianSeconds(reference, 0.1, 10));
    }
    bench::printRatio(label, a, b);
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
    const std::vector<Path> paths = {
        {"a polyline", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}}},
        {"an arc", {}},
    };

    std::printf("%-40s %14s | %14s | %7s\n", "sweep", "facade", "OpenCASCADE", "ratio");

    for (const Profile& p : profiles) {
        compare(
            std::string("along a vector: ") + p.name,
            [&] {
                BODY* wire = facadeProfile(p);
                BODY* none = nullptr;
                if (!api_sweep_with_options(wire, ZkGeVector3d(0.5, 0, 8), nullptr, none).ok())
                    std::abort();
                api_del_entity(wire);
            },
            [&] {
                TopoDS_Face face = directProfile(p);
                BRepPrimAPI_MakePrism prism(face, gp_Vec(0.5, 0, 8), Standard_True);
                if (!prism.IsDone() || prism.Shape().IsNull()) std::abort();
            });
    }
    for (const Profile& p : profiles) {
        compare(
            std::string("about an axis: ") + p.name,
            [&] {
                BODY* wire = facadeProfile(p);
                BODY* none = nullptr;
                sweep_options options;
                options.set_sweep_angle(kTwoPi / 3);
                if (!api_sweep_with_options(wire, ZkGePoint3d(5, 0, 0), ZkGeVector3d(0, 1, 0),
                                            &options, none)
                         .ok())
                    std::abort();
                api_del_entity(wire);
            },
            [&] {
                TopoDS_Face face = directProfile(p);
                BRepPrimAPI_MakeRevol revol(face, gp_Ax1(gp_Pnt(5, 0, 0), gp::DY()), kTwoPi / 3,
                                            Standard_True);
                if (!revol.IsDone() || revol.Shape().IsNull()) std::abort();
            });
    }
    for (const Path& path : paths) {
        BODY* facadeSpine = facadePath(path);
        const TopoDS_Wire directSpine = directPath(path);
        for (const Profile& p : profiles) {
            compare(
                std::string("along ") + path.name + ": " + p.name,
                [&] {
                    BODY* wire = facadeProfile(p);
                    BODY* none = nullptr;
                    if (!api_sweep_with_options(wire, facadeSpine, nullptr, none).ok())
                        std::abort();
                    api_del_entity(wire);
                },
                [&] {
                    TopoDS_Face face = directProfile(p);
                    BRepOffsetAPI_MakePipe pipe(directSpine, face);
                    pipe.Build();
                    if (!pipe.IsDone() || pipe.Shape().IsNull()) std::abort();
                });
        }
        api_del_entity(facadeSpine);
    }
    return 0;
}
