#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <string>

// What devices and panels share beyond the part base: an elevation that lifts their blocks,
// body and extents along the part's normal, extents of their own (the box of their end points
// widened by the base's), end points scaled like the top view's blocks when those scale, a line
// for grips (TevbImpEndPointPart), the annotation blocks of a new style, and electric
// connectors. Not a runtime class of its own: devices and panels register directly under the
// part base.
class TevbImpElecPartBase : public TevbImpEndPointPart {
public:
    double getElevation() const { return elevation_; }
    // Marks modified only when the value differs.
    Zkad::ErrorStatus setElevation(double elevation);

    // The world extents lifted by the elevation along the normal.
    Zkad::ErrorStatus getElevatedExtents(ZkGeBoundBlock3d& block) const;
    // The box of what the part draws: its world extents (the plan views, drawn on the insertion
    // plane) together with the same lifted by the elevation (the model view and the body).
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    Zkad::ErrorStatus getInterferenceExtents(ZkGeBoundBlock3d& block) const override {
        return getElevatedExtents(block);
    }
    Zkad::ErrorStatus buildViewBlockBody(Facetmodeler::Body& body) const override;
    // Point n (1-based) of getEndPoints; 3 outside 1 ... count.
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // A changed style replaces the annotation blocks with those the new style defines, made by
    // tevbMakeAnnotationBlocks (a block drawn round its base point is centred first).
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    // Without a connector style: the electric domain's style of the part, else the drawing's
    // default electric connector style; domain 0 becomes the electric domain.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The part base's conversion; when the conversion scales stored lengths the elevation
    // takes its X scale, otherwise a part that keeps its size (a device) multiplies its own 3D
    // scale by the conversion's. The end-point box goes stale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

protected:
    // Whether the part's own 3D scale follows a conversion that leaves stored lengths as they
    // are: a device's does, a panel's does not.
    virtual bool scalesWhenLengthsKept() const { return false; }
    // The box of the end points in part coordinates (never flat; a part without end points
    // takes the unit box at its origin), widened by the part base's extents.
    Zkad::ErrorStatus endPointBox(ZkGeBoundBlock3d& block) const override;
    // The part base's audit, then the style (of styleClass; when fixing, replaced by
    // defaultStyle's answer) and the electrical system definition (the same with its
    // dictionary's default), the latter only for a part with connectors when
    // systemNeedsConnectors. A default is looked up only when fixing: an audit that only reports
    // adds no default entry to the drawing.
    Zkad::ErrorStatus auditStyleAndSystem(TevAuditInfo* info, const ZkRxClass* styleClass,
                                          ZkDbObjectId (*defaultStyle)(ZkDbDatabase*),
                                          bool systemNeedsConnectors);

    double elevation_ = 0.0;
};

// A device: electrical equipment wired into circuits. Adds an elevation, a text and the
// electrical system definition standing for its connectors' system ids. A device read from a
// drawing file of class version 32 or lower keeps its voltage and load and its system id in the
// old places until the upgrade pass moves them.
//
// DWG after the part base: version word; Double elevation; String text; above version 32 the
// system definition (hard pointer), otherwise Double voltage and Double load.
// DXF (not for a file filer): 100 "TevbImpDevice", 170, 40 elevation, 9 text, 341 system.
class TevbImpDevice : public TevbImpElecPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpDevice);

public:
    const std::string& getDeviceText() const { return text_; }
    Zkad::ErrorStatus setDeviceText(const std::string& text);
    bool hasLegacyData() const { return legacyData_; }
    double getLegacyVoltage() const { return legacyVoltage_; }
    double getLegacyLoad() const { return legacyLoad_; }
    // Ends the legacy state: the values are in their new places.
    void clearLegacyData() { legacyData_ = false; }

    // While the legacy state lasts, the member's (the connectors'); otherwise the device's own.
    ZkDbObjectId getSystemId() const override;
    // While the legacy state lasts, the member's; otherwise 16 for the null id.
    Zkad::ErrorStatus setSystemId(const ZkDbObjectId& id) override;
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;
    // The base's, with the device's own drawing's annotation scale and the part's scale
    // multiplied in when it scales along X.
    Zkad::ErrorStatus computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                             const TevbViewBlockMap& selection) const override;
    // The part base's scale, and in the plan and ceiling-plan views, whose drawers take the
    // device's scale on top of a view's annotation or own scale, that scale too.
    std::vector<ZkGeMatrix3d> viewBlockScales(const TevbMvPartViewDef& view,
                                              double s) const override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The base's; then 192 without a system definition (quick) or for one that is no
    // dictionary record (deep).
    Zkad::ErrorStatus validate(bool deep) const override;
    void list(TevListWriter& out) const override;
    // The base's defaults for db; a device without a style or a system definition takes db's
    // default device style and electrical system definition.
    Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db) override;

protected:
    bool scalesWhenLengthsKept() const override { return true; }

private:
    std::string text_;
    double legacyVoltage_ = 0.0;
    double legacyLoad_ = 0.0;
    ZkDbObjectId systemId_;
    bool legacyData_ = false;
};

// The database side devices and panels share, over their implementation Imp: the elevation and
// the lifted extents.
template <class Self, class Imp>
class TevbElecPartShell : public TevDbShell<Self, TevbDbMvPartBase, Imp> {
    using Shell = TevDbShell<Self, TevbDbMvPartBase, Imp>;

public:
    using Shell::Shell;

    double getWiringElevation() const {
        const Imp* imp = this->getImpForRead();
        return imp ? imp->getElevation() : 0.0;
    }
    Zkad::ErrorStatus setWiringElevation(double elevation) {
        Imp* imp = this->getImpForWrite();
        return imp ? imp->setElevation(elevation) : Zkad::eWasNotOpen;
    }
    Zkad::ErrorStatus getElevatedExtents(ZkGeBoundBlock3d& block) const {
        const Imp* imp = this->getImpForRead();
        return imp ? imp->getElevatedExtents(block) : Zkad::eWasNotOpen;
    }
};

class TevbDbDevice : public TevbWithClassId<TevbElecPartShell<TevbDbDevice, TevbImpDevice>, 17> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDevice);

public:
    using TevbWithClassId::TevbWithClassId;

    std::string getTypeName() const { return "DEVICE"; }
    std::string defaultLayerKey() const override { return "DEVICE"; }
#define TEV_OPS_FILE "tessaly45/mvpart/device.ops"
#include "tevbase/opsdb.inc"
    // The upgrade pass's step (the device open for write): moves the system id, voltage and
    // load of a device read from an old drawing file into their new places. The legacy state
    // ends only once the values are placed: a device whose style does not open as a device
    // style, or that has no part-catalog record while its values need one, keeps it, is named
    // on the command line, and the status says why.
    Zkad::ErrorStatus upgradeLegacyData();
};

// The device's style: a part style whose kind (classified under "Device Type") gives its
// connectors' system type. A style of an old drawing file waits for the upgrade pass to give
// its connectors their system types (never filed).
class TevbImpDeviceStyle : public TevbImpPartStyleBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpDeviceStyle);

public:
    bool hasLegacyConnectors() const { return legacyConnectors_; }
    void clearLegacyConnectors() { legacyConnectors_ = false; }

protected:
    const ZkRxClass* styleClass() const override;
    void dwgInExtra(ZkDbDwgFiler* filer, int16_t version) override;

private:
    bool legacyConnectors_ = false;
};

class TevbDbDeviceStyle
    : public TevbWithClassId<
          TevbPartStyleShell<TevbDbDeviceStyle, TevbImpDeviceStyle, TevbDbDevice>, 18> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDeviceStyle);

public:
    using TevbWithClassId::TevbWithClassId;

    uint16_t getDeviceKind() const { return getKind(); }
    Zkad::ErrorStatus setDeviceKind(uint16_t kind) { return setKind(kind); }
    // The upgrade pass's step: an old style's connectors get the system type its kind gives.
    Zkad::ErrorStatus upgradeLegacyData();
};

// The system type a device style's kind gives its connectors: 100 for kinds 1027 and 2002, 102
// (the electric connections that carry voltage and load) for 2000, 2001 and 2005, else 101.
int32_t tevbDeviceKindSystemType(uint16_t kind);

// A named list of part styles of one class; its level files nothing but its version. Not a
// runtime class of its own: each category registers directly under the collection definition.
class TevbImpPartCategoryBase : public TevbImpCollectionDef {
public:
    // Only a category of the same class copies; the level's filing is named by the concrete
    // class's descriptor.
    TEVB_DECLARE_FILED_LEVEL(30);
    // 3 for an id that does not open as a style of the category's class.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

protected:
    // The style class the category lists.
    virtual const ZkRxClass* memberClass() const = 0;
};

// A named list of device styles.
class TevbImpDeviceCategoryDef : public TevbImpPartCategoryBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpDeviceCategoryDef);

public:
protected:
    const ZkRxClass* memberClass() const override;
};

class TevbDbDeviceCategoryDef
    : public TevDbShell<TevbDbDeviceCategoryDef, TevbDbCollectionDef, TevbImpDeviceCategoryDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDeviceCategoryDef);

public:
    using TevDbShell::TevDbShell;
};

TEVB_DECLARE_DICT(TevbDictDeviceStyle);
TEVB_DECLARE_DICT(TevbDictDeviceCategoryDef);
