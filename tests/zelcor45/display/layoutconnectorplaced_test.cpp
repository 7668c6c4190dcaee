// Probe: layout data with an anchor among three layout points; a connector at either end of a
// path and on an extrusion whose plane is placed anywhere, its profile outline in the frame the
// connector's end gives.
#include "display_support.h"

#include "../objects/structure_support.h"
#include "tevdisplay/drawcontext.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/modpath.h"
#include "zk/db/database.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

namespace display_layoutconnectorplaced_test {

using namespace structure;

TEST(LayoutConnectorPlaced, AnAnchoredLayoutPointDrawsTwoCirclesAndTheSegmentsFollow) {
    ExtrudedRectangle d;
    d.drawing.db().setPdsize(0.2);
    const ZkDbObjectId id = d.drawing.appendToModelSpace(new TevbDbColLayoutData);
    std::vector<ZkGePoint3d> pts;
    {
        ZkDbObjectPointer<TevbDbColLayoutData> open(id, ZkDb::kForWrite);
        open->layoutPoints(pts);
        ASSERT_EQ(pts.size(), 3u) << "the centre, the axis's start and end";
        ASSERT_EQ(open->setAnchor(1), Zkad::eOk);
        ASSERT_EQ(open->setSegment1(1, 2), Zkad::eOk);
        ASSERT_EQ(open->setSegment3(0, 2), Zkad::eOk);
    }
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColLayoutData rep;
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    auto c = [](const ZkGePoint3d& p, const char* r) {
        return "circle " + GiStream::pt(p) + " r" + r;
    };
    const std::vector<std::string> want{
        "color+ 4",       "marker+ 1",      c(pts[0], "0.2"), "marker-",   "marker+ 2",
        c(pts[1], "0.3"), c(pts[1], "0.2"), "marker-",        "marker+ 3", c(pts[2], "0.2"),
        "marker-",        "marker+ 4",      "curve",          "marker-",   "marker+ 6",
        "curve",          "marker-",        "color-"};
    // The stream hands a circle on as a curve too: that echo is not the draw's own.
    std::vector<std::string> drawn;
    for (size_t i = 0; i < s.log.size(); ++i)
        if (!(s.log[i] == "curve" && i > 0 && s.log[i - 1].compare(0, 6, "circle") == 0))
            drawn.push_back(s.log[i]);
    EXPECT_EQ(drawn, want);
}

namespace {

// The outline's world points of the connector's draw, and its location and direction.
struct ConnectorDrawn {
    std::vector<ZkGePoint3d> outline;
    ZkGePoint3d at;
    ZkGeVector3d direction;
};

ConnectorDrawn drawConnector(TestDrawing& drawing, const ZkDbObjectId& modifier, int end) {
    auto* connector = new TevbDbColConnector;
    const ZkDbObjectId id = drawing.appendToModelSpace(connector);
    ConnectorDrawn out;
    {
        ZkDbObjectPointer<TevbDbColConnector> open(id, ZkDb::kForWrite);
        open->setModifierId(modifier);
        open->setConnectionEnd(end);
        out.at = open->location();
        out.direction = open->direction();
    }
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, drawing.get());
    RecordingStream<TevStreamZkGi> s(&ctx);
    TevbDbDispRepColConnector rep;
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    EXPECT_GE(recorder.primitives().size(), 2u);
    if (!recorder.primitives().empty()) out.outline = recorder.primitives().front().worldPoints();
    return out;
}

// The centred triangle (0,0), (3,0), (0,1.5): centre (1, 0.5).
const std::vector<ZkGePoint2d> kTriangle{{0, 0}, {3, 0}, {0, 1.5}};

void expectOutlineIn(const ConnectorDrawn& drawn, const ZkGeVector3d& x, const ZkGeVector3d& y) {
    ASSERT_GE(drawn.outline.size(), 3u);
    // Every drawn point is a quarter of a centred corner, in the frame (L; X, Y).
    for (const ZkGePoint3d& p : drawn.outline) {
        bool matched = false;
        for (const ZkGePoint2d& c : kTriangle) {
            const ZkGePoint3d want = drawn.at + (x * (c.x - 1.0) + y * (c.y - 0.5)) * 0.25;
            if (p.distanceTo(want) < 1e-6) matched = true;
        }
        EXPECT_TRUE(matched) << p.x << "," << p.y << "," << p.z;
    }
}

} // namespace

TEST(LayoutConnectorPlaced, AConnectorAtAPathsEndDrawsItsProfileMirroredInX) {
    for (const ZkGeMatrix3d& m :
         {ZkGeMatrix3d(), ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)),
          ZkGeMatrix3d::translation(ZkGeVector3d(1e6, 2e5, -3e5)) *
              ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 2, 3).normal())}) {
        SCOPED_TRACE(m.getCsOrigin().x);
        ParametricDrawing d;
        d.data();
        const ZkDbObjectId plane = addPlane(d.drawing, m);
        const ZkDbObjectId profile = addPolygon(d.drawing, plane, kTriangle);
        const ZkDbObjectId line = addLine(d.drawing, plane, {0, 0}, {10, 0});
        auto* path = new TevbDbColModPath;
        path->setPathId(line);
        path->setStartProfileId(profile);
        const ZkDbObjectId pathId = d.drawing.appendToModelSpace(path);
        for (int end : {0, 2}) {
            SCOPED_TRACE(end);
            const ConnectorDrawn drawn = drawConnector(d.drawing, pathId, end);
            const ZkGeVector3d z = drawn.direction;
            ASSERT_FALSE(z.isZeroLength());
            ZkGeVector3d x = z.perpVector();
            const ZkGeVector3d y = z.crossProduct(x);
            if (end == 2) x = -x;
            expectOutlineIn(drawn, x, y);
        }
        // The extrusion of the same profile: the plane's own axes.
        const ZkDbObjectId extrusion = addExtrusion(d.drawing, profile, 5);
        ZkGeVector3d x = ZkGeVector3d::kXAxis, y(0, 1, 0);
        x.transformBy(m);
        y.transformBy(m);
        for (int end : {0, 2}) {
            SCOPED_TRACE(end);
            expectOutlineIn(drawConnector(d.drawing, extrusion, end), x, y);
        }
    }
}

} // namespace display_layoutconnectorplaced_test
