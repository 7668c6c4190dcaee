#include "host/edits.h"

#include "support/drawing.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace edits_test {

namespace {

// The model space's entities that are not erased, as the start and end points of its lines.
std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> lineEnds(TestDrawing& d) {
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ends;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(d.db().modelSpaceId(), ZkDb::kForRead);
    for (const ZkDbObjectId& id : space->entityIds()) {
        ZkDbObjectPointer<ZkDbLine> line(id, ZkDb::kForRead);
        if (!line) continue;
        ends.emplace_back(line->startPoint(), line->endPoint());
    }
    return ends;
}

// The command the entity's split saw.
class CommandSeer : public ZkDbLine {
public:
    using ZkDbLine::getSplitCurves;
    using ZkDbLine::ZkDbLine;
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override {
        seen = tevFrameworkManager()->commandName();
        return ZkDbLine::getSplitCurves(params, pieces);
    }
    static std::string seen;
};
std::string CommandSeer::seen;

} // namespace

// A line broken at one point gives two lines that meet there; broken between two points, the
// stretch between them goes; trimmed, the piece nearest the pick goes. Each runs with its
// command's name in the command context, which is gone again afterwards.
TEST(HostEdits, BreakAndTrimReplaceALineByItsPieces) {
    struct Case {
        const char* name;
        bool trim;
        std::vector<ZkGePoint3d> points;
        ZkGePoint3d pick;
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> left;
    } cases[] = {
        {"break at a point",
         false,
         {{4, 0, 0}, {4, 0, 0}},
         {},
         {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {10, 0, 0}}}},
        {"break between points",
         false,
         {{7, 0, 0}, {2, 0, 0}},
         {},
         {{{0, 0, 0}, {2, 0, 0}}, {{7, 0, 0}, {10, 0, 0}}}},
        {"trim the middle",
         true,
         {{2, 0, 0}, {7, 0, 0}},
         {5, 1, 0},
         {{{0, 0, 0}, {2, 0, 0}}, {{7, 0, 0}, {10, 0, 0}}}},
        {"trim the end", true, {{2, 0, 0}}, {9, 0, 0}, {{{0, 0, 0}, {2, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId id =
            d.appendToModelSpace(new CommandSeer(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        std::vector<ZkDbObjectId> made;
        const Zkad::ErrorStatus es = c.trim ? vhTrimEntity(id, c.points, c.pick, &made)
                                            : vhBreakEntity(id, c.points[0], c.points[1], &made);
        ASSERT_EQ(es, Zkad::eOk);
        EXPECT_EQ(CommandSeer::seen, c.trim ? "TRIM" : "BREAK");
        EXPECT_TRUE(tevFrameworkManager()->commandName().empty());
        EXPECT_EQ(made.size(), c.left.size());
        const auto ends = lineEnds(d);
        ASSERT_EQ(ends.size(), c.left.size());
        for (size_t k = 0; k < ends.size(); ++k) {
            EXPECT_TRUE(ends[k].first.isEqualTo(c.left[k].first)) << k;
            EXPECT_TRUE(ends[k].second.isEqualTo(c.left[k].second)) << k;
        }
    }
}

// What cannot be broken stays as it was, with the status that says why: a point off the line
// (the curve's 3), an entity that is no curve (not applicable), an id that opens nothing.
TEST(HostEdits, WhatCannotBeBrokenStaysAndSaysWhy) {
    TestDrawing d;
    const ZkDbObjectId line =
        d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    auto* text = new ZkDbText;
    const ZkDbObjectId textId = d.appendToModelSpace(text);
    const size_t before = d.db().numObjects();
    EXPECT_EQ(vhBreakEntity(line, {3, 3, 0}, {3, 3, 0}), Zkad::eInvalidInput);
    EXPECT_EQ(vhTrimEntity(textId, {{0, 0, 0}}, {0, 0, 0}), Zkad::eNotApplicable);
    EXPECT_NE(vhBreakEntity(ZkDbObjectId(), {0, 0, 0}, {0, 0, 0}), Zkad::eOk);
    EXPECT_EQ(d.db().numObjects(), before);
    ZkDbObjectPointer<ZkDbLine> kept(line, ZkDb::kForRead);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->endPoint().isEqualTo({10, 0, 0}));
}

// An arc broken at a point keeps its circle in both pieces.
TEST(HostEdits, AnArcBrokenAtAPointGivesTwoArcsOfItsCircle) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(
        new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 2.0, 0.0, M_PI));
    std::vector<ZkDbObjectId> made;
    ASSERT_EQ(vhBreakEntity(id, {0, 2, 0}, {0, 2, 0}, &made), Zkad::eOk);
    ASSERT_EQ(made.size(), 2u);
    for (const ZkDbObjectId& piece : made) {
        ZkDbObjectPointer<ZkDbArc> arc(piece, ZkDb::kForRead);
        ASSERT_TRUE(arc);
        EXPECT_DOUBLE_EQ(arc->radius(), 2.0);
        EXPECT_NEAR(arc->endAngle() - arc->startAngle(), M_PI / 2, 1e-9);
    }
}

} // namespace edits_test
