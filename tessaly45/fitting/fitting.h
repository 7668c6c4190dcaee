#pragma once

#include "tessaly45/family/cachedmember.h"
#include "tessaly45/family/chaincurve.h"
#include "tessaly45/family/joinedpair.h"
#include "tessaly45/family/placedextents.h"
#include "tessaly45/member/member.h"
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
#include <vector>

class TevDrawContext;
class TevProfile;
class TevbAcisBody;
class TevbDbFittingDef;
class TevbGeCurveSweep;
class TevbHaloedLines;
class ZkDbCurve;
class ZkGeCurve3d;
class ZkGePlane;
namespace Facetmodeler {
class Body;
}

// The implementation of every fitting. A fitting has no shape of its own: its fitting definition
// holds swept segments whose free ends are the fitting's connections, numbered from 1 in
// segment order, start before end, and the fitting's placement maps the definition's
// coordinates into the drawing. Besides it keeps what it is joined to (two members and their
// connector indices), an insulation and a lining thickness, an optional takeoff definition
// placed inside the main one by a frame (its connection points then come from it), the takeoff
// segments that tie it onto a run's wall (stored in the fitting's coordinates), its extents
// and 22 cells of cached bodies and graphics.
//
// DWG after the member: version word; the takeoff collection; Bool joined, hard pointers first
// and second joined member, UInt32 their connector indices (a copy or deep-clone filer writes
// false, null, null, 0, 0: a copy is never joined); Bool curve aligned; hard pointer
// definition; Double insulation, lining; hard pointer takeoff definition; Bool uses it;
// Point3d frame origin, three Vector3d frame axes; above version 32 the bound block (base
// point, three vectors) and the cached-graphics flag (Int32), and when it is 1 and the filer is
// a file filer nine haloed-line cells (Boolean presence, embedded storage) and the ids of the
// dependents.
// DXF (not for a file filer): 100 "TevbImpFitting", 170, the takeoff collection, 63 joined,
// 343/344 joined members, 90/91 their indices, 64 curve aligned, 345 definition, 43
// insulation, 44 lining, 346 takeoff definition, 65 uses it, 10 frame origin, 11/12/13 frame
// axes. Read in any order; the first group nobody claims ends the fitting's data.
class TevbImpFitting
    : public TevbPlacedExtentsImp<
          TevbImpFitting,
          TevbJoinedMemberImp<TevbCachedMemberImp<TevbImpFitting, TevbImpBuildingServiceMember, 22>,
                              TevbJointCheck::kNone>> {
    TEV_RX_DECLARE_MEMBERS(TevbImpFitting);

public:
    // The haloed-line cells a file may carry, in filed order, with their key codes.
    static constexpr std::array<int, 9> kFiledHaloedCells{14, 13, 16, 15, 18, 17, 20, 19, 21};
    static constexpr std::array<int, 9> kFiledHaloedCodes{20, 15, 23, 18, 21, 16, 22, 17, 19};
    // The cells of the bodies.
    static constexpr int kModelerBodyCell = 0;
    static constexpr int kModelerInsulationCell = 1;
    static constexpr int kModelerLiningCell = 2;
    static constexpr int kSolidCell = 3;
    static constexpr int kSolidInsulationCell = 4;
    static constexpr int kSolidLiningCell = 5;
    // The cell a joined member's change empties (the dependents' haloed lines).
    static constexpr int kDependentsCell = 21;

    TevbImpFitting();
    ~TevbImpFitting() override;

    // Cache state (what the display and the tests look at; the cells and the dependents are the
    // kit's cached member, family/cachedmember.h).
    bool isPlanCacheStale() const { return planCacheStale_; }
    bool graphicsStale() const { return graphicsStale_; }
    int32_t planCacheCounter() const { return planCacheCounter_; }
    // Forgets the haloed lines drawn against the joined members (one of them changed).
    void resetDependentsCell();

    // The definition. Setting another id needs one that opens as a fitting definition (the
    // open's status, 46 for another class, otherwise); the caches go.
    ZkDbObjectId getFittingDefId() const { return defId_; }
    Zkad::ErrorStatus setFittingDefId(const ZkDbObjectId& id);
    // The definition open for read (the caller closes it); null for the null id or one that
    // does not open (a failure other than "erased" or "held by undo" is reported).
    TevbDbFittingDef* openFittingDef() const;
    // The joint. Setting it needs a joined member (3 otherwise); clearing it forgets both.
    bool isJoined() const { return joints_.isJoined(); }
    Zkad::ErrorStatus setJoined(bool on);
    void getFirstJoinedMember(ZkDbObjectId& id, uint32_t& index) const {
        joints_.getFirst(id, index);
    }
    void getSecondJoinedMember(ZkDbObjectId& id, uint32_t& index) const {
        joints_.getSecond(id, index);
    }
    // 16 for the null id; nothing at all (not even the index) when id is the one stored.
    Zkad::ErrorStatus setFirstJoinedMember(const ZkDbObjectId& id, uint32_t index);
    Zkad::ErrorStatus setSecondJoinedMember(const ZkDbObjectId& id, uint32_t index);

    bool isCurveAligned() const { return curveAligned_; }
    Zkad::ErrorStatus setCurveAligned(bool on);

    // The takeoff definition and the frame that places it inside the main definition.
    ZkDbObjectId getTakeoffDefinitionId() const { return takeoffDefId_; }
    // 34 when a new id does not open as a fitting definition or the main one then does not.
    Zkad::ErrorStatus setTakeoffDefinitionId(const ZkDbObjectId& id);
    bool usesTakeoffDefinition() const { return usesTakeoff_; }
    // 3 when unchanged; clearing it drops the takeoff definition and its frame.
    Zkad::ErrorStatus setUsesTakeoffDefinition(bool on);
    ZkGeMatrix3d getTakeoffFrame() const;

    // Marks the fitting modified and drops its caches.
    Zkad::ErrorStatus markGeometryModified();

    // Connections and placement (the definition's connections, placed).
    std::unique_ptr<ZkDbCurve> getBoundCurveEntity(int32_t index) const;
    Zkad::ErrorStatus getConnectorMatrix(int32_t number, ZkGeMatrix3d& matrix) const;
    // A new database curve of definition segment index placed (an index equal to the count
    // takes the last segment, a larger one the first); null without a definition.
    std::unique_ptr<ZkDbCurve> getSegmentCurve(int32_t index) const;
    // The connection points of the takeoff definition placed by the takeoff frame when it is
    // in use, else of the main definition; all placed in the drawing.
    Zkad::ErrorStatus getConnectionPoints(std::vector<ZkGePoint3d>& points) const;
    // Moves the fitting onto its joined members' connectors: from the first connector point,
    // its X axis towards the second; erases the fitting when a joined connector has gone. 0.
    Zkad::ErrorStatus reattachToConnectors();
    // Definition queries (3, null or 0.0 without a definition).
    Zkad::ErrorStatus getDimension(int32_t code, double& value) const;
    std::unique_ptr<TevProfile> getSegmentStartProfile(int32_t index) const;
    std::unique_ptr<TevProfile> getSegmentEndProfile(int32_t index) const;
    double getSegmentStartRotation(int32_t index) const;
    double getSegmentEndRotation(int32_t index) const;
    double getSegmentStartJustificationSize(int32_t index) const;
    double getSegmentEndJustificationSize(int32_t index) const;
    std::unique_ptr<TevbGeCurveSweep> copyDefinitionSegment(int32_t index) const;

    // Takeoff segments (in the fitting's coordinates).
    int32_t getTakeoffSegmentCount() const { return takeoffs_.count(); }
    TevbGeCurveSweep* getTakeoffSegment(int32_t index);
    const TevbGeCurveSweep* getTakeoffSegment(int32_t index) const;
    // Takes the sweep (given in world coordinates) over into the fitting's coordinates and
    // keeps it; the ends no other segment touches become connection ends. 3 (the sweep
    // deleted) for a path that is neither line nor arc; 15 for none.
    Zkad::ErrorStatus appendTakeoffSegment(TevbGeCurveSweep* sweep);
    Zkad::ErrorStatus removeTakeoffSegment(int32_t index);
    Zkad::ErrorStatus removeAllTakeoffSegments();
    // The solids of the takeoff segments added to body (grown by offset).
    Zkad::ErrorStatus addTakeoffSolids(TevbAcisBody* body, double offset);
    // The facet bodies of the takeoff segments united into body, then the bodies of the members
    // that depend on the fitting cut out of it (either dependents query); nothing at all
    // without takeoff segments.
    Zkad::ErrorStatus addTakeoffModelerBodies(Facetmodeler::Body& body);
    // The takeoff definition's segment curves, placed, split at the points in list order
    // (3 without a takeoff definition).
    Zkad::ErrorStatus
    getTakeoffCurveIntervals(const std::vector<ZkGePoint3d>& points,
                             std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const;
    // The same over the fitting definition's segments (3 without a definition).
    Zkad::ErrorStatus getCurveIntervals(const std::vector<ZkGePoint3d>& points,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const;

    // Bodies. A solid body is the caller's on every path: a failing build leaves it empty.
    // Kinds: 0 the definition's main body, 1 its unmarked segments, 2 its marked ones.
    Zkad::ErrorStatus getSolid(TevbAcisBody* body, int kind);
    Zkad::ErrorStatus getSolidKind0(TevbAcisBody* body) { return getSolid(body, 0); }
    Zkad::ErrorStatus getSolidKind1(TevbAcisBody* body) { return getSolid(body, 1); }
    Zkad::ErrorStatus getSolidKind2(TevbAcisBody* body) { return getSolid(body, 2); }
    // The unmarked solid (kind 1) as it lies in the fitting's own frame, for a fitting whose
    // solid is its definition's alone (no takeoff, nothing cut from it); 3 for any other. The
    // placed solid brought back by the placement's inverse carries the rounding of the
    // coordinates it had placed (1e-9 at 1e7 from the origin).
    Zkad::ErrorStatus getOwnUnmarkedSolid(TevbAcisBody* body);
    // Whether the fitting's solid is its definition's alone: no takeoff definition or takeoff
    // segments, nothing cut from it (its outline is then one any equal fitting shares).
    bool solidIsDefinitions() const;
    Zkad::ErrorStatus getInsulationSolid(TevbAcisBody* body);
    Zkad::ErrorStatus getLiningSolid(TevbAcisBody* body);
    Zkad::ErrorStatus getModelerBody(Facetmodeler::Body& body, int kind);
    Zkad::ErrorStatus getModelerBodyKind0(Facetmodeler::Body& body) {
        return getModelerBody(body, 0);
    }
    Zkad::ErrorStatus getModelerBodyKind1(Facetmodeler::Body& body) {
        return getModelerBody(body, 1);
    }
    Zkad::ErrorStatus getModelerBodyKind2(Facetmodeler::Body& body) {
        return getModelerBody(body, 2);
    }
    Zkad::ErrorStatus getInsulationModelerBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getLiningModelerBody(Facetmodeler::Body& body);
    // The member's facet body of a type: 0 the main body, 1 the unmarked segments, 2 the marked
    // ones, 3 the insulation shell; 3 for any other type.
    Zkad::ErrorStatus getFacetBody(Facetmodeler::Body& body, int32_t type) override;
    // Draws the facet body of a kind; 3 for a null context.
    Zkad::ErrorStatus drawModelerBody(TevDrawContext* context, int kind);

    // Haloed lines (fittinghaloed.cpp). Modes: 0 the body of kind 0 (t = 0), the insulation
    // shell (t > 0) or the lining shell (t < 0); 1 the body of kind 1; 2 the body of kind 2;
    // 5 the outline of the definition's segments. A view straight down keeps its lines in the
    // cells (13 to 21) unless the fitting is seen through two or more block references; cached
    // is set when the lines returned belong to a cell, else they are the caller's. Null when
    // nothing could be built.
    //
    // The visible edges of the mode's solid seen along view (carried by blockXform when the
    // fitting is seen through a block reference); with halo, split at their halos. With halo or
    // forHalos (lines a halo test compares with a neighbour's) they are the fitting's own as made
    // where it stands, never an equal fitting's moved onto it.
    TevbHaloedLines* buildTwoLineGraphics(const ZkGeVector3d& view, bool& cached, int mode,
                                          const ZkGeMatrix3d& blockXform, bool halo, double t,
                                          bool forHalos = false);
    // The lines of one mode from the fitting's own solid, before any halo; equal fittings
    // share them instead (buildTwoLineGraphics).
    bool buildTwoLineLines(TevbHaloedLines& out, const ZkGeVector3d& view, int mode, double t,
                           const ZkGeMatrix3d* blockXform);
    // The lines the haloed-line view draws: the visible edges (or, mode 5, the outline curves)
    // with the halos of the nearer neighbours; a fitting whose graphics changed queues its
    // neighbours for redrawing.
    TevbHaloedLines* buildHaloedLineGraphics(TevDrawContext* context, const ZkGeVector3d& view,
                                             int mode, const ZkGeMatrix3d& blockXform, bool& cached,
                                             double t);
    // Draws the lines of a mode: those hidden behind a nearer outline with solidLines set, the
    // others with it clear; under the members' draw-mode override lifted along the view to the
    // fitting's depth (the hidden ones a unit tolerance further). 3 once lines were drawn, and
    // for no context. Without lines a pipe fitting's plain body (mode 0, t = 0) and the other
    // fittings' modes other than 0 draw the outline curves instead (the definition's placed
    // segment paths when the outline operation fails) and answer that operation's status; else
    // 0. Nothing is drawn in reduced detail but the visible lines of mode 0 (0).
    Zkad::ErrorStatus drawHaloedLines(TevDrawContext* context, int mode, bool solidLines, double t);
    Zkad::ErrorStatus drawBodyHaloedLines(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawKind1HaloedLines(TevDrawContext* context, bool flag);
    // Nothing (0) without insulation or lining.
    Zkad::ErrorStatus drawInsulationHaloedLines(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawLiningHaloedLines(TevDrawContext* context, bool flag);
    // Nothing (0) unless the definition in use has marked segments; its open failure.
    Zkad::ErrorStatus drawKind2HaloedLines(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawOutlineHaloedLines(TevDrawContext* context, bool flag);
    // The plan drawing of a solid seen straight down (mode and t as above): its lines, carried
    // back out of the block reference the fitting is seen through; in a context of kind 1 or
    // under the members' draw-mode override the solid itself. 0; 3 for no context or when
    // nothing could be built; nothing for mode 0 in reduced detail.
    Zkad::ErrorStatus drawSolidGraphics(TevDrawContext* context, int mode, double t);
    // The curved two-line graphics of a mode (1 the full body; 0 with t: the plain body, the
    // insulation shell for t > 0, the lining for t < 0), built piece by piece from the
    // definition in use: the kernel pieces (arcs) into solid, the facet pieces into body, and
    // for a duct transition (part subtype 306, mode 1) the transition lines' points appended to
    // points, all placed in the drawing. The produced flags tell which outputs hold graphics.
    // Mode 1 and shells are cached in cells 6 to 12. The solid stays the caller's: a failing
    // build leaves it empty. 3 without a style, a definition or an owner, or when no piece was
    // built; else the status of the last step.
    Zkad::ErrorStatus buildCurvedGraphics(TevbAcisBody* solid, int32_t& solidProduced,
                                          Facetmodeler::Body& body, int32_t& bodyProduced,
                                          std::vector<ZkGePoint3d>& points, int mode, double t,
                                          bool forceCurved);
    // The five points of a segment's transition lines (round end to the rectangular end's
    // corners), placed by the takeoff frame (when given) and the placement, appended to points;
    // nothing for a segment that is no round-to-rectangular transition. 0, or the failure of
    // building the segment's end profiles.
    Zkad::ErrorStatus addTransitionPoints(std::vector<ZkGePoint3d>& points,
                                          const TevbGeCurveSweep& segment,
                                          const ZkGeMatrix3d& placement,
                                          const ZkGeMatrix3d* takeoffFrame);
    // Whether the fitting's style asks for curved graphics (force, or part subtype 300, 304,
    // 305, 306 or 312, or 302 with the catalog text "Curved") and whether it is a duct
    // transition (subtype 306 on a duct fitting).
    void curvedGraphicsFlags(bool force, bool& curved, bool& transition) const;
    // Gives the points of a pipe fitting's lines that have none their depths along view (as
    // seen from the plane through the origin normal to view). 0 when depths were added, 3 when
    // there was nothing to add.
    Zkad::ErrorStatus addPipeBendDepths(TevbHaloedLines& lines, const ZkGeVector3d& view) const;
    // Draws the curved graphics of a mode through the context: the facet pieces (projected
    // unless the context draws bodies), the kernel pieces, the transition lines; flat in a
    // stream or explode context. The builder's status.
    Zkad::ErrorStatus drawCurvedPieces(TevDrawContext* context, int mode, double t);
    // Whether the owning entity is a pipe fitting.
    bool isPipeFitting() const;
    Zkad::ErrorStatus drawUnmarkedSolid(TevDrawContext* context);
    // Nothing (0) without insulation or lining.
    Zkad::ErrorStatus drawShellSolid(TevDrawContext* context);
    Zkad::ErrorStatus drawLiningSolid(TevDrawContext* context);
    // The lines the neighbours' halo pass takes from the fitting: those its family's haloed-line
    // display shows (tevbFittingHaloedLineChoice, fittingdisplays.h), built with the halo
    // option when mode is not 0; null when the display shows none.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;
    // The segment count and the placed segment paths of the definition in use (the takeoff
    // definition through the takeoff frame when in use).
    int32_t getBoundCurveCountInUse() const;
    std::unique_ptr<ZkGeCurve3d> getPlacedCurveInUse(int32_t index) const;
    // The plan-cache counter: enabling sets it to 1 when below 1.
    void enablePlanCache() override;
    bool isPlanCacheEnabled() override;
    // Straight down and outside a drawing open, records the neighbours seen with the fitting
    // under path and queues them; with remove (not 0), forgets what path recorded and queues
    // that.
    void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path,
                         int remove) override;
    // Queues every recorded neighbour, the fitting's block-reference paths and the fitting
    // itself for redrawing; the graphics are current again.
    void updateDependents();
    // After an undo: queues the neighbours recorded through block references.
    void notifyDependents();

    // Extents in the fitting's coordinates (sizes of 0 become 1); stored ones while current.
    // Placed, stored and made again: the kit's placed extents (family/placedextents.h).
    Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const;
    Zkad::ErrorStatus getOuterExtents(ZkGeBoundBlock3d& block);
    // Empties the body and two-line cells; outside a drawing open also the haloed-line cells
    // and the stored extents. Answers whether a drawing open was being processed.
    bool invalidateCache();

    // Placement: each drops the placed bodies and graphics, and keeps the shells (cached in
    // definition coordinates); setLocation, setRotation and transformBy are the placed
    // extents' (family/placedextents.h), which store only a changed location or rotation.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale);
    // The whole coordinate system at once: origin and the axes x and z (y = z x x).
    Zkad::ErrorStatus setCoordSystem(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                     const ZkGeVector3d& z);
    // The placement from a frame (an anchor's, mirrored ones included); the placed caches go.
    Zkad::ErrorStatus setCoordSystem(const ZkGeMatrix3d& cs) override;
    // Drops the cached bodies and graphics that depend on where the fitting is placed, unless
    // the plan graphics are still held.
    void setPlacementOption();
    // Drops what a placement change makes wrong: the placed bodies (0, 3) and the graphics
    // (6 to 21); the shells stay.
    void dropPlacedCaches();

    // The member's protocol as a fitting answers it.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    int32_t getBoundCurveCount() const override;
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t index) const override;
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus getConnectorProfile(int32_t number, ZkDbObjectId& profileId,
                                          ZkGeVector3d& direction,
                                          ZkGeVector3d& xDirection) const override;
    // The short form asks this one (the member's).
    using TevbImpBuildingServiceMember::getConnectorProfile;
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                          int32_t& connectorIndex, ZkDbObjectId& systemId,
                                          ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                          ZkGeVector3d& xDirection) const override;
    using TevbImpBuildingServiceMember::getNearestConnector;
    Zkad::ErrorStatus getOuterExtents(ZkDbExtents& extents) const override;
    void resetPlanCache(const ZkGeVector3d& viewDirection) override;

    // The layout tool's protocol: the definition's connections.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    Zkad::ErrorStatus getConnectorPoint(int32_t number, ZkGePoint3d& point) const override;
    // The layout point of connection number: the definition's point placed by the fitting, as
    // the fitting holds it without takeoff segments (the connector point moves along the
    // takeoff chain). The same answers as the connector point's.
    Zkad::ErrorStatus getLayoutPoint(int32_t number, ZkGePoint3d& point) const;
    std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The member's check; a quick one answers 192 without a definition. The counting form is the
    // joined member's (family/joinedpair.h): a deep one nulls each joined id that is no entity of
    // the drawing, counting each in fixes.
    using TevbPlacedExtentsImp::validate;
    Zkad::ErrorStatus validate(bool deep) const override;
    // The base lines, the connection points, the non-zero thicknesses (lengths in the listing's
    // default form) and the takeoff definition when set.
    void list(TevListWriter& out) const override;
    // The member's conversion; a conversion that carries a scale then scales the takeoff
    // segments, both thicknesses and the takeoff frame's origin (not its axes).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The fitting's matrix (own to world coordinates).
    ZkGeMatrix3d placement() const { return coordSystem(); }

private:
    // Counts the block-reference paths the fitting is seen through (when it is cached and seen
    // through one); true when the count became 1.
    bool refreshPlanCacheCounter(const ZkGeMatrix3d& blockXform);
    // Connection ends of the takeoff chain: the free ends become connections.
    void matchTakeoffEnds();
    // The connection point n of an open definition in the fitting's coordinates, moved along
    // the takeoff chain when alongChain is set; false when the definition has no such
    // connection.
    bool definitionPoint(const TevbDbFittingDef* def, int32_t n, ZkGePoint3d& point,
                         bool alongChain = true) const;
    // The connection point number placed by the fitting (definitionPoint); 3 without a
    // definition, the missing-connection answer for a number it does not have.
    Zkad::ErrorStatus placedConnectionPoint(int32_t number, ZkGePoint3d& point,
                                            bool alongChain) const;
    // The free ends of the takeoff chain (start of the last segment starting at a connection,
    // end of the last one ending at one; the origin when none does).
    void takeoffChainEnds(ZkGePoint3d& start, ZkGePoint3d& end) const;

    ZkDbObjectId defId_;
    bool curveAligned_ = false;
    TevNamedCollection takeoffs_{"TEVB_FITTING_TAKEOFF_CONNECTION"};
    ZkDbObjectId takeoffDefId_;
    bool usesTakeoff_ = false;
    ZkGePoint3d frameOrigin_;
    ZkGeVector3d frameX_{1.0, 0.0, 0.0};
    ZkGeVector3d frameY_{0.0, 1.0, 0.0};
    ZkGeVector3d frameZ_{0.0, 0.0, 1.0};

    ZkGeVector3d lastViewDirection_{1.0, 0.0, 0.0};
    bool planCacheStale_ = true;
    bool graphicsStale_ = true;
    int32_t planCacheCounter_ = -1;
};

// The database entity of every fitting, and the base of the four fitting families. It keeps no
// data of its own and forwards the table in fitting.ops. What it does itself: the close hook (a
// modified fitting moves onto its joined members' connectors and takes a definition that a
// split left for it; the extents are brought up to date), the reaction to a joined member's
// change, the plan-cache refresh and the alignment on a line or arc.
//
// A bare fitting made by its creation function attaches a plain fitting implementation, so it
// answers its operations like any fitting; the families attach their own.
class TevbDbFitting
    : public TevDbShell<TevbDbFitting, TevbEditableChainCurve<TevbDbBuildingServiceMember>,
                        TevbImpFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbFitting);

public:
    using TevDbShell::TevDbShell;

    // A notice from an object the fitting refers to (the joined members tell it when they
    // change, family/jointnotice.h): the base's handling, then noteJoinedMemberChange.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    void subClose() override;
    // A joined member changed: the haloed lines drawn against it go.
    Zkad::ErrorStatus noteJoinedMemberChange(const ZkDbObjectId& notifier);
    // Resets the plan graphics for the current view (the fitting upgraded to write for it and
    // downgraded again, the graph's update suspended around the downgrade), recording a change
    // of its graphics. Nothing for an erased fitting (0); a failed upgrade ends it with nothing
    // changed and its status (83 when others hold the fitting open as well), else the
    // downgrade's (0).
    Zkad::ErrorStatus refreshPlanCache(const ZkGeVector3d& viewDirection);

    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The plane through the fitting's location with its normal, planar, while the definition's
    // segments, placed, lie in it; else the plane they lie in, or the fitting's own plane and
    // not planar when they lie in none (tevbMemberCurvesPlane).
    Zkad::ErrorStatus getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const override;
    // The host's curve protocol over the chain of the definition's segment curves, placed, is
    // the chain curve's (family/chaincurve.h; the chain in fittingcurve.cpp): parameters run
    // through the pieces in order, each piece's range following the end parameter of the one
    // before; 3 for an empty chain or a query no piece answers. So is the intersection seen
    // along a plane's normal (every piece asked in turn); the closest point seen along a
    // direction and the extension to a parameter are the fitting's own (below).
    // The distance at a parameter only where a segment holds it: 3 and distance 0 before the
    // start, past the end or in a gap between the segments' own ranges.
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    // The distance at a point no segment holds is 3 with the whole length walked in dist.
    Zkad::ErrorStatus getDistAtPoint(const ZkGePoint3d& point, double& dist) const;
    // The closest point seen along a direction: the chain's (tevbChainClosestPointAlong), the
    // piece whose answer is seen nearest to the given point across the direction.
    using TevDbShell::getClosestPointTo;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        const ZkGeVector3d& direction, ZkGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    // A copy moved by distance along the fitting's Y axis, sharing its definition.
    Zkad::ErrorStatus getOffsetCurves(double distance,
                                      std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const;
    // A fitting is not extended: 3 (with a hint under the "EXTEND" command).
    Zkad::ErrorStatus extend(double param) override;
    // A copy of the fitting with a new definition, a copy of its own named "%s%d" after it
    // with the first free number, whose segments are cut at the points; the copy takes the new
    // definition itself. Under "BREAK" and "TRIM" (after a hint) the cut chain is parted at the
    // points instead: one copy per stretch between two points, each with a new definition of
    // its own (named the same way) holding that stretch's segments and pieces, so the copies
    // meet at the points and none overlaps another; 3 and nothing made when the points part
    // nothing (none on the chain, or only at its ends). 3 when the definition or its
    // dictionary entry cannot be had, or a new definition cannot be made or added (those added
    // go again).
    using ZkDbCurve::getSplitCurves;
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    // The definition's segment curves, placed, cut at the points taken in the order of their
    // parameters along the chain: every segment a point lies on in pieces, the others whole. 3
    // for no points.
    Zkad::ErrorStatus
    splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;
    // The definition's bound block, in the fitting's own coordinates.
    Zkad::ErrorStatus getExtentsWithoutPlacement(ZkGePoint3d& lo, ZkGePoint3d& hi) const override;

    // The haloed-line drawing (fittinghaloed.cpp): bodies of kinds 0 and 1, the insulation and
    // lining shells, the marked segments' body and the outline. Drawn graphics: a fitting open
    // for read draws them.
    Zkad::ErrorStatus drawHaloedBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedUnmarkedBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedShell(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedLining(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedMarkedBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedBodyKind5(TevDrawContext* context, bool flag);

    // Places the fitting on a line segment or circular arc. Mode 0 (once: it sets the curve-
    // aligned flag) puts the origin at the line's start or the arc's centre, X along the line
    // or the arc's start tangent and Z along up where it can; mode 1 (after mode 0) turns a
    // fitting whose X axis points against the curve half a turn about its normal. 3 for any
    // other curve; other modes only reverse an arc whose normal is -up. Needs write access.
    Zkad::ErrorStatus alignToCurve(const ZkGeCurve3d& curve, const ZkGeVector3d& up, int mode);

    // The operations of the fitting's table (fitting.ops).
#define TEV_OPS_FILE "tessaly45/fitting/fitting.ops"
#include "tevbase/opsdb.inc"

protected:
    // The points in the order of their parameters along the chain (a point the chain does not
    // hold counts as 0; equal parameters keep their order).
    std::vector<ZkGePoint3d> sortedAlongChain(const std::vector<ZkGePoint3d>& points) const;
    // The definition's segments, placed, as the chain of the curve protocol.
    std::unique_ptr<TevbCurveChain> curveChain() const override;
};

// A definition that a split made for the next fitting that closes modified; consumed by that
// close.
void tevbSetPendingFittingDef(const ZkDbObjectId& id);
bool tevbHasPendingFittingDef();
