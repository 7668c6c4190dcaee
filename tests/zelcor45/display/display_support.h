#pragma once

#include "../objects/objects_support.h"
#include "recording_stream.h"
#include "samples/colbuild.h"
#include "zelcor45/display/disprep.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"

#include <memory>

// Runs one representation's draw bracket over a stream drawing the object id (opened for read
// for the bracket): begin's status and draw's answer (false when begin refused).
struct Bracket {
    Zkad::ErrorStatus begin = Zkad::eOk;
    bool drew = false;
};
inline Bracket drawThrough(TevbColDispRep& rep, TevStreamZkad& stream, const ZkDbObjectId& id) {
    Bracket b;
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) {
        b.begin = Zkad::eNullObjectId;
        return b;
    }
    stream.setDrawnObject(obj);
    std::unique_ptr<ZkRxObject> made(rep.getDrawDataClass()->create());
    auto* data = static_cast<TevDispRepTData*>(made.get());
    b.begin = rep.beginDraw(&stream, data);
    b.drew = rep.draw(&stream, data);
    rep.endDraw(&stream, data);
    stream.setDrawnObject(nullptr);
    obj->close();
    return b;
}

using GiStream = RecordingStream<TevStreamZkGi>;
using PlainStream = RecordingStream<TevStreamZkad>;
using NoMarkerStream = RecordingStream<TevStreamNoMarker>;
using NoDimensionStream = RecordingStream<TevStreamNoDimension>;

// The lines of a log that start with a prefix.
inline std::vector<std::string> linesStarting(const std::vector<std::string>& log,
                                              const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// A new distance dimension between a and b of the value, named, its dimension line through at
// (in its work plane's coordinates); not yet in a drawing.
inline TevbDbColDimDistance* newDistanceDimension(const ZkDbObjectId& a, const ZkDbObjectId& b,
                                                  double value, const char* name,
                                                  const ZkGePoint2d& at) {
    auto* dim = new TevbDbColDimDistance;
    dim->setGeometry1(a);
    dim->setGeometry2(b);
    dim->setValue(value);
    dim->setParameterName(name);
    dim->setPlacementPoint(at);
    return dim;
}

// A 6 x 4 rectangle solved on a work plane from corners drawn off the mark, its width and
// height named dimensions, and its profile extruded by 3 (unless withSolid is clear); in model
// space or, with owner given, in that block, on a plane placed (and its name located) as placement
// says.
struct SolvedBox {
    ZkDbObjectId plane, profile, extrusion, width, height;
};

inline SolvedBox addSolvedBox(TestDrawing& d, const ZkDbObjectId& owner = ZkDbObjectId(),
                              const ZkGeMatrix3d& placement = ZkGeMatrix3d::kIdentity,
                              bool withSolid = true) {
    const SampleColBuilder build{[&](ZkDbEntity* e) {
                                     return owner.isNull() ? d.appendToModelSpace(e)
                                                           : d.appendToBlock(owner, e);
                                 },
                                 [](Zkad::ErrorStatus es, const char* what) {
                                     EXPECT_EQ(es, Zkad::eOk) << what;
                                     return es == Zkad::eOk;
                                 }};
    auto pair = [&](auto* c, const ZkDbObjectId& a, const ZkDbObjectId& b) {
        c->setGeometry1(a);
        c->setGeometry2(b);
        return build.append(c);
    };
    SolvedBox s;
    auto* plane = new TevbDbColWorkPlane;
    plane->setParameterName("Base");
    plane->setMatrix(placement);
    plane->getImpForWrite()->setLocation(placement * ZkGePoint3d::kOrigin);
    s.plane = build.append(plane);
    const ZkGePoint2d start[4] = {{0, 0}, {5, 0}, {7, 3}, {-1, 5}};
    ZkDbObjectId corner[4], side[4];
    for (int i = 0; i < 4; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(start[i]);
        corner[i] = build.append(p);
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(start[i], start[(i + 1) % 4]));
        side[i] = build.append(l);
        ZkDbObjectPointer<TevbDbColLine2d> open(side[i], ZkDb::kForWrite);
        open->setPointIds(corner[i], corner[(i + 1) % 4]);
    }
    std::vector<ZkDbObjectId> all(corner, corner + 4);
    all.insert(all.end(), side, side + 4);
    for (int i = 0; i < 4; ++i) {
        all.push_back(pair(new TevbDbColConCoincident, corner[i], side[i]));
        all.push_back(pair(new TevbDbColConCoincident, corner[(i + 1) % 4], side[i]));
    }
    for (int i = 0; i < 3; ++i)
        all.push_back(pair(new TevbDbColConPerpendicular, side[i], side[i + 1]));
    auto distance = [&](const ZkDbObjectId& a, const ZkDbObjectId& b, double value,
                        const char* name, const ZkGePoint2d& at) {
        return build.append(newDistanceDimension(a, b, value, name, at));
    };
    s.width = distance(corner[0], corner[1], 6.0, "width", {3, -1.5});
    s.height = distance(corner[1], corner[2], 4.0, "height", {7.5, 2});
    all.push_back(s.width);
    all.push_back(s.height);
    for (const ZkDbObjectId& id : {corner[0], side[0]}) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        g->setFixed(true);
    }
    EXPECT_EQ(tevbAssignToWorkPlane(all, s.plane), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(s.plane, ZkDb::kForWrite);
        p->solve(true);
        std::vector<ZkGePoint3d> outline{{-2, -3, 0}, {9, -3, 0}, {9, 6, 0}, {-2, 6, 0}};
        for (ZkGePoint3d& q : outline)
            q.transformBy(placement);
        p->setCorners(outline);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(s.plane);
    s.profile = build.append(profile);
    EXPECT_EQ(tevbAddToProfile({side, side + 4}, s.profile), Zkad::eOk);
    if (withSolid) s.extrusion = build.extrusion(s.profile, 3.0);
    return s;
}
