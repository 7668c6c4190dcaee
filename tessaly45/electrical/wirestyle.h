#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"

#include <cstdint>
#include <memory>
#include <string>

class TevbDbWire;
class TevbPartCatalogData;

// The style every wire points to: four tick groups (a tick block with a scale and rotation, a
// tick count, two texts, a default wire text and listed values), the spacing of ticks and the
// gaps between groups, which wires show ticks, the arrow block of home-run wires, the crossing
// display (mode, size, priority) and the junction block. Kept by name in "TEVB_WIRE_STYLES".
//
// Option bits: 0 ordinary wires show ticks; 1 home-run wires show ticks; 2 one arrow per
// circuit of a home run; 3 group 2 shows group 1's texts A and B. Crossing mode: 0 nothing,
// 1 hop, 2 gap; the smaller crossing priority is in front.
//
// DWG after the multi-segment style: version word; the part data (embedded; a style without
// part data files an empty record); arrow block; before version 40 a Scale3d arrow scale and
// three Scale3d tick vectors (read as scale = length, rotation = angle of x, y; the drawing's
// blocks are then set by the conversion after opening); the three groups' texts and counts;
// group 3 value; crossing mode and size; junction block; before 40 a Scale3d junction scale;
// from 34 crossing priority; from 40 the scales, rotations, tick blocks 1 to 3, options,
// spacing and first two gaps; from 45 the group values, group 4 and the gap after group 3.
// DXF (not for a file filer): 100 "TevbImpWireStyle", 170, the part data, then texts, counts,
// values, crossing settings and the two blocks; tick blocks, scales, rotations, options,
// spacing and gaps are not written, and read only as far as the groups say.
class TevbImpWireStyle : public TevbImpMultiSegmentStyle {
    TEV_RX_DECLARE_MEMBERS(TevbImpWireStyle);

public:
    TevbImpWireStyle();
    ~TevbImpWireStyle() override;

    // The part data; null when the style holds none (it then reads as an empty record).
    TevbPartCatalogData* getPartCatalogData() override;
    // Takes ownership of the record and deletes the one held; null leaves the style without.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    // The multi-segment style's copy; from another wire style (else 3) the part data and every
    // field but the pending byte.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The multi-segment style's audit; in a drawing the part data's, then the arrow, junction
    // and tick blocks each checked as a block (a bad one nulled when fixing). 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // Sizes from the drawing's annotation size u (tevbWireAnnotationSize), the tick line
    // block for every group and the "ClosedBlank" arrow block.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

    // Clears the pending byte; the tick blocks become the tick line block, option bit 2 is
    // cleared and bits 0 and 1 set. Nothing without a pending conversion.
    Zkad::ErrorStatus convertLegacyData(ZkDbDatabase* db);

#define TEV_OPS_FILE "tessaly45/electrical/wirestyle.ops"
#include "tevbase/opsimp.inc"

private:
    Zkad::ErrorStatus setBlock(ZkDbObjectId& field, const ZkDbObjectId& id);
    Zkad::ErrorStatus setOption(uint16_t bit, bool on);

    std::unique_ptr<TevbPartCatalogData> partData_;
    ZkDbObjectId arrowBlock_;
    double arrowScale_ = 1.0;
    ZkDbObjectId tickBlock_[4];
    double tickScale_[4];
    double tickRotation_[4];
    std::string textA_[4];
    std::string textB_[4];
    std::string defaultText_[3];
    uint16_t tickCount_[4] = {3, 1, 1, 0};
    double group1Value_ = 60.0;
    double group2ValueA_ = 60.0;
    double group2ValueB_ = 100.0;
    double group3Value_ = 0.0;
    uint16_t options_ = 2;
    double tickSpacing_;
    double gapAfter_[3];
    int32_t crossingMode_ = 0;
    double crossingSize_ = 1.0;
    ZkDbObjectId junctionBlock_;
    double junctionScale_ = 1.0;
    uint16_t crossingPriority_ = 1;
    bool conversionPending_ = false; // not filed
};

// The per-group accessors under their own names (group k = 1 to 4 or 1 to 3), for callers
// that name one group.
#define TEVB_WIRE_STYLE_GROUP_NAMES(K)                                                             \
    ZkDbObjectId getTickBlockId##K() const { return getTickBlockId(K); }                           \
    Zkad::ErrorStatus setTickBlockId##K(const ZkDbObjectId& id) { return setTickBlockId(K, id); } \
    double getTickScale##K() const { return getTickScale(K); }                                     \
    Zkad::ErrorStatus setTickScale##K(double v) { return setTickScale(K, v); }                     \
    double getTickRotation##K() const { return getTickRotation(K); }                               \
    Zkad::ErrorStatus setTickRotation##K(double v) { return setTickRotation(K, v); }               \
    std::string getGroup##K##TextA() const { return getGroupTextA(K); }                            \
    Zkad::ErrorStatus setGroup##K##TextA(const std::string& t) { return setGroupTextA(K, t); }    \
    std::string getGroup##K##TextB() const { return getGroupTextB(K); }                            \
    Zkad::ErrorStatus setGroup##K##TextB(const std::string& t) { return setGroupTextB(K, t); }    \
    uint16_t getGroup##K##TickCount() const { return getGroupTickCount(K); }                       \
    Zkad::ErrorStatus setGroup##K##TickCount(uint16_t n) { return setGroupTickCount(K, n); }

class TevbDbWireStyle
    : public TevbWithClassId<TevDbShell<TevbDbWireStyle, TevbDbMultiSegmentStyle, TevbImpWireStyle>,
                             63> {
    TEV_RX_DECLARE_MEMBERS(TevbDbWireStyle);

public:
    using TevbWithClassId::TevbWithClassId;
    // A wire of this style, not in the drawing (the caller owns it): the drawing's defaults,
    // this style, the layer of the wire's layer key and the two lines (0,0,0)-(30,0,0) and
    // (30,0,0)-(60,30,0); null when it cannot be made.
    TevbDbWire* createSampleEntity() const;
    // The conversion after opening (see the implementation); needs write access.
    Zkad::ErrorStatus convertLegacyData(ZkDbDatabase* db);

    TEVB_WIRE_STYLE_GROUP_NAMES(1)
    TEVB_WIRE_STYLE_GROUP_NAMES(2)
    TEVB_WIRE_STYLE_GROUP_NAMES(3)
    TEVB_WIRE_STYLE_GROUP_NAMES(4)
    std::string getGroup1DefaultText() const { return getGroupDefaultText(1); }
    std::string getGroup2DefaultText() const { return getGroupDefaultText(2); }
    std::string getGroup3DefaultText() const { return getGroupDefaultText(3); }
    double getGapAfterGroup1() const { return getGapAfterGroup(1); }
    double getGapAfterGroup2() const { return getGapAfterGroup(2); }
    double getGapAfterGroup3() const { return getGapAfterGroup(3); }
    Zkad::ErrorStatus setGapAfterGroup1(double v) { return setGapAfterGroup(1, v); }
    Zkad::ErrorStatus setGapAfterGroup2(double v) { return setGapAfterGroup(2, v); }
    Zkad::ErrorStatus setGapAfterGroup3(double v) { return setGapAfterGroup(3, v); }

#define TEV_OPS_FILE "tessaly45/electrical/wirestyle.ops"
#include "tevbase/opsdb.inc"
};
#undef TEVB_WIRE_STYLE_GROUP_NAMES

// "TEVB_WIRE_STYLES", made on demand.
TEVB_DECLARE_DRAWING_DICT(TevbDictWireStyle);

// The annotation size u of wires in a drawing: 2.5 tenths of an inch (unit code 25) in the
// drawing's length unit (the services' current drawing when db is null; inches without one).
double tevbWireAnnotationSize(ZkDbDatabase* db);
