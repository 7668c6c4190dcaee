#pragma once

#include "tessaly45/electrical/wire.h"
#include "tessaly45/graph/graphfixture.h"

#include <string>
#include <vector>

// Connector styles for wire tests: the connectors of styled members join the default collection
// and the wire clean-up graph.
class WireCleanupStyles : public GraphTestStyles {
public:
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string&,
                         const TevbConnectionComponentMember&,
                         const TevbConnectionComponentMember&) const override {
        return !styleId.isNull();
    }
    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        if (styleId.isNull()) return Zkad::eNullObjectId;
        names.push_back(TevbRgGraphManager::defaultCollectionName());
        names.push_back(kTevbWireCleanupName);
        return Zkad::eOk;
    }
};
