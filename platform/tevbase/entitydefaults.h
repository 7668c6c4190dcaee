#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

class TevDbDrawingSetup;
class ZkDbDatabase;
class ZkDbEntity;

// The base library's services for the temporary entities the display code makes, and the
// drawing-setup values the dimension draws read.

// Gives an entity the drawing's defaults for a new entity: layer "0", colour and linetype by
// layer, linetype scale 1. 16 for a null entity; the entity's own setter status otherwise.
Zkad::ErrorStatus tevSetEntityDatabaseDefaults(ZkDbEntity* entity, ZkDbDatabase* db);

// The record of a symbol table by name: the null id when the table does not open or has no
// record of that name.
ZkDbObjectId tevSymbolRecordIdByName(const ZkDbObjectId& tableId, const std::string& name);

// The name of the text style the base library's texts use.
const char* tevDefaultTextStyleName();

// Opens the drawing's setup for read (the caller closes it); null when the drawing has none.
TevDbDrawingSetup* tevOpenDrawingSetup(ZkDbDatabase* db);
// The scale the drawing is set up for (its annotation scale) and its linear unit mode.
double tevDrawingSetupScale(const TevDbDrawingSetup* setup);
int tevDrawingSetupLinearUnits(const TevDbDrawingSetup* setup);
