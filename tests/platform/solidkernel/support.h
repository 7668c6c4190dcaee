#pragma once

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"
#include "solidkernel/transf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Bodies in tests are held by a deleter so that a failing assertion leaks nothing.
struct BodyDeleter {
    void operator()(BODY* body) const { api_del_entity(body); }
};
using BodyPtr = std::unique_ptr<BODY, BodyDeleter>;

inline double volumeOf(const BODY* body) {
    double volume = -1.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    outcome result = api_body_mass_pr(body, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), 0, 0.1, volume,
                                      centroid, accuracy);
    EXPECT_TRUE(result.ok());
    return volume;
}

inline BodyPtr makeBlock(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    return BodyPtr(body);
}

inline void expectPoint(const ZkGePoint3d& actual, const ZkGePoint3d& expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A closed polyline wire through the corners of an axis-aligned rectangle in the plane z = z0.
inline BodyPtr rectangleWire(double x0, double y0, double x1, double y1, double z0 = 0.0) {
    const ZkGePoint3d corners[] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, true, 4, corners, wire).ok());
    return BodyPtr(wire);
}

inline BodyPtr circleWire(const ZkGePoint3d& centre, double radius) {
    EDGE* edge = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(centre, ZkGeVector3d(0, 0, 1), ZkGeVector3d(radius, 0, 0), 1.0,
                                  0.0, 2 * M_PI, edge)
                    .ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &edge, wire).ok());
    return BodyPtr(wire);
}

// A run along an arc: a tube of radius minor round the Y axis at distance major, from the X axis
// through angle (either way; a whole turn is a ring), then carried by placed.
struct ArcTube {
    double major = 5, minor = 0.5, angle = M_PI / 3;
    transf placed;

    BodyPtr make() const {
        BodyPtr body = circleWire({major, 0, 0}, minor);
        sweep_options options;
        options.set_sweep_angle(angle);
        BODY* none = nullptr;
        EXPECT_TRUE(
            api_sweep_with_options(body.get(), ZkGePoint3d(), ZkGeVector3d(0, 1, 0), &options, none)
                .ok());
        EXPECT_TRUE(api_apply_transf(body.get(), placed).ok());
        return body;
    }
    // The unit normal of the tube at p (a point on it, the tube carried by more after placed).
    ZkGeVector3d normalAt(const ZkGePoint3d& p, const transf& more = transf()) const {
        const transf all = placed * more;
        const ZkGePoint3d centre = all.apply(ZkGePoint3d(0, 0, 0));
        const ZkGeVector3d axis = all.apply(ZkGeVector3d(0, 1, 0)).normal();
        const ZkGeVector3d off = p - centre;
        const ZkGeVector3d radial = (off - axis * off.dotProduct(axis)).normal();
        return (off - radial * major).normal();
    }
};

// Each silhouette piece of every face of body seen along view, faceted to 1e-3, handed to piece
// as its points; the edges are deleted after.
inline void forEachSilhouettePiece(
    BODY* body, const ZkGeVector3d& view,
    const std::function<void(const std::vector<ZkGePoint3d>&)>& piece) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(body, faces).ok());
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY_LIST edges;
        EXPECT_TRUE(api_silhouette_edges(static_cast<FACE*>(faces[i]), nullptr, {0, 0, 0},
                                         ZkGePoint3d::kOrigin + view, 0, edges)
                        .ok());
        for (int k = 0; k < edges.count(); ++k) {
            auto* e = static_cast<EDGE*>(edges[k]);
            std::vector<ZkGePoint3d> points(2000);
            std::vector<double> params(2000);
            int count = 0;
            EXPECT_TRUE(api_facet_curve(*e->geometry(), e->start_param(), e->end_param(), 1e-3,
                                        2000, count, points.data(), params.data())
                            .ok());
            points.resize(static_cast<size_t>(std::max(count, 0)));
            piece(points);
            api_del_entity(e);
        }
    }
}
