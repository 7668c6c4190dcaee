#pragma once

// Zelcor45 parametric content built through the module's own API: work planes placed by a
// matrix, lines and arcs on a plane, rectangles whose sides end on corner points gathered into a
// profile, extrusions. The structure sample (families.cpp) and the modifier tests build with it;
// each gives how it appends an entity to model space and how it reports a refused step. Written
// in this header so that a test program that links no sample library can build with it too.

#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"

#include <functional>
#include <vector>

class ZkDbEntity;

struct SampleColBuilder {
    // Appends the entity to model space and closes it; the null id when refused.
    std::function<ZkDbObjectId(ZkDbEntity*)> append;
    // Reports a refused step; true when the step went through.
    std::function<bool(Zkad::ErrorStatus, const char*)> check;

    ZkDbObjectId plane(const ZkGeMatrix3d& placement) const {
        auto* plane = new TevbDbColWorkPlane;
        plane->setMatrix(placement);
        return append(plane);
    }

    // The geometry on the plane, appended.
    ZkDbObjectId onPlane(TevbDbColGeometry* g, const ZkDbObjectId& plane) const {
        g->setWorkPlaneId(plane);
        return append(g);
    }

    ZkDbObjectId line(const ZkDbObjectId& plane, const ZkGePoint2d& from,
                      const ZkGePoint2d& to) const {
        auto* line = new TevbDbColLine2d;
        line->setSegment(ZkGeLineSeg2d(from, to));
        return onPlane(line, plane);
    }

    // The counter-clockwise arc about centre from angle a0 to a1 (radians). An arc is open once
    // its ends are points: the two points come first.
    ZkDbObjectId arc(const ZkDbObjectId& plane, const ZkGePoint2d& centre, double radius, double a0,
                     double a1) const {
        const ZkGeCircArc2d shape(centre, radius, a0, a1);
        ZkDbObjectId ends[2];
        const ZkGePoint2d at[2] = {shape.startPoint(), shape.endPoint()};
        for (int i = 0; i < 2; ++i) {
            auto* point = new TevbDbColPoint2d;
            point->setPoint(at[i]);
            ends[i] = onPlane(point, plane);
        }
        auto* arc = new TevbDbColCircArc2d;
        arc->setArc(shape);
        arc->setStartPointId(ends[0]);
        arc->setEndPointId(ends[1]);
        return onPlane(arc, plane);
    }

    // The profile of the rectangle from corner to corner + (width, height) on the plane: four
    // corner points, then four sides (a side is part of an outline once its ends are points).
    ZkDbObjectId rectangle(const ZkDbObjectId& plane, const ZkGePoint2d& corner, double width,
                           double height) const {
        const ZkGePoint2d p[4] = {corner, corner + ZkGeVector2d(width, 0),
                                  corner + ZkGeVector2d(width, height),
                                  corner + ZkGeVector2d(0, height)};
        ZkDbObjectId corners[4];
        for (int i = 0; i < 4; ++i) {
            auto* point = new TevbDbColPoint2d;
            point->setPoint(p[i]);
            corners[i] = onPlane(point, plane);
        }
        std::vector<ZkDbObjectId> sides;
        for (int i = 0; i < 4; ++i) {
            auto* side = new TevbDbColLine2d;
            side->setSegment(ZkGeLineSeg2d(p[i], p[(i + 1) % 4]));
            side->setPointIds(corners[i], corners[(i + 1) % 4]);
            sides.push_back(onPlane(side, plane));
        }
        auto* profile = new TevbDbColProfile;
        profile->setWorkPlaneId(plane);
        const ZkDbObjectId id = append(profile);
        check(tevbAddToProfile(sides, id), "rectangle profile");
        return id;
    }

    ZkDbObjectId extrusion(const ZkDbObjectId& profile, double length) const {
        auto* e = new TevbDbColModExtrusion;
        e->setProfileId(profile);
        e->setLength(length);
        return append(e);
    }
};
