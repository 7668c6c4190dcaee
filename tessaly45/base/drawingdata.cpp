/*
 * Reaches a drawing's data through whatever answers the frame has installed, and judges from the
 * drawing's release code and that data whether a newer release wrote it.
 */
#include "tessaly45/base/drawingdata.h"

#include "tessaly45/base/frameaccess.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/filing.h"
#include "zk/db/database.h"

const TevDatabaseDataPartKey TevbSettingsDrawingData::kPartKey{"TevbSettingsDrawingData"};

TevDatabaseData* tevbDrawingData(ZkDbDatabase* db) {
    return tevbFrameAccess().drawingData(db, true);
}

TevDatabaseData* tevbFindDrawingData(ZkDbDatabase* db) {
    return tevbFrameAccess().drawingData(db, false);
}

Zkad::ErrorStatus TevbSettingsDrawingData::setSettingsId(const ZkDbObjectId& id) {
    if (id.database() != database()) return Zkad::eWrongDatabase;
    settingsId_ = id;
    return Zkad::eOk;
}

bool tevbIsDrawingFromNewerVersion(ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return false;
    if (tevDrawingVersionCode(db) > 4) return true;
    // Reached only when the release code is 4 or less. The part is made here if absent, and its
    // starting version, 45, does not count as newer.
    TevbSettingsDrawingData* data = tevbDrawingPart<TevbSettingsDrawingData>(db);
    return data && data->storedVersion > kTevCurrentVersion;
}
