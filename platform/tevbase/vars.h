#pragma once

#include "tevbase/dictrecord.h"

class ZkDbDatabase;

// The base of a module's per-drawing variables object: one object per drawing, kept in the
// named-object dictionary under the module's key, holding its data in itself.
class TevDbVars : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbVars);

public:
    TevDbVars() : TevDbDictRecord(0) {}

    // The variables of an external reference's drawing belong to that drawing and are not
    // changed from the drawing that references it.
    virtual bool isLocked() const;
    // Resets the variables to the drawing's defaults; the base has none.
    virtual Zkad::ErrorStatus setDefaults(ZkDbDatabase* db);
};

// The id of the variables object stored under key in the drawing's named-object dictionary.
// With create set, a missing one is made through cls's creation function (which must make a
// TevDbVars), given the drawing's defaults and entered under key, but for a drawing being saved
// (ZkDbDatabase::isBeingSaved), which takes no new object. The null id when there is no drawing,
// no object and no creation, or when the creation fails.
ZkDbObjectId tevVarsFindId(ZkDbDatabase* db, const char* key, ZkRxClass* cls, bool create);
