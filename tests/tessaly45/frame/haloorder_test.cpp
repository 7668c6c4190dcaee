// A member's haloed lines break around its neighbours' lines as each neighbour shows them,
// whichever of them was drawn first: what a neighbour makes or keeps when a member asks it for its
// lines answers the same as what it makes or keeps for its own draw.

#include "samples.h"

#include "support/drawing.h"
#include "support/drawone.h"
#include "support/turnedviews.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/member/member.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace frame_haloorder_test {

namespace {

// The first duct run among the members; null when there is none.
ZkDbObjectId firstDuctOf(const std::vector<ZkDbObjectId>& members) {
    for (const ZkDbObjectId& id : members) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (entity && std::string(entity->isA()->name()) == "TevbDbDuct") return id;
    }
    return ZkDbObjectId();
}

// A network sample made afresh, its families drawn in their haloed-line representations in kind
// 13, with a block holding a copy of the first member of each class seen through a reference
// moved off the network; members are its model-space members in the order model space holds
// them.
void makeHaloedNetwork(TestDrawing& made, std::vector<ZkDbObjectId>& members) {
    sampleBuildNetwork(made.get());
    EXPECT_EQ(tevbSetSettingsBit19(made.get(), true, false), Zkad::eOk);
    tevbFinishPendingUpdates();
    // Drawn as the host draws a drawing it has opened.
    TessalyServices::instance()->getDatabaseData(made.get())->openProcessed = true;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(made.get(), true),
                                                     ZkDb::kForWrite);
        for (const char* family : {"Duct", "DuctFitting", "CableTray", "CableTrayFitting"})
            EXPECT_EQ(config->configForWrite()->setRepresentation(
                          13, std::string("TevbDb") + family,
                          std::string("TevbDbDispRep") + family + "HaloedLine"),
                      Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(made.get()->modelSpaceId(), ZkDb::kForRead);
        for (const ZkDbObjectId& id : space->entityIds()) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            if (entity && TevbDbBuildingServiceMember::cast(entity.object())) members.push_back(id);
        }
    }
    std::map<std::string, ZkDbObjectId> firstOfClass;
    for (const ZkDbObjectId& id : members) {
        ZkDbObjectPointer<ZkDbObject> open(id, ZkDb::kForRead);
        firstOfClass.emplace(open->isA()->name(), id);
    }
    ZkDbObjectId block;
    EXPECT_EQ(zkdbCreateBlock(made.get(), "CHECKED", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    std::vector<ZkDbObjectId> firsts;
    for (const auto& entry : firstOfClass)
        firsts.push_back(entry.second);
    ZkDbIdMapping mapping;
    EXPECT_EQ(made.get()->deepCloneObjects(firsts, block, mapping), Zkad::eOk);
    appendTurnedReference(made.get(), block,
                          {"moved", {0, -300, 0}, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
    tevbFinishPendingUpdates();
}

// What the member draws in the haloed-line view (kind 13) seen along view.
std::vector<ZkGiPrimitive> haloedOf(ZkDbDatabase* db, const ZkDbObjectId& id,
                                    const ZkGeVector3d& view) {
    OneDraw draw(db, DrawOptions().viewKind(13).view(view));
    draw.object(id);
    EXPECT_TRUE(draw.opened());
    return draw.primitives();
}

// What each member of a network sample made afresh draws in the haloed-line view (kind 13) seen
// along view, the members drawn one after another in the order model space holds them, or in the
// reverse order: each member is drawn before some of its neighbours in one and after them in the
// other.
std::map<uint64_t, std::vector<ZkGiPrimitive>> haloedInOrder(bool reversed,
                                                             const ZkGeVector3d& view) {
    TestDrawing made;
    std::vector<ZkDbObjectId> members;
    makeHaloedNetwork(made, members);
    if (reversed) std::reverse(members.begin(), members.end());
    std::map<uint64_t, std::vector<ZkGiPrimitive>> drawn;
    for (const ZkDbObjectId& id : members)
        drawn[id.handle()] = haloedOf(made.get(), id, view);
    return drawn;
}

TEST(HaloedLineOrder, NetworkMembersDrawTheSameBeforeAndAfterTheirNeighbours) {
    for (const ZkGeVector3d& view : {ZkGeVector3d(1, -1, 1).normal(), ZkGeVector3d::kZAxis}) {
        SCOPED_TRACE(::testing::Message()
                     << "seen along " << view.x << "," << view.y << "," << view.z);
        const auto forward = haloedInOrder(false, view);
        const auto backward = haloedInOrder(true, view);
        ASSERT_EQ(forward.size(), backward.size());
        ASSERT_GT(forward.size(), 4u);
        for (const auto& [handle, first] : forward) {
            SCOPED_TRACE(ZkDbObjectId(nullptr, handle).asString());
            EXPECT_FALSE(first.empty());
            EXPECT_TRUE(sameShapes(first, backward.at(handle), 1e-6));
        }
    }
}

// Seen from (1,-1,1), the network's first duct halos against the lines of the duct fitting it
// is joined to as the fitting keeps them, drawn again, as it does against the lines the fitting
// makes for it when it is drawn first. The fitting keeps its lines with its placement, and its
// own lines were served back to it moved by the placement times its inverse: the identity only up
// to rounding, at the joint where the duct's outline ends on the fitting's, and the duct's lines
// broke there once more (17 primitives where 16 were drawn).
TEST(HaloedLineOrder, ADuctHalosAgainstItsFittingsKeptLinesAsAgainstThoseMadeForIt) {
    TestDrawing made;
    std::vector<ZkDbObjectId> members;
    makeHaloedNetwork(made, members);
    // The members in the member index, so that each finds the others as its neighbours.
    TessalyServices::instance()->processMemberUpdates(made.get(), 0);
    ASSERT_GT(members.size(), 2u);
    const ZkDbObjectId duct = firstDuctOf(members);
    ASSERT_FALSE(duct.isNull());
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    const std::vector<ZkGiPrimitive> first = haloedOf(made.get(), duct, view);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(sameShapes(first, haloedOf(made.get(), duct, view), 1e-6));
}

// A duct fitting of the network drawn from (1,-1,1), then moved, draws what it draws moved before
// it was first drawn: the lines it kept where it stood are not moved onto it. Moved, they were
// right only up to rounding, and its lines broke at the duct joined to it once less (20
// primitives where 21 are drawn).
TEST(HaloedLineOrder, AMovedFittingHalosWithTheLinesItMakesWhereItNowStands) {
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    auto movedFitting = [&](bool drawnFirst) {
        TestDrawing made;
        std::vector<ZkDbObjectId> members;
        makeHaloedNetwork(made, members);
        TessalyServices::instance()->processMemberUpdates(made.get(), 0);
        EXPECT_FALSE(members.empty());
        const ZkDbObjectId fitting = members.front();
        {
            ZkDbObjectPointer<ZkDbObject> open(fitting, ZkDb::kForRead);
            EXPECT_EQ(std::string(open->isA()->name()), "TevbDbDuctFitting");
        }
        if (drawnFirst) EXPECT_FALSE(haloedOf(made.get(), fitting, view).empty());
        {
            ZkDbObjectPointer<ZkDbEntity> open(fitting, ZkDb::kForWrite);
            EXPECT_EQ(open->transformBy(ZkGeMatrix3d::translation({7, 5, 0})), Zkad::eOk);
        }
        TessalyServices::instance()->processMemberUpdates(made.get(), 0);
        return haloedOf(made.get(), fitting, view);
    };
    const std::vector<ZkGiPrimitive> fresh = movedFitting(false);
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(sameShapes(fresh, movedFitting(true), 1e-6));
}

// In a new drawing of the network, the cable trays halo against the tray elbow between them
// whether the elbow or the tray draws first in the haloed view from (1,-1,1): before its first
// draw the elbow offers its neighbours the lines its haloed view shows, as it does once it has
// drawn, and the question makes nothing in the drawing (the tray drawn first drew 16 primitives
// where 17).
TEST(HaloedLineOrder, CableTraysHaloAgainstTheirElbowWhicheverDrawsFirst) {
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    ZkRxClass* elbowRep = static_cast<ZkRxClass*>(
        zkrxClassDictionary()->at("TevbDbDispRepCableTrayFittingHaloedLine"));
    ASSERT_NE(elbowRep, nullptr);
    auto traysDrawn = [&](bool elbowFirst) {
        TestDrawing made;
        std::vector<ZkDbObjectId> members;
        makeHaloedNetwork(made, members);
        TessalyServices::instance()->processMemberUpdates(made.get(), 0);
        ZkDbObjectId elbow;
        std::vector<ZkDbObjectId> trays;
        for (const ZkDbObjectId& id : members) {
            ZkDbObjectPointer<ZkDbObject> open(id, ZkDb::kForRead);
            const std::string name = open->isA()->name();
            if (name == "TevbDbCableTrayFitting") elbow = id;
            if (name == "TevbDbCableTray") trays.push_back(id);
        }
        EXPECT_FALSE(elbow.isNull());
        EXPECT_EQ(trays.size(), 2u);
        const ZkDbObjectId repBefore = tevRepresentationObjectId(made.get(), elbowRep, false);
        if (elbowFirst) {
            EXPECT_FALSE(haloedOf(made.get(), elbow, view).empty());
        } else {
            EXPECT_TRUE(repBefore.isNull()) << "the elbow has not drawn";
        }
        {
            // The elbow's lines are offered to its neighbours.
            ZkDbObjectPointer<TevbDbFitting> fitting(elbow, ZkDb::kForRead);
            EXPECT_TRUE(fitting && tevbFittingHaloedLineChoice(*fitting->getImpForRead()).draw);
        }
        std::vector<std::vector<ZkGiPrimitive>> drawn;
        for (const ZkDbObjectId& tray : trays)
            drawn.push_back(haloedOf(made.get(), tray, view));
        if (!elbowFirst)
            EXPECT_EQ(tevRepresentationObjectId(made.get(), elbowRep, false), repBefore)
                << "asking the elbow made nothing";
        return drawn;
    };
    const auto after = traysDrawn(true);
    const auto before = traysDrawn(false);
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(before.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(after[i].empty());
        EXPECT_TRUE(sameShapes(after[i], before[i], 1e-6));
    }
}

// A block reference inserted across a drawn duct, or moved across it, waits in the block-reference
// queue until a member-index query takes it up; the lines the duct keeps stand on the regions of
// the index its neighbours were looked for in, so they must see what waits there. The duct's
// first draw after the insert or the move, in the working drawing or in another one, shows the
// gap the reference's duct cuts, as the drawing made with the reference in place does (the
// duct kept its lines without the gap: 10 primitives where 16).
TEST(HaloedLineOrder, AReferenceInsertedOrMovedAcrossADrawnDuctCutsItsGapAtOnce) {
    enum class Edit { kNone, kInserted, kMoved, kInsertedElsewhere };
    auto ductDrawn = [](Edit edit, bool drawnFirst) {
        TestDrawing made;
        std::vector<ZkDbObjectId> members;
        makeHaloedNetwork(made, members);
        TessalyServices::instance()->processMemberUpdates(made.get(), 0);
        const ZkDbObjectId duct = firstDuctOf(members);
        EXPECT_FALSE(duct.isNull());
        // A block holding a copy of the duct; a reference turns it a quarter about the duct's
        // middle and lifts it over the duct.
        ZkDbExtents box;
        {
            ZkDbObjectPointer<ZkDbEntity> entity(duct, ZkDb::kForRead);
            EXPECT_EQ(entity->getGeomExtents(box), Zkad::eOk);
        }
        const ZkGePoint3d middle = box.minPoint + (box.maxPoint - box.minPoint) * 0.5;
        ZkDbObjectId block;
        EXPECT_EQ(zkdbCreateBlock(made.get(), "ACROSS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
        ZkDbIdMapping mapping;
        EXPECT_EQ(made.get()->deepCloneObjects({duct}, block, mapping), Zkad::eOk);
        const double turn = 1.5707963267948966;
        const ZkGePoint3d across =
            middle + ZkGeVector3d(0, 0, box.maxPoint.z - box.minPoint.z + 5) -
            ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis) * middle.asVector();
        const ZkGePoint3d far = across + ZkGeVector3d(0, 1000, 0);
        auto insertAt = [&](const ZkGePoint3d& at) {
            return appendTurnedReference(
                made.get(), block,
                {"across", at, turn, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
        };
        const ZkGeVector3d plan = ZkGeVector3d::kZAxis;
        ZkDbObjectId reference;
        if (edit == Edit::kNone) {
            reference = insertAt(across);
            TessalyServices::instance()->processMemberUpdates(made.get(), 0);
            tevbFinishPendingUpdates();
        }
        if (edit == Edit::kMoved) {
            reference = insertAt(far);
            tevbFinishPendingUpdates();
        }
        // Another drawing working: the duct's drawing is drawn as a reference's drawing is.
        std::unique_ptr<TestDrawing> other;
        if (edit == Edit::kInsertedElsewhere) other = std::make_unique<TestDrawing>();
        std::vector<ZkGiPrimitive> before;
        if (drawnFirst) before = haloedOf(made.get(), duct, plan);
        if (edit == Edit::kInserted || edit == Edit::kInsertedElsewhere)
            reference = insertAt(across);
        if (edit == Edit::kMoved) {
            ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
            EXPECT_TRUE(ref);
            EXPECT_EQ(ref->setPosition(across), Zkad::eOk);
        }
        return std::make_pair(before, haloedOf(made.get(), duct, plan));
    };
    const std::vector<ZkGiPrimitive> fresh = ductDrawn(Edit::kNone, false).second;
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"inserted across it", Edit::kInserted},
        {"moved across it", Edit::kMoved},
        {"inserted across it in a drawing that is not the working one", Edit::kInsertedElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [alone, drawn] = ductDrawn(c.edit, true);
        ASSERT_FALSE(alone.empty());
        ASSERT_GT(fresh.size(), alone.size()) << "the reference's duct cuts a gap in the duct";
        EXPECT_EQ(drawn.size(), fresh.size());
        EXPECT_TRUE(sameShapes(fresh, drawn, 1e-6));
    }
}

} // namespace

} // namespace frame_haloorder_test
