#pragma once

// Connector styles for the benchmarks that build networks through the module: every connector
// names the default rule set and any two of them may connect.

#include "tessaly45/graph/graph.h"
#include "tessaly45/member/connectivity.h"

#include <string>
#include <vector>

namespace bench {

class BenchStyles : public TevbMemberConnectivity {
public:
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember&,
                         const TevbConnectionComponentMember&) const override {
        return !styleId.isNull() && ruleSetName == TevbRgGraphManager::defaultCollectionName();
    }
    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        if (styleId.isNull()) return Zkad::eNullObjectId;
        names.push_back(TevbRgGraphManager::defaultCollectionName());
        return Zkad::eOk;
    }
};

} // namespace bench
