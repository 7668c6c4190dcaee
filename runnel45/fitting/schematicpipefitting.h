#pragma once

#include "tessaly45/mvpart/mvpartbase.h"
#include "tevbase/cachecell.h"

#include <string>

// A schematic pipe fitting: the symbol that joins schematic pipes, a block-based part drawn from
// the view blocks of its fitting style (TevbDbSchematicPipeFittingStyle) and belonging to a
// plumbing system definition. It adds a length and a text (the annotation text label curves
// show), its own extents rule (end points and view blocks, never flat) and, for drawings of
// older class versions, a re-anchoring pass after the drawing is opened.
//
// DWG after the part base: version word; Double length; String text. Reading a drawing file of
// a version below 45 marks the fitting for re-anchoring (never filed).
// DXF (not for a file filer): 100 "TevbImpSchematicPipeFitting", 170, 40 length, 9 text, in any
// order; the first other group ends the fitting's data.
class TevbImpSchematicPipeFitting : public TevbImpMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicPipeFitting);

public:
    // The part base's copy; 3 for a source of another class; the length and the text.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    // The part base's audit; in a drawing the style must be a fitting style (when fixing, the
    // drawing's default fitting style) and, for a fitting with connection components, the
    // system a plumbing system definition (when fixing, the drawing's default one). Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The part base's lines; the system when there is one, the length and the text.
    void list(TevListWriter& out) const override;
    // The base's defaults for db; a null style and a null system become db's default fitting
    // style and plumbing system definition.
    Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db) override;
    // The part base's conversion; without the request's scale flag the part's 3D scale is
    // multiplied by the request's scale, with it the length by the x scale. The extents go stale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // A real change of style makes the extents stale.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    // The connector points of the top-view blocks when a top-view definition scales (by the
    // annotation scale or its own scale); otherwise the part base's end points. 3 without a
    // definition.
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    // The definition's connectors scaled as view definition 0 says (annotation scale over
    // reference scale, own scale) and by the part's own scale when it scales along X, then
    // placed; a zero scale component counts as 1. 3 without a definition.
    Zkad::ErrorStatus computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                             const TevbViewBlockMap& selection) const override;
    // Its drawers take the fitting's scale on top of every view's
    // (tevbViewBlockScaleOnPartScale).
    std::vector<ZkGeMatrix3d> viewBlockScales(const TevbMvPartViewDef& view,
                                              double s) const override;
    // Without a null connector style the pipe kind (2) and the style of the part's first pipe
    // component, else the drawing's default pipe connector style; then the part base's.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    // In part coordinates: the box of the end points united with the part base's extents, each
    // size that is 0 (point tolerance) taken as 1. Served from the cache while it stands
    // (cacheStands); 3 without a style.
    Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const override;
    Zkad::ErrorStatus getWorldExtents(ZkGeBoundBlock3d& block) const override;
    // The fitting's layout geometry: a new line from its location along the X axis of its
    // placement, as long as the placement's X scale, not its own 3D scale (tevbPartAxisLine),
    // which its connector-editing grips and stretches follow; the caller deletes it.
    ZkDbEntity* getConnectorPolyline() const override;
    // Recomputes and caches the extents (the part base's too) when the cache does not stand.
    Zkad::ErrorStatus updateExtents() override;
    // The text.
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;

    bool isLegacyAnchorPending() const { return legacyAnchorPending_; }
    void clearLegacyAnchorPending() { legacyAnchorPending_ = false; }
    bool isFittingExtentsStale() const { return stale_; }

#define TEV_OPS_FILE "runnel45/fitting/schematicpipefitting.ops"
#include "tevbase/opsimp.inc"

private:
    Zkad::ErrorStatus computeExtents(ZkGeBoundBlock3d& block) const;
    // Whether the cached box is still the fitting's: neither the fitting nor the part base has
    // marked it stale, and nothing it was computed from (the style, its view blocks and their
    // entities, the annotation scale: tevbase/cachecell.h) has changed since. An edit of the
    // style in its own object is a change of the style as much as a new style is.
    bool cacheStands() const;

    double lengthValue_ = 0.0;
    std::string textValue_;
    ZkGeBoundBlock3d cached_;
    TevKeptSources cachedSources_;
    bool stale_ = true;
    bool legacyAnchorPending_ = false;
};

class TevbDbSchematicPipeFitting : public TevDbShell<TevbDbSchematicPipeFitting, TevbDbMvPartBase,
                                                     TevbImpSchematicPipeFitting, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipeFitting);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28404.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The type word, also the layer key of a fitting put on its layer without one.
    std::string defaultLayerKey() const override { return "SchematicPipeFitting"; }
    std::string getTypeName() const { return defaultLayerKey(); }
    // For a fitting read from an older drawing file (the fitting open for write): its anchor's
    // rotation-changed flag is cleared when it anchors to a member, the anchor placed again, and
    // the mark cleared. Nothing for any other fitting. The database is not used.
    void updateLegacyAnchor(ZkDbDatabase* db);

#define TEV_OPS_FILE "runnel45/fitting/schematicpipefitting.ops"
#include "tevbase/opsdb.inc"
};

// The re-anchoring step the module's event reactor runs for each fitting of a drawing opened.
Zkad::ErrorStatus runnelUpdateFittingAnchor(ZkDbObject* fitting, ZkDbDatabase* db);
