// The chain edits shared by every family whose entity is a chain of line and arc pieces, run
// over each such family: multi-segment members and schematic lines.

#include "support/drawing.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace schematic_chainfamilies_test {

namespace {

using Curves = std::vector<std::unique_ptr<ZkGeCurve3d>>;
using Ends = std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>;

// Returns the base type, so that lines and arcs can go into the same Curves.
std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

// Compares by distance, because points found by intersecting or by evaluating an arc carry
// rounding errors. The failure does not end the test, and the message shows both points.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-6) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// What the tests need of a family: a chain entity from curves, the piece ends of an entity,
// its joins set and read, and its edits.
struct Family {
    const char* name;
    // Takes the curves by value: they are moved in, and the caller's list is spent afterwards.
    std::function<std::unique_ptr<ZkDbCurve>(Curves)> make;
    // One pair of start and end per piece, in the order in which the entity stores them. The tests
    // thus use its size as the number of pieces.
    std::function<Ends(const ZkDbCurve&)> ends;
    std::function<void(ZkDbCurve&, const ZkDbObjectId&, const ZkDbObjectId&)> join;
    // The id joined at the chosen end, or a null id when nothing is joined there.
    std::function<ZkDbObjectId(const ZkDbCurve&, bool atEnd)> joined;
    std::function<Zkad::ErrorStatus(const ZkDbCurve&, double, std::vector<std::unique_ptr<ZkDbCurve>>&)>
        offset;
    std::function<Zkad::ErrorStatus(const ZkDbCurve&, const std::vector<ZkGePoint3d>&,
                                    std::vector<std::unique_ptr<ZkDbCurve>>&)>
        split;
    // The flag is true for the start of the chain and false for its end, the opposite sense of
    // atEnd in joined above.
    std::function<Zkad::ErrorStatus(ZkDbCurve&, bool, const ZkGePoint3d&)> extend;
};

// Evaluates the curves at the bounds of their parameter interval, so lines and arcs are treated
// alike and the direction of a piece is kept: a reversed piece would come out with its two points
// swapped.
Ends endsOfCurves(const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    Ends out;
    for (const auto& c : curves) {
        ZkGeInterval iv;
        c->getInterval(iv);
        out.emplace_back(c->evalPoint(iv.lowerBound()), c->evalPoint(iv.upperBound()));
    }
    return out;
}

// Wraps the calls of the two classes in the same set of functions, so a test is written once and
// runs for both. To add a family, give all the functions in the order of the members of Family,
// since the initialisation goes by position.
std::vector<Family> families() {
    Family multi{
        "multi-segment",
        [](Curves curves) -> std::unique_ptr<ZkDbCurve> {
            auto m = std::make_unique<TevbDbMultiSegment>();
            // Segments are set by their index, where the schematic line below appends its pieces.
            // Either way the order of the curves becomes the order of the chain.
            for (size_t i = 0; i < curves.size(); ++i)
                m->setSegmentCurve(curves[i], ZkGeVector3d::kZAxis, int32_t(i));
            return m;
        },
        [](const ZkDbCurve& c) {
            // cast gives null for an entity of another class. The loop then does not run and the
            // result is empty, so the test fails on the number of pieces and does not crash.
            const auto* m = TevbDbMultiSegment::cast(&c);
            std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
            for (int32_t i = 0; m && i < m->getImpForRead()->getSegmentCount(); ++i)
                curves.push_back(m->getSegmentCurve(i)->getGeCurve());
            return endsOfCurves(curves);
        },
        [](ZkDbCurve& c, const ZkDbObjectId& a, const ZkDbObjectId& b) {
            TevbImpMultiSegment* imp = TevbDbMultiSegment::cast(&c)->getImpForWrite();
            // The numbers 1 and 2 only tell the two ends apart. joined reads them back together
            // with the id but drops them, so no test depends on them.
            imp->setStartConnection(a, 1);
            imp->setEndConnection(b, 2);
            imp->setConnected(true);
        },
        [](const ZkDbCurve& c, bool atEnd) {
            const TevbImpMultiSegment* imp = TevbDbMultiSegment::cast(&c)->getImpForRead();
            ZkDbObjectId id;
            // Needed as an output argument only.
            uint32_t index = 0;
            if (atEnd)
                imp->getEndConnection(id, index);
            else
                imp->getStartConnection(id, index);
            return id;
        },
        [](const ZkDbCurve& c, double d, std::vector<std::unique_ptr<ZkDbCurve>>& out) {
            return TevbDbMultiSegment::cast(&c)->getOffsetCurves(d, out);
        },
        [](const ZkDbCurve& c, const std::vector<ZkGePoint3d>& p,
           std::vector<std::unique_ptr<ZkDbCurve>>& out) {
            return TevbDbMultiSegment::cast(&c)->splitAtPoints(p, out);
        },
        [](ZkDbCurve& c, bool atStart, const ZkGePoint3d& p) {
            return TevbDbMultiSegment::cast(&c)->extend(atStart, p);
        }};
    Family schematic{
        "schematic line",
        [](Curves curves) -> std::unique_ptr<ZkDbCurve> {
            auto s = std::make_unique<TevbDbSchematic>();
            for (auto& c : curves) s->appendPieceCurve(c, ZkGeVector3d::kZAxis);
            return s;
        },
        [](const ZkDbCurve& c) {
            const auto* s = TevbDbSchematic::cast(&c);
            std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
            for (int32_t i = 0; s && i < s->getPieceCount(); ++i)
                curves.push_back(s->getPieceCurve(i));
            return endsOfCurves(curves);
        },
        [](ZkDbCurve& c, const ZkDbObjectId& a, const ZkDbObjectId& b) {
            // The same steps as for the multi-segment member, but made on the entity itself and
            // not on its implementation object.
            auto* s = TevbDbSchematic::cast(&c);
            s->setStartConnection(a, 1);
            s->setEndConnection(b, 2);
            s->setJoined(true);
        },
        [](const ZkDbCurve& c, bool atEnd) {
            ZkDbObjectId id;
            uint32_t number = 0;
            const auto* s = TevbDbSchematic::cast(&c);
            if (atEnd)
                s->getEndConnection(id, number);
            else
                s->getStartConnection(id, number);
            return id;
        },
        [](const ZkDbCurve& c, double d, std::vector<std::unique_ptr<ZkDbCurve>>& out) {
            return TevbDbSchematic::cast(&c)->getOffsetCurves(d, out);
        },
        [](const ZkDbCurve& c, const std::vector<ZkGePoint3d>& p,
           std::vector<std::unique_ptr<ZkDbCurve>>& out) {
            return TevbDbSchematic::cast(&c)->splitAtPoints(p, out);
        },
        [](ZkDbCurve& c, bool atStart, const ZkGePoint3d& p) {
            return TevbDbSchematic::cast(&c)->extend(atStart, p);
        }};
    return {multi, schematic};
}

// A line of 10 along X, a quarter arc of radius 5 about (10,5,0), a line of 5 along Y.
Curves bent() {
    Curves c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    // Angle 0 points along (0,-1,0), so the arc starts at (10,0,0). A quarter turn about +Z brings
    // it to (15,5,0). These are exactly the ends of the two lines, so the chain has no gap.
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(line({15, 5, 0}, {15, 10, 0}));
    return c;
}

// A U: a line of 10 along X, up 2 and back 5 along X.
Curves aU() {
    // The last piece runs against the first, 2 above it. A point can therefore be close to one of
    // them and still lie on the ray of the other, which the extend test relies on.
    Curves c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(line({10, 0, 0}, {10, 2, 0}));
    c.push_back(line({10, 2, 0}, {5, 2, 0}));
    return c;
}

// The joints are at x = 10 and x = 20, so the x of a point tells at once which piece it is on.
Curves threeInLine() {
    Curves c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(line({10, 0, 0}, {20, 0, 0}));
    c.push_back(line({20, 0, 0}, {30, 0, 0}));
    return c;
}

} // namespace

TEST(ChainFamilies, OffsetLinesMeetAtTheirExtensionsAndInwardArcsVanish) {
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        TevCommandScope scope("OFFSET");
        // A right angle at (10,0,0). On its outer side the lines, each moved by 2, would stop at
        // (10,-2,0) and (12,0,0) and have to be lengthened to (12,-2,0). On the inner side they
        // would have to be cut back to (8,2,0).
        Curves corner;
        corner.push_back(line({0, 0, 0}, {10, 0, 0}));
        corner.push_back(line({10, 0, 0}, {10, 10, 0}));
        std::unique_ptr<ZkDbCurve> c = f.make(std::move(corner));
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(f.offset(*c, 2.0, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        const Ends ends = f.ends(*out[0]);
        // The next check needs both pieces to exist, so a wrong number ends the test here.
        ASSERT_EQ(ends.size(), 2u);
        // Both offsets end exactly where their extensions cross.
        expectNear(ends[0].second, ends[1].first);

        Curves arcs;
        arcs.push_back(line({0, -5, 0}, {10, -5, 0}));
        // The arc has its centre at (10,0,0) and goes from (10,-5,0), where the line ends, to
        // (15,0,0).
        arcs.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 0, 0), ZkGeVector3d::kZAxis,
                                                      ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
        std::unique_ptr<ZkDbCurve> bent = f.make(std::move(arcs));
        // Emptied so that the size below counts the result of this offset alone.
        out.clear();
        // The distance is larger than the radius: 5 - 6 is below zero, so nothing remains of the
        // arc and only the line is left.
        ASSERT_EQ(f.offset(*bent, -6.0, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(f.ends(*out[0]).size(), 1u); // the arc shrunk to nothing is left out
    }
}

// Both points are on the piece from 10 to 20. The runs are 0 to 13 in two pieces, 13 to 17 in one,
// and 17 to 30 in two.
TEST(ChainFamilies, BreakOnTheMiddlePieceGivesThreeLinesWithTheJoints) {
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        TestDrawing d;
        // Plain lines that touch the ends of the chain. They only lend their ids as partners of
        // the joints.
        const ZkDbObjectId before = d.appendToModelSpace(new ZkDbLine({-5, 0, 0}, {0, 0, 0}));
        const ZkDbObjectId after = d.appendToModelSpace(new ZkDbLine({30, 0, 0}, {35, 0, 0}));
        std::unique_ptr<ZkDbCurve> c = f.make(threeInLine());
        f.join(*c, before, after);
        // The name of the running command decides how a split behaves: under BREAK the parts come
        // out as separate lines. The scope has to be alive when split is called.
        TevCommandScope scope("BREAK");
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(f.split(*c, {{13, 0, 0}, {17, 0, 0}}, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 3u);
        // Piece 0 and the first part; the middle part alone; the last part and piece 2, which
        // no other line holds.
        const Ends first = f.ends(*out[0]), second = f.ends(*out[1]), third = f.ends(*out[2]);
        ASSERT_EQ(first.size(), 2u);
        expectNear(first.back().second, {13, 0, 0});
        ASSERT_EQ(second.size(), 1u);
        expectNear(second.front().first, {13, 0, 0});
        expectNear(second.front().second, {17, 0, 0});
        ASSERT_EQ(third.size(), 2u);
        expectNear(third.front().first, {17, 0, 0});
        expectNear(third.back().second, {30, 0, 0});
        // The outer joints go to the lines that keep the outer ends, while the cut ends are new
        // and joined to nothing.
        EXPECT_EQ(f.joined(*out[0], false), before);
        EXPECT_TRUE(f.joined(*out[1], true).isNull());
        EXPECT_EQ(f.joined(*out[2], true), after);
    }
}

// BREAK and TRIM cut the chain at every point and give one line per run between the cuts,
// end to end: each piece of the chain is in exactly one line, whichever pieces the points are
// on (two pieces apart, one at a joint, both on one piece).
TEST(ChainFamilies, BreakGivesTheRunsBetweenTheCutsEachPieceOnce) {
    // Half the angle of the quarter arc. q is about 3.536, so the point is about (13.536, 1.464,
    // 0), at a distance of 5 from the centre (10,5,0).
    const double q = 5.0 * std::sqrt(0.5);
    const ZkGePoint3d quarter(10 + q, 5 - q, 0); // the middle of the arc
    struct Case {
        const char* name;
        // One case writes the command in small letters and expects the same as BREAK, so the
        // comparison of the name must not depend on case.
        const char* command;
        // The points may come in any order: (15,7,0) before (4,0,0) has to give the same lines as
        // the other way round.
        std::vector<ZkGePoint3d> points;
        // One entry per resulting line, holding the ends of its pieces. The total follows from the
        // cuts: the chain has 3 pieces, and two cuts inside pieces make 5 of them. A cut at a
        // joint divides nothing, so that case has only 4.
        std::vector<Ends> lines;
    } cases[] = {
        {"on the first line and the last",
         "BREAK",
         {{4, 0, 0}, {15, 7, 0}},
         {{{{0, 0, 0}, {4, 0, 0}}},
          {{{4, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 5, 0}}, {{15, 5, 0}, {15, 7, 0}}},
          {{{15, 7, 0}, {15, 10, 0}}}}},
        {"given last to first, under TRIM",
         "trim",
         {{15, 7, 0}, {4, 0, 0}},
         {{{{0, 0, 0}, {4, 0, 0}}},
          {{{4, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 5, 0}}, {{15, 5, 0}, {15, 7, 0}}},
          {{{15, 7, 0}, {15, 10, 0}}}}},
        {"on the arc and the last line",
         "BREAK",
         {quarter, {15, 7, 0}},
         {{{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, quarter}},
          {{quarter, {15, 5, 0}}, {{15, 5, 0}, {15, 7, 0}}},
          {{{15, 7, 0}, {15, 10, 0}}}}},
        {"at the joint of the line and the arc, and on the last line",
         "BREAK",
         {{10, 0, 0}, {15, 7, 0}},
         {{{{0, 0, 0}, {10, 0, 0}}},
          {{{10, 0, 0}, {15, 5, 0}}, {{15, 5, 0}, {15, 7, 0}}},
          {{{15, 7, 0}, {15, 10, 0}}}}},
        {"both on the first line",
         "BREAK",
         {{6, 0, 0}, {2, 0, 0}},
         {{{{0, 0, 0}, {2, 0, 0}}},
          {{{2, 0, 0}, {6, 0, 0}}},
          {{{6, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 5, 0}}, {{15, 5, 0}, {15, 10, 0}}}}},
    };
    for (const Family& f : families()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            TestDrawing d;
            const ZkDbObjectId before = d.appendToModelSpace(new ZkDbLine({-5, 0, 0}, {0, 0, 0}));
            const ZkDbObjectId after =
                d.appendToModelSpace(new ZkDbLine({15, 10, 0}, {15, 15, 0}));
            // Built anew for each case, and joined before the split so that there are joints to
            // hand on.
            std::unique_ptr<ZkDbCurve> chain = f.make(bent());
            f.join(*chain, before, after);
            TevCommandScope scope(c.command);
            std::vector<std::unique_ptr<ZkDbCurve>> out;
            ASSERT_EQ(f.split(*chain, c.points, out), Zkad::eOk);
            // Keeps the index into c.lines valid in the loop below, as the check on the number of
            // pieces does for the inner loop.
            ASSERT_EQ(out.size(), c.lines.size());
            for (size_t k = 0; k < out.size(); ++k) {
                SCOPED_TRACE(k);
                const Ends ends = f.ends(*out[k]);
                ASSERT_EQ(ends.size(), c.lines[k].size());
                for (size_t i = 0; i < ends.size(); ++i) {
                    SCOPED_TRACE(i);
                    expectNear(ends[i].first, c.lines[k][i].first);
                    expectNear(ends[i].second, c.lines[k][i].second);
                }
                // Compares two truth values, which covers both directions: the first line must
                // have the joint at its start, and a later line must not have it. The next line
                // does the same for the end and the last line.
                EXPECT_EQ(f.joined(*out[k], false) == before, k == 0);
                EXPECT_EQ(f.joined(*out[k], true) == after, k + 1 == out.size());
            }
            // The broken chain is left as it was.
            EXPECT_EQ(f.ends(*chain).size(), 3u);
        }
    }
}

// Outside BREAK and TRIM one copy takes every cut: a piece that not all points lie on is cut
// at each point that does, its first part in its place and the others appended, and two points
// on one piece give three parts end to end.
TEST(ChainFamilies, ASplitAtPointsOnSeveralPiecesKeepsEveryCut) {
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
        // The pieces in the order in which they are stored, which is not their order along the
        // line. With cuts at 5 and 25, piece 0 becomes 0 to 5 and piece 2 becomes 20 to 25 in
        // their old places; the rests, 5 to 10 and 25 to 30, follow behind. That makes 3 + 2 = 5
        // pieces.
        Ends pieces;
    } cases[] = {
        {"one point on each of two pieces",
         {{5, 0, 0}, {25, 0, 0}},
         {{{0, 0, 0}, {5, 0, 0}},
          {{10, 0, 0}, {20, 0, 0}},
          {{20, 0, 0}, {25, 0, 0}},
          {{5, 0, 0}, {10, 0, 0}},
          {{25, 0, 0}, {30, 0, 0}}}},
        {"two points on the first piece, one on the last",
         {{7, 0, 0}, {3, 0, 0}, {25, 0, 0}},
         {{{0, 0, 0}, {3, 0, 0}},
          {{10, 0, 0}, {20, 0, 0}},
          {{20, 0, 0}, {25, 0, 0}},
          {{3, 0, 0}, {7, 0, 0}},
          {{7, 0, 0}, {10, 0, 0}},
          {{25, 0, 0}, {30, 0, 0}}}},
    };
    for (const Family& f : families()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            // An empty name, so that neither BREAK nor TRIM is running and the result stays in one
            // entity.
            TevCommandScope scope("");
            std::unique_ptr<ZkDbCurve> chain = f.make(threeInLine());
            std::vector<std::unique_ptr<ZkDbCurve>> out;
            // In the second case 7 is given before 3, yet the parts have to be 0 to 3, 3 to 7 and
            // 7 to 10. Cutting in the order given, without sorting along the piece, would not lead
            // to them.
            ASSERT_EQ(f.split(*chain, c.points, out), Zkad::eOk);
            ASSERT_EQ(out.size(), 1u);
            const Ends ends = f.ends(*out[0]);
            ASSERT_EQ(ends.size(), c.pieces.size());
            for (size_t i = 0; i < ends.size(); ++i) {
                SCOPED_TRACE(i);
                expectNear(ends[i].first, c.pieces[i].first);
                expectNear(ends[i].second, c.pieces[i].second);
            }
        }
    }
}

// An extension of the chain's end grows its last piece and of its start its first, though
// another piece is nearer the point: a point on an inner piece's ray is off the end's ray and
// refused, the chain kept whole.
TEST(ChainFamilies, AnExtendGrowsTheEndPieceNotTheNearestOne) {
    struct Case {
        const char* name;
        bool atStart;
        // The end of the chain is at (5,2,0) and its ray goes towards -X at y = 2. (1,0,0) is off
        // that ray although it lies on the first line. (-2,2,0) is on it, 7 from the end but only
        // about 2.83 from the first line, so picking the nearest piece would grow the wrong one.
        ZkGePoint3d point;
        Zkad::ErrorStatus status;
        // The ends of all pieces after the call. For a refused point these are the ends of the
        // unchanged U, so a partial edit would be found.
        Ends after;
    } cases[] = {
        {"the end onto the first line",
         false,
         {1, 0, 0},
         Zkad::eInvalidInput,
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 2, 0}}, {{10, 2, 0}, {5, 2, 0}}}},
        {"the end along its ray, nearer the first line",
         false,
         {-2, 2, 0},
         Zkad::eOk,
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 2, 0}}, {{10, 2, 0}, {-2, 2, 0}}}},
        {"the start along its ray",
         true,
         {-3, 0, 0},
         Zkad::eOk,
         {{{-3, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 2, 0}}, {{10, 2, 0}, {5, 2, 0}}}},
        {"the start onto the last line",
         true,
         {7, 2, 0},
         Zkad::eInvalidInput,
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 2, 0}}, {{10, 2, 0}, {5, 2, 0}}}},
    };
    for (const Family& f : families()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            TestDrawing d;
            TevCommandScope scope("EXTEND");
            // extend changes the entity in place, so the cases cannot share a chain.
            std::unique_ptr<ZkDbCurve> chain = f.make(aU());
            // Does not stop the test on a wrong status, so the pieces are compared in that case
            // too.
            EXPECT_EQ(f.extend(*chain, c.atStart, c.point), c.status);
            const Ends ends = f.ends(*chain);
            ASSERT_EQ(ends.size(), c.after.size());
            for (size_t i = 0; i < ends.size(); ++i) {
                SCOPED_TRACE(i);
                expectNear(ends[i].first, c.after[i].first);
                expectNear(ends[i].second, c.after[i].second);
            }
        }
    }
}

// The start may move along its line but not past the other end. At x = 15 the piece would run from
// 15 back to 10 and thus change its direction.
TEST(ChainFamilies, ExtendingTheStartBehindTheEndIsRefused) {
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        TevCommandScope scope("EXTEND");
        Curves one;
        one.push_back(line({0, 0, 0}, {10, 0, 0}));
        std::unique_ptr<ZkDbCurve> c = f.make(std::move(one));
        EXPECT_EQ(f.extend(*c, true, {15, 0, 0}), Zkad::eInvalidInput);
        // The refused call must leave the start where it was, because the same chain is used again
        // for the next call.
        expectNear(f.ends(*c)[0].first, {0, 0, 0});
        // A point on the far side of the start is accepted: the piece grows from 10 to 14 in
        // length, and its end stays at (10,0,0).
        EXPECT_EQ(f.extend(*c, true, {-4, 0, 0}), Zkad::eOk);
        expectNear(f.ends(*c)[0].first, {-4, 0, 0});
        expectNear(f.ends(*c)[0].second, {10, 0, 0});
    }
}

} // namespace schematic_chainfamilies_test
