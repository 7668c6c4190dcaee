// The cable tray's pattern: rungs or diagonals dividing the tray's length evenly, cut back at
// slanted ends.

#include "support/drawing.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segmentdisp.h"
#include "tessaly45/run/traypattern.h"

#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/gi/recorder.h"
#include "zk/ge/lineseg2d.h"
#include "zk/gi/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace run_traypattern_test {

namespace {

// A tray from (0, 0, 0) along +X, 12 wide and 6 high, drawn in plan.
class TrayPatternTest : public ::testing::Test {
protected:
    // A tray recomputes its end cuts from its neighbours when it closes; a run of the generic
    // class keeps the cut a test gives it (cut: the end's cut normal, or none).
    ZkDbObjectId addTray(double length, const TevProfile* profile = nullptr,
                         const ZkGeVector3d* cut = nullptr,
                         const ZkGeVector3d& direction = ZkGeVector3d::kXAxis) {
        TevbDbSegment* tray = cut ? new TevbDbSegment : new TevbDbCableTray;
        TevbImpSegment* imp = tray->getImpForWrite();
        EXPECT_EQ(imp->setPathDirection(direction), Zkad::eOk);
        if (cut) {
            EXPECT_EQ(imp->getCurveSweep()->setEndCutNormal(*cut), Zkad::eOk);
            imp->getCurveSweep()->setEndCut(true);
        }
        EXPECT_EQ(imp->setLineLength(length), Zkad::eOk);
        auto shape = std::make_unique<TevProfile>();
        if (profile)
            shape = profile->copy();
        else
            EXPECT_EQ(shape->makeRectangle(12, 6), Zkad::eOk);
        EXPECT_EQ(imp->setStartProfile(std::move(shape)), Zkad::eOk);
        return drawing.appendToModelSpace(tray);
    }
    // The pattern's lines, in world coordinates.
    std::vector<std::vector<ZkGePoint3d>> draw(const ZkDbObjectId& id, int kind, double spacing,
                                               Zkad::ErrorStatus expected = Zkad::eOk) {
        recorder.clear();
        ZkDbObjectPointer<TevbDbSegment> tray(id, ZkDb::kForRead);
        EXPECT_TRUE(tray);
        TevDrawContext ctx(&recorder, drawing.get());
        TevbDispRepTDataSegment data;
        data.drawContext = &ctx;
        data.segment = tray.object();
        data.placement = tray->getImpForRead()->coordSystem();
        data.inversePlacement = data.placement.inverse();
        EXPECT_EQ(tevbDrawTrayPattern(data, kind, spacing), expected);
        std::vector<std::vector<ZkGePoint3d>> lines;
        for (const ZkGiPrimitive& p : recorder.primitives())
            lines.push_back(p.worldPoints());
        return lines;
    }
    // Writes the recording with the tray's top edges in red, for a person to look at.
    void writeSvg(const ZkDbObjectId& id, const std::string& name) {
        {
            ZkDbObjectPointer<TevbDbSegment> tray(id, ZkDb::kForRead);
            TevbDispRepTDataSegment data;
            data.segment = tray.object();
            Zkad::ErrorStatus status = Zkad::eOk;
            std::vector<ZkGePoint3d> s;
            tevbProfileSectionPoints(data, status, s);
            ASSERT_EQ(s.size(), 8u);
            TevDrawContext ctx(&recorder, drawing.get());
            ctx.pushModelTransform(tray->getImpForRead()->coordSystem());
            ctx.pushColor(1);
            ctx.drawPolyline({s[1], s[2], s[6], s[5], s[1]});
        }
        std::ofstream out(::testing::TempDir() + name);
        zkgiWriteSvg(recorder.primitives(), ZkGeVector3d::kZAxis, out);
    }

    TestDrawing drawing;
    ZkGiRecorder recorder;
};

} // namespace

TEST_F(TrayPatternTest, RungsDivideTheLengthEvenly) {
    struct Case {
        const char* what;
        double length, spacing; // the tray, less half a spacing, is L
        int kind;
        size_t lines;
    };
    const Case cases[] = {
        {"L / s = 3.4 gives 3", 39, 10, 0, 3},
        {"L / s = 3.6 gives 4", 41, 10, 0, 4},
        {"L / s = 3.5 gives 3", 40, 10, 0, 3},
        {"shorter than one spacing: none", 14, 10, 0, 0},
        {"spacing 0: none", 40, 0, 0, 0},
        {"kinds 1 to 5 draw nothing", 40, 10, 3, 0},
        {"a spacing too small for the length: none", 100, 1e-5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = draw(addTray(c.length), c.kind, c.spacing);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines < 2) continue;
        const double l = c.length - c.spacing / 2.0;
        const double h = l / static_cast<double>(c.lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 2u);
            // Straight across the tray, its full width, h apart from half a spacing in.
            EXPECT_NEAR(lines[i][0].x, c.spacing / 2.0 + h * static_cast<double>(i), 1e-9);
            EXPECT_NEAR(lines[i][1].x, lines[i][0].x, 1e-9);
            EXPECT_NEAR(std::fabs(lines[i][0].y - lines[i][1].y), 12.0, 1e-9);
        }
    }
}

TEST_F(TrayPatternTest, DiagonalsRunAt45DegreesAcrossTheWidth) {
    const ZkDbObjectId id = addTray(100);
    const auto lines = draw(id, 6, 10);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        const ZkGeVector3d d = line[1] - line[0];
        EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-9);
        EXPECT_LE(std::fabs(d.y), 12.0 + 1e-9);
        for (const ZkGePoint3d& p : line) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 100.0 + 1e-9);
        }
    }
    // Inside the tray, away from its ends, a diagonal spans the whole width.
    EXPECT_NEAR(std::fabs(lines[lines.size() / 2][1].y - lines[lines.size() / 2][0].y), 12.0, 1e-9);
    writeSvg(id, "tray_diagonals.svg");
}

TEST_F(TrayPatternTest, RungsStopAtAMitredEnd) {
    // The end is cut on a plane at 45 degrees through the path's end: the +Y side is shorter.
    const ZkGeVector3d cut = ZkGeVector3d(1, 1, 0).normal();
    const ZkDbObjectId id = addTray(60, nullptr, &cut);
    const auto lines = draw(id, 0, 5);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        for (const ZkGePoint3d& p : line)
            EXPECT_LE(p.x + p.y, 60.0 + 1e-9) << p.x << ", " << p.y; // behind the cut plane
    // The last rung is cut back to the slanted edge: shorter than the width.
    const auto& last = lines.back();
    EXPECT_LT(std::fabs(last[0].y - last[1].y), 12.0 - 1e-6);
    writeSvg(id, "tray_mitred.svg");
}

TEST_F(TrayPatternTest, ProfilesWithFewerThanFourVerticesDrawNothing) {
    TevProfile triangle;
    TevProfileLoop loop;
    const ZkGePoint2d corners[3] = {{-6, -3}, {6, -3}, {0, 3}};
    for (int i = 0; i < 3; ++i)
        loop.appendCurve(std::make_unique<ZkGeLineSeg2d>(corners[i], corners[(i + 1) % 3]));
    ASSERT_EQ(triangle.addLoop(std::move(loop)), Zkad::eOk);
    EXPECT_TRUE(draw(addTray(40, &triangle), 0, 10).empty());
    // And the section points are there all the same: three at each cut.
    ZkDbObjectPointer<TevbDbSegment> tray(addTray(40, &triangle), ZkDb::kForRead);
    TevbDispRepTDataSegment data;
    data.segment = tray.object();
    Zkad::ErrorStatus status = Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> points;
    tevbProfileSectionPoints(data, status, points);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_EQ(points.size(), 6u);
}

TEST_F(TrayPatternTest, RungsCrossATraySweptAlongAnotherDirection) {
    // The same tray swept along +Y in its placement, and along -X: as many rungs as along +X,
    // each straight across the tray at its full width, stepping along the path.
    struct Case {
        const char* what;
        ZkGeVector3d direction;
    };
    const Case cases[] = {{"along +Y", ZkGeVector3d::kYAxis}, {"along -X", -ZkGeVector3d::kXAxis}};
    const size_t expected = draw(addTray(41), 0, 10).size();
    ASSERT_EQ(expected, 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = draw(addTray(41, nullptr, nullptr, c.direction), 0, 10);
        ASSERT_EQ(lines.size(), expected);
        const ZkGeVector3d across = ZkGeVector3d::kZAxis.crossProduct(c.direction);
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 2u);
            const ZkGeVector3d rung = lines[i][1] - lines[i][0];
            EXPECT_NEAR(std::fabs(rung.dotProduct(across)), 12.0, 1e-9);
            EXPECT_NEAR(rung.dotProduct(c.direction), 0.0, 1e-9);
            const double at = (lines[i][0] - ZkGePoint3d::kOrigin).dotProduct(c.direction);
            EXPECT_NEAR(at, 5.0 + 9.0 * static_cast<double>(i), 1e-9);
        }
    }
}

// A tray whose length between the half spacings is a whole and a half spacings takes the whole
// (L / s = 3.5 gives 3) however it is placed: turned about Z or tilted, its length comes out a
// few units of the last place over or under, and it still takes the same steps.
TEST_F(TrayPatternTest, AHalfStepOverRoundsDownWhereverTheTrayIsPlaced) {
    struct Case {
        double length, spacing;
        size_t lines;
    };
    const Case cases[] = {{120, 8, 14}, {40, 10, 3}, {70, 5, 13}, {31.8, 0.6, 52}};
    const ZkGeVector3d axes[] = {ZkGeVector3d::kZAxis, ZkGeVector3d(1, 1, 1).normal()};
    for (const Case& c : cases) {
        for (const ZkGeVector3d& axis : axes) {
            for (double turn : {0.0, 0.3, 0.7, 1.1, 2.3, 3.0, 4.4, 5.9}) {
                SCOPED_TRACE(std::to_string(c.length) + " turned " + std::to_string(turn) +
                             " about (" + std::to_string(axis.x) + "," + std::to_string(axis.z) +
                             ")");
                const ZkDbObjectId id = addTray(c.length);
                {
                    ZkDbObjectPointer<TevbDbSegment> tray(id, ZkDb::kForWrite);
                    ASSERT_EQ(
                        tray->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(300, 200, 10)) *
                                          ZkGeMatrix3d::rotation(turn, axis)),
                        Zkad::eOk);
                }
                EXPECT_EQ(draw(id, 0, c.spacing).size(), c.lines);
            }
        }
    }
}

} // namespace run_traypattern_test
