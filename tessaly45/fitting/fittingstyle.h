#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"

#include <cstdint>
#include <memory>

class TevbPartCatalogData;
class TevbPartStyleData;
class TevbPartStyleList;

// The part data of a kind of fitting: the catalog part data (always held), one part-style
// record per definition segment with the profiles, rotations and dimension at that segment's
// connection, four nominal dimensions (dimension k belongs to connection k), an angle and a
// type code. The duct, pipe, cable tray and conduit fitting styles stand on it.
//
// DWG after the dictionary record: version word; the part data (embedded, version 45); the
// records (named collection "TEVB_FITTING_STYLE"); Double dimensions 1 to 4; Double angle;
// UInt16 type.
// DXF (not for a file filer): 100 "TevbImpFittingStyle", 170, the part data, the records'
// groups, 40 to 43 the dimensions, 50 the angle, 63 the type; read through the setters in any
// order, the first group nobody knows ends the style's data.
class TevbImpFittingStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpFittingStyle);

public:
    TevbImpFittingStyle();
    ~TevbImpFittingStyle() override;

    uint16_t getFittingType() const { return type_; }
    Zkad::ErrorStatus setFittingType(uint16_t type);
    // The dimension of a connection: the stored value unless it is 0 (within 1e-8), then the
    // one before it; dimension 1 falls back to record 0's dimension (0.0 without records).
    double getDimension1() const;
    double getDimension2() const;
    double getDimension3() const;
    double getDimension4() const;
    Zkad::ErrorStatus setDimension1(double value);
    Zkad::ErrorStatus setDimension2(double value);
    Zkad::ErrorStatus setDimension3(double value);
    Zkad::ErrorStatus setDimension4(double value);
    double getAngle() const { return angle_; }
    Zkad::ErrorStatus setAngle(double value);

    int32_t getPartStyleDataCount() const;
    // Takes the record (15 for none).
    Zkad::ErrorStatus addPartStyleData(TevbPartStyleData* record);
    TevbPartStyleData* getPartStyleDataAt(int32_t index);
    const TevbPartStyleData* getPartStyleDataAt(int32_t index) const;
    Zkad::ErrorStatus removePartStyleDataAt(int32_t index);
    Zkad::ErrorStatus removeAllPartStyleData();
    // The records' fields, as the list answers them (definitions/partstyledata.h).
    Zkad::ErrorStatus getStartProfileIdAt(int32_t index, ZkDbObjectId& id) const {
        id = list().startProfileIdAt(index);
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getEndProfileIdAt(int32_t index, ZkDbObjectId& id) const {
        id = list().endProfileIdAt(index);
        return Zkad::eOk;
    }
    double getStartRotationAt(int32_t index) const { return list().startRotationAt(index); }
    double getEndRotationAt(int32_t index) const { return list().endRotationAt(index); }
    double getDimensionAt(int32_t index) const { return list().dimensionAt(index); }
    Zkad::ErrorStatus setStartProfileIdAt(const ZkDbObjectId& id, int32_t index) {
        return list().setStartProfileIdAt(id, index);
    }
    Zkad::ErrorStatus setEndProfileIdAt(const ZkDbObjectId& id, int32_t index) {
        return list().setEndProfileIdAt(id, index);
    }
    Zkad::ErrorStatus setStartRotationAt(double value, int32_t index) {
        return list().setStartRotationAt(value, index);
    }
    Zkad::ErrorStatus setEndRotationAt(double value, int32_t index) {
        return list().setEndRotationAt(value, index);
    }
    Zkad::ErrorStatus setDimensionAt(double value, int32_t index) {
        return list().setDimensionAt(value, index);
    }
    // The catalog's part type code (field 801), 0 without one.
    int32_t getPartSubtype() const;

    // Record index (record 0 past the end): its start (end) profile; 3 without records or for
    // a null id.
    Zkad::ErrorStatus getStartProfileId(int32_t connector, ZkDbObjectId& out) const override;
    Zkad::ErrorStatus getEndProfileId(int32_t connector, ZkDbObjectId& out) const override;
    using TevbImpDictRecord::getEndProfileId;
    using TevbImpDictRecord::list; // the record's listing, beside the private list() of records
    // Code c: dimension c for 1 to 4 (with their fall-backs), dimension 1 above 4; 3 for 0 (or
    // a negative code), the output untouched.
    Zkad::ErrorStatus getDimension(int32_t code, double& out) const override;
    // Record index (record 0 past the end): its connector dimension; 3 without records.
    Zkad::ErrorStatus getConnectorDimension(int32_t connector, double& out) const override;
    TevbPartCatalogData* getPartCatalogData() override;
    const TevbPartCatalogData* partCatalogData() const;
    // Takes ownership of a new record and deletes the one held; a null record is refused with
    // 15 and the held record stays (copy, filing and unit conversion rely on one).
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The record's audit; the part data's audit (its failure answered), then the records'.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // Nothing for a scale of 1; else the records' and the part data's, and dimensions 1 to 4
    // (not the angle) scaled.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    TevbPartCatalogData* data() const;
    // The records as a style's list (definitions/partstyledata.h).
    TevbPartStyleList list() const;

    TevbHeldPartData partData_;
    TevNamedCollection records_;
    double dimensions_[4] = {0.0, 0.0, 0.0, 0.0};
    double angle_;
    uint16_t type_ = 0;
};

// The database object of a fitting style and the base of the four families' fitting styles.
class TevbDbFittingStyle
    : public TevbWithClassId<TevDbShell<TevbDbFittingStyle, TevbDbDictRecord, TevbImpFittingStyle>,
                             33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbFittingStyle);

public:
    using TevbWithClassId::TevbWithClassId;

    // The notice of another object: a changed profile definition (kind 1) marks the style
    // modified, so that what uses it sees the change; the open is upgraded for it and
    // downgraded again (an erased style does nothing). The status of a failed upgrade (other
    // than 83) is answered; other notices change nothing.
    Zkad::ErrorStatus onReferenceNotice(const ZkDbObject* notifier, int kind);
    // Every notice of a referred object: the profile notice (tevbNoticeProfileStyles) as above,
    // the others the base's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override;

#define TEV_OPS_FILE "tessaly45/fitting/fittingstyle.ops"
#include "tevbase/opsdb.inc"
};
