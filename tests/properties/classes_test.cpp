// The properties (properties/properties.h) of every class of the shared class table, each over
// members its generator (properties/members.h) draws: a case per class and property, each a
// RapidCheck property run with RC_PARAMS (ctest: a fixed seed and a bounded count).

#include "properties/properties.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>

namespace {

class Generated : public ::testing::TestWithParam<std::string> {};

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
    EXPECT_TRUE(rc::check(GetParam() + " mirrored and reversed",
                          [cls = GetParam()] { propCheckMirrorAndReverse(cls); }));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, Generated, ::testing::ValuesIn(propGeneratedClasses()),
                         caseName);
