#include "tessaly45/circuit/circuitpanel.h"

#include "zk/db/entity.h"

// Panels are the family of multi-view parts; until their class is at hand any entity stands
// for one and carries no panel data.
bool tevbIsPanel(const ZkDbObjectId& id) {
    ZkDbEntity* entity = nullptr;
    if (zkdbOpenObject(entity, id, ZkDb::kForRead) != Zkad::eOk) return false;
    entity->close();
    return true;
}

bool tevbReadPanelData(const ZkDbObjectId& id, TevbCircuitPanelData& data) {
    if (!tevbIsPanel(id)) return false;
    data = TevbCircuitPanelData{};
    return true;
}
