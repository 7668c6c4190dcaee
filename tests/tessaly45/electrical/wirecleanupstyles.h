#pragma once

#include "tessaly45/electrical/wire.h"
#include "tessaly45/graph/linedisplayfixture.h"

// Connector styles for wire tests: the connectors of styled members join the default collection
// and the wire clean-up graph.
class WireCleanupStyles : public CleanupGraphStyles {
public:
    WireCleanupStyles() : CleanupGraphStyles(kTevbWireCleanupName) {}
};
