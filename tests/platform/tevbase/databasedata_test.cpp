#include "tevbase/databasedata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
