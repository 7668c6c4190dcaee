#pragma once

#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbPartCatalogData;
struct TevbCorners;

// A schematic symbol: the block-based part that sits on the schematic lines of a single-line
// diagram (valves, pumps, devices drawn as symbols). It adds a system text, an annotation text
// and a flag word: bits 0, 1 and 2 put the symbol in the left, top or right isometric plane
// (view kinds 0, 1 and 2 of its style's view definitions), bit 3 keeps the plane from following
// the schematic line the symbol is anchored to; the other bits are kept as read.
//
// DWG after the part base: version word; String system text; String annotation text; above
// version 32 UInt32 flags. A drawing file of a version below 45 marks the symbol for the
// post-open anchor pass (never filed).
// DXF (not for a file filer): 100 "TevbImpSchematicSymbol", 170, 7 system text, 9 annotation
// text, 90 flags, read in any order until another group.
class TevbImpSchematicSymbol : public TevbImpEndPointPart {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicSymbol);

public:
    static constexpr uint32_t kPlaneBits = 0x7u;
    static constexpr uint32_t kPlaneFixed = 0x8u;

    bool isLegacyAnchorPending() const { return legacyAnchor_; }
    void clearLegacyAnchorPending() { legacyAnchor_ = false; }

    // The part base's copy; 3 for a source of another class; texts and flags.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The part base's audit; in a drawing the style must be a symbol style (when fixing, the
    // drawing's default one) and, for a symbol with connection components, the system a
    // schematic system definition (when fixing, the drawing's default one). Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The part base's lines; the system when there is one; the annotation text.
    void list(TevListWriter& out) const override;
    // The base's defaults for db; a null style and a null system become db's default symbol
    // style and schematic system definition.
    Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db) override;
    // The part base's conversion; without the request's scale flag the symbol's 3D scale is
    // multiplied by the request's scale. The extents go stale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The part base's answer first (its failure is answered); then end point index (1-based);
    // 3 outside 1 ... count.
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // A real change of style replaces the annotation blocks with those of the new style.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    // Domain 0 is the schematic domain (7); without a connector style the symbol's own of that
    // domain, else the drawing's default schematic connector style.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    // The annotation text (0 also when it is empty).
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;
    // The style's connectors scaled as the chosen view definitions say (annotation scale over
    // reference scale once, the first own scale once), by the symbol's 3D scale when it scales
    // along X, then placed. 3 without a style.
    Zkad::ErrorStatus computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                             const TevbViewBlockMap& selection) const override;
    // Its drawers take the symbol's scale on top of every view's
    // (tevbViewBlockScaleOnPartScale).
    std::vector<ZkGeMatrix3d> viewBlockScales(const TevbMvPartViewDef& view,
                                              double s) const override;

#define TEV_OPS_FILE "tessaly45/schematic/schematicsymbol.ops"
#include "tevbase/opsimp.inc"

protected:
    // In part coordinates: the box of the end points (never flat) united with the part base's
    // extents (tevbEndPointExtents).
    // united with the box of the isometric blocks (isometricBlocksBox).
    Zkad::ErrorStatus endPointBox(ZkGeBoundBlock3d& block) const override;

private:
    // The box, in the symbol's coordinates, of the isometric blocks where the display draws them:
    // unturned at the location, the block's base point on it, scaled as the symbol's views
    // scale. The blocks of its plane (of every plane while the plane follows the line under it,
    // which the display reads at draw time), of every direction its turn may pick. Empty for a
    // symbol that is not isometric.
    TevbCorners isometricBlocksBox() const;

    std::string systemName_;
    std::string annotation_;
    uint32_t flags_ = 0;
    bool legacyAnchor_ = false;
};

class TevbDbSchematicSymbol
    : public TevDbShell<TevbDbSchematicSymbol, TevbDbMvPartBase, TevbImpSchematicSymbol> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicSymbol);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 55.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The type word, also the layer key of a new symbol: "SCHEMATICSYMBOL".
    std::string defaultLayerKey() const override { return "SCHEMATICSYMBOL"; }
    std::string getTypeName() const { return defaultLayerKey(); }
    // Moves the symbol; then an isometric symbol whose plane is not fixed takes the plane of
    // the schematic line piece nearest to its new location (when that piece has a plane code
    // and the style a view definition of that kind). The status of the move.
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& point);
    // Takes over the layer, colour, linetype, linetype scale and visibility of another entity
    // (the host's zkdbCopyTraits), as when the symbol replaces a rebuilt object. The symbol
    // must be open for write (410 otherwise); 16 without another entity.
    Zkad::ErrorStatus takeSettingsFrom(const ZkDbEntity* other);
    // For a symbol read from an older drawing file (the symbol open for write): the
    // rotation-changed flag of an anchor to a member is cleared, then the mark.
    void clearLegacyAnchorFlag();
    // After the part's own close: a symbol that closes changed or erased (not while undoing)
    // tells the schematic line it is anchored to and the schematic lines joined to it
    // (onDependencyModified with kTevNoticeChanged or kTevNoticeErased and
    // kTevbNoticeFromSymbol), each opened for write in turn; lines that do not open are passed
    // over.
    void subClose() override;

#define TEV_OPS_FILE "tessaly45/schematic/schematicsymbol.ops"
#include "tevbase/opsdb.inc"
};

// The plane of the schematic line piece nearest to the symbol's location when the symbol is
// anchored to a schematic line: 0 and the piece's code; 2 when there is no such line or piece
// code. The symbol's own flags are not read.
Zkad::ErrorStatus tevbSymbolLinePlane(const TevbDbSchematicSymbol& symbol, int32_t& plane);

// The trimming's question (mvpart/symboltrim.h): 0 for a part that is no schematic symbol, 1
// for a symbol that is not isometric, 2 for an isometric one with its plane.
int tevbSchematicSymbolPlacement(const TevbDbMvPartBase& part, int& plane);
// Registers the symbols' member kind (a part's kind that answers the trimming's question), and
// takes it away.
void tevbRegisterSchematicSymbolKinds();
void tevbUnregisterSchematicSymbolKinds();

// A schematic symbol style: the part definition of schematic symbols with part-catalog data
// and a 16-bit code. A style may be without catalog data: it then files an empty record, and
// its defaults, audit and copy take the missing record as an empty one.
//
// DWG after the part definition: version word; the catalog data (embedded); UInt16 code.
// DXF (not for a file filer): 100 "TevbImpSchematicSymbolStyle", 170, the catalog data's groups,
// 63 code.
class TevbImpSchematicSymbolStyle : public TevbImpMvPartBaseDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicSymbolStyle);

public:
    TevbImpSchematicSymbolStyle();
    ~TevbImpSchematicSymbolStyle() override;

    uint16_t getCode() const { return code_; }
    // Marks modified only when the code changes.
    Zkad::ErrorStatus setCode(uint16_t code);
    // The held record; null when the style has none.
    TevbPartCatalogData* getPartCatalogData() override { return partData_.get(); }
    const TevbPartCatalogData* partCatalogData() const { return partData_.get(); }
    // Marks modified and deletes the held record; a record given becomes the style's, a null
    // one leaves the style without catalog data.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    // The part definition's copy; 3 for a source of another class; the catalog data (none when
    // the source has none) and the code.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The part definition's audit; in a drawing the catalog data's audit (none: 0).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The dictionary record's defaults, then the catalog data's (when it has one).
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;

private:
    std::unique_ptr<TevbPartCatalogData> partData_;
    uint16_t code_ = 0;
};

class TevbDbSchematicSymbolStyle
    : public TevDbShell<TevbDbSchematicSymbolStyle, TevbDbMvPartBaseDef,
                        TevbImpSchematicSymbolStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicSymbolStyle);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 56.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;
    uint16_t getCode() const;
    Zkad::ErrorStatus setCode(uint16_t code);
    // A changed profile definition (notice kind 1, tevbNoticeProfileStyles) marks the style
    // modified; every other notice is the part definition's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override;
    // A new symbol of the style, not yet in a drawing (defaults, style, layer key).
    TevbDbSchematicSymbol* createObject() const;
};

// A named list of schematic symbol styles.
class TevbImpSchematicSymbolCategoryDef : public TevbImpPartCategoryBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicSymbolCategoryDef);

public:
protected:
    const ZkRxClass* memberClass() const override;
};

class TevbDbSchematicSymbolCategoryDef
    : public TevDbShell<TevbDbSchematicSymbolCategoryDef, TevbDbCollectionDef,
                        TevbImpSchematicSymbolCategoryDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicSymbolCategoryDef);

public:
    using TevDbShell::TevDbShell;
};

// The drawing's symbol styles (with a default entry) and symbol categories (without).
TEVB_DECLARE_DICT(TevbDictSchematicSymbolStyle);
TEVB_DECLARE_DICT(TevbDictSchematicSymbolCategoryDef);
