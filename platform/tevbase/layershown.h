#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <string>

class ZkDbDatabase;
class ZkDbEntity;

// Whether an entity's layer is displayed: false when the entity is invisible, or its layer is
// switched off or frozen. An entity outside a drawing, or whose layer the drawing does not
// know, counts as displayed.
bool tevIsLayerDisplayed(const ZkDbEntity* entity);

// The colour index of the layer named name in db (for graphics drawn by layer): 0 with the
// colour, else the status of the first lookup that failed (the table or the layer does not
// open, no such layer); color is left as it was then.
Zkad::ErrorStatus tevLayerColor(ZkDbDatabase* db, const std::string& name, std::int16_t& color);
