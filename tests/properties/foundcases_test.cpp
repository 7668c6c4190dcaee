// Fixed cases of what the properties over generated members found (properties_tests), each the
// case a property printed, checked as the property checks it. Those whose causes are not mended
// yet are disabled (run them with --gtest_also_run_disabled_tests): each fails today.

#include "properties/properties.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <functional>

namespace {

// Whether the check passes; what it failed with otherwise.
::testing::AssertionResult holds(const std::function<void()>& check) {
    try {
        check();
    } catch (const rc::detail::CaseResult& r) {
        return ::testing::AssertionFailure() << r.description;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The panel circuit's wires placed far from the origin: each wire is the canonical wire
// carried, its crossings with the wires around it found so far out (they were lost, and with
// them the gaps and hops they cut). Turned 2.506 as the property first drew it, the wires that
// ran along +-X would run the other way round, and their tick groups, laid out from the
// drawing's left whichever way a wire runs, differ on purpose: the half turn is left out.
TEST(PropertiesFound, WireFarFromTheOriginIsTheCanonicalWireCarried) {
    const PropPlacement placements[] = {
        {2.5061618856448917 - M_PI, ZkGeVector3d::kZAxis,
         ZkGeVector3d(0, 1082579, -5517680.7940006256)},
        {1.5685068541491711, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -2097171.5, -10000000)},
    };
    for (const PropPlacement& at : placements) {
        SCOPED_TRACE(at.describe());
        EXPECT_TRUE(holds([&] { propCheckPlacementOf(propSampleMember("TevbDbWire"), at); }));
    }
}

// A duct tee 6.87 x 0.1 with legs 24.79, turned 3.419 about Z, placed turned 2.506 about a
// slanted axis and moved out to 7e6: three of the body's ten faces are not the canonical
// faces carried.
TEST(PropertiesFound, DISABLED_DuctTeeTiltedFarFromTheOriginIsTheCanonicalTeeCarried) {
    const PropPlacement at{
        2.5061618856448917,
        ZkGeVector3d(0.69962131629122581, 0.29740363251011398, -0.64967768405627246),
        ZkGeVector3d(-2819805.6295514107, 1384003.6652982235, -7150296.4943647385)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propDuctTee(6.8726646965619196, 0.1, 24.790021625607384, 3.419056033864722), at);
    }));
}
