#pragma once

#include "zk/db/object.h"
#include "zk/errorstatus.h"

class ZkDbDatabase;

// The base library's layout settings of a drawing: the layout scale, a factor applied to the
// sizes that annotation graphics take in a layout (crossing gaps among them). It lives in the
// named-object dictionary under "TEV_LAYOUTSETTINGS"; a drawing may have none, and then the
// scale is 1.
class TevDbLayoutSettings : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbLayoutSettings);

public:
    static ZkRxObject* create() { return new TevDbLayoutSettings; }

    double layoutScale() const { return scale_; }
    // 3 for a scale that is not finite or not above zero.
    Zkad::ErrorStatus setLayoutScale(double scale);

    // Reading refuses a stored scale that setLayoutScale would refuse (eFilerError) and keeps
    // the one it had.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

private:
    double scale_ = 1.0;
};

// The drawing's layout settings id; null when it has none. With create set, missing settings
// are made.
ZkDbObjectId tevLayoutSettingsId(ZkDbDatabase* db, bool create);
// The drawing's layout scale: 1 for a null database or a drawing without layout settings.
double tevLayoutScale(ZkDbDatabase* db);
