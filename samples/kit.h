#pragma once

// What the sample builders share: reporting a refused step, adding an entity to model
// space or an object to the named objects dictionary, and anchoring to a line.

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include "zk/ge/vector.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkGeCurve3d;
class ZkDbEntity;
class ZkDbObject;
class TevbImpFitting;
class TevbDbMvPartBaseDef;
class TevbDbDictRecord;

// Reports a step the modules refused (on the error output, counted by sampleRefusedSteps());
// true when the step went through.
bool sampleCheck(Zkad::ErrorStatus es, const char* what);
// Appends the entity to model space and closes it; on failure deletes it and answers a null id.
ZkDbObjectId sampleAppend(ZkDbDatabase* db, ZkDbEntity* entity);
// Enters the object in the drawing's dictionary of the class Dict under name and closes it; on
// failure deletes it and answers a null id.
template <class Dict, class T>
ZkDbObjectId sampleAddTo(ZkDbDatabase* db, const std::string& name, T* object) {
    ZkDbObjectId id;
    if (sampleCheck(Dict(db).add(name, object, id), name.c_str()))
        object->close();
    else
        delete object;
    return id;
}
// Enters the object in the named objects dictionary under name and closes it; on failure
// deletes it and answers a null id.
ZkDbObjectId sampleAddNamed(ZkDbDatabase* db, const std::string& name, ZkDbObject* object);
// Adds a block of the lines given (pairs of points) under name; a null id when refused.
ZkDbObjectId sampleAddBlock(ZkDbDatabase* db, const std::string& name,
                            const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& lines);
// Adds a block of a square of half side `half` about its origin under name.
ZkDbObjectId sampleAddSquareBlock(ZkDbDatabase* db, const std::string& name, double half);
// Appends the entity to the block and closes it; on failure deletes it.
void sampleAppendToBlock(const ZkDbObjectId& blockId, ZkDbEntity* entity);
// Gives the part style (new) one view block, shown from every direction in every representation,
// and a power connector in the electric domain at `connector` (the part's own coordinates; facing
// away from its origin when off it), and enters it in the named objects dictionary under name, as
// a catalog's symbol of a device or panel is made; a null id when refused.
ZkDbObjectId sampleAddPartStyle(ZkDbDatabase* db, const std::string& name,
                                TevbDbMvPartBaseDef* style, const ZkDbObjectId& block,
                                const ZkGePoint3d& connector);
// A straight schematic line of the style from `from` to `to`, carrying the connector style; its
// piece on the isometric plane given (0 to 2), or left plain at -1.
ZkDbObjectId sampleAddSchematicLine(ZkDbDatabase* db, const ZkDbObjectId& style,
                                    const ZkDbObjectId& connectorStyle, const ZkGePoint3d& from,
                                    const ZkGePoint3d& to, int plane = -1);
// Anchors the entity to the schematic line (straight where the entity stands) at the distance of
// `at` from the line's start.
void sampleAnchorToLine(const ZkDbObjectId& lineId, const ZkDbObjectId& id, const ZkGePoint3d& at);
// The profile definition of a made shape (kind 0: a rectangle) of width x height, the drawing's
// own when it has one of that size.
ZkDbObjectId sampleProfileDef(ZkDbDatabase* db, int kind, double width, double height);
// A fitting definition entered under name: each path (definition coordinates) swept with a
// width x height rectangle centred on it, narrowing to endWidth x height along the way when
// endWidth is given; a null id when refused.
ZkDbObjectId sampleAddFittingDef(ZkDbDatabase* db, const std::string& name,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>> paths, double width,
                                 double height, double endWidth = 0.0);
// A tee of a duct's size: legs `leg` long to either side of the origin along X and one along
// +Y, each swept with a width x height rectangle, as a catalog's tee for that duct would be.
ZkDbObjectId sampleAddTeeDef(ZkDbDatabase* db, const std::string& name, double width, double height,
                             double leg);
// Enters the section's size in the style's catalog record (open for write), as a catalog part's
// record holds it: a rectangle's width (field 604) and height (603), or, for a height of 0, a
// round section's diameter (600).
void sampleSetCatalogSize(TevbDbDictRecord* style, double width, double height);
// Turns the fitting about Z so that its path leaves its first end along `along`, and reads its
// ends into `ends` as they stand after the turn; a fitting without a path or without two ends
// is left as it was (its ends as read) and answers eInvalidInput.
Zkad::ErrorStatus sampleTurnFittingToLeave(TevbImpFitting* imp, const ZkGeVector3d& along,
                                           std::vector<ZkGePoint3d>& ends);
