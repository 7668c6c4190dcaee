#pragma once

#include "tessaly45/family/cachedmember.h"
#include "tessaly45/family/chaincurve.h"
#include "tessaly45/family/joinedpair.h"
#include "tessaly45/member/member.h"
#include "tevbase/cachecell.h"
#include "tevbase/collection.h"
#include "tevbase/objectpath.h"
#include "zk/ge/boundblock.h"
#include "tessaly45/base/filedlevel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TevDrawContext;
class TevbHaloedLines;
class TevProfile;
class TevbAcisBody;
class TevbGeCurveSweep;
class ZkGeNurbCurve3d;
namespace Facetmodeler {
class Body;
}
class ZkDbCurve;
class ZkGeCurve3d;

// The implementation of every member whose path is an ordered chain of swept line and arc
// segments (flexible ducts and pipes, and the members that later stand on the same chain): the
// segments in the member's own coordinates (the layout tool's matrix maps them to the world),
// the objects joined at the two ends of the chain with their connector indices, insulation and
// lining, a flag word, the stored extents and 27 cache cells for bodies and graphics.
//
// Connectors are numbered from 1 over the segments in chain order: a segment gives one for its
// start when its sweep marks the start as a connection end, then one for its end when marked.
//
// DWG after the member: version word; the segments (named collection "TEVB_MULTISEGMENT");
// Bool connected, hard pointers start and end object, UInt32 start and end connector index (a
// copy or deep-clone filer writes an unjoined member); Double insulation, lining; Bool
// coordinate system set, Bool solid union; UInt32 flags; from version 33 the extents, the
// cached graphics marker (Int32) and, when it is 1 and the filer is a file filer, eleven cells
// of haloed lines and the ids of the dependents. Older chains recompute their extents from the
// segments.
// DXF (not for a file filer): 100 "TevbImpMultiSegment", 170, the segments' groups, 63
// connected, 343/344 the joined objects, 91/92 their connector indices, 43 insulation, 44
// lining, 64 coordinate system set, 65 solid union, 90 flags.
class TevbImpMultiSegment
    : public TevbJoinedMemberImp<
          TevbCachedMemberImp<TevbImpMultiSegment, TevbImpBuildingServiceMember, 27>,
          TevbJointCheck::kMembers> {
    TEV_RX_DECLARE_MEMBERS(TevbImpMultiSegment);

public:
    // The eleven haloed-line cells (16 to 26) carry the codes 15, 21, 18, 24, 16, 22, 17, 23,
    // 19, 20, 25 in cell order; the file holds them in the order of the codes below.
    static constexpr int kFirstHaloedCell = 16;
    static constexpr std::array<int, 11> kFiledHaloedCells{17, 16, 19, 18, 21, 20,
                                                           23, 22, 24, 26, 25};
    static constexpr std::array<int, 11> kFiledHaloedCodes{21, 15, 24, 18, 22, 16,
                                                           23, 17, 19, 25, 20};
    // The plan-cache cells: codes 15 to 20.
    static constexpr std::array<int, 6> kPlanCacheCells{16, 20, 22, 18, 24, 25};
    // Bits of the flag word.
    static constexpr uint32_t kFlaggedSegments = 1;
    static constexpr uint32_t kPlainDisplay = 2;
    static constexpr uint32_t kSmoothPath = 4;
    // Path kinds of a sweep.
    static constexpr int kLinePath = 1;
    static constexpr int kArcPath = 2;

    TevbImpMultiSegment();
    ~TevbImpMultiSegment() override;

    // Data (the insulation, the lining and the cells are the kit's cached member,
    // family/cachedmember.h).
    bool isCoordinateSystemSet() const { return coordinateSystemSet_; }
    Zkad::ErrorStatus setCoordinateSystemSet(bool on);
    bool isSolidUnion() const { return solidUnion_; }
    Zkad::ErrorStatus setSolidUnion(bool on);
    uint32_t flags() const { return flags_; }
    bool hasFlaggedSegments() const { return (flags_ & kFlaggedSegments) != 0; }
    // Sets or clears the bit without asking for write access (the close hook's joint update).
    void setHasFlaggedSegments(bool on);
    bool isPlainDisplay() const { return (flags_ & kPlainDisplay) != 0; }
    Zkad::ErrorStatus setPlainDisplay(bool on);
    bool isSmoothPath() const { return (flags_ & kSmoothPath) != 0; }
    Zkad::ErrorStatus setSmoothPath(bool on);
    bool isGraphicsChanged() const { return graphicsChanged_; }
    bool isExtentsStale() const { return extentsStale_; }
    bool isExtentsFromSegments() const { return extentsFromSegments_; }
    int32_t planCacheState() const { return planCacheState_; }
    const ZkGeBoundBlock3d& storedExtents() const { return extentsBlock_; }
    // The member's matrix (segment to world coordinates).
    ZkGeMatrix3d placement() const;

    // Connections (the kit's joined pair: the start is its first member, the end its second).
    bool isConnected() const { return joints_.isJoined(); }
    // Whether the member keeps its connections and id (not null) is joined at an end.
    bool isJoinedAtEnd(const ZkDbObjectId& id) const { return joints_.isJoinedTo(id); }
    // True needs a joined object at either end (3 otherwise); false forgets both joins.
    Zkad::ErrorStatus setConnected(bool on) { return joints_.setJoinedFor(*this, on); }
    // The stored id and index; the index is also the answer.
    uint32_t getStartConnection(ZkDbObjectId& id, uint32_t& index) const {
        joints_.getFirst(id, index);
        return index;
    }
    uint32_t getEndConnection(ZkDbObjectId& id, uint32_t& index) const {
        joints_.getSecond(id, index);
        return index;
    }
    // Nothing at all (not even the index) when id is the one stored.
    Zkad::ErrorStatus setStartConnection(const ZkDbObjectId& id, uint32_t index) {
        return joints_.setFirstFor(*this, id, index);
    }
    Zkad::ErrorStatus setEndConnection(const ZkDbObjectId& id, uint32_t index) {
        return joints_.setSecondFor(*this, id, index);
    }
    // Moves the chain's free ends onto the connectors of the objects joined there (in
    // multisegmentjoins.cpp): the first segment's end nearer the member's first connector, the
    // last segment's end nearer its last connector. Lines are re-laid; arcs keep their
    // sagitta. Nothing happens without a joined object, while a copy of the drawing is under
    // way, or for an end whose object cannot say where its connector is. 0.
    Zkad::ErrorStatus updateFromConnections();
    // A joined object changed: the next real close follows the connections.
    void markConnectionsChanged() { connectionsChanged_ = true; }
    bool connectionsChanged() const { return connectionsChanged_; }

    // Segments (index 0-based). The chain owns them.
    int32_t getSegmentCount() const { return segments_.count(); }
    // Null outside the chain.
    TevbGeCurveSweep* getSegment(int32_t i);
    const TevbGeCurveSweep* getSegment(int32_t i) const;
    // Take ownership on success; 15 for null; insert 24 for an index outside 0 ... count.
    Zkad::ErrorStatus appendSegment(std::unique_ptr<TevbGeCurveSweep> sweep);
    Zkad::ErrorStatus insertSegment(int32_t i, std::unique_ptr<TevbGeCurveSweep> sweep);
    // 3 outside the chain.
    Zkad::ErrorStatus removeSegment(int32_t i);
    Zkad::ErrorStatus removeAllSegments();
    double getChainLength() const;
    // Re-orders and turns the segments so that they form one connected chain where they can
    // (multisegmentchain.cpp): segments that join nothing end up after the chain. 0.
    Zkad::ErrorStatus sortChain();
    // The largest coordinate any segment end has in the drawing. The ends are kept in the
    // member's frame, near its origin, but carry the rounding of the drawing's coordinates they
    // were written at: ends are compared at the point tolerance of this magnitude.
    double segmentEndMagnitude() const;
    // The member style's start and end profile ids for a segment index (the style's own
    // profile queries, the first failure answered); 3 for an index outside the chain or a
    // style that does not open.
    Zkad::ErrorStatus getConnectorStyleProfiles(int32_t index, ZkDbObjectId& startId,
                                                ZkDbObjectId& endId) const;
    // The world vertices appended to points: per segment its start, an arc's middle when asked
    // for, and its end; on a smooth path only the ends its sweeps mark as vertices.
    Zkad::ErrorStatus getVertices(std::vector<ZkGePoint3d>& points, bool withArcMiddles) const;

    // Per-segment settings. Getters outside the chain read segment 0 (null or 0.0 without
    // one); setters outside the chain answer 3 and change nothing.
    const TevProfile* getStartProfile(int32_t i) const;
    Zkad::ErrorStatus setStartProfile(std::unique_ptr<TevProfile> profile, int32_t i);
    Zkad::ErrorStatus setStartProfileFromDef(const ZkDbObjectId& id, int32_t i);
    const TevProfile* getEndProfile(int32_t i) const;
    Zkad::ErrorStatus setEndProfile(std::unique_ptr<TevProfile> profile, int32_t i);
    Zkad::ErrorStatus setEndProfileFromDef(const ZkDbObjectId& id, int32_t i);
    double getStartRotation(int32_t i) const;
    Zkad::ErrorStatus setStartRotation(double angle, int32_t i);
    double getEndRotation(int32_t i) const;
    Zkad::ErrorStatus setEndRotation(double angle, int32_t i);
    double getStartJustificationSize(int32_t i) const;
    Zkad::ErrorStatus setStartJustificationSize(double size, int32_t i);
    double getEndJustificationSize(int32_t i) const;
    Zkad::ErrorStatus setEndJustificationSize(double size, int32_t i);

    // The chain as world curves (new objects the caller owns). An index equal to the count
    // takes the last segment, a larger one (or a negative one) the first; null for an empty
    // chain.
    std::unique_ptr<ZkGeCurve3d> getSegmentGeCurve(int32_t i) const;
    // Segment i as a new host line or arc in world coordinates.
    std::unique_ptr<ZkDbCurve> getSegmentAsDbCurve(int32_t i) const;
    // Bound curve i as a new host line or arc in world coordinates; an index outside the chain
    // takes segment 0 (null for an empty chain).
    std::unique_ptr<ZkDbCurve> getBoundCurveEntity(int32_t i) const;

    // Empties the body cells and, unless a drawing is being opened, the graphics cells; the
    // graphics changed, the extents stale.
    void invalidateCache();
    // Empties the plan-cache cells (codes 15 to 20).
    void resetPlanCacheCells();
    // Extents in segment coordinates: the stored block while it stands for the extents,
    // otherwise the segments' united boxes (sizes of 0 become 1; the unit block at the origin
    // for an empty chain).
    Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const;
    Zkad::ErrorStatus getWorldExtents(ZkGeBoundBlock3d& block) const;
    // A chain has no secondary extents: 3, block untouched.
    Zkad::ErrorStatus getSecondaryExtents(ZkGeBoundBlock3d& block) const;
    // Recomputes the stored extents when they are stale (always while the member is undone).
    Zkad::ErrorStatus updateExtents();

    // Bodies (multisegmentbodies.cpp). Kinds: 0 every segment, 1 the segments whose sweep
    // flag bit 3 is clear, 2 those with it set (only with kFlaggedSegments). The body cells,
    // in cell order, with their key codes.
    enum BodyCell : int {
        kFacetBodyCell = 0,
        kFacetBodyFlaggedCell = 1,
        kFacetBodyUnflaggedCell = 2,
        kSolidBodyCell = 3,
        kSolidBodyFlaggedCell = 4,
        kSolidBodyUnflaggedCell = 5,
        kFacetInsulationCell = 6,
        kFacetLiningCell = 7,
        kSolidInsulationCell = 8,
        kSolidLiningCell = 9,
        kUnitedFacetCell = 10,
        kUnitedFacetInsulationCell = 11,
        kUnitedFacetLiningCell = 12,
        kUnitedSolidCell = 13,
        kUnitedSolidInsulationCell = 14,
        kUnitedSolidLiningCell = 15,
    };
    // Bits of the smooth-build failures: the smooth path could not be swept for the solid (1),
    // the insulation and lining solids (2, 4), the facet body (8), the facet insulation and
    // lining (16, 32), the united body (64). Each build clears its own bit first.
    uint32_t smoothBuildFailures() const { return smoothBuildFailures_; }
    // A new spline through the smooth path's vertices (kind 1 leaves out the flagged
    // segments), its end tangents the first and last segments' face normals where set; in world
    // coordinates when asked, else in segment coordinates. Null without the smooth-path flag,
    // for kind 2, or with fewer than two vertices.
    std::unique_ptr<ZkGeNurbCurve3d> getSplineThroughVertices(int kind, bool toWorld) const;
    // The paths, in segment coordinates, the smooth path's bodies of a kind are swept along (the
    // facet body's and the solid's samples of the spline), with the most the profile widened
    // by the offset reaches from its path. False without a spline or a profile.
    bool getSmoothSweepPaths(int kind, double offset, std::vector<std::vector<ZkGePoint3d>>& paths,
                             double& reach) const;
    // The points the smooth path's solid is swept along (the spline sampled to the bound its
    // section sets, with the runs along its end tangents), carried into world coordinates: what
    // is drawn along a smooth path (its pattern, its line) follows them, so that it keeps within
    // the outline the solid shows. False without a spline or a profile.
    bool getSmoothDrawnPath(std::vector<ZkGePoint3d>& points) const;
    // Rebuilds the chain as the straight pieces of the spline through its vertices, sampled at
    // the drawing's sampling tolerance, the fit points kept among the samples and marked as
    // vertices; each piece gets the style's first start profile. Pieces that fall where the
    // chain's pieces lie (each end within the point tolerance, the same vertices marked) keep
    // their paths bit for bit, so that a resample that changes nothing moves nothing. 0 and
    // nothing changes without the smooth-path flag or a spline; 3 for a style that cannot be
    // opened.
    Zkad::ErrorStatus resampleFromSpline();
    // Appends the path (on a smooth path the points of getSmoothDrawnPath, else the spline or
    // the segments sampled at the drawing's tolerance) carried by m, projected along the view
    // direction onto the plane through the origin and carried back, leaving out points equal to
    // the last one. 0 with at least two points in the list, else 3.
    Zkad::ErrorStatus getSamplePolyline(std::vector<ZkGePoint3d>& points,
                                        const ZkGeVector3d& viewDirection,
                                        const ZkGeMatrix3d& m) const;
    // The solid of a kind in world coordinates, with the connected objects' cuts (not for kind
    // 2, nor while dependents are visited), from its cell when current. The body is the
    // caller's on every path: it is filled on success and left empty on failure.
    Zkad::ErrorStatus getSolidBody(TevbAcisBody& body, int kind);
    // The same solid in the chain's own frame (placement() carries it into the world): the body
    // as built, the same to the last digit wherever the chain stands while no member depends on
    // it. Kept in the kind's cell; getSolidBody places a copy of it.
    Zkad::ErrorStatus getSolidBodyInOwnFrame(TevbAcisBody& body, int kind);
    Zkad::ErrorStatus getSolid(TevbAcisBody& body) { return getSolidBody(body, 0); }
    Zkad::ErrorStatus getSolidUnflagged(TevbAcisBody& body) { return getSolidBody(body, 1); }
    // 3 and the body emptied without flagged segments.
    Zkad::ErrorStatus getSolidFlagged(TevbAcisBody& body);
    // The solid grown by the insulation or shrunk by the lining (world coordinates); 0 and the
    // body untouched for a thickness of 0; 3 (body emptied) for a member without a style.
    Zkad::ErrorStatus getSolidInsulationBody(TevbAcisBody& body);
    Zkad::ErrorStatus getSolidLiningBody(TevbAcisBody& body);
    // The same in the chain's own frame (placement() carries it into the world), as built.
    Zkad::ErrorStatus getSolidInsulationBodyInOwnFrame(TevbAcisBody& body);
    Zkad::ErrorStatus getSolidLiningBodyInOwnFrame(TevbAcisBody& body);
    // The facet body of a kind, as the solid (the body is assigned; empty on failure).
    // Kind 3 is the member's insulation body (3 without insulation), as the member walks ask.
    Zkad::ErrorStatus getFacetBody(Facetmodeler::Body& body, int32_t kind) override;
    Zkad::ErrorStatus getFacet(Facetmodeler::Body& body) { return getFacetBody(body, 0); }
    Zkad::ErrorStatus getFacetUnflagged(Facetmodeler::Body& body) { return getFacetBody(body, 1); }
    Zkad::ErrorStatus getFacetFlagged(Facetmodeler::Body& body);
    Zkad::ErrorStatus getFacetInsulationBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getFacetLiningBody(Facetmodeler::Body& body);
    // Draws the facet body of the kind through the context; 3 for a null context.
    Zkad::ErrorStatus drawFacetBody(TevDrawContext* context, int kind);
    Zkad::ErrorStatus drawFacet(TevDrawContext* context) { return drawFacetBody(context, 0); }
    Zkad::ErrorStatus drawFacetUnflagged(TevDrawContext* context) {
        return drawFacetBody(context, 1);
    }
    Zkad::ErrorStatus drawFacetFlagged(TevDrawContext* context) {
        return drawFacetBody(context, 2);
    }
    // The whole chain, grown by the offset, as a solid (the pieces seen whole) and a facet body
    // (the pieces the view classifier lays as sheets), for the body display and the haloed
    // lines. Cached for kind 1 without offset and kind 0 with an offset. Both outputs are the
    // caller's: solidMade and facetMade tell which was filled. 0 when anything was made, else 3.
    Zkad::ErrorStatus buildUnitedBody(TevbAcisBody& solid, bool& solidMade,
                                      Facetmodeler::Body& facet, bool& facetMade, int kind,
                                      double offset);
    // One segment of a kind (the end filter: 1 without flag bit 3, 2 with it, else every one),
    // grown by the offset and placed by m, built as a view along m's z axis sees it
    // (tevbClassifyCurveToView with m's y and z axes, no drawn kinds): a body seen whole into
    // solid (answers 3, solids counted), a sheet united into facet (answers 1, facets counted
    // when the union takes it). solidSheets builds the sheets as kernel solids into solid
    // instead. 0 for a segment of another kind or seen end-on; -1 when its body failed (a
    // kernel exception is reported and fails it too).
    int addSegmentSeenAlongZ(const TevbGeCurveSweep& s, const ZkGeMatrix3d& m, int kind,
                             double offset, bool solidSheets, void* drawTarget, TevbAcisBody& solid,
                             int& solids, Facetmodeler::Body& facet, int& facets) const;

    // Haloed lines and the plan cache (multisegmentcaches.cpp). Graphics kinds: 0 every
    // segment (a positive offset the insulation outline, a negative one the lining), 1 the
    // unflagged segments, 2 the flagged ones, 4 the flexible pattern, 5 the outline shown
    // through a block reference.
    static constexpr int kPatternKind = 4;
    static constexpr int kOutlineKind = 5;
    // The cell of a haloed-line code (15 to 25); -1 for any other.
    static int haloedCellOf(int code);
    // The member's haloed lines for a view, placed by m (a block reference's transform). Along
    // +Z the lines of kinds 0 (offset >= 0), 1, 2 and 4 come from and go to the member's own
    // cells: fromCache set, the cell owns the set; otherwise the caller owns it. split: a set
    // of at most one line is split at its halos. Null when nothing can be built (kind 5).
    TevbHaloedLines* getHaloedLines(const ZkGeVector3d& view, bool& fromCache, int kind,
                                    const ZkGeMatrix3d& m, bool split, double offset);
    // The same graphics as shown through a block reference, kept in the plan-cache cells
    // (codes 15 to 20) for views along +Z; kind 5 is the member's outline graphics (cut at the
    // labels laid along it) and the path.
    TevbHaloedLines* getNestedHaloedLines(TevDrawContext* context, const ZkGeVector3d& view,
                                          int kind, const ZkGeMatrix3d& m, double offset,
                                          bool& fromCache);
    // Along +Z only, and not while a drawing is being opened: the graphics changed and the
    // plan-cache cells emptied.
    void resetPlanCache(const ZkGeVector3d& viewDirection) override;
    void enablePlanCache() override;
    bool isPlanCacheEnabled() override;
    void resetHaloView19();
    // Empties the cells of the flexible pattern's graphics (codes 20 and 25); the graphics
    // changed. For a change of what the pattern is built from.
    void resetPatternCells();
    // The neighbours whose plan graphics take the member into account, along +Z and not while
    // a drawing is being opened. flag 0: without the body cache, the neighbours seen
    // through path (placed by its transform when the member is seen through block references)
    // and path itself (the member's own path when path is empty) go to the services' pending
    // paths and are kept under path (the empty path for the member seen directly). flag set:
    // the kept list of path goes to the pending paths and is forgotten.
    void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path, int flag) override;
    // Along +Z, with the body cache and no drawing being opened: when a plan-cache cell is
    // stale, the block-reference paths that show the member go to the pending paths.
    void updateNestedDisplays(const ZkGeVector3d& viewDirection, const TevObjectPath& path);
    // The kept paths whose objects are valid go to the pending paths (body cache on), or
    // while a drawing is being opened the external-reference block references that show them
    // are regenerated.
    void refreshNestedDisplays();
    const TevDependentsMap& nestedDisplayPaths() const { return dependentPaths(); }
    // The pattern the flexible pattern (kind 4) lays and its spacing; -1 for none.
    virtual int32_t haloedPattern(double& spacing) const;
    // Draws the visible (visible clear) or hidden lines of a kind. 3 for a null context, else
    // 0 (the outline drawn instead of missing kind-1 lines answers its status).
    Zkad::ErrorStatus drawHaloedLines(TevDrawContext* context, int kind, bool visible,
                                      double offset);
    Zkad::ErrorStatus drawOwnHaloedLines(TevDrawContext* context, bool visible);
    Zkad::ErrorStatus drawInsulationHaloedLines(TevDrawContext* context, bool visible);
    Zkad::ErrorStatus drawLiningHaloedLines(TevDrawContext* context, bool visible);
    Zkad::ErrorStatus drawFlaggedHaloedLines(TevDrawContext* context, bool visible);
    Zkad::ErrorStatus drawNestedOutline(TevDrawContext* context, bool visible);
    Zkad::ErrorStatus drawFlexPattern(TevDrawContext* context, bool visible);
    // A model view draws the united body, any other the plan lines of the kind. 3 for a null
    // context or when nothing could be had.
    Zkad::ErrorStatus drawBody(TevDrawContext* context, int kind, double offset);
    Zkad::ErrorStatus drawOwnBody(TevDrawContext* context);
    Zkad::ErrorStatus drawInsulationBody(TevDrawContext* context);
    Zkad::ErrorStatus drawLiningBody(TevDrawContext* context);
    // The own outline (kind 1) for the displays that ask the member for its lines.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;

    // Carries the member: the extents stale, the kind bodies, united bodies and haloed lines
    // emptied (the insulation and lining bodies, built in segment coordinates, stay); on a
    // smooth path the world end tangents turn with it. Then the placement's own move.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override;
    // The placement's setters, each as the move above (the extents stale; the kind bodies,
    // united bodies and haloed lines emptied, the insulation and lining bodies kept), then the
    // placement's own setter. The base's whole-frame setter (an anchor's or a frame's) does the
    // same.
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& location);
    Zkad::ErrorStatus setRotation(double angle);
    Zkad::ErrorStatus setScaleFactor(const ZkGeScale3d& scale);
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale) { return setScaleFactor(scale); }
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    Zkad::ErrorStatus setCoordSystem(const ZkGeMatrix3d& cs) override;

    // The member's protocol as a chain answers it.
    int32_t getBoundCurveCount() const override { return getSegmentCount(); }
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const override;
    // The world path curve of the first segment; null for an empty chain.
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    // 1, 2, ... one per connection end; 5 when there is none.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    // 3 for an index that no segment end carries (point untouched).
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // The connector whose point lies nearest to point (the earlier on ties); 0 for none.
    int32_t getNearestConnectorIndex(const ZkGePoint3d& point) const;
    // Origin at the connector, X the direction out of the member there, Y the segment's up
    // vector made square to X, Z = X x Y. 3 for an index that no segment end carries.
    Zkad::ErrorStatus getConnectorMatrix(int32_t index, ZkGeMatrix3d& matrix) const;
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // The world extents grown by the insulation across the path (second and third edges).
    Zkad::ErrorStatus getOuterExtents(ZkDbExtents& extents) const override;
    // The style's profile of the connector's segment (null when the style has none; still 0),
    // the direction out of the member there, and the profile's X axis turned by the end's
    // rotation (multisegmentjoins.cpp). 3 for an index no segment end carries.
    Zkad::ErrorStatus getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
                                          ZkGeVector3d& direction, ZkGeVector3d& up) const override;
    // The short form asks this one (the member's).
    using TevbImpBuildingServiceMember::getConnectorProfile;
    // The connector nearest the pick, with the member's system and the connector's profile;
    // 3 without connectors or without a system.
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                          int32_t& connectorIndex, ZkDbObjectId& systemId,
                                          ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                          ZkGeVector3d& up) const override;
    using TevbImpBuildingServiceMember::getNearestConnector;
    // A multi-segment style's profiles and rotations go to the segments (record k to segment k
    // when the counts agree, else record 0 to all); then the member's setter, whose status is
    // answered.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id) override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The member's audit; each joined id the reference check rejects is reported and, when
    // fixing, nulled; then the segments' audit.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The checks are the joined member's (family/joinedpair.h): a deep check answers 192 when the
    // owner is no entity or a joined id is no entity of the drawing, and the counting form nulls
    // each such id instead, counting each in fixes (192 when the owner is no entity).
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

protected:
    // Lists where a segment's path runs, placed by m: an arc's centre, radius and angle, a
    // line's start and end point. baseForms writes the radius in the base library's distance
    // form and the angle in its angle form (degrees), else both as plain numbers.
    static void listSegmentPath(TevListWriter& out, const TevbGeCurveSweep& s,
                                const ZkGeMatrix3d& m, bool baseForms);

private:
    // Settles an undetermined plan-cache state by the context's block transform (0 when it is
    // the identity, else 1) and answers the transform the lines are built with: the block
    // transform while the plan cache is on, the identity while it is off.
    ZkGeMatrix3d settledBlockTransform(const TevDrawContext& context);
    // Segment i, or segment 0 for an index outside the chain (null for an empty chain).
    const TevbGeCurveSweep* segmentOrFirst(int32_t i) const;
    // Finds the segment and end of connector index: false when none carries it.
    bool findConnector(int32_t index, int32_t& segment, bool& atEnd) const;
    // Moves the end of segment i nearer to own onto target (segment coordinates); whether the
    // segment changed. A line of a smooth path takes faceNormal as the face normal of the
    // chain's start (or end, atChainEnd), setting faceChanged.
    bool moveSegmentEnd(int32_t i, const ZkGePoint3d& target, const ZkGePoint3d& own,
                        bool atChainEnd, const ZkGeVector3d& faceNormal, bool& faceChanged);
    // What a change of the placement leaves stale: the extents, the kind and united bodies and
    // the haloed lines (the insulation and lining bodies are in segment coordinates).
    void dropPlacedCaches();

    // The chain's DXF groups of its joint.
    static constexpr TevbJoinCodes kJoinCodes{63, 343, 344, 91, 92};

    TevNamedCollection segments_;
    bool coordinateSystemSet_ = false;
    bool solidUnion_ = true;
    uint32_t flags_ = 0;
    ZkGeBoundBlock3d extentsBlock_;
    // What the block read from a drawing file stands on (the drawing as opened); while it
    // stands, the block is the chain's extents.
    TevKeptSources filedExtentsSources_;
    uint32_t smoothBuildFailures_ = 0;
    ZkGeVector3d lastViewDirection_{1.0, 0.0, 0.0};
    bool graphicsChanged_ = true;
    bool extentsStale_ = true;
    int32_t planCacheState_ = -1;
    bool extentsFromSegments_ = true;
    bool connectionsChanged_ = false;
};

// Registers the multi-segment members' member kind (family/memberkind.h): for the member walks
// (family/memberbodies.h) the chain family's plain and list bodies, joins, insulation and
// facet bodies, and as dependents cut out of another object's facet body (geometry/bodydraw.h,
// either query: their whole facet body); and a smooth chain's samples as its curve in the label
// gaps (family/labelgaps.h); with them the arc-pieces builder of failed arc sweeps; and forgets
// them again (multisegmentbodies.cpp). A changed member reaches the chains joined to it through
// the kit's joined-member notice (family/jointnotice.h), which asks the chains' kind for joins.
void tevbRegisterChainKinds();
void tevbUnregisterChainKinds();

// The database entity of every multi-segment member. The entity stores nothing but its class
// version; the chain and everything else live in its implementation. A plain entity of this
// class (made by its creation function) gets a plain implementation, so it works on its own;
// the members that derive from it attach their own.
//
// The host's curve protocol is answered over the whole chain by the chain walk
// (geometry/chaincurve.h): parameters run through the segments in order, a joint belongs to
// the earlier segment.
class TevbDbMultiSegment
    : public TevDbShell<TevbDbMultiSegment, TevbEditedChainCurve<TevbDbBuildingServiceMember>,
                        TevbImpMultiSegment> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMultiSegment);

public:
    using TevDbShell::TevDbShell;

    // The close hook: a modified member whose write open closes outside undo follows its
    // connections (when it keeps them), rebuilds a smooth path from the spline through its
    // vertices and updates its joint cuts; every close brings the stored extents up to date.
    void subClose() override;
    // A notice from another object: when the member keeps its connections and the notifier is
    // joined at an end, the next real close follows the connections.
    Zkad::ErrorStatus onReferenceNotification(const ZkDbObjectId& notifier);
    // The changed notice of an object the member refers to (family/jointnotice.h): the
    // member's haloed-line cell of that view is emptied, and an object joined at an end marks
    // the member changed, so that the close that ends the notice follows the connections.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    // The automation identifier, parsed once from the module's string.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The per-view cache refresh: 1 for an erased member; else, in a write open raised and
    // lowered again by tevbChangeInWriteOpen (family/writeupgrade.h: the routing graph held busy
    // around the downgrade, its flag as it was afterwards), the graphics are recorded modified
    // and the plan cache of the current view direction emptied; that helper's status: a failed
    // upgrade's (83 when others hold the member open as well, and then nothing changes), else
    // the downgrade's (0).
    Zkad::ErrorStatus refreshViewCache();
    // The plane through the member's location with its normal.
    Zkad::ErrorStatus getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const override;
    // Closed and periodic never, even when the chain's ends meet.
    bool isClosed() const override { return false; }

    // Writes a world line or arc into segment i (the chain takes the curve), growing the chain
    // with default segments up to i; a cubic spline or a NURBS curve with fit data replaces the
    // whole chain (setSmoothPath), a NURBS curve of control points alone is another kind. The first
    // line or arc of a chain whose coordinate system is not set places it. A null curve empties the
    // caches and answers 3; a curve of another kind, or a segment 0 of an unplaced chain with an
    // up vector the placement refuses (not a number, or infinite), answers 3 and stays the
    // caller's; on refusal the chain does not grow.
    Zkad::ErrorStatus setSegmentCurve(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& up,
                                      int32_t i);
    // Writes a whole cubic spline or fit-data NURBS curve as the chain (the chain takes it): the
    // lines between consecutive fit points, each end marked as a vertex of the smooth path,
    // which is switched on. 3 when the old segments cannot be removed, and 3 with the chain
    // untouched when no two consecutive fit points differ (no line to make).
    Zkad::ErrorStatus setSmoothPath(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& up);
    // Appends the sweep and writes its own path back at the new last index (so the first one
    // places the member); the write-back's status. A first sweep whose normal the placement
    // refuses (not a number, or infinite) answers 3 and leaves the chain as it was, unplaced
    // and empty; the call takes the sweep in every case, a refused one going with it.
    Zkad::ErrorStatus appendSegment(std::unique_ptr<TevbGeCurveSweep> sweep);
    // Appends a sweep whose path is the curve (the chain takes it), with the profile as its
    // start profile, explicit placement, the justification size and a start rotation measured
    // from the member's X axis (the sweep's own direction for a first segment) to the world X
    // axis about up, plus kTevSweptCurveRotation; its start offset is minus its path start.
    Zkad::ErrorStatus appendSweptCurve(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& up,
                                       std::unique_ptr<TevProfile> profile,
                                       double justificationSize);
    // Segment i's world curve as a new host curve; null outside the chain.
    std::unique_ptr<ZkDbCurve> getSegmentCurve(int32_t i) const;
    // Writes the curve as a new last segment (setSegmentCurve at the segment count).
    Zkad::ErrorStatus appendCurveSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                         const ZkGeVector3d& up);
    // Inserts the sweep at i (3 when the chain refuses it) and writes its own path back there
    // with its normal as up vector; the write-back's status. A sweep inserted at 0 of an
    // unplaced chain places it first: a normal the placement refuses (not a number, or
    // infinite) answers 3 and leaves the chain as it was. The call takes the sweep in every
    // case, a refused one going with it.
    Zkad::ErrorStatus insertSegment(int32_t i, std::unique_ptr<TevbGeCurveSweep> sweep);
    // The whole chain's facet body (the implementation's getFacet).
    Zkad::ErrorStatus getBody(Facetmodeler::Body& body);
    // The segment whose closest point lies nearest to the point (the first on ties); null for
    // an empty chain or when a segment cannot be had.
    TevbGeCurveSweep* getNearestSegment(const ZkGePoint3d& point);
    // The vertices with arc middles, consecutive equal points once, appended to points.
    Zkad::ErrorStatus getUniqueVertices(std::vector<ZkGePoint3d>& points) const;
    // Unique vertex i; 2 when there is none.
    Zkad::ErrorStatus getUniqueVertex(int32_t i, ZkGePoint3d& point) const;
    // Moves unique vertex i to a world point: the chain's start, a joint (both segments meeting
    // there) or an arc's middle (the arc through it). 2 for a vertex that is not there; the
    // status of a curve that refuses the move.
    Zkad::ErrorStatus moveVertex(int32_t i, const ZkGePoint3d& point);
    // Moves every unique vertex in order. 2, moving nothing, for an empty list, a list of
    // another length, or two equal points in a row; else the first failure.
    Zkad::ErrorStatus setVertices(const std::vector<ZkGePoint3d>& points);
    // The joint cut planes between neighbouring segments, the connection ends and the flagged
    // mark, from how the segments meet.
    Zkad::ErrorStatus updateJointCuts();

    // The host's curve protocol over the segments is the editable chain curve's
    // (family/chaincurve.h), the extension included: only the end segment the parameter lies
    // beyond grows, in its own parameters (3 for a parameter inside the chain). The queries the
    // host's curve class leaves out come with it: distance at a point (the first segment
    // holding it), point at a distance, the derivatives at a point's parameter (3 where no
    // segment holds it), and segment 0 projected with the member's traits. What a smooth path
    // changes:
    //
    // The distance at a parameter only where a segment holds it: 3 and distance 0 before the
    // start, past the end or in a gap between the segments' own ranges.
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    // On a smooth path the nearest point of the spline through the vertices (3 when there is
    // none); otherwise the nearest of the segments' own, an equal distance keeping the earlier.
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        ZkGePoint3d& pointOnCurve) const override;
    // The same with the caller's extend flag: extended, each segment counts as its whole line
    // or circle (a smooth path keeps its spline). 3 for an empty chain.
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint, ZkGePoint3d& pointOnCurve,
                                        bool extend) const;
    // The same seen along a direction: on a smooth path the spline's point seen nearest (3
    // when there is no spline or the direction is refused); otherwise the chain's
    // (tevbChainClosestPointAlong): every segment answers its own (extend passed on) and the
    // answer seen nearest to the given point across the direction wins, an equal distance
    // keeping the earlier; a segment that cannot answer ends it with its status.
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        const ZkGeVector3d& direction, ZkGePoint3d& pointOnCurve,
                                        bool extend = false) const override;
    // Planar when every segment's ends and middle lie in one plane (a chain along one line, or
    // with no segments, too); false when a segment cannot be had.
    bool isPlanar() const;
    bool isPeriodic() const { return false; }
    // The area is not computed: 1 (eNotImplementedYet), area untouched.
    Zkad::ErrorStatus getArea(double& area) const;
    // Not on a smooth path: segment 0's own spline with the member's traits (3 without segment
    // 0). On a smooth path: the spline through the vertices in world coordinates becomes the
    // caller's spline's fit data (degree 4, fit tolerance 0, the spline's two end tangents);
    // the setter's status, 3 when there is no spline through the vertices.
    Zkad::ErrorStatus getSpline(ZkDbSpline& spline) const override;
    // Segment i alone (index last; 3 when there is no segment i): projected as above, with the
    // member's traits.
    Zkad::ErrorStatus getSegmentOrthoProjectedCurve(const ZkGePlane& plane,
                                                    std::unique_ptr<ZkDbCurve>& projected,
                                                    int32_t i) const;
    Zkad::ErrorStatus getSegmentProjectedCurve(const ZkGePlane& plane,
                                               const ZkGeVector3d& direction,
                                               std::unique_ptr<ZkDbCurve>& projected,
                                               int32_t i) const;

    // The host's curve edits over the whole chain are the edited chain curve's
    // (family/chaincurve.h, through the chain edits of geometry/chainedits.h): the offset
    // (with the lines in the plane of a given normal, too) and the split (parameters become the
    // member's points there) answer new copies of the member (owned by the caller, in no
    // drawing) and leave it as it is; the extension to a point grows the first segment at the
    // start or the last at the end. Segment by segment (multisegmentedits.cpp):
    Zkad::ErrorStatus extendSegmentToPoint(bool atStart, const ZkGePoint3d& point, int32_t i);
    Zkad::ErrorStatus trimSegmentByLength(bool atStart, double length, int32_t i);
    // Segment i's world curve offset by the distance (a line in the member's plane, an arc's
    // radius grown, the distance negated for an arc turned against the member's normal),
    // appended to curves; 0 and nothing for a segment that is neither line nor arc; 3 without
    // segment i or for an arc the offset shrinks to nothing.
    Zkad::ErrorStatus getSegmentOffsetCurves(double distance,
                                             std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                             int32_t i) const;
    // Segment i cut by the host's split at the points or at its own parameters; the lines and
    // arcs it gives are appended as world curves. The split's status; 3 without segment i.
    Zkad::ErrorStatus
    getSegmentSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                  int32_t i) const;
    Zkad::ErrorStatus
    getSegmentSplitCurvesAtParams(const std::vector<double>& params,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                  int32_t i) const;
    // Segment i extended to one of its own parameters by the host's extend and written back (a
    // line with the member's normal as up vector, an arc with its own normal); the extend's
    // status, 3 without segment i.
    Zkad::ErrorStatus extendSegmentToParam(double param, int32_t i);
    // The chain cut at the points into plain curves; 3 for no points. On a smooth path: the
    // spline through the vertices, sampled at the drawing's sampling tolerance and seen along
    // the current view (on the plane through the origin across it), cut into polylines (NURBS
    // curves of degree 1) at the points, each placed at its parameter on the spline (a point
    // farther than the tolerance from the path cuts nothing).
    Zkad::ErrorStatus
    splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;

#define TEV_OPS_FILE "tessaly45/flex/multisegment.ops"
#include "tevbase/opsdb.inc"

protected:
    // The segments as the chain of the curve protocol and the edits; written pieces go through
    // setSegmentCurve.
    std::unique_ptr<TevbEditableChain> editableChain() const override;
};
