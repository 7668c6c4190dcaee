#pragma once

#include "tevbase/dbobject.h"

// A named record of one of the drawing's dictionaries: the base of styles, definitions and the
// per-drawing variables objects. Its name is its key in the dictionary that owns it.
class TevDbDictRecord : public TevDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbDictRecord);

public:
    TevDbDictRecord() = default;
    explicit TevDbDictRecord(int noImplementation) : TevDbObject(noImplementation) {}
};

class TevImpDictRecord : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpDictRecord);
};
