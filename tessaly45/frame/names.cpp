/*
 * Reads the texts of style and definition records by id and turns lengths into display text in a
 * drawing's units. Two of the readers pass tevbReadRecordById a lambda that copies the fields out,
 * while the layer key query opens and closes its definition itself. The formatters settle a null
 * drawing first, so unit mode and precision come from the same drawing.
 */
#include "tessaly45/frame/names.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/filing.h"
#include "tevbase/impobj.h"
#include "tevbase/lengthformat.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"

namespace {

ZkDbDatabase* orWorking(ZkDbDatabase* db) {
    return db ? db : zkdbWorkingDatabase();
}

// Modes 4 and 5 both show as fractional: the module's texts never split feet from inches.
int displayMode(int mode) {
    return mode > 3 ? 5 : mode;
}

} // namespace

Zkad::ErrorStatus tevbGetDictRecordNames(const ZkDbObjectId* id, std::string& name,
                                         std::string& displayName, std::string& description) {
    return tevbReadRecordById<TevbDbDictRecord>(id, [&](const TevbDbDictRecord& record) {
        record.getName(name);
        displayName = record.displayName();
        description = record.description();
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus tevbGetSystemDefStrings(const ZkDbObjectId* id, std::string& name,
                                          std::string& description, std::string& systemGroup,
                                          std::string& layerKey) {
    return tevbReadRecordById<TevbDbSystemDef>(id, [&](const TevbDbSystemDef& def) {
        def.getName(name);
        description = def.description();
        def.getSystemGroup(systemGroup);
        // The key query's status is dropped here and the read still answers eOk;
        // tevbGetSystemDefLayerKey passes that status on.
        def.getLayerKey(layerKey);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus tevbGetSystemDefLayerKey(const ZkDbObjectId* id, std::string& layerKey) {
    if (!id) return Zkad::eNullObjectId;
    TevbDbSystemDef* def = nullptr;
    Zkad::ErrorStatus es = TevbDbSystemDef::openAndCast(def, *id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    es = def->getLayerKey(layerKey);
    // Opened through a plain pointer, so it must be closed by hand, whatever the key query
    // answered.
    def->close();
    return es;
}

void tevbFormatLength(std::string& out, const double* length, ZkDbDatabase* db) {
    db = orWorking(db);
    int units = tevDrawingLinearUnits(db);
    out =
        tevFormatLength(length ? *length : 0.0, displayMode(units), tevDrawingLinearPrecision(db));
    // Tests the drawing's own mode, since displayMode turns 4 into 5 and the two could not be told
    // apart afterwards.
    if (units == 4) out += "\"";
}

void tevbFormatSizeText(std::string& out, ZkDbDatabase* db, const int* single, const double* a,
                        const std::string& separator, const double* b) {
    db = orWorking(db);
    int mode = displayMode(tevDrawingLinearUnits(db));
    int precision = tevDrawingLinearPrecision(db);
    out = tevFormatLength(a ? *a : 0.0, mode, precision);
    // A null single counts as two lengths.
    if (single && *single == 1) return;
    out += separator + tevFormatLength(b ? *b : 0.0, mode, precision);
}
