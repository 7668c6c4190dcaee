#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/graph/connectorstyle.h"
#include "zk/ge/vector.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <string>
#include <vector>

class TevbDbSchematic;

// How schematic lines of a style look at their ends and where they cross other schematic
// lines: the marker blocks of a free or symbol-joined start and end, the junction block where
// an end meets another schematic line (its X scale is also the gap the crossed line gets), the
// crossing mode (0 nothing, 1 hop over the lines below, 2 cut a gap into them), its size and the
// crossing priority (the smaller lies on top). The names are kept for the interface modules,
// unique ignoring case. Kept in "TEVB_SCHEMATIC_STYLES".
//
// DWG after the record: version word; start block, start scale, end block, end scale, UInt16
// crossing mode, Double size, junction block, junction scale; from version 33 an Int32 name
// count and the names; from 34 UInt16 priority. DXF (not for a file filer): 100
// "TevbImpSchematicStyle", 170, 341/15 start, 342/16 end, 61 mode, 39 size, 343/17 junction,
// 90 name count, 9 each name, 70 priority.
class TevbImpSchematicStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicStyle);

public:
    // The record's copy; from another schematic style (else 3) every field.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The record's audit; in a drawing each of the three blocks checked as a block, a bad one
    // reported (string 225) and, when fixing, cleared.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    // The record's defaults, then size and scales one tenth of an inch in drawing units.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

#define TEV_OPS_FILE "tessaly45/schematic/schematicstyle.ops"
#include "tevbase/opsimp.inc"

private:
    Zkad::ErrorStatus setBlock(ZkDbObjectId& field, const ZkDbObjectId& id);
    int32_t findName(const std::string& name) const;

    ZkDbObjectId startBlock_;
    ZkGeScale3d startScale_;
    ZkDbObjectId endBlock_;
    ZkGeScale3d endScale_;
    int32_t crossingMode_ = 0;
    double crossingSize_ = 1.0;
    ZkDbObjectId junctionBlock_;
    ZkGeScale3d junctionScale_;
    std::vector<std::string> names_;
    uint16_t crossingPriority_ = 1;
};

class TevbDbSchematicStyle
    : public TevbWithClassId<
          TevDbShell<TevbDbSchematicStyle, TevbDbDictRecord, TevbImpSchematicStyle>, 54> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicStyle);

public:
    using TevbWithClassId::TevbWithClassId;
    // A schematic line of this style, in no drawing (the caller owns it): the drawing's
    // defaults, the style, the layer of its layer key, and the pieces (0,0,0)-(30,0,0) and
    // (30,0,0)-(60,30,0).
    TevbDbSchematic* createSampleEntity() const;

#define TEV_OPS_FILE "tessaly45/schematic/schematicstyle.ops"
#include "tevbase/opsdb.inc"
};

// "TEVB_SCHEMATIC_STYLES".
TEVB_DECLARE_DICT(TevbDictSchematicStyle);

// The rule set and graph collection of schematic clean-up.
constexpr const char* kTevbSchematicCleanupName = "TevbSchematicCleanup";

// Adds the schematic clean-up rules (domain, intersect geometry) to the rule set
// "TevbSchematicCleanup" of the just made schematic connector style; a rule the set refuses
// (23 for a second rule of its class) is dropped, the other is still added.
class TevbSchematicConnectorStyleReactor : public TevbConnectorStyleReactor {
public:
    ~TevbSchematicConnectorStyleReactor() override;
    void onSchematicStyleCreated(ZkDbObjectId& styleId) override;
};
TevbConnectorStyleReactor* tevbCreateSchematicConnectorStyleReactor();
