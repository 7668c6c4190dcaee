#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/layouttool.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <memory>

// The implementation of every straight-run style: the catalog part data (always held), a
// 16-bit style code (filed and offered, not interpreted here), the profile definition that
// gives the style's runs their cross-section and that profile's rotation about the path.
//
// DWG after the dictionary record: version word; the part data (embedded, version 45); UInt16
// style code; hard pointer profile definition; Double rotation.
// DXF (not for a file filer): 100 "TevbImpSegmentStyle", 170, the part data, 63 style code,
// 341 profile definition, 42 rotation; the three groups read in any order, the first other
// group ends the style's data.
class TevbImpSegmentStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpSegmentStyle);

public:
    TevbImpSegmentStyle();
    ~TevbImpSegmentStyle() override;

    uint16_t getStyleCode() const { return styleCode_; }
    Zkad::ErrorStatus setStyleCode(uint16_t code);
    double getRotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double rotation);
    // The id is not checked.
    Zkad::ErrorStatus setProfileId(const ZkDbObjectId& id);
    const TevbPartCatalogData* partCatalogData() const;

    // One profile serves both ends: the single-profile queries answer it; the per-connector
    // ones keep the dictionary record's 3.
    Zkad::ErrorStatus getProfileId(ZkDbObjectId& out) const override;
    Zkad::ErrorStatus getEndProfileId(ZkDbObjectId& out) const override;
    using TevbImpDictRecord::getEndProfileId;
    TevbPartCatalogData* getPartCatalogData() override;
    // Takes ownership of a new record and deletes the one held; a null record is refused with
    // 15 and the held record stays (the style always holds one).
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The record's audit; a profile definition that does not open as one is reported and,
    // when fixing, nulled; then the part data's audit.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // A deep check answers 192 when the style has an owner and its profile definition is not
    // null and does not open as one.
    Zkad::ErrorStatus validate(bool deep) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The default profile definition of the drawing (the rectangular one for cable tray
    // styles), added when missing, becomes the style's.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    TevbPartCatalogData* data() const { return partData_.of(this); }

    TevbHeldPartData partData_;
    uint16_t styleCode_ = 0;
    ZkDbObjectId profileDefId_;
    double rotation_ = 0.0;
};

// The database object of a straight-run style, and the base of the four run families' styles.
class TevbDbSegmentStyle
    : public TevbWithClassId<TevDbShell<TevbDbSegmentStyle, TevbDbDictRecord, TevbImpSegmentStyle>,
                             59> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSegmentStyle);

public:
    using TevbDbDictRecord::getProfileId;
    using TevbWithClassId::TevbWithClassId;

    // The notice of another object. A changed profile definition (kind 1 from a profile
    // definition) marks the style modified so that its runs see the change: the open is
    // upgraded for it and downgraded again (an erased style does nothing). Other notices
    // change nothing. The status of a failed upgrade (other than 83) is answered.
    Zkad::ErrorStatus notify(const ZkDbObject* notifier, int kind);
    // Every notice of a referred object: the profile notice (tevbNoticeProfileStyles) as above,
    // the others the base's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override;

#define TEV_OPS_FILE "tessaly45/run/segmentstyle.ops"
#include "tevbase/opsdb.inc"
};
