#pragma once

#include "runnel45/definitions/runneldict.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partdef.h"
#include "tevbase/layouttool.h"

#include <cstdint>
#include <memory>
#include <string>

class TevbDbSchematicPipeFitting;

// The fitting type codes that plumbing system definitions keep one style each for.
constexpr uint32_t kRunnelFittingType301 = 301;
constexpr uint32_t kRunnelFittingType303 = 303;
constexpr uint32_t kRunnelFittingType306 = 306;

// A schematic pipe fitting style: the part definition of schematic pipe fittings (view blocks,
// connectors), with part-catalog data (always held), a 16-bit fitting type code, a length and a
// text. Styles are kept in "TEVB_SCHEMATICPIPEFITTING_STYLES".
//
// DWG after the part definition: version word; the part data (embedded, filed with the version);
// UInt16 type code; Double length; String text.
// DXF: 100 "TevbImpSchematicPipeFittingStyle", 170, the part data's groups, then 63, 40 and 9 in
// any order; the first other group ends the style's data.
class TevbImpSchematicPipeFittingStyle : public TevbImpMvPartBaseDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicPipeFittingStyle);

public:
    TevbImpSchematicPipeFittingStyle();
    ~TevbImpSchematicPipeFittingStyle() override;

    // The part definition's copy; 3 for a source of another class; the part data, code, length
    // and text.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    // The part definition's audit; in a drawing the part data's audit, whose status is answered.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The part definition's lines; the type code; the text when there is one.
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The part definition's conversion; without the request's scale flag the length is
    // multiplied by the x scale (the fittings scale their own length when the flag is set).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The held record (the style keeps it).
    TevbPartCatalogData* getPartCatalogData() override;
    // Takes ownership of a new record and deletes the one held; a null record is refused with
    // 15 and the held record stays (the style's other operations read it unchecked).
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;
    const TevbPartCatalogData* partCatalogData() const;

#define TEV_OPS_FILE "runnel45/definitions/fittingstyle.ops"
#include "tevbase/opsimp.inc"

private:
    TevbPartCatalogData* data() const {
        return partData_.of(this);
    }

    TevbHeldPartData partData_;
    uint32_t typeCode_ = 0;
    double lengthValue_ = 0.0;
    std::string textValue_;
};

class TevbDbSchematicPipeFittingStyle
    : public TevDbShell<TevbDbSchematicPipeFittingStyle, TevbDbMvPartBaseDef,
                        TevbImpSchematicPipeFittingStyle, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipeFittingStyle);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28405.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;
    // A profile definition's change notice (1) marks the style modified (not when erased);
    // other notices change nothing.
    Zkad::ErrorStatus notify(const ZkDbObject* notifier, int kind);
    // Every notice of a referred object: the profile notice (tevbNoticeProfileStyles) as above,
    // the others the base's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override;
    // A new fitting of this style: the defaults of the style's drawing, the style's id, the
    // layer of its layer key. Not in a drawing yet; the caller owns it (fitting/, where fittings
    // are known).
    TevbDbSchematicPipeFitting* createEntity() const;

#define TEV_OPS_FILE "runnel45/definitions/fittingstyle.ops"
#include "tevbase/opsdb.inc"
};

// A named list of schematic pipe fitting styles, kept in
// "TEVB_SCHEMATICPIPEFITTINGCATEGORYDEFS". Files only its version word after the collection.
class TevbImpSchematicPipeFittingCategoryDef : public TevbImpCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicPipeFittingCategoryDef);

public:
    // The collection's copy; 3 for a source of another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    // 3 (nothing added) for an id that does not open as a fitting style.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;
};

class TevbDbSchematicPipeFittingCategoryDef
    : public TevDbShell<TevbDbSchematicPipeFittingCategoryDef, TevbDbCollectionDef,
                        TevbImpSchematicPipeFittingCategoryDef, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipeFittingCategoryDef);

public:
    using TevDbShell::TevDbShell;
};

// The drawing's fitting styles (with a default entry) and fitting categories (without).
RUNNEL_DECLARE_DICT(TevbDictSchematicPipeFittingStyle);
RUNNEL_DECLARE_DICT(TevbDictSchematicPipeFittingCategoryDef);
