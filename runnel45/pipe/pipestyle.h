#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/layouttool.h"

#include <cstdint>
#include <vector>

// The status of a value that a list holds already (the host's 25).
constexpr Zkad::ErrorStatus kRunnelDuplicateValue = static_cast<Zkad::ErrorStatus>(25);

// A schematic pipe style: how the pipes of the style cross other schematic pipes (a crossing
// mode and width), an enumeration code, a sorted list of values and a flag word. Styles are
// kept in "TEVB_SCHEMATIC_PIPE_STYLES".
class TevbImpSchematicPipeStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicPipeStyle);

public:
    // All five fields; 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version, UInt16 mode, Double width, Int32 code, the list of doubles, UInt32 flags.
    // DXF: 61, 39, 90, one 40 per entry, 92; reading adds the entries in descending order.
    TEV_DECLARE_FILING();
    // The base's lines; the crossing mode and width when there is a mode, the code and every
    // value of the list.
    void list(TevListWriter& out) const override;
    // The crossing width becomes 2.5 tenths of an inch in the drawing's units.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // With the request's scale, the crossing width and every value are scaled.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

#define TEV_OPS_FILE "runnel45/pipe/pipestyle.ops"
#include "tevbase/opsimp.inc"

private:
    uint16_t crossingMode_ = 0;
    double crossingWidth_ = 1.0;
    int32_t enumCode_ = 0;
    std::vector<double> values_;
    uint32_t styleFlags_ = 0;
};

class TevbDbSchematicPipe;

class TevbDbSchematicPipeStyle
    : public TevDbShell<TevbDbSchematicPipeStyle, TevbDbDictRecord, TevbImpSchematicPipeStyle, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipeStyle);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28406.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;

    // The style's sample for previews: a new pipe of this style with two line segments, from
    // (0, 0, 0) to (30, 0, 0) and on to (60, 30, 0), on the layer of its layer key. The caller
    // owns it.
    TevbDbSchematicPipe* createSampleEntity() const;

#define TEV_OPS_FILE "runnel45/pipe/pipestyle.ops"
#include "tevbase/opsdb.inc"
};

// The drawing's schematic pipe styles.
class TevbDictSchematicPipeStyle : public TevDict {
    TEV_RX_DECLARE_MEMBERS(TevbDictSchematicPipeStyle);

public:
    explicit TevbDictSchematicPipeStyle(ZkDbDatabase* db);
    explicit TevbDictSchematicPipeStyle(const ZkDbObject* obj);
    // The default entry's id; the null id when the dictionary cannot be had.
    static ZkDbObjectId getDefaultStyleId(ZkDbDatabase* db);
};
