// The properties (properties/properties.h) of every class of the shared class table, each over
// members its generator (properties/members.h) draws: a case per class and property, each a
// RapidCheck property run with RC_PARAMS (ctest: a fixed seed and a bounded count).

#include "properties/members.h"
#include "properties/properties.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace classes_test {

namespace {

// What a property found that is not mended yet: the class and the property (the test's name)
// with the cause. ctest skips them, naming the cause; scripts/properties runs them all
// (PROPERTIES_ALL=1). Each has a fixed case in foundcases_test.cpp.
struct Found {
    const char* cls;
    const char* property;
    const char* cause;
};
const std::vector<Found> kFound = {};

class Generated : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const char* all = std::getenv("PROPERTIES_ALL");
        if (all && std::string(all) == "1") return;
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (const auto& f : kFound)
            if (GetParam() == f.cls && test.find(f.property) != std::string::npos)
                GTEST_SKIP() << "found, not mended: " << f.cause;
    }
};

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

} // namespace

TEST_P(Generated, BuiltAtAPlacementIsTheCanonicalMemberCarried) {
    EXPECT_TRUE(rc::check(GetParam() + " placed", [cls = GetParam()] { propCheckPlacement(cls); }));
}

TEST_P(Generated, BoxHoldsWhatItDrawsAndBodyEndsMeetConnections) {
    EXPECT_TRUE(rc::check(GetParam() + " self-consistent",
                          [cls = GetParam()] { propCheckSelfConsistent(cls); }));
}

TEST_P(Generated, NothingChangesWhatShouldNot) {
    EXPECT_TRUE(
        rc::check(GetParam() + " unchanged", [cls = GetParam()] { propCheckUnchanged(cls); }));
}

TEST_P(Generated, ReversedIsTheSameSolidAndMirroredTheMirrorImage) {
    if (!propDrawsMirroredOrReversed(GetParam()))
        GTEST_SKIP() << "not run: the class's generator draws no member reversed or mirrored";
    EXPECT_TRUE(rc::check(GetParam() + " mirrored and reversed",
                          [cls = GetParam()] { propCheckMirrorAndReverse(cls); }));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, Generated, ::testing::ValuesIn(propGeneratedClasses()),
                         caseName);

} // namespace classes_test
