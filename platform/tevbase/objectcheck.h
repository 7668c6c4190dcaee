#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

class TevAuditInfo;
class ZkDbDatabase;
class ZkDbObject;
class ZkRxClass;

// Checks of the ids an object keeps, for its audit and validation. Each answers 0 when the id
// is fine, else a problem code:
//   16 a null id where none is allowed,
//   35 an id of another drawing than the owner's,
//   400 an erased object,
//   46 an object of another class than the expected one (a null class expects any),
//   or the host's status when the id does not open at all.
// flags: 0 (kept for callers that pass it; no other value means anything yet).
Zkad::ErrorStatus tevCheckObjectReference(const ZkDbObject* owner, const ZkDbObjectId& id,
                                          const ZkRxClass* expectedClass, bool nullAllowed,
                                          int flags = 0);
// The same for an id that must name an entity (of the expected class when one is given).
Zkad::ErrorStatus tevCheckEntityReference(const ZkDbObject* owner, const ZkDbObjectId& id,
                                          const ZkRxClass* expectedClass, bool nullAllowed,
                                          int flags = 0);

// Writes one audit line about obj: the message, the problem text and obj's class name, and
// counts one error. Nothing without audit information.
void tevAuditReport(TevAuditInfo* info, const ZkDbObject* obj, const std::string& message,
                    const std::string& problem);

// The display scale of a drawing: the factor annotation (text, symbols, arrows) is drawn at.
// 1.0 for a null drawing or one that never set it.
double tevDrawingScale(const ZkDbDatabase* db);
// Sets it for the drawing: 3 for a scale that is not a finite positive number. The display
// library keeps the value with the drawing's display configuration.
Zkad::ErrorStatus tevSetDrawingScale(ZkDbDatabase* db, double scale);

// Where the display library keeps the scale: installed by it, so that the base library can
// answer without depending on it. Without a keeper the scale is 1.0 and setting it answers 2.
struct TevDrawingScaleKeeper {
    double (*get)(const ZkDbDatabase* db) = nullptr;
    Zkad::ErrorStatus (*set)(ZkDbDatabase* db, double scale) = nullptr;
};
void tevSetDrawingScaleKeeper(const TevDrawingScaleKeeper& keeper);
