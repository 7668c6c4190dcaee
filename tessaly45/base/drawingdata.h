#pragma once

#include "tevbase/databasedata.h"
#include "zk/db/objectid.h"

class ZkDbDatabase;

// The module's data of a drawing, made on first request; null without a drawing, services or
// per-drawing data. Every folder reaches the drawing's data through these, and keeps its own
// state in a part of it.
TevDatabaseData* tevbDrawingData(ZkDbDatabase* db);
// The drawing's data when it exists already; null otherwise (nothing is made).
TevDatabaseData* tevbFindDrawingData(ZkDbDatabase* db);

// The drawing's part of type T, the data and the part made on first request.
template <class T> T* tevbDrawingPart(ZkDbDatabase* db) {
    TevDatabaseData* data = tevbDrawingData(db);
    return data ? data->part<T>() : nullptr;
}
// The drawing's part of type T when both exist already.
template <class T> T* tevbFindDrawingPart(ZkDbDatabase* db) {
    TevDatabaseData* data = tevbFindDrawingData(db);
    return data ? data->findPart<T>() : nullptr;
}

// The settings' share of a drawing's data: where the drawing's settings object is, and the
// settings version the module writes and the one the drawing was read with.
class TevbSettingsDrawingData : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;

    ZkDbObjectId settingsId() const { return settingsId_; }
    // Keeps the id when it belongs to this data's drawing (0); 35 otherwise, keeping the old id.
    Zkad::ErrorStatus setSettingsId(const ZkDbObjectId& id);

    int currentVersion = 45;
    int storedVersion = 45;

private:
    ZkDbObjectId settingsId_;
};

// True when the drawing was written by a newer release: its drawing setup's release code is
// above 4, or the module's per-drawing data records a settings version above 45. A null
// drawing means the host's working drawing.
bool tevbIsDrawingFromNewerVersion(ZkDbDatabase* db);
