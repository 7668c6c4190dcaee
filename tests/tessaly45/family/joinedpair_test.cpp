#include "tessaly45/family/joinedpair.h"

#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <vector>

namespace family_joinedpair_test {

namespace {

// The DXF groups of the joints of a part or schematic line, a straight run and a multi-segment
// chain: the pair writes them in that order and reads them back, and claims no other group.
TEST(TevbJoinedPair, DxfGroupsFollowTheCodesGiven) {
    TestDrawing d;
    const ZkDbObjectId a = d.add(new TevbDbDictRecord), b = d.add(new TevbDbDictRecord);
    struct Case {
        const char* name;
        TevbJoinCodes codes;
        int foreign; // a group of the owner's that the pair must leave alone
    };
    const Case cases[] = {
        {"part", kTevbJoinCodes, 92},
        {"run", TevbJoinCodes{63, 340, 341, 90, 91}, 343},
        {"chain", TevbJoinCodes{63, 343, 344, 91, 92}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbJoinedPair pair;
        pair.setFirst(a, 4);
        pair.setSecond(b, 7);
        pair.setJoined(true);
        ZkDbDxfFiler out(ZkDb::kCopyFiler, d.get());
        pair.dxfOut(&out, c.codes);
        const std::vector<int> expected{c.codes.joined, c.codes.first, c.codes.second,
                                        c.codes.firstIndex, c.codes.secondIndex};
        ASSERT_EQ(out.items().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(out.items()[i].groupCode, expected[i]);

        TevbJoinedPair back;
        for (const ZkDbDxfItem& item : out.items())
            EXPECT_TRUE(back.dxfIn(item, c.codes));
        EXPECT_TRUE(back.isJoined());
        EXPECT_EQ(back.firstId(), a);
        EXPECT_EQ(back.secondId(), b);
        EXPECT_EQ(back.firstIndex(), 4u);
        EXPECT_EQ(back.secondIndex(), 7u);
        ZkDbDxfItem other;
        other.groupCode = c.foreign;
        other.integer = 1;
        EXPECT_FALSE(back.dxfIn(other, c.codes));
        EXPECT_EQ(back.firstIndex(), 4u);
        EXPECT_EQ(back.secondIndex(), 7u);
    }
}

// A chain files its end joins under 343/344 and 91/92 (90 is its flag word) and reads them back.
TEST(TevbJoinedPair, ChainJoinsRoundTripThroughDxf) {
    TestDrawing d;
    const ZkDbObjectId a = d.add(new TevbDbDictRecord), b = d.add(new TevbDbDictRecord);
    TevbImpMultiSegment chain;
    ASSERT_EQ(chain.setStartConnection(a, 2), Zkad::eOk);
    ASSERT_EQ(chain.setEndConnection(b, 5), Zkad::eOk);
    ASSERT_EQ(chain.setConnected(true), Zkad::eOk);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(chain.dxfOutFields(&dxf), Zkad::eOk);
    bool sawStart = false, sawEndIndex = false;
    for (const ZkDbDxfItem& item : dxf.items()) {
        if (item.groupCode == 343) sawStart = item.id == a;
        if (item.groupCode == 92) sawEndIndex = item.integer == 5;
    }
    EXPECT_TRUE(sawStart);
    EXPECT_TRUE(sawEndIndex);
    dxf.rewind();
    TevbImpMultiSegment back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_TRUE(back.isConnected());
    ZkDbObjectId id;
    uint32_t index = 0;
    EXPECT_EQ(back.getStartConnection(id, index), 2u);
    EXPECT_EQ(id, a);
    EXPECT_EQ(back.getEndConnection(id, index), 5u);
    EXPECT_EQ(id, b);
    EXPECT_TRUE(back.isJoinedAtEnd(b));
    EXPECT_FALSE(back.isJoinedAtEnd(ZkDbObjectId()));
}

// The setters' rules: the flag needs a member; the id stored changes nothing (no callback, not
// even the index); clearing the flag forgets both members.
TEST(TevbJoinedPair, SettersRunTheMembersCallbackOnlyOnAChange) {
    TestDrawing d;
    const ZkDbObjectId a = d.add(new TevbDbDictRecord);
    TevbImpSegment imp;
    TevbJoinedPair pair;
    int changes = 0;
    bool lastOn = false;
    const auto onFlag = [&](bool on) {
        ++changes;
        lastOn = on;
    };
    EXPECT_EQ(pair.setJoinedFor(imp, true, onFlag), Zkad::eInvalidInput);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(pair.setFirstFor(imp, a, 3, [&] { ++changes; }), Zkad::eOk);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pair.setFirstFor(imp, a, 9, [&] { ++changes; }), Zkad::eOk);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pair.firstIndex(), 3u);
    EXPECT_EQ(pair.setJoinedFor(imp, true, onFlag), Zkad::eOk);
    EXPECT_TRUE(pair.isJoined());
    EXPECT_TRUE(lastOn);
    EXPECT_TRUE(pair.isJoinedTo(a));
    EXPECT_EQ(pair.setJoinedFor(imp, false, onFlag), Zkad::eOk);
    EXPECT_FALSE(lastOn);
    EXPECT_FALSE(pair.isJoined());
    EXPECT_FALSE(pair.hasMember());
    EXPECT_EQ(pair.firstIndex(), 0u);
}

// What a member's deep check and repair ask of its joint (TevbJointCheck), for an owner that is
// an entity of the drawing and for one that is not: the first member joined is an entity, the
// second is not. A repair nulls the bad member of an owner that is an entity whatever the check;
// another owner is passed over (nothing checked) or refused.
TEST(TevbJoinedPair, DeepCheckAndRepairFollowTheJointCheck) {
    TestDrawing d;
    const ZkDbObjectId entity =
        d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0)));
    const ZkDbObjectId joined =
        d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(1, 0, 0), ZkGePoint3d(2, 0, 0)));
    const ZkDbObjectId record = d.add(new TevbDbDictRecord);
    struct Case {
        TevbJointCheck check;
        bool entityOwner;
        Zkad::ErrorStatus checked;
        Zkad::ErrorStatus repaired;
        int fixes;
    };
    const Case cases[] = {
        {TevbJointCheck::kNone, true, Zkad::eOk, Zkad::eOk, 1},
        {TevbJointCheck::kNone, false, Zkad::eOk, Zkad::eOk, 0},
        {TevbJointCheck::kOwner, true, Zkad::eOk, Zkad::eOk, 1},
        {TevbJointCheck::kOwner, false, Zkad::eReferenceInvalid, Zkad::eReferenceInvalid, 0},
        {TevbJointCheck::kMembers, true, Zkad::eReferenceInvalid, Zkad::eOk, 1},
        {TevbJointCheck::kMembers, false, Zkad::eReferenceInvalid, Zkad::eReferenceInvalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.check) * 2 + (c.entityOwner ? 1 : 0));
        ZkDbObjectPointer<ZkDbObject> owner(c.entityOwner ? entity : record, ZkDb::kForRead);
        ASSERT_TRUE(owner);
        TevbJoinedPair pair;
        pair.setFirst(joined, 1);
        pair.setSecond(record, 2);
        EXPECT_EQ(pair.checkDeep(owner.object(), c.check), c.checked);
        TevbImpSegment imp;
        int fixes = 0;
        EXPECT_EQ(pair.repairDeep(imp, owner.object(), c.check, fixes), c.repaired);
        EXPECT_EQ(fixes, c.fixes);
        EXPECT_EQ(pair.firstId(), joined);
        EXPECT_EQ(pair.secondId().isNull(), c.fixes == 1);
        EXPECT_EQ(pair.secondIndex(), 2u);
    }
}

} // namespace

} // namespace family_joinedpair_test
