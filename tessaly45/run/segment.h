#pragma once

#include "tessaly45/family/cachedmember.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/joinedpair.h"
#include "tessaly45/family/placedextents.h"
#include "tessaly45/member/member.h"
#include "tevbase/cachecell.h"
#include "tevbase/objectpath.h"
#include "zk/ge/boundblock.h"
#include "tessaly45/base/filedlevel.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TevDrawContext;
class TevProfile;
class TevbAcisBody;
struct TevbCorners;
class TevbGeCurveSweep;
class TevbHaloedLines;
class ZkDbCurve;
class ZkDbDatabase;
class ZkDbObject;
class ZkGeCurve2d;
class ZkGePlane;
namespace Facetmodeler {
class Body;
}

// The implementation of every straight run: a profile swept along a line or arc path (the
// sweep, in the run's own coordinates; the placement maps them to the world), what is joined
// at each end (object id and its connector index), insulation and lining, the fitting
// definitions at the ends (a main and an alternative one at each end, and a third pair that is
// only filed, copied, listed, audited and reported), an optional profile of the run's own, the
// stored extents and the cached bodies and graphics.
//
// The run's connectors are 1 (start of the path) and 2 (end). A run is joined to connectors of
// other layout tools; `updateFromConnections` makes its ends follow them.
//
// DWG after the member: version word; the sweep and the own profile as embedded objects
// (presence Bool, version word, fields); Bool connected, hard pointers start and end object,
// UInt32 start and end connector index (a copy or deep-clone filer writes false, null, null,
// 0, 0: a copied run is never joined); Double insulation, lining; the three pairs of fitting
// definitions (hard pointers) each with its Bool (alternative start, alternative end, own
// profile); from version 33 the extents (base point, three direction vectors), the cached
// graphics flag (Int32) and, when it is 1 and the filer is a file filer, nine cells of haloed
// lines (Boolean presence, embedded storage) and the ids of the dependents (Int32 count, hard
// pointers).
// DXF (not for a file filer): 100 "TevbImpSegment", 170, the sweep, the own profile (290
// presence), 63 connected, 340/341 the joined objects, 90/91 their connector indices, 43
// insulation, 44 lining, 343/344 start definitions, 64 alternative start, 345/346 end
// definitions, 65 alternative end, 347/348 the third pair, 66 own profile. Read in any order
// after the embedded objects; the first group outside the list ends the run's data.
class TevbImpSegment
    : public TevbPlacedExtentsImp<
          TevbImpSegment,
          TevbJoinedMemberImp<TevbCachedMemberImp<TevbImpSegment, TevbImpBuildingServiceMember, 38>,
                              TevbJointCheck::kMembers>> {
    TEV_RX_DECLARE_MEMBERS(TevbImpSegment);

public:
    // The cells of the nine haloed-line sets that a file may carry, in filed order, and their
    // key codes (the cells and codes of run/runcaches.h).
    static constexpr std::array<int, 9> kFiledHaloedCells{29, 28, 31, 30, 33, 32, 35, 34, 36};
    static constexpr std::array<int, 9> kFiledHaloedCodes{20, 15, 23, 18, 21, 16, 22, 17, 19};
    // Path kinds of the sweep.
    static constexpr int kLinePath = 1;
    static constexpr int kArcPath = 2;

    TevbImpSegment();
    ~TevbImpSegment() override;

    // Data (the cells, the neighbours whose haloed graphics took this run into account, the
    // insulation and the lining are the kit's cached member, family/cachedmember.h).
    TevbGeCurveSweep* getCurveSweep() const { return sweep_.get(); }
    const TevProfile* getOwnProfile() const { return ownProfile_.get(); }
    bool connectionsChanged() const { return connectionsChanged_; }
    bool graphicsChanged() const { return graphicsChanged_; }
    int32_t planCacheCount() const { return planCacheCount_; }

    // Connections (the kit's joined pair: the start is its first member, the end its second).
    bool isConnected() const { return joints_.isJoined(); }
    // Whether the run keeps its connections and id (not null) is joined at an end.
    bool isJoinedAtEnd(const ZkDbObjectId& id) const { return joints_.isJoinedTo(id); }
    // True needs a joined object at either end (3 otherwise); false forgets both joins.
    Zkad::ErrorStatus setConnected(bool on);
    void getStartConnection(ZkDbObjectId& id, uint32_t& index) const {
        joints_.getFirst(id, index);
    }
    void getEndConnection(ZkDbObjectId& id, uint32_t& index) const { joints_.getSecond(id, index); }
    // Nothing at all (not even the index) when id is the one stored.
    Zkad::ErrorStatus setStartConnection(const ZkDbObjectId& id, uint32_t index);
    Zkad::ErrorStatus setEndConnection(const ZkDbObjectId& id, uint32_t index);

    // Fitting definitions. A setter given another id opens it as a fitting definition: the
    // open's status when it does not open (nothing changes); the null id is always taken.
    ZkDbObjectId getStartFittingDefId() const { return startDef_; }
    Zkad::ErrorStatus setStartFittingDefId(const ZkDbObjectId& id);
    ZkDbObjectId getStartAltFittingDefId() const { return startAltDef_; }
    Zkad::ErrorStatus setStartAltFittingDefId(const ZkDbObjectId& id);
    ZkDbObjectId getEndFittingDefId() const { return endDef_; }
    Zkad::ErrorStatus setEndFittingDefId(const ZkDbObjectId& id);
    ZkDbObjectId getEndAltFittingDefId() const { return endAltDef_; }
    Zkad::ErrorStatus setEndAltFittingDefId(const ZkDbObjectId& id);
    ZkDbObjectId getThirdFittingDefId() const { return thirdDef_; }
    Zkad::ErrorStatus setThirdFittingDefId(const ZkDbObjectId& id);
    ZkDbObjectId getThirdAltFittingDefId() const { return thirdAltDef_; }
    Zkad::ErrorStatus setThirdAltFittingDefId(const ZkDbObjectId& id);
    // Flags: 3 for the stored value. Clearing an alternative flag nulls its id; clearing the
    // own-profile flag deletes the own profile.
    bool usesStartAltFittingDef() const { return usesStartAlt_; }
    Zkad::ErrorStatus setUsesStartAltFittingDef(bool on);
    bool usesEndAltFittingDef() const { return usesEndAlt_; }
    Zkad::ErrorStatus setUsesEndAltFittingDef(bool on);
    bool usesOwnProfile() const { return usesOwnProfile_; }
    Zkad::ErrorStatus setUsesOwnProfile(bool on);

    // Own profile: replace takes ownership (null deletes it); set copies a profile definition's
    // profile (a null id deletes the own profile, another id that does not open changes
    // nothing). Both answer 0.
    Zkad::ErrorStatus replaceOwnProfile(std::unique_ptr<TevProfile> profile);
    Zkad::ErrorStatus setOwnProfile(const ZkDbObjectId& profileDefId);

    // Path forwarders (the sweep's own values, in the run's coordinates).
    int getPathType() const;
    Zkad::ErrorStatus setPathType(int kind);
    ZkGeVector3d getPathDirection() const;
    Zkad::ErrorStatus setPathDirection(const ZkGeVector3d& direction);
    ZkGePoint3d getLineStartPoint() const;
    Zkad::ErrorStatus setLineStartPoint(const ZkGePoint3d& point);
    Zkad::ErrorStatus setLineLength(double length);
    ZkGeVector3d getPathNormal() const;
    Zkad::ErrorStatus setPathNormal(const ZkGeVector3d& normal);
    ZkGePoint3d getArcCenter() const;
    Zkad::ErrorStatus setArcCenter(const ZkGePoint3d& center);
    double getArcRadius() const;
    Zkad::ErrorStatus setArcRadius(double radius);
    double getArcAngle() const;
    Zkad::ErrorStatus setArcAngle(double angle);
    bool isArcReversed() const;
    Zkad::ErrorStatus setArcReversed(bool on);
    const TevProfile* getStartProfile() const;
    Zkad::ErrorStatus setStartProfile(std::unique_ptr<TevProfile> profile);
    // The start profile copied from a profile definition.
    Zkad::ErrorStatus setProfile(const ZkDbObjectId& profileDefId);
    Zkad::ErrorStatus buildStartProfile(std::unique_ptr<TevProfile>& profile) const;
    double getStartRotation() const;
    Zkad::ErrorStatus setStartRotation(double rotation);

    // World points and lengths of the path.
    ZkGePoint3d getStartPoint() const;
    ZkGePoint3d getMidPoint() const;
    ZkGePoint3d getEndPoint() const;
    double getLength() const;
    // The path less what the fittings at the ends take up: at an end whose main definition
    // opens, the definition's length there less the style's engagement (its dimension code 1),
    // or, without a style answer that leaves something, the definition's whole X extent; for
    // connection types 2 to 6 without a style, less the first of several segments (not for
    // type 4).
    double getNetLength() const;
    // The path in the run's own coordinates, shortened at each end by the fitting length
    // there; the whole path when the two lengths leave nothing. Null without a path.
    std::unique_ptr<ZkGeCurve3d> getTrimmedCurve(bool useAlternative) const;
    // The main fitting definition at the start (end) opened for read; the caller closes it.
    // Null for a null id, and quietly for a definition that is erased or held by the undo; any
    // other failure to open it as a fitting definition is reported and gives null.
    ZkDbObject* openStartFittingDef() const;
    ZkDbObject* openEndFittingDef() const;
    // Shortens a path of the run (a copy, perhaps already moved by an end gap) as
    // getTrimmedCurve shortens the run's own: by the fitting length at each end, unless the two
    // lengths leave nothing.
    void trimByFittingLengths(ZkGeCurve3d& curve, bool useAlternative) const;
    // The run's database curve of its world path (the caller owns it); null without a path.
    std::unique_ptr<ZkDbCurve> getBoundCurveEntity() const;

    // What a fitting definition takes up at the ends: 0 when the definition does not open as
    // a fitting definition.
    double getStartFittingLength(bool useAlternative) const;
    double getEndFittingLength(bool useAlternative) const;
    // How far the run reaches into the fitting at the ends: the definition's style's dimension
    // code 1, or, without a style answer other than 0, the fitting length less the first
    // segment's path length of a definition with several segments; 0 when the definition does
    // not open.
    double getStartFittingEngagement(bool useAlternative) const;
    double getEndFittingEngagement(bool useAlternative) const;
    // The part of a definition's X extent that counts at connector c (0: all of it): the
    // connection type at c decides (2 to 6 all, 7 and 8 half while something is joined there
    // or the question fails, and nothing otherwise); a failing connection-type question is
    // answered.
    Zkad::ErrorStatus fittingLengthAt(double extentX, int32_t connector, double& length) const;

    // Connector frame: the point of the connector, the run's direction out of it (first axis),
    // the profile's X direction (second axis); a failure of the point or the profile query is
    // answered (a run without a style has no profile: 3).
    Zkad::ErrorStatus getConnectorMatrix(int32_t index, ZkGeMatrix3d& matrix) const;

    // Ends follow the joined connectors.
    Zkad::ErrorStatus updateFromConnections();
    // A joined object changed: the next real close follows the connections.
    void markConnectionsChanged() { connectionsChanged_ = true; }
    // Empties the cell of the connection graphics (drawn against what is joined at the ends).
    void resetConnectionCache();

    // Extents in the run's coordinates (sizes of 0 become 1); stored ones while they are
    // current. Placed, stored and made again: the kit's placed extents (family/placedextents.h).
    Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const;
    // The transformed extents grown by the insulation across the path.
    Zkad::ErrorStatus getOuterExtents(ZkGeBoundBlock3d& block) const;
    // Empties the body cells 0 to 27; unless a drawing is being opened also the haloed-line
    // cells 28 to 36, and marks the graphics changed, the plan cache count undetermined (unless
    // it is 0) and the extents stale (run/runcaches.cpp).
    void invalidateCache();
    Zkad::ErrorStatus resizeProfile(const ZkGeVector3d& size, unsigned keepMask);

    // Bodies (runbody.cpp; kinds and cells: run/runbody.h). The facet body of a kind with an
    // offset, filled into body (what it held is dropped); kind 1 without offset comes from (and
    // goes to) cell 18. A failure leaves body empty.
    Zkad::ErrorStatus buildBody(Facetmodeler::Body& body, int kind, double offset);
    // The facet fitting part of an open definition at an end (atEnd: the end, else the start),
    // placed by the run's frame there, into body (replaced); length is what the definition takes
    // up at that end. The part stands at the fitting length from the run's end along the frame's
    // X axis, or at the world point `at` when one is given, turned to the path's direction
    // there (`along`, world coordinates) when that is given and turns away from the frame's X
    // axis. 3 for a zero length or a definition that gives no body.
    Zkad::ErrorStatus buildEndPartBody(const ZkDbObject* definition, Facetmodeler::Body& body,
                                       const ZkGeMatrix3d& placement, bool atEnd, double& length,
                                       double offset, const ZkGePoint3d* at = nullptr,
                                       const ZkGeVector3d& along = ZkGeVector3d());
    // The path the solid is swept along and its end parts stand at the ends of, in the run's
    // own coordinates: the whole path when an end uses its alternative definition, else the
    // path less the main fitting lengths; an end joined to a fitting on its takeoff definition
    // keeps its gap. Null when the sweep has no path.
    std::unique_ptr<ZkGeCurve3d> solidPath();
    // Widens corners (the run's own coordinates) by the parts its end fitting definitions give,
    // bare, insulated and lined, as the solids build them; nothing without a definition.
    void takeEndParts(TevbCorners& corners) const;
    // The box of the run's sweep, its insulation and lining as the bodies lay them, placed.
    Zkad::ErrorStatus sweptGeomExtents(ZkDbExtents& extents) const;
    // The sweep the solid is built on, filled into sweep: the run's sweep along solidPath(),
    // with the run's own profile when it uses one. 3 when the run has no sweep.
    Zkad::ErrorStatus solidSweep(TevbGeCurveSweep& sweep);
    // Whether the solid leaves out the part at an end: an end of connection type 7 or 8 with
    // nothing joined there. joinedNowhere tells whether the other end is not joined either.
    bool endPartLeftOut(bool atEnd, bool* joinedNowhere = nullptr);
    // The solid of a kind with an offset, filled into solid; kind 1 without offset comes from
    // (and goes to) cell 19. With lines, the solid's haloed lines for the view direction are
    // computed into them, each piece first carried by carry (the matrix the lines are placed
    // by: a block reference's, so that they lie where the reference shows the run). A failure
    // leaves solid empty; the caller owns it on every path. 3 for a null solid. With inOwnFrame
    // (and no lines) the solid is left in the run's own frame, where placement() would carry it
    // out, and the cell is neither read nor filled.
    Zkad::ErrorStatus buildSolid(TevbAcisBody* solid, int kind, double offset,
                                 const ZkGeVector3d& viewDirection, TevbHaloedLines* lines,
                                 const ZkGeMatrix3d& carry = ZkGeMatrix3d::kIdentity,
                                 bool inOwnFrame = false);
    // The solid fitting part of an open definition (alternative: one of the alternative
    // definitions) at an end of the sweep, united into solid.
    Zkad::ErrorStatus buildEndPartSolid(const ZkDbObject* definition, bool alternative,
                                        TevbAcisBody& solid, const ZkGeMatrix3d& placement,
                                        bool atEnd, double& length, const TevbGeCurveSweep& sweep,
                                        double offset);
    Zkad::ErrorStatus getBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getRunBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getEndFittingBody(Facetmodeler::Body& body);
    // 3 when the thickness is 0 (within 1e-8).
    Zkad::ErrorStatus getInsulationBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getLiningBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getSolid(TevbAcisBody* solid);
    // The outline of the solid of kind 0 (getSolid) seen along view, as the run's hatch draws it
    // (tevbBodyOutlineCurves), appended to curves: from cell 37 when it holds the outline for the
    // view, the run's placement, path and end definitions (kept with it), otherwise built and
    // kept there. With own set the curves are those of the solid as built in the run's own frame,
    // seen along view carried into it, in that frame's view plane (tevbOwnFrameOutlineCurves),
    // to be chained there and carried out by coordSystem() (tevbDrawOwnFrameOutlineHatch); with
    // own clear (a placement that is no rigid motion), those of the placed solid in the view
    // plane of view. The solid's status when it cannot be had; 3 for a view without direction.
    Zkad::ErrorStatus getHatchOutline(const ZkGeVector3d& view, ZkDbDatabase* db,
                                      std::vector<std::unique_ptr<ZkGeCurve2d>>& curves, bool& own);
    Zkad::ErrorStatus getRunSolid(TevbAcisBody* solid);
    Zkad::ErrorStatus getEndFittingSolid(TevbAcisBody* solid);
    // 3 when the thickness is 0 (within 1e-8).
    Zkad::ErrorStatus getInsulationSolid(TevbAcisBody* solid);
    Zkad::ErrorStatus getLiningSolid(TevbAcisBody* solid);
    // The facet body of kind 0, 1 or 2 drawn through the context; 3 for kind 2 in a plan view.
    Zkad::ErrorStatus drawBody(TevDrawContext* context);
    Zkad::ErrorStatus drawRunBody(TevDrawContext* context);
    Zkad::ErrorStatus drawEndFittingBody(TevDrawContext* context);
    // The solid of a kind with an offset drawn through the context: in a plan view its plan
    // haloed lines as polylines (with the draw-mode override its view bodies), 3 without lines;
    // in any other view the solid (a host solid, or its silhouettes when the context draws
    // proxy graphics). Insulation and lining of zero thickness draw nothing and answer 0.
    Zkad::ErrorStatus drawSolidOfKind(TevDrawContext* context, int kind, double offset);
    Zkad::ErrorStatus drawRunSolid(TevDrawContext* context);
    Zkad::ErrorStatus drawInsulationSolid(TevDrawContext* context);
    Zkad::ErrorStatus drawLiningSolid(TevDrawContext* context);
    Zkad::ErrorStatus drawEndFittingSolid(TevDrawContext* context);

    // Graphics caches and haloed lines (run/runcaches.cpp; cells and kinds: run/runcaches.h).
    // A change of placement: the graphics changed, cells 18 to 36 empty (the end parts in cells
    // 0 to 17 are built in definition coordinates and stay).
    void dropPlacedCaches();
    // The placement setters drop the placement caches before they place the run; each stores
    // only a changed value (setLocation, setRotation and transformBy: family/placedextents.h).
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale);
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    // While no nested plan lines are cached: the view bodies go and, unless a drawing is being
    // opened, the plan lines too.
    void setPlacementOption();
    // The plan view (+Z) only, and not while a drawing is being opened: the nested plan lines
    // go and the plan graphics count as stored.
    void resetPlanCache(const ZkGeVector3d& viewDirection) override;
    // The plan cache count becomes 1 when it is not positive; enabled while it is positive.
    void enablePlanCache() override;
    bool isPlanCacheEnabled() override;
    bool isPlanGraphicsStored() const { return planGraphicsStored_; }
    // The run's haloed lines of a body kind (0, 1, 2) grown by an offset, seen along view and
    // placed by the block-reference matrix; with neighbours set the outline is made for a
    // neighbour's halos. Plan lines of kinds 1, 2 and 0 without offset or with a lining come
    // from (and go to) their cells: fromCache set, the cell owns the set. Otherwise the caller
    // owns it. Null when no body or no line can be had.
    TevbHaloedLines* getHaloedLines(const ZkGeVector3d& view, bool& fromCache, int kind,
                                    const ZkGeMatrix3d& blockRef, bool neighbours, double offset);
    // The same for a draw (kind 5 too: the run's outline), haloed against the neighbours when
    // the services ask for it, kept in the nested plan cells.
    TevbHaloedLines* getNestedHaloedLines(TevDrawContext* context, const ZkGeVector3d& view,
                                          int kind, const ZkGeMatrix3d& blockRef, double offset,
                                          bool& fromCache);
    // The plan view bodies of a kind with an offset, from cells 20 to 27 or built: a solid
    // (solidMade) and a facet body (facetMade). 0; a body that cannot be built is not made.
    // Without keepSolid a solid that is built goes to the caller alone, its cell left empty
    // under its key (a caller that may keep it stores it there itself). With inOwnFrame the
    // bodies are built in the run's own frame, where placement() would carry them out, and the
    // cells (which keep them placed) are neither read nor filled.
    Zkad::ErrorStatus buildViewBodies(std::unique_ptr<TevbAcisBody>& solid, bool& solidMade,
                                      Facetmodeler::Body& facet, bool& facetMade, int kind,
                                      double offset, bool keepSolid = true,
                                      bool inOwnFrame = false);
    // Haloed-line drawing of a kind (5: the outline) with an offset; 3 without lines.
    Zkad::ErrorStatus drawHaloedOfKind(TevDrawContext* context, int kind, bool flag, double offset);
    Zkad::ErrorStatus drawHaloedBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedRunBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedInsulation(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedLining(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedEndFittingBody(TevDrawContext* context, bool flag);
    Zkad::ErrorStatus drawHaloedBodyKind5(TevDrawContext* context, bool flag);
    // The dependents protocol: the neighbours whose haloed lines took this run into account.
    void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path, int flag) override;
    void notifyTransformed(const ZkGeVector3d& scale, const ZkGeMatrix3d& transform);
    void refreshAfterUndo();
    // The lines the run's haloed-line display shows (run/runs.h's choice of kind and offset).
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;

    // The member's protocol as a run answers it.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;
    int32_t getBoundCurveCount() const override { return 1; }
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t flag) const override;
    // A new copy of the path curve in world coordinates.
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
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
    // The box of what the run draws: its outer extents, which hold the insulation it draws.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // Types 0 to 3: getBody, getRunBody, getEndFittingBody, getInsulationBody (runbody.cpp).
    Zkad::ErrorStatus getFacetBody(Facetmodeler::Body& body, int32_t type) override;

    // The layout tool's protocol: connectors 1 and 2 at the ends of the path.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The checks are the joined member's (family/joinedpair.h): a deep check also answers 192
    // for a joined id that is no entity of the drawing, and the counting form nulls each such id
    // instead, counting each in fixes (192 when the owner is no entity).
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The run's matrix (own to world coordinates).
    ZkGeMatrix3d placement() const;

private:
    // Sets a path value through set (given the sweep) and drops the caches when the path changed.
    template <class Set> Zkad::ErrorStatus changePath(Set set);
    // Places the run: origin and the axes x, z (y = z x x).
    Zkad::ErrorStatus setFrame(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                               const ZkGeVector3d& z);
    Zkad::ErrorStatus setFittingDefId(ZkDbObjectId& field, const ZkDbObjectId& id);
    // Turns a "uses" flag: 3 (invalid input) when it is already so; otherwise the connections
    // marked changed and, when it goes off, the id it chose cleared through clearId.
    Zkad::ErrorStatus
    setUsesFlag(bool& flag, bool on,
                Zkad::ErrorStatus (TevbImpSegment::*clearId)(const ZkDbObjectId&));
    // The open status of id as a fitting definition (16 for the null id).
    static Zkad::ErrorStatus fittingDefStatus(const ZkDbObjectId& id);
    // The X extent of a fitting definition's bound block: the open status when id does not
    // open as a fitting definition.
    static Zkad::ErrorStatus fittingDefExtent(const ZkDbObjectId& id, double& extentX);
    // What the definition takes up at connector c (0 when it does not open).
    double fittingLength(const ZkDbObjectId& id, int32_t connector) const;
    // The engagement of the definition at connector c (0 when it does not open).
    double fittingEngagement(const ZkDbObjectId& id, int32_t connector) const;
    // What the main definition at connector c (open) takes off the net length (0 when a
    // question it needs fails).
    double netLengthTakenAt(const ZkDbObjectId& id, int32_t connector) const;
    // Empties cells first to last; a range that holds the own solid's cell (19) empties the hatch
    // outline's (37) with it, since the outline is made from the run's solid.
    void resetCells(int first, int last);
    // Where the connector of an end is: 0 with a point, 1 refused by the joined object, 2 no
    // point.
    int endPoint(const ZkDbObjectId& id, uint32_t index, int32_t ownConnector,
                 ZkGePoint3d& point) const;

    // The run's DXF groups of its joint.
    static constexpr TevbJoinCodes kJoinCodes{63, 340, 341, 90, 91};

    std::unique_ptr<TevbGeCurveSweep> sweep_;
    ZkDbObjectId startDef_;
    ZkDbObjectId startAltDef_;
    bool usesStartAlt_ = false;
    ZkDbObjectId endDef_;
    ZkDbObjectId endAltDef_;
    bool usesEndAlt_ = false;
    ZkDbObjectId thirdDef_;
    ZkDbObjectId thirdAltDef_;
    std::unique_ptr<TevProfile> ownProfile_;
    bool usesOwnProfile_ = false;
    bool connectionsChanged_ = false;
    // The draw's block-reference count rule (see planCacheCount): decides a count of -1.
    void determinePlanCacheCount(const ZkGeMatrix3d& blockRef);
    // Asks the drawing how many block-reference paths show the run; false when it cannot say.
    bool countBlockReferencePaths(std::vector<TevObjectPath>* paths);
    // Records the neighbours of the run in the view (through path's block references when the
    // plan cache counts it), and the run itself, under path and hands them to the services.
    void recordDependents(const ZkGeVector3d& view, const TevObjectPath& path);
    void resetPlanCells();
    void resetNestedCells();
    ZkGeVector3d planViewDirection_{1.0, 0.0, 0.0};
    bool planGraphicsStored_ = true;
    bool graphicsChanged_ = true;
    int32_t planCacheCount_ = -1;
    // The cells whose lines were built in a block reference's matrix, not in the run's own
    // coordinates: a drawing file gets none of them (it reads its lines back as the run's own).
    std::bitset<kCellCount> placedCells_;
    // The lines of the solids the run last saw in its own frame (its outline in plan, its own
    // lines along other views), by the solids' content: a move finds them again.
    TevbSeenBodyLines seenLines_;
};

// The database entity of a straight run, and the base of the four run families. It keeps no
// data of its own (the implementation does) and forwards the table in segment.ops. What it does
// itself: the close hook that makes a modified run follow what it is joined to, the reaction to
// a notice from a joined object, the view refresh, and the host's curve protocol answered
// through the run's world path (a run is a host curve).
//
// A bare segment made by its creation function attaches a plain segment implementation, so it
// answers its operations like any run; the families attach their own.
class TevbDbSegment
    : public TevDbShell<TevbDbSegment, TevbDbBuildingServiceMember, TevbImpSegment> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSegment);

public:
    using TevDbShell::TevDbShell;

    // The close hook: a modified run whose last write open closes (not during undo) follows
    // its connections (and is erased when both joined objects refuse their connectors); an
    // erased run drops its graphics; a run restored by undo drops its caches; every close
    // brings the stored extents up to date.
    void subClose() override;
    // A notice from another object: the run's cached connection graphics go, and when the run
    // keeps its connections and the notifier is joined at an end, the next real close follows
    // the connection.
    Zkad::ErrorStatus onReferenceNotification(const ZkDbObjectId& notifier);
    // The changed notice of an object the run refers to (family/jointnotice.h): an object joined
    // at an end marks the run changed, so that the close that ends the notice follows it.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    // Resets the plan graphics for the view direction (the object is upgraded to write for it
    // and downgraded again, the connectivity graph's update suspended around the downgrade).
    // 1 for an erased run; a failed upgrade is passed on with nothing changed (83 when others
    // hold the run open as well).
    Zkad::ErrorStatus refresh(const ZkGeVector3d& viewDirection);

    // The automation identifier, parsed once from the module's string.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The plane through the run's location with its normal, planar, while the path lies in it
    // (as every drawing and edit lays it); a path turned in the run's own coordinates out of that
    // plane answers the plane it lies in (tevbMemberCurvesPlane).
    Zkad::ErrorStatus getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const override;

    // The host's curve protocol, answered by the host curve of the run's world path (2 when the
    // run has no path or is not open).
    Zkad::ErrorStatus getStartParam(double& param) const override;
    Zkad::ErrorStatus getEndParam(double& param) const override;
    Zkad::ErrorStatus getStartPoint(ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getEndPoint(ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getPointAtParam(double param, ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const override;
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Zkad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Zkad::ErrorStatus getFirstDeriv(double param, ZkGeVector3d& deriv) const override;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        ZkGePoint3d& pointOnCurve) const override;
    // Seen along a direction: the path's host curve answers (its line, or its whole circle, with
    // extend).
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        const ZkGeVector3d& direction, ZkGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    // Both forms ask the path's host curve with every argument as given; no path: no points
    // and 0.
    Zkad::ErrorStatus intersectWith(const ZkDbCurve* other,
                                    std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus intersectWith(const ZkDbEntity* other, ZkDb::Intersect type,
                                    const ZkGePlane& projPlane,
                                    std::vector<ZkGePoint3d>& points) const override;

    // Curve edits (runedits.cpp). Every edit rebuilds the run on a line segment or circular
    // arc in world coordinates: the run's frame and path follow the curve. 87 when the run
    // is on a locked layer, 3 for a zero-length line or any other curve; the run is then as
    // it was.
    Zkad::ErrorStatus rebuildOnCurve(std::unique_ptr<ZkGeCurve3d> curve,
                                     const ZkGeVector3d& normal);
    // Copies of the run moved sideways by distance in the plane of its normal, not resident,
    // owned by the caller. A rebuild that fails is passed on and its copy dropped.
    Zkad::ErrorStatus getOffsetCurves(double distance,
                                      std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const;
    // The run's pieces at the parameters as copies of the run; a piece that shares an end
    // point with the run takes over that end's connection. A rebuild that fails is passed on
    // and no piece is handed out.
    using ZkDbCurve::getSplitCurves;
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    // Moves an end (the start when start is true) to a point on the run's line or circle; 3
    // for a point the run cannot reach. The rebuild's status is passed on.
    Zkad::ErrorStatus extend(bool start, const ZkGePoint3d& point);
    // Lengthens the run along its carrier to the parameter (an arc stays an arc).
    Zkad::ErrorStatus extend(double param) override;
    // Cuts length off the start (fromStart) or the end.
    Zkad::ErrorStatus trimByLength(bool fromStart, double length);
    // The world path cut at the points for the outline display, with the takeoff end gaps of
    // the fittings joined at its ends taken off first: the gapped path cut at the points on it
    // (tevbSplitPathAtPoints); a point off it (in a gap too) is passed over, and when none lies
    // on it the whole path comes back as it is. 3 for no points or no path.
    Zkad::ErrorStatus
    splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;
    // Breaks the run at a point of its path: this run keeps the part before it and its start
    // connection, a new run of its class takes the part after it and the end connection, and
    // what was anchored to the run hangs on the piece that carries it. 3 for a point off the
    // path or at an end, 45 when the run cannot be opened for write, 16 when the new run cannot
    // be made or added to the drawing (on a locked layer too), with nothing changed; the
    // anchored entities are re-attached to this run on every failure.
    Zkad::ErrorStatus breakAtPoint(const ZkGePoint3d& point, ZkDbObjectId& newId);

    // The operations of the run's table (segment.ops).
#define TEV_OPS_FILE "tessaly45/run/segment.ops"
#include "tevbase/opsdb.inc"
};
