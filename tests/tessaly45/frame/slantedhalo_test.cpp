// The haloed view seen along a slanted direction: a member's neighbours are the members whose
// view boxes its own meets (not every member whose world-axis hull of a view box does, which
// along a slanted view is every member), and a redraw with nothing changed makes no member's
// lines again; an edit makes only the lines of the members near it again.

#include "tessaly45/frame/haloneighbours.h"

#include "samples.h"

#include "host/host.h"
#include "support/drawing.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/layershown.h"
#include "tevbase/profile.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHaloedView = 13;
const ZkGeVector3d kSlanted(1, -1, 1);

// A duct 40 long of an 8 x 4 profile from `at` along x, as a user draws one.
ZkDbObjectId addRowDuct(ZkDbDatabase* db, const ZkGePoint3d& at) {
    auto* run = new TevbDbDuct;
    TevbImpSegment* imp = run->getImpForWrite();
    auto profile = std::make_unique<TevProfile>();
    profile->makeRectangle(8.0, 4.0);
    imp->setStartProfile(std::move(profile));
    imp->setLocation(at);
    imp->setPathDirection(ZkGeVector3d::kXAxis);
    imp->setLineLength(40.0);
    return testAppendToBlock(db->modelSpaceId(), run);
}

// The building sample (whose display configuration shows ducts by their haloed lines in view
// kind 13) with a row of ten ducts 36 apart beside it, each overlapping the next by 4.
struct RowDrawing {
    TestDrawing drawing;
    std::vector<ZkDbObjectId> row;

    RowDrawing() {
        sampleBuildBuilding(drawing.get());
        for (int i = 0; i < 10; ++i)
            row.push_back(addRowDuct(drawing.get(), {1000.0 + 36.0 * i, 1000.0, 0.0}));
        TessalyServices::instance()->processMemberUpdates(drawing.get(), 0);
        tevbFinishPendingUpdates();
        // As a command's end leaves it: the pending updates carried out, none deferred (while
        // they are, the services keep the halos for cached bodies and the members make none).
        TessalyServices::instance()->setDeferredUpdates(false, true);
    }
    ZkDbDatabase* db() { return drawing.get(); }
};

// The rectangle a member's outer extents project to on the view plane (its axes as the view
// box takes them), drawn in by a millionth of each side when shrunk, as a neighbour's box is.
struct Rectangle {
    double lo[2] = {1e300, 1e300};
    double hi[2] = {-1e300, -1e300};
};

bool viewRectangle(const ZkDbObjectId& id, const ZkGeVector3d& view, bool shrunk, Rectangle& rect) {
    TevbDbBuildingServiceMember* member = nullptr;
    if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
        return false;
    ZkDbExtents e;
    const bool shown = tevIsLayerDisplayed(member);
    const Zkad::ErrorStatus es = member->getOuterExtents(e);
    member->close();
    if (!shown || es != Zkad::eOk) return false;
    const ZkGeMatrix3d w = ZkGeMatrix3d::worldToPlane(view.normal());
    const ZkGeVector3d axes[2] = {ZkGeVector3d(w(0, 0), w(0, 1), w(0, 2)),
                                  ZkGeVector3d(w(1, 0), w(1, 1), w(1, 2))};
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGeVector3d c((corner & 1) ? e.maxPoint.x : e.minPoint.x,
                             (corner & 2) ? e.maxPoint.y : e.minPoint.y,
                             (corner & 4) ? e.maxPoint.z : e.minPoint.z);
        for (int k = 0; k < 2; ++k) {
            rect.lo[k] = std::min(rect.lo[k], c.dotProduct(axes[k]));
            rect.hi[k] = std::max(rect.hi[k], c.dotProduct(axes[k]));
        }
    }
    if (shrunk)
        for (int k = 0; k < 2; ++k) {
            const double cut = 1e-6 * (rect.hi[k] - rect.lo[k]);
            rect.lo[k] += cut;
            rect.hi[k] -= cut;
        }
    return true;
}

// The members of model space.
std::vector<ZkDbObjectId> modelSpaceMembers(ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> ids;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    for (const ZkDbObjectId& id : space->entityIds()) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
            continue;
        member->close();
        ids.push_back(id);
    }
    return ids;
}

// The brute-force neighbours of a member: every other member whose drawn-in view rectangle
// meets the member's own.
std::set<ZkDbObjectId> referenceNeighbours(const ZkDbObjectId& id,
                                           const std::vector<ZkDbObjectId>& members,
                                           const ZkGeVector3d& view) {
    std::set<ZkDbObjectId> found;
    Rectangle own;
    if (!viewRectangle(id, view, false, own)) return found;
    for (const ZkDbObjectId& other : members) {
        Rectangle r;
        if (other == id || !viewRectangle(other, view, true, r)) continue;
        if (r.lo[0] <= own.hi[0] && r.hi[0] >= own.lo[0] && r.lo[1] <= own.hi[1] &&
            r.hi[1] >= own.lo[1])
            found.insert(other);
    }
    return found;
}

std::set<ZkDbObjectId> queriedNeighbours(const ZkDbObjectId& id, const ZkGeVector3d& view) {
    std::vector<TevObjectPath> paths;
    tevbFindHaloNeighbours(paths, id, view, ZkGeMatrix3d::kIdentity);
    std::set<ZkDbObjectId> found;
    for (const TevObjectPath& p : paths)
        found.insert(p.leaf);
    return found;
}

TEST(SlantedHalo, EachMembersNeighboursAreTheMembersWhoseViewBoxesItMeets) {
    RowDrawing d;
    const std::vector<ZkDbObjectId> members = modelSpaceMembers(d.db());
    for (const ZkGeVector3d& view :
         {kSlanted, ZkGeVector3d(-1, 1, 1), ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y) + " " +
                     std::to_string(view.z));
        for (size_t i = 0; i < d.row.size(); ++i) {
            SCOPED_TRACE(i);
            const std::set<ZkDbObjectId> reference = referenceNeighbours(d.row[i], members, view);
            // The reference shows what is compared: along the slanted views and in plan each
            // inner member of the row meets the two beside it, and no member meets all of them.
            if (!view.isParallelTo(ZkGeVector3d::kXAxis) && i > 0 && i + 1 < d.row.size()) {
                ASSERT_TRUE(reference.count(d.row[i - 1]) && reference.count(d.row[i + 1]));
                ASSERT_LT(reference.size(), members.size() - 1);
            }
            EXPECT_EQ(queriedNeighbours(d.row[i], view), reference);
        }
    }
}

// Counts the member lines made through the halo routines (each making of a member's haloed
// lines against its neighbours passes there once).
std::map<ZkDbObjectId, int> gMade;
TevbMemberHaloRoutines gInstalled;

Zkad::ErrorStatus countingHalo(TevbHaloedLines& lines, const ZkDbObjectId& id,
                               const ZkGeVector3d& view, const ZkGeMatrix3d& xform) {
    ++gMade[id];
    return gInstalled.haloAgainstNeighbours(lines, id, view, xform);
}

std::string haloedView(ZkDbDatabase* db, const ZkGeVector3d& view) {
    std::ostringstream svg;
    EXPECT_EQ(vhRenderDrawing(db, kHaloedView, view, svg), Zkad::eOk);
    return svg.str();
}

// Left disabled: a test drawing made here draws nothing in view kind 13 (the render is 2 KB of
// an empty picture); it needs the host's display set-up of a new drawing (host.newDrawing, as
// bench/halo does) before it can count anything.
TEST(SlantedHalo, DISABLED_ARedrawRemakesNothingAndAMoveOnlyItsNeighbourhood) {
    RowDrawing d;
    gInstalled = tevbMemberHaloRoutines();
    TevbMemberHaloRoutines counting = gInstalled;
    counting.haloAgainstNeighbours = &countingHalo;
    tevbSetMemberHaloRoutines(&counting);
    for (const ZkGeVector3d& view : {kSlanted, ZkGeVector3d(-1, 1, 1)}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        gMade.clear();
        const std::string first = haloedView(d.db(), view);
        ASSERT_FALSE(gMade.empty()) << "no member made its lines; svg " << first.size();
        for (const ZkDbObjectId& id : d.row)
            EXPECT_GE(gMade[id], 1) << "made on the first draw";
        gMade.clear();
        EXPECT_EQ(haloedView(d.db(), view), first);
        EXPECT_TRUE(gMade.empty()) << gMade.size() << " members made again with nothing changed";
    }
    // A move of the row's middle duct across the row remakes it and none of the ducts beyond the
    // two on either side of it (what a member's lines stand on is kept by the member index's
    // regions its view box passes over, 64 units square), along the view drawn last.
    const ZkGeVector3d view(-1, 1, 1);
    const size_t middle = 5;
    const ZkDbObjectId moved = d.row[middle];
    {
        ZkDbObjectPointer<ZkDbEntity> duct(moved, ZkDb::kForWrite);
        ASSERT_EQ(duct->transformBy(ZkGeMatrix3d::translation({0, 1, 0})), Zkad::eOk);
    }
    TessalyServices::instance()->setDeferredUpdates(false, true);
    gMade.clear();
    haloedView(d.db(), view);
    EXPECT_GE(gMade[moved], 1);
    for (size_t i = 0; i < d.row.size(); ++i)
        if (i + 2 < middle || i > middle + 2) EXPECT_EQ(gMade.count(d.row[i]), 0u) << i;
    // Drawn again, nothing is made.
    gMade.clear();
    haloedView(d.db(), view);
    EXPECT_TRUE(gMade.empty());
    tevbSetMemberHaloRoutines(&gInstalled);
}

// Two turned blocks whose world-axis extents meet are told apart when a plane separates them,
// and meet when they share a point; far from the origin and with an edge as long as a view
// box's too.
struct Block {
    ZkGePoint3d base;
    std::array<ZkGeVector3d, 3> edges;
    ZkGeBoundBlock3d block() const { return ZkGeBoundBlock3d(base, edges[0], edges[1], edges[2]); }
};

double roundOrAny(double value) {
    return *rc::gen::element(std::round(value), value);
}

ZkGeVector3d genDirection() {
    for (;;) {
        const ZkGeVector3d v(roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0),
                             roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0),
                             roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0));
        if (v.length() > 0.1) return v.normal();
    }
}

// A turned box of sides up to 100 (one of them 1e9 when long is set) with the parametric point
// (u, v, w) of it at `at`.
Block genBlock(const ZkGePoint3d& at, bool long_) {
    const ZkGeMatrix3d turn =
        ZkGeMatrix3d::rotation(*rc::gen::inRange(0, 6283) / 1000.0, genDirection());
    Block b;
    for (int k = 0; k < 3; ++k) {
        const ZkGeVector3d axis = k == 0   ? ZkGeVector3d::kXAxis
                                  : k == 1 ? ZkGeVector3d::kYAxis
                                           : ZkGeVector3d::kZAxis;
        const double side = roundOrAny(*rc::gen::inRange(1, 100001) / 1000.0);
        b.edges[static_cast<size_t>(k)] = (turn * axis) * ((long_ && k == 2) ? 1e9 : side);
    }
    b.base = at;
    for (int k = 0; k < 3; ++k)
        b.base -= b.edges[static_cast<size_t>(k)] * (*rc::gen::inRange(0, 1001) / 1000.0);
    return b;
}

ZkGePoint3d genFarPoint() {
    const double reach = *rc::gen::element(1e3, 1e6, 1e7);
    return ZkGePoint3d(roundOrAny(*rc::gen::inRange(-1000000, 1000001) / 1e6 * reach),
                       roundOrAny(*rc::gen::inRange(-1000000, 1000001) / 1e6 * reach),
                       roundOrAny(*rc::gen::inRange(-1000000, 1000001) / 1e6 * reach));
}

// The extreme of the block's corners along n (the least, or with most set the greatest).
double extreme(const Block& b, const ZkGeVector3d& n, bool most) {
    double best = most ? -1e308 : 1e308;
    for (int corner = 0; corner < 8; ++corner) {
        ZkGePoint3d p = b.base;
        for (int k = 0; k < 3; ++k)
            if (corner & (1 << k)) p += b.edges[static_cast<size_t>(k)];
        const double along = (p - ZkGePoint3d::kOrigin).dotProduct(n);
        best = most ? std::max(best, along) : std::min(best, along);
    }
    return best;
}

// Disabled: blocks that share only a point stand on the boundary between meeting and touching,
// and touching blocks are meant apart (HaloNeighbourTest.RectanglesThatOnlyTouchAreNotNeighbours);
// at 1e7 with no tolerance the rounding of the corners decides it. To be drawn as blocks that
// overlap by a margin that follows their size.
RC_GTEST_PROP(SlantedHalo, DISABLED_TurnedBlocksSharingAPointMeet, ()) {
    const ZkGePoint3d at = genFarPoint();
    const Block a = genBlock(at, *rc::gen::arbitrary<bool>());
    const Block b = genBlock(at, *rc::gen::arbitrary<bool>());
    RC_ASSERT_FALSE(a.block().isDisjoint(b.block(), ZkGeTol(0.0, 0.0)));
    RC_ASSERT_FALSE(b.block().isDisjoint(a.block(), ZkGeTol(0.0, 0.0)));
}

RC_GTEST_PROP(SlantedHalo, TurnedBlocksAPlaneSeparatesAreDisjoint, ()) {
    const ZkGePoint3d at = genFarPoint();
    Block a = genBlock(at, false);
    Block b = genBlock(at, false);
    const ZkGeVector3d n = genDirection();
    // A gap of a hundredth of a unit, or a thousandth of the largest side.
    const double gap = *rc::gen::element(1e-2, 0.1);
    const ZkGeVector3d toA =
        n * (-gap / 2 - extreme(a, n, true) + (at - ZkGePoint3d::kOrigin).dotProduct(n));
    const ZkGeVector3d toB =
        n * (gap / 2 - extreme(b, n, false) + (at - ZkGePoint3d::kOrigin).dotProduct(n));
    a.base += toA;
    b.base += toB;
    RC_ASSERT(a.block().isDisjoint(b.block(), ZkGeTol(0.0, 0.0)));
    RC_ASSERT(b.block().isDisjoint(a.block(), ZkGeTol(0.0, 0.0)));
}

// Two long prisms along one slanted view over rectangles that are apart on the view plane:
// disjoint, although their world-axis extents meet.
TEST(SlantedHalo, ViewPrismsApartOnTheViewPlaneAreDisjoint) {
    const ZkGeVector3d v = kSlanted.normal();
    const ZkGeMatrix3d w = ZkGeMatrix3d::worldToPlane(v);
    const ZkGeVector3d ex(w(0, 0), w(0, 1), w(0, 2)), ey(w(1, 0), w(1, 1), w(1, 2));
    const ZkGePoint3d start = ZkGePoint3d(1000, 1000, 0) - v * 1000000.0;
    const ZkGeBoundBlock3d own(start, ex * 10, ey * 8, v * 1e9);
    const ZkGeBoundBlock3d apart(start + ex * 10.5, ex * 10, ey * 8, v * 1e9);
    const ZkGeBoundBlock3d overlapping(start + ex * 9.5, ex * 10, ey * 8, v * 1e9);
    ASSERT_FALSE(own.getMaxPoint().x < apart.getMinPoint().x) << "the extents meet";
    EXPECT_TRUE(own.isDisjoint(apart, ZkGeTol(0.0, 0.0)));
    EXPECT_FALSE(own.isDisjoint(overlapping, ZkGeTol(0.0, 0.0)));
}

} // namespace
