#include "tevbase/databasedata.h"

#include "zk/db/database.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace databasedata_test {

namespace {

// What the parts did, in order: "make A", "init A", "drop A", and what they saw while doing it.
std::vector<std::string> gLog;

class PartData : public TevDatabaseData {
    ZK_RX_DECLARE_MEMBERS(PartData);
};
ZK_RX_DEFINE_MEMBERS(PartData, TevDatabaseData, nullptr)

template <char Name> class LoggedPart : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;
    LoggedPart() { gLog.push_back(std::string("make ") + Name); }
    ~LoggedPart() override {
        gLog.push_back(std::string("drop ") + Name);
        // A part being destroyed has left its data: a lookup does not find it.
        if (owner() && owner()->template findPart<LoggedPart>() == this)
            gLog.push_back("found itself");
    }
    Zkad::ErrorStatus initialize() override {
        gLog.push_back(std::string("init ") + Name);
        // The part is in its data while it initializes, so lookups during the call find it.
        if (owner()->template findPart<LoggedPart>() != this) gLog.push_back("missing while init");
        return status;
    }
    static Zkad::ErrorStatus status;
};
template <char Name> const TevDatabaseDataPartKey LoggedPart<Name>::kPartKey{"LoggedPart"};
template <char Name> Zkad::ErrorStatus LoggedPart<Name>::status = Zkad::eOk;

using PartA = LoggedPart<'A'>;
using PartB = LoggedPart<'B'>;
using PartC = LoggedPart<'C'>;

} // namespace

TEST(DatabaseDataParts, MadeOnceOnFirstUseAndDroppedInReverseOrder) {
    gLog.clear();
    {
        PartData data;
        EXPECT_EQ(data.findPart<PartA>(), nullptr);
        PartB* b = data.part<PartB>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->owner(), &data);
        PartA* a = data.part<PartA>();
        PartC* c = data.part<PartC>();
        EXPECT_EQ(data.part<PartB>(), b);
        EXPECT_EQ(data.findPart<PartA>(), a);
        EXPECT_EQ(data.findPart<PartC>(), c);
        // All three keys carry one name: parts are told apart by their key's address.
        EXPECT_NE(static_cast<void*>(a), static_cast<void*>(b));
        EXPECT_EQ(data.partKeys(), (std::vector<const TevDatabaseDataPartKey*>{
                                       &PartB::kPartKey, &PartA::kPartKey, &PartC::kPartKey}));
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"make B", "init B", "make A", "init A", "make C",
                                              "init C", "drop C", "drop A", "drop B"}));
}

TEST(DatabaseDataParts, AddPartAnswersTheInitializeStatusOnlyWhenMaking) {
    struct Case {
        Zkad::ErrorStatus init;
    };
    for (const Case& c : {Case{Zkad::eOk}, Case{Zkad::eInvalidInput}, Case{Zkad::eNotApplicable}}) {
        PartData data;
        PartA::status = c.init;
        PartA* made = nullptr;
        EXPECT_EQ(data.addPart(made), c.init);
        ASSERT_NE(made, nullptr);
        // A part whose initialize failed stays: the data keeps what it made.
        PartA* again = nullptr;
        EXPECT_EQ(data.addPart(again), Zkad::eOk);
        EXPECT_EQ(again, made);
        PartA::status = Zkad::eOk;
    }
}

namespace {

TevDatabaseDataMap* gLifetimeMap = nullptr;
// What the data's part got when it asked for its drawing's data again while it went.
TevDatabaseData* gAskedWhileGoing = nullptr;

// A part that asks its map for its drawing's data again from its destructor.
class AskingPart : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;
    ~AskingPart() override { gAskedWhileGoing = gLifetimeMap->get(database()); }
};
const TevDatabaseDataPartKey AskingPart::kPartKey{"AskingPart"};

class LifetimeData : public TevDatabaseData {
    ZK_RX_DECLARE_MEMBERS(LifetimeData);

public:
    static ZkRxObject* create() { return new LifetimeData; }
};
ZK_RX_DEFINE_MEMBERS(LifetimeData, TevDatabaseData, &LifetimeData::create)

// A reactor that hears of a drawing's destruction after the base library has let its data go,
// and asks for the data then.
struct LateAsker : ZkRxEventReactor {
    const ZkDbDatabase* asked = nullptr;
    TevDatabaseData* got = reinterpret_cast<TevDatabaseData*>(1);
    void databaseToBeDestroyed(ZkDbDatabase* db) override {
        asked = db;
        got = gLifetimeMap->get(db);
    }
};

const char gLifetimeModuleKey = 0;

} // namespace

// Data made for a drawing that is going or gone would hold a freed drawing and put reactors on
// it: the map makes none, whoever asks, and answers the data of a new drawing as usual.
TEST(DatabaseDataMap, MakesNoDataForADrawingBeingDestroyedOrDestroyed) {
    ASSERT_EQ(tevRegisterDatabaseDataClass(&gLifetimeModuleKey, LifetimeData::desc(), gLifetimeMap),
              Zkad::eOk);
    LateAsker late;
    zkrxEvent()->addReactor(&late);

    auto db = std::make_unique<ZkDbDatabase>();
    ZkDbDatabase* raw = db.get();
    EXPECT_FALSE(tevIsDatabaseGone(raw));
    TevDatabaseData* data = gLifetimeMap->get(raw);
    ASSERT_NE(data, nullptr);
    data->part<AskingPart>();
    gAskedWhileGoing = reinterpret_cast<TevDatabaseData*>(1);
    db.reset();
    EXPECT_EQ(gAskedWhileGoing, nullptr);
    EXPECT_EQ(late.asked, raw);
    EXPECT_EQ(late.got, nullptr);
    EXPECT_EQ(gLifetimeMap->size(), 0u);
    EXPECT_TRUE(tevIsDatabaseGone(raw));
    EXPECT_EQ(gLifetimeMap->get(raw), nullptr);
    EXPECT_EQ(gLifetimeMap->size(), 0u);
    EXPECT_FALSE(tevIsDatabaseGone(nullptr));

    // A module letting the data of a living drawing go: none is made while it goes, and the
    // next request makes fresh data.
    auto next = std::make_unique<ZkDbDatabase>();
    EXPECT_FALSE(tevIsDatabaseGone(next.get()));
    ASSERT_NE(gLifetimeMap->get(next.get()), nullptr);
    gLifetimeMap->get(next.get())->part<AskingPart>();
    gAskedWhileGoing = reinterpret_cast<TevDatabaseData*>(1);
    gLifetimeMap->release(next.get());
    EXPECT_EQ(gAskedWhileGoing, nullptr);
    EXPECT_EQ(gLifetimeMap->size(), 0u);
    EXPECT_NE(gLifetimeMap->get(next.get()), nullptr);
    next.reset();
    EXPECT_EQ(gLifetimeMap->size(), 0u);

    zkrxEvent()->removeReactor(&late);
    EXPECT_EQ(tevUnregisterDatabaseDataClass(&gLifetimeModuleKey), Zkad::eOk);
    gLifetimeMap = nullptr;
}

} // namespace databasedata_test
