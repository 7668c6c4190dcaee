#pragma once

#include "tessaly45/electrical/circuithooks.h"
#include "zk/db/objectid.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// What the module does once a drawing has been read from a drawing file or from DXF, and the
// work of the application's drawing and copy hooks. Every function returns quietly when the
// services, the drawing's data or an object it needs is missing.

// After a drawing file was read: the version message, the upgrades of older objects and
// connector styles, the first registration of the members with the connectivity graph (graph
// tracking left on; put off for a drawing opened to be read, see registerDrawingMembers) and
// the refresh of schedule tables. Sets the data's openProcessed.
void processOpenedDrawing(ZkDbDatabase* db);
// The same after DXF in; sets dxfInProcessed.
void processDxfInDrawing(ZkDbDatabase* db);
// Tells about a drawing whose settings an older (stored < current) or a much newer module
// (stored > current + 4) wrote: on the command line in command-line mode, as a Yes/No question
// (Yes: search for connections again) when the older drawing has settings and a graph, else as
// a plain message. Nothing when the "ShowNonCurrentVerMsgForOpen" preference is off.
void showNonCurrentVersionMessage(ZkDbDatabase* db, int stored, int current);
// Gives schematic lines and symbols without a system definition the one their system text
// names, and upgrades the schematic connector style when a symbol was seen.
void upgradeSchematicSystems(ZkDbDatabase* db);
// Upgrades the electrical objects of older drawings and, when the drawing has electrical
// system definitions, the electric connector style.
void upgradeElectricalObjects(ZkDbDatabase* db);
// Registers every member of the drawing with the member indexes and the graph. With later set
// and the drawing not the working drawing, the members are placed at the first question to
// the graph or an index, or before the drawing's first change, whichever comes first
// (TessalyServices::deferMemberRegistration).
void registerDrawingMembers(ZkDbDatabase* db, bool later = false);
void refreshScheduleTables(ZkDbDatabase* db);

// The system definition a schematic object without one gets: the entry its system text names,
// the dictionary's default entry for an empty text, or a new definition added under the text
// (the default entry when it cannot be added).
ZkDbObjectId resolveSchematicSystemId(ZkDbDatabase* db, const std::string& systemName);
// The rule changes of the schematic connector style (intersect geometry out, standard
// geometry and system in) and of the electric one (system out, system type in).
void upgradeSchematicConnectorStyle(ZkDbDatabase* db);
void upgradeElectricConnectorStyle(ZkDbDatabase* db);

// Puts "*" before the name of every circuit and voltage definition of the drawing whose name
// is not empty and has none; takes one leading "*" off again.
void markDefinitionNames(ZkDbDatabase* db);
void unmarkDefinitionNames(ZkDbDatabase* db);

// Hooks of the object families that are filled where each family is built. Each answers what
// a drawing without objects of the family answers.
//
// Schematic lines (symbol false) and symbols (true): opens the object for write, gives it the
// system definition that resolve finds for its system text when it has none, and upgrades a
// symbol after the open; true when the object opened.
bool tevbUpgradeSchematicObject(const ZkDbObjectId& id, ZkDbDatabase* db, bool symbol,
                                ZkDbObjectId (*resolve)(ZkDbDatabase*, const std::string&));
// Devices and device styles, wires and wire styles, multi-view parts: their post-open upgrades.
void tevbUpgradeDeviceObjects(ZkDbDatabase* db);
void tevbUpgradeWireObjects(ZkDbDatabase* db);
void tevbUpgradeMvPartObjects(ZkDbDatabase* db);
// Fittings with take-off segments get their graphics recorded as modified.
void tevbTouchFittingsWithTakeoffs(ZkDbDatabase* db);
// Circuits: tessaly45/electrical/circuithooks.h.
