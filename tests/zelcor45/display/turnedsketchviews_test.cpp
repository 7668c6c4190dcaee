// A solved sketch, its dimensions, its profile and the solid extruded from it, in a block seen
// through references that are moved, turned, tilted and mirrored, from five directions, in plan
// and in model: they draw what the same sketch draws when it is made in model space on a work
// plane placed with the reference's transform. (A copy cannot stand for it: parametric objects
// stay out of the host's copies.)

#include "display_support.h"

#include "support/turnedviews.h"
#include "tevdisplay/display.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace display_turnedsketchviews_test {

namespace {

// The objects of model space.
std::vector<ZkDbObjectId> modelSpaceObjects(ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    return space->entityIds();
}

} // namespace

// The sketch through every reference, and the sketch with its solid through the moved one only: a
// solid extruded from a work plane turned about its normal is built unturned (the profile is laid
// in the frame the extrusion picks for its axis, not in the plane's), so that no sketch placed in
// model space with a turned reference's transform has the solid the reference shows.
struct TurnedSketch {
    const char* name;
    bool withSolid;
    std::vector<std::string> leftOut;
};

const TurnedSketch kSketches[] = {
    {"the sketch", false, {}},
    {"the sketch and its solid",
     true,
     {"turned 0.7", "turned a quarter", "turned a half", "tilted", "mirrored"}},
};

TEST(TurnedSketchViews, ASolvedSketchAndItsSolidDrawThroughTurnedReferencesAsThePlacedSketch) {
    for (const TurnedSketch& sketch : kSketches) {
        SCOPED_TRACE(sketch.name);
        ParametricDrawing d;
        d.data();
        ZkDbDatabase* db = d.drawing.get();
        ZkDbObjectId block;
        ASSERT_EQ(zkdbCreateBlock(db, "SKETCH", ZkGePoint3d::kOrigin, block), Zkad::eOk);
        addSolvedBox(d.drawing, block, ZkGeMatrix3d::kIdentity, sketch.withSolid);
        // The sketch made anew in model space on a plane placed by m; a work plane keeps a
        // right-handed frame, so a mirror has no such sketch.
        auto place = [&](const ZkGeMatrix3d& m, int& refused) {
            if (m.det() < 0.0) {
                ++refused;
                return std::vector<ZkDbObjectId>();
            }
            const size_t before = modelSpaceObjects(db).size();
            addSolvedBox(d.drawing, ZkDbObjectId(), m, sketch.withSolid);
            std::vector<ZkDbObjectId> made = modelSpaceObjects(db);
            made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(before));
            return made;
        };
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            SCOPED_TRACE("view kind " + std::to_string(kind));
            std::vector<std::string> skipped;
            expectTurnedGroupDrawsAsPlaced(db, block, DrawOptions().viewKind(kind), place,
                                           sketch.leftOut, &skipped);
            if (sketch.leftOut.empty()) EXPECT_EQ(skipped, std::vector<std::string>{"mirrored"});
        }
    }
}

} // namespace display_turnedsketchviews_test
