// A new drawing's standard layer keys hold the type word of every Tessaly45 entity class.
#include "support/typewordlayers.h"

#include <gtest/gtest.h>

namespace frame_layerkeys_test {

TEST(StandardLayerKeys, EveryTypeWordOfTheModulesEntitiesFindsItsLayer) {
    // Runs, fittings, flexible runs, custom fittings, parts, devices, panels, wires, schematic
    // lines, symbols, label curves, spaces and zones.
    EXPECT_GE(expectEveryTypeWordFindsAStandardLayer(), 20);
}

} // namespace frame_layerkeys_test
