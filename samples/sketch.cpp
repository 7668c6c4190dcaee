// The Zelcor45 sketch sample: a constrained, dimensioned rectangle on a work plane, solved, its
// profile extruded into a solid.

#include "kit.h"
#include "samples.h"

#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/lineseg2d.h"

#include <tuple>
#include <vector>

SampleSketch sampleBuildSketch(ZkDbDatabase* db) {
    return sampleBuildSketch(db, ZkGeMatrix3d::kIdentity);
}

SampleSketch sampleBuildSketch(ZkDbDatabase* db, const ZkGeMatrix3d& place) {
    SampleSketch out;
    // Texts sized to the sketch: the dimensions' (their style's sizes times the overall scale)
    // and the work plane's name about a twentieth of the sketch's depth.
    ZkDbDimStyleData dims = db->dimstyleData();
    dims.dimscale = kSampleSketchTextHeight / dims.dimtxt;
    sampleCheck(db->setDimstyleData(dims), "dimension sizes");
    sampleCheck(db->setTextsize(kSampleSketchTextHeight), "text size");
    auto* plane = new TevbDbColWorkPlane;
    if (place.isEqualTo(ZkGeMatrix3d::kIdentity))
        plane->setPlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis);
    else
        plane->setMatrix(place);
    // The plane's outline frames the sketch with a margin, rather than the default square (its
    // corners in the world, where the plane places them).
    const double m = kSampleSketchMargin;
    sampleCheck(
        plane->setCorners({place * ZkGePoint3d(-m, -m, 0),
                           place * ZkGePoint3d(kSampleSketchWidth + m, -m, 0),
                           place * ZkGePoint3d(kSampleSketchWidth + m, kSampleSketchDepth + m, 0),
                           place * ZkGePoint3d(-m, kSampleSketchDepth + m, 0)}),
        "work plane outline");
    out.plane = sampleAppend(db, plane);
    // Drawn roughly, as a hand would: the solve squares the corners and sets the sizes.
    const ZkGePoint2d start[4] = {{0, 0}, {36, 0}, {38, 22}, {-1, 27}};
    ZkDbObjectId corner[4], side[4];
    std::vector<ZkDbObjectId> all;
    for (int i = 0; i < 4; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(start[i]);
        corner[i] = sampleAppend(db, p);
        all.push_back(corner[i]);
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(start[i], start[(i + 1) % 4]));
        l->setPointIds(corner[i], corner[(i + 1) % 4]);
        side[i] = sampleAppend(db, l);
        all.push_back(side[i]);
    }
    // Each side's ends on its corners, the sides square to each other.
    for (int i = 0; i < 4; ++i)
        for (const ZkDbObjectId& point : {corner[i], corner[(i + 1) % 4]}) {
            auto* c = new TevbDbColConCoincident;
            c->setGeometry1(point);
            c->setGeometry2(side[i]);
            all.push_back(sampleAppend(db, c));
        }
    for (int i = 0; i < 3; ++i) {
        auto* c = new TevbDbColConPerpendicular;
        c->setGeometry1(side[i]);
        c->setGeometry2(side[i + 1]);
        all.push_back(sampleAppend(db, c));
    }
    // The width and the depth, their dimension lines in the margin below and to the right.
    const double half = kSampleSketchMargin / 2;
    for (auto [a, b, value, at] :
         {std::tuple{corner[0], corner[1], kSampleSketchWidth,
                     ZkGePoint2d(kSampleSketchWidth / 2, -half)},
          std::tuple{corner[1], corner[2], kSampleSketchDepth,
                     ZkGePoint2d(kSampleSketchWidth + half, kSampleSketchDepth / 2)}}) {
        auto* dim = new TevbDbColDimDistance;
        dim->setGeometry1(a);
        dim->setGeometry2(b);
        dim->setValue(value);
        sampleCheck(dim->setPlacementPoint(at), "dimension place");
        all.push_back(sampleAppend(db, dim));
    }
    out.dimensions = {all.end()[-2], all.end()[-1]};
    // The first corner and the first side stay where they are drawn.
    for (const ZkDbObjectId& id : {corner[0], side[0]}) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        if (g) g->setFixed(true);
    }
    sampleCheck(tevbAssignToWorkPlane(all, out.plane), "sketch on its plane");
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(out.plane, ZkDb::kForWrite);
        if (p) p->solve(true);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(out.plane);
    out.profile = sampleAppend(db, profile);
    sampleCheck(tevbAddToProfile({side, side + 4}, out.profile), "sketch profile");
    auto* extrusion = new TevbDbColModExtrusion;
    extrusion->setProfileId(out.profile);
    extrusion->setLength(kSampleSketchHeight);
    out.extrusion = sampleAppend(db, extrusion);
    out.corners.assign(corner, corner + 4);
    out.sides.assign(side, side + 4);
    return out;
}
