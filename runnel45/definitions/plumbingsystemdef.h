#pragma once

#include "runnel45/definitions/runneldict.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/layouttool.h"

#include <cstdint>

// A plumbing system definition: the system definition of schematic pipes and their fittings. It
// adds a flag word (one of five kinds, bits 0 to 4, and an independent switch, bit 5), two
// direct fitting-style slots, and keeps among its members at most one fitting style per type
// code 301, 303 and 306 and the drawing's default plumbing rise and drop style. Definitions are
// kept in "TEVB_PLUMBINGSYSTEMDEFS".
//
// DWG after the system definition: version word; UInt32 flags; hard pointers primary and
// secondary style (from version 40; older data leaves them null).
// DXF: 100 "TevbImpPlumbingSystemDef", 170, 90 flags (stored as read), 340 primary and 341
// secondary style (through the checked setters; a refused style leaves the slot as it was), in
// any order; the first other group ends the definition's data.
class TevbImpPlumbingSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpPlumbingSystemDef);

public:
    // The system definition's copy; 3 for a source of another class; flags and both slots.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    // The system definition's audit; in a drawing each slot not null that does not open as a
    // fitting style is reported and, when fixing, set to null. Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The system definition's defaults; then the drawing's default plumbing rise and drop style
    // joins the members (object defaults: only while no member is one).
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

#define TEV_OPS_FILE "runnel45/definitions/plumbingsystemdef.ops"
#include "tevbase/opsimp.inc"

private:
    Zkad::ErrorStatus setSlot(ZkDbObjectId& slot, const ZkDbObjectId& id);
    void addDefaultRiseDropStyle(ZkDbDatabase* db);

    uint32_t flags_ = 1;
    ZkDbObjectId primaryStyleId_;
    ZkDbObjectId secondaryStyleId_;
};

class TevbDbPlumbingSystemDef
    : public TevDbShell<TevbDbPlumbingSystemDef, TevbDbSystemDef, TevbImpPlumbingSystemDef, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPlumbingSystemDef);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28401.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;

#define TEV_OPS_FILE "runnel45/definitions/plumbingsystemdef.ops"
#include "tevbase/opsdb.inc"
};

RUNNEL_DECLARE_DICT(TevbDictPlumbingSystemDef);
