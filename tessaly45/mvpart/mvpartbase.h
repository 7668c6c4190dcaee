#pragma once

#include "tessaly45/family/cachedmember.h"
#include "tessaly45/family/joinedpair.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partdef.h"
#include "tevbase/cachecell.h"
#include "tevbase/collection.h"
#include "tevbase/objectpath.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "tessaly45/base/filedlevel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TevbMvPartAnnotationBlock;
class TevbMvPartViewDef;
class ZkDbDatabase;

// The annotation scale a part's view blocks follow in db (the working drawing for null): the
// drawing's, or 12 when there is no drawing to ask or its scale is not positive.
double tevbPartAnnotationScale(const ZkDbDatabase* db);

// The scale a view definition draws its block at: the annotation factor s / r (s when r is 0)
// times its own scale when it uses the annotation scale, its own scale when it uses that alone,
// otherwise the part's scale (all three factors). The drawers, the box and the trims agree on it.
ZkGeMatrix3d tevbViewBlockScale(const TevbMvPartViewDef& view, double s,
                                const ZkGeScale3d& partScale);

// The scale of the drawers that take the part's scale on top of the view's (a schematic
// symbol's and a schematic pipe fitting's views, a device's plan and ceiling-plan views): the
// annotation factor s / r (s when r is 0) when the view uses the annotation scale, times its own
// scale when it uses that, times the part's scale always.
ZkGeMatrix3d tevbViewBlockScaleOnPartScale(const TevbMvPartViewDef& view, double s,
                                           const ZkGeScale3d& partScale);

// Where a view block's own coordinates lie: placed as the host places a block reference, the
// block's base point on the frame's origin and the block scaled about it (frame, then scale,
// then the shift by minus the base point). Every drawer, the box and the trims place a part's
// view blocks by it, so that what is drawn, boxed and cut at agree whatever the scale.
ZkGeMatrix3d tevbViewBlockPlacement(const ZkGeMatrix3d& frame, const ZkGeMatrix3d& scale,
                                    const ZkGePoint3d& base);

struct TevbCorners;

// Widens box by the entities of a view block (texts left out: they do not size a part) where a
// drawer places the block at each of the scales: its base point on frame's origin, scaled about
// it (tevbViewBlockPlacement). Nothing for a block that does not open.
void tevbWidenByViewBlock(TevbCorners& box, const ZkDbObjectId& block, const ZkGeMatrix3d& frame,
                          const std::vector<ZkGeMatrix3d>& scales);

class TevbMvPartConnector;

// The length of the stroke a connector is marked with where it draws neither a body nor a
// profile (a generic part's connector with neither, every connector of a device, panel or
// symbol): from its point along its direction.
constexpr double kTevbConnectorStrokeLength = 0.0001;

// The frame of a part definition's connector at its stored position: X the up vector (made
// perpendicular to the direction, any perpendicular when it has none), Y = direction x up, Z
// the direction.
ZkGeMatrix3d tevbPartConnectorFrame(const TevbMvPartConnector& c);

// The outline of a connector's profile definition: the profile centred on the connector,
// turned by its rotation, in the plane across its direction, carried by toWorld and closed.
// Empty when the definition does not open or gives fewer than two points.
std::vector<ZkGePoint3d> tevbPartConnectorProfileOutline(const TevbMvPartConnector& c,
                                                         const ZkGeMatrix3d& toWorld);

class TevDrawContext;
class TevbHaloedLines;
class ZkDbEntity;
namespace Facetmodeler {
class Body;
}

// The implementation every block-based part shares. Its shape comes from its part definition
// (the style): view blocks chosen by view index and representation, connectors at the
// definition's positions (connector k, 1-based, is definition connector k - 1), all placed by
// the part's own matrix. Besides it keeps its annotation blocks, an optional joint between two
// members (the part sits on their connectors), its own 3D scale, a default view index used when
// the view direction matches no axis, an extents mode with two stored boxes, its cached extents
// and two cells of plan haloed lines.
//
// DWG after the member: version word; the annotation blocks ("TEVB_MVPARTBASE_ANNOTATION_BLOCK");
// Bool joined, hard pointers to both joined members, UInt32 their connector indices (a copy or
// deep-clone filer writes an unjoined part); Scale3d scale; UInt32 default view; UInt16 extents
// mode (read as 0 below version 45); Point3d box 1 minimum and maximum, box 2 minimum and
// maximum; above version 32 the stored extents (base point, three vectors) and the
// cached-graphics flag (Int32), and when it is 1 in a drawing file the own-lines cell, the
// plan-lines cell (Boolean presence, embedded storage) and the ids of the neighbours.
// DXF (not for a file filer): 100 "TevbImpMvPartBase", 170, the annotation blocks, 63 joined,
// 343/344 joined members, 90/91 their indices, 15 scale, 92 default view (as read), 64 extents
// mode, 11 to 14 the box points; in any order, the first group nobody knows ends the data.
class TevbImpMvPartBase
    : public TevbJoinedMemberImp<TevbCachedCellsImp<TevbImpBuildingServiceMember, 2>,
                                 TevbJointCheck::kOwner> {
    TEV_RX_DECLARE_MEMBERS(TevbImpMvPartBase);

public:
    static constexpr const char* kAnnotationBlocksName = "TEVB_MVPARTBASE_ANNOTATION_BLOCK";
    // The cells and their key codes.
    static constexpr int kPlanLinesCell = 0;
    static constexpr int kOwnLinesCell = 1;
    static constexpr int kPlanLinesCode = 15;
    static constexpr int kOwnLinesCode = 16;
    // The default view that stands for "none".
    static constexpr uint32_t kNoDefaultView = 6;

    TevbImpMvPartBase();
    ~TevbImpMvPartBase() override;

    // The part definition open for read (the caller closes it); null for a null id, silently
    // for an erased one or one the undo holds, reported for any other failure.
    TevbDbMvPartBaseDef* openStyle() const;

    // Annotation blocks, in insertion order. The reading form serves a part open for read.
    int32_t getAnnotationBlockCount() const { return annotationBlocks_.count(); }
    TevbMvPartAnnotationBlock* getAnnotationBlockAt(int32_t index);
    const TevbMvPartAnnotationBlock* getAnnotationBlockAt(int32_t index) const;
    // Takes the block (15 for none).
    Zkad::ErrorStatus addAnnotationBlock(TevbMvPartAnnotationBlock* block);
    Zkad::ErrorStatus removeAnnotationBlockAt(int32_t index);
    Zkad::ErrorStatus removeAllAnnotationBlocks();
    // Each block's position placed by the part's matrix, appended.
    Zkad::ErrorStatus getAnnotationBlockPoints(std::vector<ZkGePoint3d>& points) const;

    // The joint. Setting it needs a joined member (3 otherwise); clearing it forgets both.
    bool isJoined() const { return joints_.isJoined(); }
    Zkad::ErrorStatus setJoined(bool on);
    void getJoinedMember1(ZkDbObjectId& id, uint32_t& index) const { joints_.getFirst(id, index); }
    void getJoinedMember2(ZkDbObjectId& id, uint32_t& index) const { joints_.getSecond(id, index); }
    // 16 for the null id; nothing at all when id is the one stored.
    Zkad::ErrorStatus setJoinedMember1(const ZkDbObjectId& id, uint32_t index);
    Zkad::ErrorStatus setJoinedMember2(const ZkDbObjectId& id, uint32_t index);
    bool isReattachPending() const { return reattachPending_; }
    void setReattachPending() { reattachPending_ = true; }

    // The part's own 3D scale (set only when it differs; the extents go stale).
    const ZkGeScale3d& getScale() const { return partScale_; }
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale);
    // View index 0 to 5, or 6 for none; any other value is stored as 6.
    uint32_t getDefaultView() const { return defaultView_ <= 5 ? defaultView_ : kNoDefaultView; }
    Zkad::ErrorStatus setDefaultView(uint32_t index);

    // 0 extents from the view blocks, 1 extents cached in box 1, 2 fixed boxes.
    uint16_t getExtentsMode() const { return extentsMode_; }
    Zkad::ErrorStatus setExtentsMode(uint16_t mode);
    // Box 1 in mode 1, box 2 otherwise.
    Zkad::ErrorStatus getStoredExtents(ZkGeBoundBlock3d& block) const;
    Zkad::ErrorStatus setStoredExtents(const ZkGeBoundBlock3d& block);
    const ZkGeBoundBlock3d& cachedExtents() const { return storedExtents_; }
    bool isExtentsStale() const { return extentsStale_; }
    // The annotation scale the part's view blocks are measured and their haloed lines made with:
    // that of the part's own drawing (the working drawing's for a part in none), the scale its
    // drawing draws them at.
    double partAnnotationScale() const { return tevbPartAnnotationScale(database()); }
    // Whether the stored extents may be served: not stale, and what they were measured from (the
    // style, its view blocks and their entities, the annotation scale) unchanged since; extents
    // read from a file stand until the first change in their drawing. When they stand, what they
    // were measured from counts as read by whatever is recording (tevbase/cachecell.h).
    bool isExtentsCurrent() const;
    bool getPlanGraphicsFlag() const { return planGraphicsFlag_; }
    bool isGraphicsChanged() const { return graphicsChanged_; }
    // Records a change that moves, turns, scales or restyles the part.
    void noteGraphicsChanged();
    int32_t getPathCount() const { return pathCount_; }
    // The cells and the neighbours are the kit's cached cells (family/cachedmember.h).
    const TevDependentsMap& neighbourPaths() const { return dependentPaths(); }
    void setNeighbourPaths(const TevObjectPath& path, std::vector<TevObjectPath> paths) {
        setDependentPaths(path, std::move(paths));
    }

    // Geometry. The connector points of the view blocks chosen by view index and
    // representation name, by name, by view index, or of all: scaled as those blocks are, then
    // placed. 3 without a definition or without a chosen block.
    Zkad::ErrorStatus getConnectorPointsForViewAndRep(std::vector<ZkGePoint3d>& points,
                                                      int32_t viewIndex,
                                                      const std::string& repName) const;
    Zkad::ErrorStatus getConnectorPointsForRep(std::vector<ZkGePoint3d>& points,
                                               const std::string& repName) const;
    Zkad::ErrorStatus getConnectorPointsForView(std::vector<ZkGePoint3d>& points,
                                                int32_t viewIndex) const;
    Zkad::ErrorStatus getConnectorPoints(std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                                     const TevbViewBlockMap& selection) const;
    // The nearest connector of the definition to point, placed; the system id of the part's
    // component there (or the part's own). The definition's status; 3 without one.
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& point, ZkGePoint3d& outPoint,
                                          ZkGeVector3d& direction, ZkGeVector3d& up,
                                          ZkDbObjectId& profileId, ZkDbObjectId& systemId) const;
    int32_t getNearestConnectorIndex(const ZkGePoint3d& point) const;
    Zkad::ErrorStatus getConnectorMatrix(int32_t index, ZkGeMatrix3d& matrix) const;
    // The scales the part's drawers draw a view definition's block at, s the annotation scale:
    // tevbViewBlockScale's; a family whose drawers take the part's scale on top in some views
    // answers that scale too (tevbViewBlockScaleOnPartScale). The box holds the block at each.
    virtual std::vector<ZkGeMatrix3d> viewBlockScales(const TevbMvPartViewDef& view,
                                                      double s) const;
    // Extents in the part's own coordinates (by the extents mode), and placed.
    virtual Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const;
    virtual Zkad::ErrorStatus getWorldExtents(ZkGeBoundBlock3d& block) const;
    virtual Zkad::ErrorStatus updateExtents();
    // The box the interference search measures the part by: its world extents, lifted for the
    // families that stand above their insertion plane.
    virtual Zkad::ErrorStatus getInterferenceExtents(ZkGeBoundBlock3d& block) const;
    // The facet body of the part's model view blocks (or of its box), placed. Works on a part
    // open for read: the body is drawn graphics.
    virtual Zkad::ErrorStatus buildViewBlockBody(Facetmodeler::Body& body) const;
    // A new polyline through the connector points (each with a unit stub along X) that answers
    // the grip and stretch queries; the caller deletes it.
    virtual ZkDbEntity* getConnectorPolyline() const;
    // Puts a joined part back between its members (always 0).
    Zkad::ErrorStatus reattachToConnectors();
    // The connector style of the first component of the domain; null when none.
    ZkDbObjectId getConnectorStyleOfDomain(int32_t domain) const;
    void enablePlanCache() override;
    bool isPlanCacheEnabled() override;

    // Placement: each marks the graphics changed and resets both cells.
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& location);
    Zkad::ErrorStatus setRotation(double angle);
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    Zkad::ErrorStatus setScaleFactor(const ZkGeScale3d& scale);
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override;
    // The whole coordinate system at once: origin and the axes x and z.
    Zkad::ErrorStatus setCoordSystem(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                     const ZkGeVector3d& z);
    Zkad::ErrorStatus setCoordSystem(const ZkGeMatrix3d& cs) override; // the entity's ECS
    // Resets both cells unless the plan lines are held or a drawing is being opened.
    void setPlacementOption();
    ZkGeMatrix3d placement() const { return coordSystem(); }

    // The member's protocol as a part answers it.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
                                          ZkGeVector3d& direction, ZkGeVector3d& up) const override;
    // The short form asks this one (the member's).
    using TevbImpBuildingServiceMember::getConnectorProfile;
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                          int32_t& connectorIndex, ZkDbObjectId& systemId,
                                          ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                          ZkGeVector3d& up) const override;
    using TevbImpBuildingServiceMember::getNearestConnector;
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    Zkad::ErrorStatus getOuterExtents(ZkDbExtents& extents) const override;
    // Types 0 (whole) and 1 (own) are the view-block body; a part has no end parts and no
    // insulation (3).
    Zkad::ErrorStatus getFacetBody(Facetmodeler::Body& body, int32_t type) override;
    // Only for the plan view (Z) and not while a drawing opens: the plan lines are reset.
    void resetPlanCache(const ZkGeVector3d& viewDirection) override;

    // Haloed-line graphics (mvparthalo.cpp). The part's own lines for view v: its 2-line view
    // blocks' contents, solids' hidden lines among them; with mode set (a neighbour asks) their
    // outline split at the halos. Cached in the plan view (owned set: the cache keeps them).
    // Null without a style, definition, 2-line view block, or lines.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& v, bool& owned, ZkGeMatrix3d xform,
                                           int32_t mode) override;
    // The lines drawn: the own lines (first list only) with the halos of nearer neighbours;
    // cached in the plan view. The neighbours are refreshed after a change of geometry.
    TevbHaloedLines* buildHaloedLineGraphics(TevDrawContext* context, const ZkGeVector3d& v,
                                             const ZkGeMatrix3d& xform, bool& owned);
    // Plan view, no drawing opening: without the body cache and take clear, the neighbours are
    // found and handed to the pending updates and kept under the path; with take set the list
    // kept under the path is handed on and dropped.
    void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path, int flag) override;
    // Hands the neighbours kept for the placement xform to the pending updates (v zero: the
    // part was erased) and finds them again when the plan lines changed.
    void refreshNeighbours(const ZkGeVector3d& v, const ZkGeMatrix3d& xform);
    void refreshNeighboursAfterUndo();
    // Draws the haloed lines of the context's view: the hidden ones (hidden set) or the visible
    // ones and then the 2-line view blocks' other entities (texts turned as the block asks). 3
    // without a context or lines.
    Zkad::ErrorStatus drawHaloedGraphics(TevDrawContext* context, bool hidden);

    // The layout tool's protocol: the definition's connectors.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // Adds to extents what the part's connectors component draws in the world: a generic part's
    // connectors as their definition draws them (a fitting definition's body, a profile's
    // outline or a stroke), an end-point part's stroke at each end point.
    void addConnectorMarks(ZkDbExtents& extents) const;
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The checks are the joined member's (family/joinedpair.h): a deep check answers 192 when the
    // owner is no entity, and the counting form also nulls each joined id that is no entity of
    // the drawing, counting it.
    void list(TevListWriter& out) const override;
    // The object defaults for the drawing they are given (the owner's, or the one handed to a
    // running tevSetDefaultsIfWritable), else the style's; without either only the member's.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The object defaults for drawing db (never null), reached through setObjectDefaults: the
    // member's, then each family's default style and system definition of db. A part made from
    // a style is given the style's drawing (tevbPreparePartOfStyle).
    virtual Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db);
    // The drawing the part's annotation blocks are made in: its own, else the drawing of its
    // style (a part made from a style and not yet added), else the working drawing.
    ZkDbDatabase* partDrawing() const;
    // The member's conversion, then the annotation blocks'; the four box points are scaled only
    // when the conversion carries a scale; the extents and the graphics are then out of date.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

protected:
    // The definition's connector points placed by the part scaled as the selected view blocks
    // scale (the annotation factor from scale s once, the first own scale among them once) and,
    // with withPartScale, by the part's scale when it scales along X. 3 without a definition.
    Zkad::ErrorStatus placeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                           const TevbViewBlockMap& selection, double s,
                                           bool withPartScale) const;
    // The family's part of syncConnectionComponents for parts whose connectors are of one
    // domain: domain 0 stands for ownDomain; without a style id, the connector style of the
    // part's first component of the domain, else the drawing's default one (defaultStyle, for
    // the part's drawing, else its style's; for a part in neither, outside, else the working
    // drawing). Then the base's.
    Zkad::ErrorStatus syncInOwnDomain(const ZkDbObjectId& styleId, int32_t domain,
                                      int32_t ownDomain,
                                      ZkDbObjectId& (*defaultStyle)(ZkDbObjectId&, ZkDbDatabase*),
                                      ZkDbDatabase* outside = nullptr);
    void markExtentsStale() { extentsStale_ = true; }
    void resetCells();
    // The lines cell, when it holds lines that still stand; lines that no longer stand (what they
    // were made from changed) are dropped, and the neighbours that haloed against them are due a
    // refresh, as after a change of the part's geometry.
    TevbHaloedLines* heldLines(int cell);
    // The number of block-reference paths showing the part, asked again for a placed draw.
    void recountPaths(const ZkGeMatrix3d& xform);
    // The view blocks' texts, under the context's transform; v is the view in that frame.
    Zkad::ErrorStatus drawViewBlockTexts(TevDrawContext* context, const ZkGeVector3d& v);

private:
    // After a drawing file's read: the extents and lines read stand for db as it was opened
    // (tevbase/cachecell.h); extents filed before they were ever made are made when asked.
    void keepFiledGraphics(const ZkDbDatabase* db);
    // The lines cells read from a file, keyed for the placement the part was saved at.
    void keyFiledLines(const ZkDbDatabase* db);

    // Joins the first (or, second, the second) end to connector index of id; the part's own
    // graphics flag is set (not the host's record) and the reattach marked pending.
    Zkad::ErrorStatus setJoinedMember(bool second, const ZkDbObjectId& id, uint32_t index);

    // The view blocks of the definition for the bodies and extents: view index 6 (with the
    // representation name when one is given), else view index 0 (else the name dropped).
    TevNamedCollection annotationBlocks_{kAnnotationBlocksName};
    ZkGeScale3d partScale_{1.0, 1.0, 1.0};
    uint32_t defaultView_ = kNoDefaultView;
    uint16_t extentsMode_ = 0;
    ZkGePoint3d box1Min_, box1Max_, box2Min_, box2Max_;
    bool reattachPending_ = false;
    ZkGeBoundBlock3d storedExtents_;
    bool extentsStale_ = true;
    // What the stored extents were measured from (tevbase/cachecell.h).
    TevKeptSources extentsSources_;
    ZkGeVector3d cachedViewDirection_{1.0, 0.0, 0.0};
    bool planGraphicsFlag_ = true;
    bool graphicsChanged_ = true;
    int32_t pathCount_ = -1;
    bool hasSolid_ = false;
    bool merged_ = false;
};

// The database entity every block-based part stands on. Made by its own creation function it
// has no implementation (only the families are usable); each family attaches its own. What it
// does itself: the close hook (a modified, joined part moves back between its members; the
// extents are brought up to date), the joint test and the plan-graphics reset.
class TevbDbMvPartBase
    : public TevDbShell<TevbDbMvPartBase, TevbDbBuildingServiceMember, TevbImpMvPartBase> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMvPartBase);

public:
    // No implementation: a family attaches its own.
    TevbDbMvPartBase() : TevDbShell(0) {}
    explicit TevbDbMvPartBase(int flag) : TevDbShell(flag) {}

    void subClose() override;
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The member's connection question stays as it is; the part adds its joint's.
    using TevbDbBuildingServiceMember::isConnectedTo;
    // True when the part is joined and object is one of its two members (the part is then
    // marked for re-placement); false otherwise.
    bool isConnectedTo(const ZkDbObject* object);
    // A change of one of the joined members (the joint notice, family/jointnotice.h) marks the
    // part for re-placement and changed, so that the close that ends the notice lays it between
    // its members again.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    // Records a graphics change and resets the plan graphics for the current view's direction
    // (the Z axis without one); the part upgraded to write for it and downgraded again, the
    // graph's updates suspended around the downgrade.
    Zkad::ErrorStatus invalidatePlanGraphics();

    // Under the connector editing mode (tevbase/frameworkmanager.h) the grip and stretch points
    // are those of the connector polyline: each connector point followed by its unit stub along
    // X; otherwise the layout tool's.
    Zkad::ErrorStatus getGripPoints(std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus getStretchPoints(std::vector<ZkGePoint3d>& points) const override;
    // A part is never split: pieces gains one copy of the whole part. Under the "BREAK" and
    // "TRIM" commands a hint says so on the command line first.
    Zkad::ErrorStatus
    getSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                           std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const override;
    Zkad::ErrorStatus
    getSplitCurvesAtParams(const std::vector<double>& params,
                           std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const override;

#define TEV_OPS_FILE "tessaly45/mvpart/mvpartbase.ops"
#include "tevbase/opsdb.inc"
};

// Registers the member kinds (family/memberkind.h) of parts (TevbPartKind, mvpart/partkind.h)
// and part definitions: what the member-body walks (interference, dependents, united bodies)
// ask of a part: its placement, its joint, its view-block body and, for devices and panels,
// their lifted extents; and the view blocks a part or definition shows. Registered by the frame
// at start-up, taken away at unload.
void tevbRegisterPartKinds();
void tevbUnregisterPartKinds();
