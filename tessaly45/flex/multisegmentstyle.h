#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>

class TevbPartStyleData;
class TevbPartStyleList;

// The style of members whose path is a chain of swept segments: one part-style record per
// segment (record i belongs to segment i) with its profiles, rotations and dimension. The
// flexible duct and pipe styles (and the later chain styles) stand on it; the base class has no
// dictionary of its own.
//
// DWG after the dictionary record: version word; the records (named collection
// "TEVB_MULTISEGMENT_STYLE").
// DXF (not for a file filer): 100 "TevbImpMultiSegmentStyle", 170, the records' groups; the
// first group the collection does not know ends the style's data.
class TevbImpMultiSegmentStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpMultiSegmentStyle);

public:
    TevbImpMultiSegmentStyle();
    ~TevbImpMultiSegmentStyle() override;

    int32_t getPartStyleDataCount() const;
    // Takes the record (15 for none).
    Zkad::ErrorStatus appendPartStyleData(TevbPartStyleData* record);
    // Takes the record on success (15 for none, 24 outside 0 ... count).
    Zkad::ErrorStatus insertPartStyleDataAt(int32_t index, TevbPartStyleData* record);
    Zkad::ErrorStatus removePartStyleDataAt(int32_t index);
    // The last record first; 0.
    Zkad::ErrorStatus removeAllPartStyleData();
    // Null when index is not below the count.
    TevbPartStyleData* getPartStyleDataAt(int32_t index);
    const TevbPartStyleData* getPartStyleDataAt(int32_t index) const;
    // Past the records: the null id, 0.0. The end profile of a record without one is its
    // start profile, the end rotation of a record without one its start rotation.
    ZkDbObjectId getStartProfileIdAt(ZkDbObjectId& id, int32_t index) const;
    ZkDbObjectId getEndProfileIdAt(ZkDbObjectId& id, int32_t index) const;
    double getStartRotationAt(int32_t index) const;
    double getEndRotationAt(int32_t index) const;
    double getDimensionAt(int32_t index) const;
    // Grow the list with default records up to index first; 3 for a negative index.
    Zkad::ErrorStatus setStartProfileIdAt(const ZkDbObjectId& id, int32_t index);
    Zkad::ErrorStatus setEndProfileIdAt(const ZkDbObjectId& id, int32_t index);
    Zkad::ErrorStatus setStartRotationAt(double value, int32_t index);
    Zkad::ErrorStatus setEndRotationAt(double value, int32_t index);
    Zkad::ErrorStatus setDimensionAt(double value, int32_t index);

    // The profiles members ask for segment index: record index, or record 0 past the end; 3
    // without records (out untouched) or for a null id.
    Zkad::ErrorStatus getStartProfileId(int32_t index, ZkDbObjectId& out) const override;
    Zkad::ErrorStatus getEndProfileId(int32_t index, ZkDbObjectId& out) const override;
    using TevbImpDictRecord::getEndProfileId;
    using TevbImpDictRecord::list; // the record's listing, beside the private list() of records

    TEVB_DECLARE_FILED_LEVEL(30);
    // The record's audit; with an owner the records' audit, and when fixing the records'
    // clean-up.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The record's conversion, then the records' (dimensions scaled).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    TevbPartStyleList list() const;

    TevNamedCollection records_;
};

class TevbDbMultiSegmentStyle
    : public TevbWithClassId<
          TevDbShell<TevbDbMultiSegmentStyle, TevbDbDictRecord, TevbImpMultiSegmentStyle>, 37> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMultiSegmentStyle);

public:
    using TevbWithClassId::TevbWithClassId;

    // A changed profile definition (kind 1, tevbNoticeProfileStyles) marks the style modified,
    // so that the members using it see the change; the open is upgraded for it and downgraded
    // again (an erased style does nothing). Every other notice is the dictionary record's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override;

#define TEV_OPS_FILE "tessaly45/flex/multisegmentstyle.ops"
#include "tevbase/opsdb.inc"
};
