/*
 * Checks the plane, space and angle conversions, and the geometric entity pair: its placement,
 * dependency update, erasure with an owner, and change notices. GeoFixture gives each test a
 * database with its own record, and listeners subscribe on that record by object id or by class.
 * tevNotifyChanged then starts from an implementation and ends in the log of each matching
 * listener. Entities must be appended and closed before their notices are heard.
 */
#include "tevbase/geo.h"

#include "spatialindex_support.h"
#include "tevbase/dbrecord.h"
#include "tevbase/msgobject.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace geo_test {

namespace {

// A geometric pair for the tests: the base implementation attached, and a count of the
// dependency notices it hears.
class TestGeo : public TevDbGeo {
    ZK_RX_DECLARE_MEMBERS(TestGeo);

public:
    // Without an attached implementation geo() would have nothing to return and the placement
    // setters could not be reached.
    TestGeo() { attachImp(new TevImpGeo); }
    int changes = 0;
    void dependencyChanged() override { ++changes; }
    // Answers null unless the object is open for write, so the tests open with kForWrite before
    // calling it.
    TevImpGeo* geo() { return impForWrite<TevImpGeo>(); }
};

struct MsgLog : TevMsgObject {
    std::vector<std::string> log;
    void onMessage(ZkDbObject* obj, int code) override {
        // One entry per message, such as "3:" and the object's id, so a comparison covers code,
        // object, order and count together.
        log.push_back(std::to_string(code) + ":" + obj->objectId().asString());
    }
};

struct GeoFixture : ::testing::Test {
    ZkDbDatabase db;
    // Must stay below db: members are initialized in declaration order, and this initializer needs
    // the database to exist.
    TevDbRecord* record = tevDbManager()->addRecord(&db);
    ZkDbObjectId add(ZkDbEntity* ent) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(ms->appendZkDbEntity(id, ent), Zkad::eOk);
        // Ends the entity's first open. Until then it can't be opened by id, and its changes are
        // not announced.
        ent->close();
        return id;
    }
};

} // namespace

ZK_RX_DEFINE_MEMBERS(TestGeo, TevDbGeo)

TEST(GeoConversions, PlaneAndSpaceAndAngles) {
    EXPECT_EQ(tevPoint3dFrom2d({1.5, -2.0}), ZkGePoint3d(1.5, -2.0, 0.0));
    EXPECT_EQ(tevVector3dFrom2d({0.0, 3.0}), ZkGeVector3d(0.0, 3.0, 0.0));
    // The z of 9 is dropped, so going to the plane and back does not restore a point off it.
    EXPECT_EQ(tevPoint2dFrom3d({1.0, 2.0, 9.0}), ZkGePoint2d(1.0, 2.0));
    EXPECT_EQ(tevVector2dFrom3d({4.0, 5.0, -1.0}), ZkGeVector2d(4.0, 5.0));
    struct Case {
        double degrees, radians;
    } cases[] = {{90.0, kTevQuarterTurn},
                 {180.0, kTevHalfTurn},
                 {360.0, kTevFullTurn},
                 {-45.0, -kTevQuarterTurn / 2},
                 {0.0, 0.0}};
    for (const Case& c : cases) {
        // Near rather than equal, since the factor between degrees and radians is not exact in
        // binary; the degree side gets a wider tolerance for its larger numbers.
        EXPECT_NEAR(tevDegreesToRadians(c.degrees), c.radians, 1e-15) << c.degrees;
        EXPECT_NEAR(tevRadiansToDegrees(c.radians), c.degrees, 1e-12) << c.degrees;
    }
    EXPECT_DOUBLE_EQ(kTevHalfTurn, std::acos(-1.0));
    EXPECT_DOUBLE_EQ(kTevFullTurn, 4 * kTevQuarterTurn);
}

TEST_F(GeoFixture, ThePlacementIsReadThroughTheImplementationAndCopied) {
    auto* a = new TestGeo;
    // A new object faces along z before anything is set.
    EXPECT_EQ(a->normal(), ZkGeVector3d(0, 0, 1));
    ZkDbObjectId id = add(a);
    {
        ZkDbObjectPointer<TestGeo> g(id, ZkDb::kForWrite);
        EXPECT_EQ(g->geo()->setLocation({1, 2, 3}), Zkad::eOk);
        EXPECT_EQ(g->geo()->setRotation(0.5), Zkad::eOk);
        EXPECT_EQ(g->geo()->setNormal({1, 0, 0}), Zkad::eOk);
    }
    ZkDbObjectPointer<TestGeo> g(id, ZkDb::kForRead);
    EXPECT_EQ(g->location(), ZkGePoint3d(1, 2, 3));
    EXPECT_EQ(g->normal(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(g->rotation(), 0.5);
    // Not open for write: nothing changes.
    EXPECT_EQ(g->impForWrite(), nullptr);
    TevImpGeo copy;
    EXPECT_EQ(copy.copyFrom(g->impForRead()), Zkad::eOk);
    EXPECT_EQ(copy.location(), ZkGePoint3d(1, 2, 3));
    TevImpObj other;
    // A plain TevImpObj has no placement to give, so the copy is refused.
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);
}

TEST_F(GeoFixture, UpdateRunsTheDependencyNoticeAndAnOwnerEraseErases) {
    ZkDbObjectId owner = add(new TestGeo);
    ZkDbObjectId id = add(new TestGeo);
    ZkDbObjectPointer<TestGeo> g(id, ZkDb::kForWrite);
    EXPECT_EQ(g->update(), Zkad::eOk);
    EXPECT_EQ(g->changes, 1);
    ZkDbObjectPointer<ZkDbObject> o(owner, ZkDb::kForRead);
    // Starts as a value the call is not expected to leave, so eOk below proves that ownerErased
    // wrote it.
    Zkad::ErrorStatus result = Zkad::eNotApplicable;
    g->ownerErased(o.object(), false, result);
    EXPECT_EQ(result, Zkad::eOk);
    EXPECT_FALSE(g->isErased());
    // The flag decides, not the owner's real state: the owner is still unerased here, yet the
    // dependent erases itself.
    g->ownerErased(o.object(), true, result);
    EXPECT_EQ(result, Zkad::eOk);
    EXPECT_TRUE(g->isErased());
}

TEST_F(GeoFixture, TheChangeNoticeReachesListenersByIdAndByClassOnce) {
    ZkDbObjectId a = add(new TestGeo);
    ZkDbObjectId b = add(new TestGeo);
    MsgLog byId, byClass, both;
    ASSERT_EQ(record->subscribeId(&byId, a), Zkad::eOk);
    // A second subscription of the same pair is refused instead of counted, so one unsubscribeId
    // is enough to end it.
    EXPECT_EQ(record->subscribeId(&byId, a), Zkad::eDuplicateKey);
    EXPECT_EQ(record->subscribeId(&byId, ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(record->subscribeId(nullptr, a), Zkad::eNullObjectPointer);
    ASSERT_EQ(record->subscribe(&byClass, TestGeo::desc()), Zkad::eOk);
    ASSERT_EQ(record->subscribe(&both, TestGeo::desc()), Zkad::eOk);
    ASSERT_EQ(record->subscribeId(&both, a), Zkad::eOk);
    for (const ZkDbObjectId& id : {a, b}) {
        ZkDbObjectPointer<TestGeo> g(id, ZkDb::kForWrite);
        tevNotifyChanged(g->geo());
    }
    const std::string A = a.asString(), B = b.asString();
    EXPECT_EQ(byId.log, std::vector<std::string>{"3:" + A});
    EXPECT_EQ(byClass.log, (std::vector<std::string>{"3:" + A, "3:" + B}));
    // This listener matches the first object by id and by class but hears it once; the second
    // reaches it by class alone.
    EXPECT_EQ(both.log, (std::vector<std::string>{"3:" + A, "3:" + B}));

    EXPECT_EQ(record->unsubscribeId(&byId, a), Zkad::eOk);
    EXPECT_EQ(record->unsubscribeId(&byId, a), Zkad::eKeyNotFound);
    EXPECT_FALSE(record->isSubscribedToId(&byId, a));
    EXPECT_TRUE(record->isSubscribedToId(&both, a));
    {
        ZkDbObjectPointer<TestGeo> g(a, ZkDb::kForWrite);
        tevNotifyChanged(g->geo());
        tevNotifyChanged(nullptr); // nothing to tell
    }
    // Still the one entry from before unsubscribing, although the object changed again.
    EXPECT_EQ(byId.log.size(), 1u);
    // A receiver that goes away leaves its id subscriptions too.
    EXPECT_EQ(record->removeReceiver(&both), Zkad::eOk);
    EXPECT_FALSE(record->isSubscribedToId(&both, a));
}

TEST_F(GeoFixture, AnObjectInItsFirstOpenTellsNobody) {
    MsgLog log;
    record->subscribe(&log, TestGeo::desc());
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* g = new TestGeo;
    ZkDbObjectId id;
    ms->appendZkDbEntity(id, g);
    // The entity is in the database but has not been closed since it was created, so this notice
    // goes nowhere.
    tevNotifyChanged(g->geo());
    EXPECT_TRUE(log.log.empty());
    EXPECT_EQ(tevImpDbObject(g->geo()), g);
    EXPECT_TRUE(tevMarkModified(g->geo()));
    g->close();
    // Closing announces the object once, with code 5 in place of the 3 used for a change.
    EXPECT_EQ(log.log, std::vector<std::string>{"5:" + id.asString()});
}

} // namespace geo_test
