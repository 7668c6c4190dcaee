#pragma once

#include "runnel45/definitions/runneldict.h"
#include "tessaly45/definitions/partdef.h"

// A plumbing rise and drop style: a part definition whose view definitions hold the symbols a
// schematic pipe draws where it rises or drops. It has no data of its own (it files only its
// version word after the part definition). Styles are kept in "TEVB_PLUMBING_RISEDROP_STYLES".
//
// Database defaults (applied by the base library to a new record only, so a style's views never
// double) append the one-line round drop view (block "TEVB_CIRC_DROP_1LINE", view index 1, the
// view along -Z) and then the rise view ("TEVB_CIRC_RISE_1LINE", index 0, along +Z), both for
// the representation "General"; a block that cannot be had leaves its view out, and a missing
// rise block ends the defaults.
class TevbImpPlumbingRiseDropStyle : public TevbImpMvPartBaseDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpPlumbingRiseDropStyle);

public:
    // The part definition's copy; 3 for a source of another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
};

class TevbDbPlumbingRiseDropStyle
    : public TevDbShell<TevbDbPlumbingRiseDropStyle, TevbDbMvPartBaseDef,
                        TevbImpPlumbingRiseDropStyle, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPlumbingRiseDropStyle);

public:
    using TevDbShell::TevDbShell;
};

RUNNEL_DECLARE_DICT(TevbDictPlumbingRiseDropStyle);
