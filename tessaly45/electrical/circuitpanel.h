#pragma once

#include "zk/db/objectid.h"

#include <string>

// What a circuit reads of its panel.
struct TevbCircuitPanelData {
    std::string name;
    int code = 0;
    bool threePhase = false;
    std::string secondaryName;
    double secondaryValue = 0.0;
    double wiringElevation = 0.0;
};

// Whether id opens as a panel.
bool tevbIsPanel(const ZkDbObjectId& id);
// The data of the panel id names; false (data untouched) when it does not open as a panel.
bool tevbReadPanelData(const ZkDbObjectId& id, TevbCircuitPanelData& data);
