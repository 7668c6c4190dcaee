/*
 * Opens a panel for reading just long enough to confirm that an id names one or to copy its values
 * into a plain structure.
 */
#include "tessaly45/electrical/circuitpanel.h"

#include "tessaly45/mvpart/panel.h"

bool tevbIsPanel(const ZkDbObjectId& id) {
    TevbDbPanel* panel = nullptr;
    if (TevbDbPanel::openAndCast(panel, id, ZkDb::kForRead) != Zkad::eOk) return false;
    panel->close();
    return true;
}

bool tevbReadPanelData(const ZkDbObjectId& id, TevbCircuitPanelData& data) {
    TevbDbPanel* panel = nullptr;
    if (TevbDbPanel::openAndCast(panel, id, ZkDb::kForRead) != Zkad::eOk) return false;
    data.name = panel->getPanelName();
    data.code = panel->getPanelCode();
    data.threePhase = panel->isThreePhase() != 0;
    data.secondaryName = panel->getSecondaryName();
    data.secondaryValue = panel->getSecondaryValue();
    data.wiringElevation = panel->getWiringElevation();
    // Every value is taken before this close, because the pointer must not be used afterwards.
    panel->close();
    return true;
}
