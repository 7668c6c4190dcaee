#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <string>

// A panel: the electrical distribution panel circuits start from. Adds an elevation, a name, a
// second value and name, a code and a phase flag, which its circuits copy. It keeps its system
// definition in its connectors (the member's own way) and has no legacy data.
//
// DWG after the part base: version word; Double elevation; String name; Double second value;
// String second name; UInt16 code; UInt16 phase flag.
// DXF (not for a file filer): 100 "TevbImpPanel", 170, 43 elevation, 9 name, 7 second name, 44
// second value, 63 code, 64 phase flag; read in any order.
class TevbImpPanel : public TevbImpElecPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpPanel);

public:
    const std::string& getPanelName() const { return name_; }
    Zkad::ErrorStatus setPanelName(const std::string& name);
    double getSecondaryValue() const { return secondValue_; }
    Zkad::ErrorStatus setSecondaryValue(double value);
    const std::string& getSecondaryName() const { return secondName_; }
    Zkad::ErrorStatus setSecondaryName(const std::string& name);
    uint16_t getPanelCode() const { return code_; }
    Zkad::ErrorStatus setPanelCode(uint16_t code);
    // The stored flag as it is (1: three phases).
    int32_t isThreePhase() const { return threePhase_; }
    Zkad::ErrorStatus setThreePhase(int32_t flag);

    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;
    TEVB_DECLARE_FILED_LEVEL(30);
    // The base's; in a drawing the style must be a panel style, and a panel with connectors
    // must answer an electrical system definition. Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;
    // The base's defaults for db; a panel without a style takes db's default panel style.
    Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db) override;

private:
    std::string name_;
    double secondValue_ = 0.0;
    std::string secondName_;
    uint16_t code_ = 0;
    int32_t threePhase_ = 0;
};

class TevbDbPanel : public TevbWithClassId<TevbElecPartShell<TevbDbPanel, TevbImpPanel>, 41> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPanel);

public:
    using TevbWithClassId::TevbWithClassId;

    std::string getTypeName() const { return "PANEL"; }
    std::string defaultLayerKey() const override { return "PANEL"; }

#define TEV_OPS_FILE "tessaly45/mvpart/panel.ops"
#include "tevbase/opsdb.inc"
};

// The panel's style: the part-style pattern, without a classification manager.
class TevbImpPanelStyle : public TevbImpPartStyleBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpPanelStyle);

public:
    // The definition's own answer: panel kinds are not classified.
    Zkad::ErrorStatus setClassification(uint32_t kind) override;

protected:
    const ZkRxClass* styleClass() const override;
};

class TevbDbPanelStyle
    : public TevbWithClassId<TevbPartStyleShell<TevbDbPanelStyle, TevbImpPanelStyle, TevbDbPanel>,
                             42> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPanelStyle);

public:
    using TevbWithClassId::TevbWithClassId;
};

// A named list of panel styles.
class TevbImpPanelCategoryDef : public TevbImpPartCategoryBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpPanelCategoryDef);

public:
protected:
    const ZkRxClass* memberClass() const override;
};

class TevbDbPanelCategoryDef
    : public TevDbShell<TevbDbPanelCategoryDef, TevbDbCollectionDef, TevbImpPanelCategoryDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPanelCategoryDef);

public:
    using TevDbShell::TevDbShell;
};

TEVB_DECLARE_DICT(TevbDictPanelStyle);
TEVB_DECLARE_DICT(TevbDictPanelCategoryDef);
