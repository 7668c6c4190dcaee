#pragma once

#include "zk/db/object.h"
#include "zk/errorstatus.h"

class ZkDbDatabase;

// The base library's drawing setup: the drawing's unit code and linear units. It lives in the
// named-object dictionary under "TEV_DRAWINGSETUP"; a drawing may have none.
class TevDbDrawingSetup : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbDrawingSetup);

public:
    static ZkRxObject* create() { return new TevDbDrawingSetup; }
    int unitCode() const { return unitCode_; }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus setUnitCode(int code);

private:
    int unitCode_ = 31;
};

// The drawing's setup id; null when it has none. With create set a missing setup is made.
ZkDbObjectId tevDrawingSetupId(ZkDbDatabase* db, bool create);
// The drawing's unit code; false (and code untouched) when the drawing has no setup.
bool tevDrawingUnitCode(ZkDbDatabase* db, int& code);
