#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/impobj.h"

#include <cstdint>

// The cross-section of one piece of a part as a style describes it: the profile definitions the
// piece starts and ends with, how each is turned, and the piece's dimension and connector
// dimension. Fitting styles keep one record per connection, multi-segment styles one per
// segment. An embedded record, filed by its owner.
// The stored end rotation that means "as the start rotation"; compared within 1e-8.
constexpr double kTevbPartStyleUnsetRotation = -100.0;

class TevbPartStyleData : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbPartStyleData);

public:
    TevbPartStyleData() = default;
    ~TevbPartStyleData() override;

    const ZkDbObjectId& getStartProfileId() const { return startProfileId_; }
    // Stored without being opened; a change also tells the owner that the graphics changed.
    Zkad::ErrorStatus setStartProfileId(const ZkDbObjectId& id);
    // The end profile, or the start profile when the end one is null.
    const ZkDbObjectId& getEndProfileId() const;
    // The null id makes the end follow the start again.
    Zkad::ErrorStatus setEndProfileId(const ZkDbObjectId& id);
    // What is stored, without following the start.
    const ZkDbObjectId& storedEndProfileId() const { return endProfileId_; }

    double getStartRotation() const { return startRotation_; }
    Zkad::ErrorStatus setStartRotation(double rotation);
    // The start rotation while the stored end rotation is the unset marker.
    double getEndRotation() const;
    // kTevbPartStyleUnsetRotation stores the marker.
    Zkad::ErrorStatus setEndRotation(double rotation);
    double storedEndRotation() const { return endRotation_; }

    double getDimension() const { return dimension_; }
    Zkad::ErrorStatus setDimension(double dimension);
    double getConnectorDimension() const { return connectorDimension_; }
    Zkad::ErrorStatus setConnectorDimension(double dimension);
    // A code and two flags that are filed and copied without being read.
    uint16_t getCode() const { return code_; }
    Zkad::ErrorStatus setCode(uint16_t code);
    bool isFlagA() const { return flagA_; }
    Zkad::ErrorStatus setFlagA(bool on);
    bool isFlagB() const { return flagB_; }
    Zkad::ErrorStatus setFlagB(bool on);

    // The copy takes the nine fields as stored, without marking the record modified.
    TEVB_DECLARE_FILED_LEVEL(31);
    // Reports (and, when fixing, sets to its default: 0, the end rotation unset) a rotation or
    // dimension that is not finite; then, in a drawing, reports (and, when fixing, nulls) a
    // start or end profile id that does not open as a profile definition. Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The start and the end profile id, null ones included.
    void collectReferences(TevReferenceCollector& ids) const override;
    // Shallow: 192 for a null start profile. Deep: 192 unless the record has an owning object,
    // the start id opens as a profile definition of its drawing and the end id is null or
    // does too.
    Zkad::ErrorStatus validate(bool deep) const override;
    // Scales the dimension and the connector dimension; rotations and ids stay.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    // Stores a profile id and, when it changed, tells the owner that the graphics changed.
    Zkad::ErrorStatus setProfileId(ZkDbObjectId& field, const ZkDbObjectId& id);

    ZkDbObjectId startProfileId_;
    double startRotation_ = 0.0;
    ZkDbObjectId endProfileId_;
    double endRotation_ = kTevbPartStyleUnsetRotation;
    double dimension_ = 0.0;
    uint16_t code_ = 0;
    bool flagA_ = false;
    bool flagB_ = false;
    double connectorDimension_ = 0.0;
};

class TevNamedCollection;

// The ordered records of a style, one per connection or segment, kept in the style's named
// collection: indexed reads that answer the null id or 0.0 past the records, setters that
// first grow the list with empty records up to the index, and the member-facing lookup that
// falls back to record 0 past the end. The owner is the style's implementation object, told
// before every change.
class TevbPartStyleList {
public:
    TevbPartStyleList(TevImpObj& owner, TevNamedCollection& records)
        : owner_(owner), records_(records) {}

    int32_t count() const;
    TevbPartStyleData* at(int32_t index);
    const TevbPartStyleData* at(int32_t index) const;
    // Record index, or record 0 past the end; null without records or for a negative index.
    const TevbPartStyleData* atOrFirst(int32_t index) const;
    // Takes the record (15 for none).
    Zkad::ErrorStatus append(TevbPartStyleData* record);
    // Takes the record on success (15 for none, 24 outside 0 ... count).
    Zkad::ErrorStatus insertAt(int32_t index, TevbPartStyleData* record);
    Zkad::ErrorStatus removeAt(int32_t index);
    // The last record first.
    Zkad::ErrorStatus removeAll();

    ZkDbObjectId startProfileIdAt(int32_t index) const;
    ZkDbObjectId endProfileIdAt(int32_t index) const;
    double startRotationAt(int32_t index) const;
    double endRotationAt(int32_t index) const;
    double dimensionAt(int32_t index) const;
    // 3 for a negative index or a record that cannot be added (those added stay).
    Zkad::ErrorStatus setStartProfileIdAt(const ZkDbObjectId& id, int32_t index);
    Zkad::ErrorStatus setEndProfileIdAt(const ZkDbObjectId& id, int32_t index);
    Zkad::ErrorStatus setStartRotationAt(double value, int32_t index);
    Zkad::ErrorStatus setEndRotationAt(double value, int32_t index);
    Zkad::ErrorStatus setDimensionAt(double value, int32_t index);

    // Record index (record 0 past the end): its start (end) profile; 3 without records or for
    // a null id (out then holds the null id).
    Zkad::ErrorStatus memberStartProfileId(int32_t index, ZkDbObjectId& out) const;
    Zkad::ErrorStatus memberEndProfileId(int32_t index, ZkDbObjectId& out) const;

private:
    // Record index, made (with empty records before it) when missing; null when it cannot be.
    TevbPartStyleData* growTo(int32_t index);

    TevImpObj& owner_;
    TevNamedCollection& records_;
};
