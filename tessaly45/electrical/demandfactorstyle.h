#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/layouttool.h"

// The factor by which a connected load counts towards a circuit's demand load, kept by name
// in "TEVB_DEMAND_FACTOR_STYLES". Device connectors and circuits name a style through
// property 683.
class TevbImpDemandFactorStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpDemandFactorStyle);

public:
    // DWG: version word, Double factor. DXF: 100 "TevbImpDemandFactorStyle", 170, 140 factor
    // (every 140 read sets it: the last one stands). A file filer is refused for DXF.
    TEVB_DECLARE_FILED_LEVEL(33);
    // The record's audit; the style's answer is 0 whatever it found.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The base defaults, then factor 1.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

#define TEV_OPS_FILE "tessaly45/electrical/demandfactorstyle.ops"
#include "tevbase/opsimp.inc"

private:
    double factor_ = 1.0;
};

class TevbDbDemandFactorStyle
    : public TevbWithClassId<
          TevDbShell<TevbDbDemandFactorStyle, TevbDbDictRecord, TevbImpDemandFactorStyle, 33>, 16> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDemandFactorStyle);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/electrical/demandfactorstyle.ops"
#include "tevbase/opsdb.inc"
};

// "TEVB_DEMAND_FACTOR_STYLES", which keeps a default entry ("Standard", made when missing in a
// drawing that has the dictionary).
TEVB_DECLARE_DRAWING_DICT(TevbDictDemandFactorStyle);
