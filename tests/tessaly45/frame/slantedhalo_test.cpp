// The haloed view seen along a slanted direction: a member's neighbours are the members whose
// view boxes its own meets (not every member whose world-axis hull of a view box does, which
// along a slanted view is every member), and a redraw with nothing changed makes no member's
// lines again; an edit makes only the lines of the members near it again.

#include "tessaly45/frame/haloneighbours.h"

#include "samples.h"

#include "host/host.h"
#include "support/drawone.h"
#include "support/haloedfield.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/spatialquery.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/layershown.h"
#include "tevbase/profile.h"
#include "zk/db/readrecorder.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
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

namespace frame_slantedhalo_test {

namespace {

constexpr int kHaloedView = 13;
const ZkGeVector3d kSlanted(1, -1, 1);

// The building sample in a drawing set up as the host sets one up (so that ducts draw by their
// haloed lines in view kind 13), with a row of ten ducts along x beside it: by default 36 apart,
// each overlapping the next by 4; with a rise, each that much higher than the one before (a
// staircase, seen from the side). The row starts at (1000, 1000, 0) unless placed elsewhere.
struct RowDrawing {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> drawing;
    std::vector<ZkDbObjectId> row;

    explicit RowDrawing(double step = 36.0, double rise = 0.0,
                        const ZkGePoint3d& at = ZkGePoint3d(1000, 1000, 0))
        : drawing(newHaloedDrawing(host)) {
        for (int i = 0; i < 10; ++i)
            row.push_back(addHaloedFieldDuct(
                drawing.get(), at + ZkGeVector3d(step * i, 0, rise * i), ZkGeVector3d::kXAxis));
        TessalyServices::instance()->processMemberUpdates(drawing.get(), 0);
        tevbFinishPendingUpdates();
        // As a command's end leaves it: the pending updates carried out, none deferred (while
        // they are, the services keep the halos for cached bodies and the members make none).
        endHaloedCommand();
    }
    ~RowDrawing() { closeHaloedDrawing(host, drawing); }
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

// The member index's own answer to a member's view box (before the neighbour search draws each
// candidate's box and tests it against the member's): along a slanted view, the members whose
// extents the box passes through, not every member within the world-axis hull of a prism reaching
// far along the view (which is the whole drawing). Seen along (1,-1,1) and (-1,1,1) each inner
// duct of the row is met by its two neighbours' extents and by no other member's.
std::set<ZkDbObjectId> indexCandidates(ZkDbDatabase* db, const ZkDbObjectId& id,
                                       const ZkGeVector3d& view) {
    std::set<ZkDbObjectId> found;
    ZkGeBoundBlock3d own;
    ZkDbDatabase* memberDb = nullptr;
    uint8_t planCache = 0;
    EXPECT_EQ(tevbProjectedViewBox(id, view, ZkGeMatrix3d::kIdentity, own, memberDb, planCache, 0),
              Zkad::eOk);
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    if (!data) return found;
    std::vector<TevObjectPath> paths;
    EXPECT_EQ(TevbSpatialIndex(data->getMemberIndex(), data->getForeignMemberIndex())
                  .queryBoundBlock(paths, own),
              Zkad::eOk);
    for (const TevObjectPath& p : paths)
        if (p.leaf != id) found.insert(p.leaf);
    return found;
}

TEST(SlantedHalo, TheIndexAnswersAViewBoxWithTheMembersItPassesThrough) {
    RowDrawing d;
    const std::vector<ZkDbObjectId> members = modelSpaceMembers(d.db());
    ASSERT_GT(members.size(), d.row.size() + 3) << "the building's members are there too";
    for (const ZkGeVector3d& view : {kSlanted, ZkGeVector3d(-1, 1, 1)}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        for (size_t i = 1; i + 1 < d.row.size(); ++i) {
            SCOPED_TRACE(i);
            const std::set<ZkDbObjectId> expected = {d.row[i - 1], d.row[i + 1]};
            EXPECT_EQ(indexCandidates(d.db(), d.row[i], view), expected);
        }
    }
}

std::string haloedView(ZkDbDatabase* db, const ZkGeVector3d& view) {
    std::ostringstream svg;
    EXPECT_EQ(vhRenderDrawing(db, kHaloedView, view, svg), Zkad::eOk);
    return svg.str();
}

// Draws the haloed view along the view, the member lines made meanwhile counted in gHaloMade.
class CountedRemakes {
public:
    CountedRemakes() {
        gHaloRoutinesInstalled = tevbMemberHaloRoutines();
        counting_ = gHaloRoutinesInstalled;
        counting_.haloAgainstNeighbours = &countingHaloMakings;
        tevbSetMemberHaloRoutines(&counting_);
    }
    ~CountedRemakes() { tevbSetMemberHaloRoutines(&gHaloRoutinesInstalled); }
    CountedRemakes(const CountedRemakes&) = delete;
    CountedRemakes& operator=(const CountedRemakes&) = delete;
    std::string draw(ZkDbDatabase* db, const ZkGeVector3d& view) {
        gHaloMade.clear();
        return haloedView(db, view);
    }

private:
    TevbMemberHaloRoutines counting_;
};

// A row far behind the origin along the view (more than the million the view boxes once started
// at) and far in front of it, seen from either side: each inner duct of the row still meets the
// two beside it.
TEST(SlantedHalo, ARowFarBehindTheOriginAlongTheViewHasItsNeighbours) {
    struct Case {
        ZkGePoint3d at;
        ZkGeVector3d view;
    } cases[] = {
        {{-1e6, 1e6, 0}, kSlanted},    {{1e6, -1e6, 0}, -kSlanted},
        {{-5e6, 5e6, -2e6}, kSlanted}, {{1e6, -1e6, 0}, kSlanted},
        {{-1e6, 1e6, 0}, -kSlanted},   {{0, 0, -3e6}, ZkGeVector3d(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << "," << c.at.z << " along "
                                        << c.view.x << "," << c.view.y << "," << c.view.z);
        RowDrawing d(36.0, 0.0, c.at);
        const std::vector<ZkDbObjectId> members = modelSpaceMembers(d.db());
        for (size_t i = 1; i + 1 < d.row.size(); ++i) {
            const std::set<ZkDbObjectId> reference = referenceNeighbours(d.row[i], members, c.view);
            ASSERT_TRUE(reference.count(d.row[i - 1]) && reference.count(d.row[i + 1])) << i;
            EXPECT_EQ(queriedNeighbours(d.row[i], c.view), reference) << i;
        }
    }
}

// A move of a duct by one unit across the row, as a command does it.
void moveAcross(const ZkDbObjectId& id) {
    {
        ZkDbObjectPointer<ZkDbEntity> duct(id, ZkDb::kForWrite);
        ASSERT_TRUE(duct);
        ASSERT_EQ(duct->transformBy(ZkGeMatrix3d::translation({0, 1, 0})), Zkad::eOk);
    }
    endHaloedCommand();
}

TEST(SlantedHalo, ARedrawRemakesNothingAndAMoveOnlyItsNeighbourhood) {
    RowDrawing d;
    CountedRemakes counted;
    for (const ZkGeVector3d& view : {kSlanted, ZkGeVector3d(-1, 1, 1)}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        const std::string first = counted.draw(d.db(), view);
        ASSERT_FALSE(gHaloMade.empty()) << "no member made its lines; svg " << first.size();
        for (const ZkDbObjectId& id : d.row)
            EXPECT_GE(gHaloMade[id], 1) << "made on the first draw";
        EXPECT_EQ(counted.draw(d.db(), view), first);
        for (size_t i = 0; i < d.row.size(); ++i)
            EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i << " made again with nothing changed";
        // Nor any other member: the building's runs and fittings beside the row keep their lines
        // too, although the first draw made the display representations of classes their
        // halos had asked of free-standing ones.
        EXPECT_TRUE(gHaloMade.empty())
            << gHaloMade.size() << " members made again with nothing changed";
        counted.draw(d.db(), view);
        EXPECT_TRUE(gHaloMade.empty()) << gHaloMade.size() << " members made at the third draw";
    }
    // A move of the row's middle duct across the row remakes it and a few ducts near it, none of
    // the ducts more than two before it (what a member's lines stand on is kept by the member
    // index's regions its view box passes through, cubes 16 units on a side, or four or more times
    // that where the box passes through too many of them), along the view drawn last.
    const ZkGeVector3d view(-1, 1, 1);
    const size_t middle = 5;
    const ZkDbObjectId moved = d.row[middle];
    moveAcross(moved);
    counted.draw(d.db(), view);
    EXPECT_GE(gHaloMade[moved], 1);
    size_t remade = 0;
    for (size_t i = 0; i < d.row.size(); ++i) {
        remade += gHaloMade.count(d.row[i]);
        if (i + 2 < middle) EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i;
    }
    EXPECT_LE(remade, 6u) << "of " << d.row.size();
    // Drawn again, no duct of the row is made.
    counted.draw(d.db(), view);
    for (size_t i = 0; i < d.row.size(); ++i)
        EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i;
}

// The members that asked for their neighbours as the members to tell of a change of theirs (the
// asks that are no halo), counted while the routine stands in.
std::map<ZkDbObjectId, int> gNeighboursAsked;
Zkad::ErrorStatus countingNeighbourAsks(std::vector<TevObjectPath>& paths, const ZkDbObjectId& id,
                                        const ZkGeVector3d& view, const ZkGeMatrix3d& xform) {
    ++gNeighboursAsked[id];
    return gHaloRoutinesInstalled.findNeighbours(paths, id, view, xform);
}

// A run tells the members beside it of its change (asks for them, and leaves them to be brought
// up to date at the command's end) on the draw after its own graphics changed, and not each time
// it is made again because a neighbour changed: its own lines, which its neighbours halo against,
// are what they were. A move of a duct of the row: the moved duct asks; the ducts made again
// beside it do not, in plan or along a slanted view.
TEST(SlantedHalo, OnlyARunThatChangedTellsItsNeighbours) {
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kSlanted}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        RowDrawing d;
        CountedRemakes counted;
        TevbMemberHaloRoutines asking = tevbMemberHaloRoutines();
        asking.findNeighbours = &countingNeighbourAsks;
        tevbSetMemberHaloRoutines(&asking);
        counted.draw(d.db(), view);
        counted.draw(d.db(), view);
        const ZkDbObjectId moved = d.row[5];
        moveAcross(moved);
        gNeighboursAsked.clear();
        counted.draw(d.db(), view);
        size_t remade = 0;
        for (const ZkDbObjectId& id : d.row)
            remade += gHaloMade.count(id);
        // The reference shows what is tested: ducts beside the moved one are made again.
        ASSERT_GE(gHaloMade[moved], 1);
        ASSERT_GE(remade, 3u) << "the moved duct and the ducts beside it are made again";
        EXPECT_EQ(gNeighboursAsked[moved], 1);
        for (size_t i = 0; i < d.row.size(); ++i)
            if (d.row[i] != moved) EXPECT_EQ(gNeighboursAsked.count(d.row[i]), 0u) << i;
        // Drawn again after another command, none asks.
        endHaloedCommand();
        gNeighboursAsked.clear();
        counted.draw(d.db(), view);
        EXPECT_TRUE(gNeighboursAsked.empty()) << gNeighboursAsked.size() << " members asked";
    }
}

// A member's own lines along a view (its hidden-line run) stand on the member alone and serve
// each ask for them: a move of a duct makes the lines of the ducts beside it again (their halos)
// without a hidden-line run of theirs, and the moved duct runs no more than a duct far from every
// other, drawn alone, runs (its own lines serve its draw, its outline and its neighbours' halos).
// In plan as along a slanted view: the outline before its halos is kept beside the plan's cells.
TEST(SlantedHalo, AMoveRunsTheHiddenLinesOfTheMovedDuctAlone) {
    for (const ZkGeVector3d& view : {kSlanted, ZkGeVector3d::kZAxis}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.z));
        RowDrawing d;
        CountedRemakes counted;
        counted.draw(d.db(), view);
        const ZkDbObjectId alone =
            addHaloedFieldDuct(d.db(), {-50000.0, 50000.0, 0.0}, ZkGeVector3d::kXAxis);
        ASSERT_FALSE(alone.isNull());
        endHaloedCommand();
        uint64_t before = tevbHaloedLineRunCount();
        counted.draw(d.db(), view);
        const uint64_t oneDuct = tevbHaloedLineRunCount() - before;
        ASSERT_GE(gHaloMade[alone], 1);
        ASSERT_GE(oneDuct, 1u) << "a duct is drawn by a hidden-line run";
        moveAcross(d.row[5]);
        before = tevbHaloedLineRunCount();
        counted.draw(d.db(), view);
        const uint64_t runs = tevbHaloedLineRunCount() - before;
        size_t remade = 0;
        for (const ZkDbObjectId& id : d.row)
            remade += gHaloMade.count(id);
        ASSERT_GE(remade, 3u) << "the moved duct and the ducts beside it are made again";
        EXPECT_LE(runs, oneDuct) << remade << " ducts made again";
    }
}

// A run's lines are found on its solid where it lies in its own frame, seen along the view taken
// into that frame: moved, the run has the same solid there seen along the same direction, and the
// lines it saw before serve again, carried to where it stands. A move of a duct runs no
// hidden-line pass, in plan (its outline) as along a slanted view (its own lines).
TEST(SlantedHalo, AMovedDuctTakesTheLinesItSawBeforeAgain) {
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kSlanted}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.z));
        RowDrawing d;
        CountedRemakes counted;
        counted.draw(d.db(), view);
        const ZkDbObjectId moved = d.row[5];
        moveAcross(moved);
        const uint64_t before = tevbHaloedLineRunCount();
        counted.draw(d.db(), view);
        const uint64_t runs = tevbHaloedLineRunCount() - before;
        // The reference shows what is tested: the moved duct's lines are made again.
        ASSERT_GE(gHaloMade[moved], 1);
        EXPECT_EQ(runs, 0u);
    }
}

// What a duct alone draws in view kind 13 along view.
std::vector<ZkGiPrimitive> drawnAlone(ZkDbDatabase* db, const ZkDbObjectId& id,
                                      const ZkGeVector3d& view) {
    OneDraw draw(db, DrawOptions().viewKind(kHaloedView).view(view));
    draw.object(id);
    return draw.primitives();
}

// Carries the duct by m, as a command does.
void carryDuct(const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    {
        ZkDbObjectPointer<ZkDbEntity> duct(id, ZkDb::kForWrite);
        RC_ASSERT(static_cast<bool>(duct));
        RC_ASSERT(duct->transformBy(m) == Zkad::eOk);
    }
    endHaloedCommand();
}

// A duct anywhere (out to 1e7 from the origin, along any direction in plan) moved anywhere, and
// turned about the vertical or not, draws in view kind 13 what a duct made where it was moved to
// draws, along the plan, the slanted views and the side: the lines it saw before it was moved,
// carried, are those a duct there finds. One drawing serves every case; each erases its ducts.
void checkAMovedDuctDrawsWhatADuctMadeWhereItStandsDraws(RowDrawing& d) {
    const ZkGeVector3d view =
        *rc::gen::element(ZkGeVector3d::kZAxis, kSlanted, ZkGeVector3d(-1, 1, 1),
                          ZkGeVector3d::kXAxis);
    auto far = [] {
        const double reach = *rc::gen::element(1e3, 1e6, 1e7);
        return ZkGeVector3d(reach * *rc::gen::inRange(-1000, 1001) / 1000.0,
                            reach * *rc::gen::inRange(-1000, 1001) / 1000.0,
                            reach * *rc::gen::inRange(-1000, 1001) / 1e6);
    };
    const ZkGePoint3d at = ZkGePoint3d::kOrigin + far();
    const double heading = *rc::gen::inRange(0, 6283) / 1000.0;
    const ZkGeVector3d along(std::cos(heading), std::sin(heading), 0.0);
    const double turn = *rc::gen::element(0.0, *rc::gen::inRange(0, 6283) / 1000.0);
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(far()) *
                              ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis, at);
    RC_LOG() << "at " << at.x << " " << at.y << " " << at.z << " heading " << heading
             << " turned " << turn << "\n";

    const ZkDbObjectId duct = addHaloedFieldDuct(d.db(), at, along);
    RC_ASSERT(!duct.isNull());
    endHaloedCommand();
    drawnAlone(d.db(), duct, view);
    carryDuct(duct, move);
    const uint64_t before = tevbHaloedLineRunCount();
    const std::vector<ZkGiPrimitive> moved = drawnAlone(d.db(), duct, view);
    if (tevbHaloedLineRunCount() == before) RC_TAG("the lines seen before served");
    auto erase = [](const ZkDbObjectId& id) {
        {
            ZkDbObjectPointer<ZkDbEntity> gone(id, ZkDb::kForWrite);
            if (gone) gone->erase();
        }
        endHaloedCommand();
    };
    erase(duct);
    const ZkDbObjectId made = addHaloedFieldDuct(d.db(), move * at, move * along);
    RC_ASSERT(!made.isNull());
    endHaloedCommand();
    const std::vector<ZkGiPrimitive> want = drawnAlone(d.db(), made, view);
    erase(made);
    // The reference shows what is compared: the duct made there draws lines.
    RC_ASSERT(!want.empty());
    RC_ASSERT(moved.size() == want.size());
    const double tol = 1e-6 * 40.0 + 1e-13 * (move * at - ZkGePoint3d::kOrigin).length();
    for (size_t i = 0; i < want.size(); ++i) {
        const std::vector<ZkGePoint3d> a = moved[i].worldPoints(), b = want[i].worldPoints();
        RC_ASSERT(a.size() == b.size());
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].distanceTo(b[k]) > tol)
                RC_FAIL("primitive " + std::to_string(i) + " point " + std::to_string(k) +
                        " is " + std::to_string(a[k].distanceTo(b[k])) + " from a new duct's");
    }
}

TEST(SlantedHalo, AMovedDuctDrawsWhatADuctMadeWhereItStandsDraws) {
    RowDrawing d;
    EXPECT_TRUE(rc::check("a moved duct draws what a duct made where it stands draws",
                          [&d] { checkAMovedDuctDrawsWhatADuctMadeWhereItStandsDraws(d); }));
}

// No draw leaves a read recording going: a cache cell reset for a value that is then not stored
// (a build that failed, a solid the lines did not keep) would go on noting every read of every
// later draw, at a cost that grows with the reads, for as long as the process runs.
TEST(SlantedHalo, ADrawLeavesNoReadRecordingBehind) {
    RowDrawing d;
    const ZkDbObjectId tee = sampleAddTeeDef(d.db(), "Recording tee 8x4", 8, 4, 10);
    addHaloedFieldFitting(d.db(), tee, {1050.0, 1100.0, 0.0});
    endHaloedCommand();
    ASSERT_FALSE(ZkDbReadRecorder::anyRecording());
    for (const ZkGeVector3d& view :
         {ZkGeVector3d::kZAxis, kSlanted, ZkGeVector3d(-1, 1, 1), ZkGeVector3d::kXAxis}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        for (int draw = 0; draw < 2; ++draw) {
            ASSERT_FALSE(haloedView(d.db(), view).empty());
            EXPECT_FALSE(ZkDbReadRecorder::anyRecording()) << "after draw " << draw;
        }
        moveAcross(d.row[3]);
        haloedView(d.db(), view);
        EXPECT_FALSE(ZkDbReadRecorder::anyRecording()) << "after a move";
    }
}

// Seen from the side (+X), a row of ducts standing each 16 higher than the one before (a
// staircase, as the benchmark's field stands for a level view) has each duct's view box pass over
// every column of the row, but through the heights of a few ducts only: a move of the lowest duct
// remakes it and the ducts near its height, not the row.
TEST(SlantedHalo, AMoveSeenFromTheSideRemakesOnlyTheHeightsItTouches) {
    RowDrawing d(100.0, 16.0);
    CountedRemakes counted;
    const ZkGeVector3d view = ZkGeVector3d::kXAxis;
    const std::string first = counted.draw(d.db(), view);
    for (const ZkDbObjectId& id : d.row)
        ASSERT_GE(gHaloMade[id], 1) << "made on the first draw; svg " << first.size();
    counted.draw(d.db(), view);
    for (size_t i = 0; i < d.row.size(); ++i)
        EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i << " made again with nothing changed";
    moveAcross(d.row[0]);
    counted.draw(d.db(), view);
    EXPECT_GE(gHaloMade[d.row[0]], 1);
    // Few ducts are made again (the regions are cubes 16 units on a side, or four or more times
    // that where a view box passes through too many of them), and the highest not at all.
    size_t remade = 0;
    for (const ZkDbObjectId& id : d.row)
        remade += gHaloMade.count(id);
    EXPECT_LE(remade, 6u) << "of " << d.row.size();
    EXPECT_EQ(gHaloMade.count(d.row.back()), 0u);
    counted.draw(d.db(), view);
    for (size_t i = 0; i < d.row.size(); ++i)
        EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i;
}

// Seen from the side along a world axis, a view box passes along the index's rows of its finest
// bands (16 units on a side), through more of them than a read notes one by one: it notes the rows
// it passes through, not the four times coarser bands, so that a move of the lowest duct of the
// staircase remakes it and the duct above it (whose box reaches the lowest one's band by a
// tolerance), as in plan, where the ducts stand apart, it remakes the moved duct alone.
TEST(SlantedHalo, AMoveSeenAlongAnAxisRemakesOnlyTheDuctsInTheRowsOfItsHeight) {
    RowDrawing d(100.0, 16.0);
    CountedRemakes counted;
    for (const ZkGeVector3d& view : {ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis}) {
        counted.draw(d.db(), view);
        counted.draw(d.db(), view);
        ASSERT_TRUE(gHaloMade.empty());
    }
    std::map<bool, size_t> remade;
    for (const bool side : {true, false}) {
        const ZkGeVector3d view = side ? ZkGeVector3d::kXAxis : ZkGeVector3d::kZAxis;
        moveAcross(d.row[0]);
        counted.draw(d.db(), view);
        ASSERT_GE(gHaloMade[d.row[0]], 1);
        for (const ZkDbObjectId& id : d.row)
            remade[side] += gHaloMade.count(id);
        for (size_t i = 2; i < d.row.size(); ++i)
            EXPECT_EQ(gHaloMade.count(d.row[i]), 0u) << i << (side ? " from the side" : " in plan");
    }
    EXPECT_EQ(remade[false], 1u) << "in plan the moved duct alone";
    EXPECT_LE(remade[true], 2u);
}

// The benchmark field's fitting definitions, named after the test: a tee 8 x 4 with a branch of
// 10 and an elbow 8 x 4 on a quarter turn of radius 10.
struct FieldFittingDefs {
    ZkDbObjectId tee, elbow;
};

FieldFittingDefs addFieldFittingDefs(ZkDbDatabase* db, const std::string& name) {
    FieldFittingDefs defs;
    defs.tee = sampleAddTeeDef(db, name + " tee 8x4", 8, 4, 10);
    std::vector<std::unique_ptr<ZkGeCurve3d>> arc;
    arc.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 10, 0), ZkGeVector3d::kZAxis,
                                                  ZkGeVector3d(0, -1, 0), 10.0, 0.0, M_PI / 2));
    defs.elbow = sampleAddFittingDef(db, name + " elbow 8x4", std::move(arc), 8, 4);
    return defs;
}

// A cell of the benchmark's field at `at`: a duct along X, a duct along Y crossing 10 above it,
// and the tee and the elbow along the first duct. The first duct's id.
ZkDbObjectId addFieldCell(ZkDbDatabase* db, const FieldFittingDefs& defs, const ZkGePoint3d& at) {
    const ZkDbObjectId duct = addHaloedFieldDuct(db, at, ZkGeVector3d::kXAxis);
    addHaloedFieldDuct(db, at + ZkGeVector3d(20, -20, 10), ZkGeVector3d::kYAxis);
    addHaloedFieldFitting(db, defs.tee, at + ZkGeVector3d(50, 0, 0));
    addHaloedFieldFitting(db, defs.elbow, at + ZkGeVector3d(62, 0, 0));
    return duct;
}

// The members a view box of the member meets the box from lo to hi of, seen along the view.
std::set<ZkDbObjectId> boxesMeeting(const std::vector<ZkDbObjectId>& members,
                                    const ZkGeVector3d& view, const ZkGePoint3d& lo,
                                    const ZkGePoint3d& hi) {
    std::set<ZkDbObjectId> found;
    for (const ZkDbObjectId& id : members) {
        ZkGeBoundBlock3d box;
        ZkDbDatabase* memberDb = nullptr;
        uint8_t planCache = 0;
        if (tevbProjectedViewBox(id, view, ZkGeMatrix3d::kIdentity, box, memberDb, planCache, 0) !=
            Zkad::eOk)
            continue;
        if (!box.isDisjoint(ZkGeBoundBlock3d(lo, hi))) found.insert(id);
    }
    return found;
}

// Seen from the side (+X), the benchmark's field stands as a staircase: each column of cells 16
// higher than the one before. A move of the corner duct (z from -2 to 2) across the row remakes it
// and the members its view box meets (the tee and the elbow beside it), not the duct crossing
// above it (z from 8 to 12) nor the next column's members (z from 14 to 18), whose view boxes pass
// within a cell's side of its height but meet neither where it was nor where it is.
TEST(SlantedHalo, AMoveSeenFromTheSideRemakesNoMemberOnlyWithinACellsSideOfItsHeight) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> drawing = newHaloedDrawing(host);
    ZkDbDatabase* db = drawing.get();
    const FieldFittingDefs defs = addFieldFittingDefs(db, "Side");
    ZkDbObjectId corner;
    for (const ZkGePoint3d& at : {ZkGePoint3d(1000, 1000, 0), ZkGePoint3d(1100, 1000, 16),
                                  ZkGePoint3d(1000, 1060, 0), ZkGePoint3d(1100, 1060, 16)}) {
        const ZkDbObjectId lower = addFieldCell(db, defs, at);
        if (corner.isNull()) corner = lower;
    }
    TessalyServices::instance()->processMemberUpdates(db, 0);
    endHaloedCommand();
    const std::vector<ZkDbObjectId> members = modelSpaceMembers(db);
    const ZkGeVector3d view = ZkGeVector3d::kXAxis;
    CountedRemakes counted;
    counted.draw(db, view);
    counted.draw(db, view);
    ASSERT_TRUE(gHaloMade.empty());
    std::set<ZkDbObjectId> allowed = queriedNeighbours(corner, view);
    allowed.insert(corner);
    ASSERT_GE(allowed.size(), 3u) << "the tee and the elbow beside it";
    // The reference shows what is tested: members whose view boxes pass through the cell's side
    // of heights the corner duct lies in (z from 0 to 16, y from 992 to 1008) and that are not
    // its neighbours.
    std::set<ZkDbObjectId> withinACell;
    for (const ZkDbObjectId& id :
         boxesMeeting(members, view, ZkGePoint3d(-1e6, 992, 0), ZkGePoint3d(1e6, 1008, 16)))
        if (!allowed.count(id)) withinACell.insert(id);
    ASSERT_GE(withinACell.size(), 3u);
    moveAcross(corner);
    for (const ZkDbObjectId& id : queriedNeighbours(corner, view))
        allowed.insert(id);
    counted.draw(db, view);
    EXPECT_GE(gHaloMade[corner], 1);
    for (const auto& made : gHaloMade)
        EXPECT_TRUE(allowed.count(made.first))
            << made.first.handle() << " made again"
            << (withinACell.count(made.first) ? ", its view box within a cell's side" : "");
    closeHaloedDrawing(host, drawing);
}

// A duct laid on the floor (its underside at z = 0, a face of the member index's finest regions,
// cubes 16 units on a side) lies in the regions above the floor. Along a slanted view, its append
// and its erase remake it, the members whose view boxes its own meets and those whose view boxes
// pass through its regions, and none whose view box passes only under the floor beneath it. The
// drawing: cells of the benchmark's field (a duct, a duct crossing above it, a tee and an elbow),
// where some view boxes pass under the duct alone along either view.
TEST(SlantedHalo, ADuctOnTheFloorRemakesNoMemberWhoseViewBoxPassesOnlyUnderIt) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> drawing = newHaloedDrawing(host);
    ZkDbDatabase* db = drawing.get();
    const FieldFittingDefs defs = addFieldFittingDefs(db, "Floor");
    // Cells of the field, 100 apart along x and 60 along y, as the benchmark lays them out.
    for (const ZkGePoint3d& at : {ZkGePoint3d(1000, 1000, 0), ZkGePoint3d(1100, 1000, 0),
                                  ZkGePoint3d(1000, 1060, 0), ZkGePoint3d(1100, 1060, 0)}) {
        addFieldCell(db, defs, at);
    }
    TessalyServices::instance()->processMemberUpdates(db, 0);
    endHaloedCommand();
    const std::vector<ZkDbObjectId> members = modelSpaceMembers(db);
    CountedRemakes counted;
    for (const ZkGeVector3d& view : {kSlanted, ZkGeVector3d(-1, 1, 1)}) {
        SCOPED_TRACE(std::to_string(view.x) + " " + std::to_string(view.y));
        counted.draw(db, view);
        counted.draw(db, view);
        ASSERT_TRUE(gHaloMade.empty());
        const ZkDbObjectId duct =
            addHaloedFieldDuct(db, {1030.0, 1030.0, 2.0}, ZkGeVector3d::kXAxis);
        ASSERT_FALSE(duct.isNull());
        endHaloedCommand();
        // The regions the duct lies in, and those under them.
        ZkDbExtents e;
        {
            TevbDbBuildingServiceMember* member = nullptr;
            ASSERT_EQ(TevbDbBuildingServiceMember::openAndCast(member, duct, ZkDb::kForRead),
                      Zkad::eOk);
            ASSERT_EQ(member->getOuterExtents(e), Zkad::eOk);
            member->close();
        }
        ASSERT_EQ(e.minPoint.z, 0.0) << "the duct lies on the floor";
        const double side = 16.0;
        const ZkGePoint3d lo(std::floor(e.minPoint.x / side) * side,
                             std::floor(e.minPoint.y / side) * side, 0.0);
        const ZkGePoint3d hi((std::floor(e.maxPoint.x / side) + 1) * side,
                             (std::floor(e.maxPoint.y / side) + 1) * side,
                             (std::floor(e.maxPoint.z / side) + 1) * side);
        std::set<ZkDbObjectId> allowed = boxesMeeting(members, view, lo, hi);
        allowed.insert(duct);
        for (const ZkDbObjectId& id : queriedNeighbours(duct, view))
            allowed.insert(id);
        const std::set<ZkDbObjectId> underOnly = [&] {
            std::set<ZkDbObjectId> found;
            for (const ZkDbObjectId& id : boxesMeeting(
                     members, view, ZkGePoint3d(lo.x, lo.y, -side), ZkGePoint3d(hi.x, hi.y, 0.0)))
                if (!allowed.count(id)) found.insert(id);
            return found;
        }();
        ASSERT_FALSE(underOnly.empty()) << "some view boxes pass under the duct alone";
        for (const bool erase : {false, true}) {
            SCOPED_TRACE(erase ? "erase" : "append");
            if (erase) {
                {
                    ZkDbObjectPointer<ZkDbEntity> open(duct, ZkDb::kForWrite);
                    ASSERT_TRUE(open);
                    ASSERT_EQ(open->erase(), Zkad::eOk);
                }
                endHaloedCommand();
            }
            counted.draw(db, view);
            if (!erase) EXPECT_GE(gHaloMade[duct], 1);
            for (const auto& made : gHaloMade)
                EXPECT_TRUE(allowed.count(made.first)) << made.first.handle() << " made again";
        }
    }
    closeHaloedDrawing(host, drawing);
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

// A turned box of sides up to 100 (one of them 1e9 when long is set; a side may round to 0 unless
// inset is given) with the parametric point (u, v, w) of it at `at`; each of u, v, w within
// [inset, 1 - inset].
Block genBlock(const ZkGePoint3d& at, bool long_, double inset = 0.0) {
    const ZkGeMatrix3d turn =
        ZkGeMatrix3d::rotation(*rc::gen::inRange(0, 6283) / 1000.0, genDirection());
    Block b;
    for (int k = 0; k < 3; ++k) {
        const ZkGeVector3d axis = k == 0   ? ZkGeVector3d::kXAxis
                                  : k == 1 ? ZkGeVector3d::kYAxis
                                           : ZkGeVector3d::kZAxis;
        double side = roundOrAny(*rc::gen::inRange(1, 100001) / 1000.0);
        if (inset > 0.0) side = std::max(1e-3, side);
        b.edges[static_cast<size_t>(k)] = (turn * axis) * ((long_ && k == 2) ? 1e9 : side);
    }
    b.base = at;
    const int from = static_cast<int>(std::lround(inset * 1000.0));
    for (int k = 0; k < 3; ++k)
        b.base -= b.edges[static_cast<size_t>(k)] * (*rc::gen::inRange(from, 1001 - from) / 1000.0);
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

// Two turned blocks that overlap meet, however far out and however long: each holds a point
// shared with the other at least a tenth of each of its sides inside its faces, so that they
// overlap by a margin that follows their size. (Blocks that only share a point or a face stand on
// the boundary between meeting and touching, and touching blocks are meant apart:
// HaloNeighbourTest.RectanglesThatOnlyTouchAreNotNeighbours.)
RC_GTEST_PROP(SlantedHalo, TurnedBlocksSharingAPointMeet, ()) {
    const ZkGePoint3d at = genFarPoint();
    const Block a = genBlock(at, *rc::gen::arbitrary<bool>(), 0.1);
    const Block b = genBlock(at, *rc::gen::arbitrary<bool>(), 0.1);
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

} // namespace frame_slantedhalo_test
