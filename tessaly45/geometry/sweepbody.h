#pragma once

#include "zk/errorstatus.h"

#include <memory>

class TevProfile;
class TevbAcisBody;
class TevbGeCurveSweep;
class ZkDbDatabase;
class ZkGeCurve3d;
class ZkGeMatrix3d;
class ZkGeBoundBlock3d;
struct ZkGeVector3d;
namespace Facetmodeler {
class Body;
}

// Body kinds: what a segment's body is built from (full profiles, a flat or an upright sheet),
// what it is (a facet body or a kernel solid) and where it goes (into the target body, or drawn
// at once through the target draw context). The target pointer is read by the kind:
//   0, 4, 6   facet body copied into the target Facetmodeler::Body
//   1, 5, 7   facet body drawn through the target TevDrawContext
//   2, 10, 12 solid united into the target TevbAcisBody
//   8         solid combined (lumps joined without a boolean) into the target TevbAcisBody
//   3, 11, 13 solid united into a new solid drawn through the target TevDrawContext
//   9         solid combined into a new solid drawn through the target TevDrawContext
// Kinds 4, 5, 10, 11 sweep a flat sheet (the profile's box squeezed to 0.001 high), kinds 6, 7,
// 12, 13 an upright sheet (0.001 wide, the profile's height).
constexpr int kTevbBodyKindCount = 14;
// The kind the members' solid walks add: a solid united into the target TevbAcisBody.
constexpr int kTevbSolidBodyKind = 2;
constexpr double kTevbSheetThickness = 0.001;
// How far a cut end is lengthened before it is cut back, for ends alike in size.
constexpr double kTevbCutExtension = 10000.0;

// Builds the body of one segment's sweep by kind and delivers it; the transform is applied
// last. A non-zero offset widens the profiles outward first (insulation, lining). Answers 0 when
// delivered (or when the sweep has no profile volume: nothing is built), 3 for a profile the
// offset removes, a sheet that cannot be placed, a kind outside 0-13, a path it cannot sweep
// along, or a null target; otherwise the failing operation's status. Nothing is delivered
// unless every step succeeded. A part-local path (flag bit 9) keeps a straight path's run along
// x (bit 22: along y) and moves the end profile by the rest; a sheet on such a path follows its
// profile (centre onto centre), so the end sheet moves with the end profile.
// Only a cut normal that points out of the path at its end lengthens and cuts that end.
Zkad::ErrorStatus tevbBuildSweepBody(void* target, int kind, ZkDbDatabase* db,
                                     const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                     double offset);
// The two end sections of a sweep placed across its path as its body lays them, before they
// are turned by the start and end rotations: each justified and moved by its 2D offset; with a
// non-zero offset, the section grown outward by it (inward for a negative one) and placed round
// the section. Answers 0, 3 for a missing profile or one the offset removes, or the placing's
// failure.
Zkad::ErrorStatus tevbPlacedSweepSections(const TevbGeCurveSweep& sweep, double offset,
                                          std::unique_ptr<TevProfile>& start,
                                          std::unique_ptr<TevProfile>& end);
// Whether the body takes the two placed end sections of a sweep (tevbPlacedSweepSections) for
// one: alike in area, in size turned by their rotations, in justification, and standing at one
// place across the path (their extents as placed, offsets included). Along a straight path such
// ends with equal rotations are extruded, along an arc the start is revolved.
bool tevbSweepEndsAlike(const TevbGeCurveSweep& sweep, const TevProfile& start,
                        const TevProfile& end);
// The ends of a straight sweep that its body lengthens and cuts back on the end's cut plane
// (the end cut, its normal pointing out of the path at that end, the plane not square at the
// end itself), and how far each is lengthened first (far, for ends alike; for different ends as
// tevbComputeCutExtension says). The sections are the placed ones (tevbPlacedSweepSections).
// None along an arc or a part-local path.
struct TevbSweepEndCuts {
    bool start = false, end = false;
    double startExtension = 0.0, endExtension = 0.0;
};
TevbSweepEndCuts tevbSweepEndCuts(const TevbGeCurveSweep& sweep, const ZkGeCurve3d& path,
                                  const TevProfile& start, const TevProfile& end);
// The box, in the sweep's own coordinates, of a sweep's body grown by the offset (0: the bare
// body, a positive offset: its insulation shell): the two end sections placed and turned as the
// body lays them, the path between them included; along an arc, the sections carried round it
// (and every section between different ends). 0; eNotApplicable for a sweep without a start
// profile or profile volume, with explicit placement or a part-local path.
Zkad::ErrorStatus tevbLaidSectionsBox(const TevbGeCurveSweep& sweep, double offset,
                                      ZkGeBoundBlock3d& block);
// The same for a sweep with explicit placement: the start profile extruded along a vertical
// line of the start justification size through the sweep's start point. 0 and no body for a
// justification size of 0.
Zkad::ErrorStatus tevbBuildOffsetProfileSolid(void* target, int kind, const TevbGeCurveSweep& sweep,
                                              const ZkGeMatrix3d& transform, double offset);

// A new profile with every ring widened outward by the distance: a circular ring of radius r
// becomes a circle of radius r + d whose extents start at the origin (none when r + d <= 0); a
// ring of straight sides gets its sides moved out and mitred. Null when no ring is left.
std::unique_ptr<TevProfile> tevbOffsetCircularProfile(const TevProfile& profile, double distance);

// How far a cut end (atEnd: the end, else the start) of a tapering segment is lengthened, and
// the profile's width and height at the lengthened end. Answers 0.
Zkad::ErrorStatus tevbComputeCutExtension(const TevbGeCurveSweep& sweep, const ZkGeCurve3d& path,
                                          const TevProfile& startProfile,
                                          const TevProfile& endProfile, double& extension,
                                          double& width, double& height, bool atEnd);

// The facet body swept from the start profile to the end profile along a straight path,
// placed as the solid builders place profiles, then transformed. Answers 0 or 3.
Zkad::ErrorStatus tevbSweepBetweenProfiles(ZkDbDatabase* db, Facetmodeler::Body& body,
                                           const ZkGeCurve3d& path, const ZkGeMatrix3d& transform,
                                           TevProfile* startProfile, double startRotation,
                                           TevProfile* endProfile, double endRotation);

// Adds the body of one segment to a target, by body kind (the kinds and targets of
// tevbBuildSweepBody). A segment without geometry (flag bit 6) adds nothing and answers 0; one
// with explicit placement (flag bit 2) is the start profile extruded upright
// (tevbBuildOffsetProfileSolid); any other is swept along its path. Without a drawing the
// working drawing's settings apply.
Zkad::ErrorStatus tevbAddSweepBody(void* target, int kind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset);

// Rebuilds the body of an arc segment whose sweep failed from straight pieces, same arguments
// as tevbAddSweepBody (the flexible runs' folder installs it; none until then). It answers
// eNotApplicable when it cannot rebuild the arc (the sweep's own status then stands).
using TevbArcPiecesBuilder = Zkad::ErrorStatus (*)(void* target, int kind, ZkDbDatabase* db,
                                                   const TevbGeCurveSweep& sweep,
                                                   const ZkGeMatrix3d& transform, double offset);
// Answers the builder it replaces.
TevbArcPiecesBuilder tevbSetArcPiecesBuilder(TevbArcPiecesBuilder builder);

// Which end of a sweep a connector end body is built for.
constexpr int kTevbConnectorBodyStart = 0;
constexpr int kTevbConnectorBodyEnd = 1;
// The whole segment with both its end profiles, as fitting definitions add their segments.
constexpr int kTevbConnectorBodyWhole = 2;

// Unites into the solid the connector end body of one end of the sweep: the sweep's path swept
// with that end's profile (start: the start profile; end: the end profile, or the start profile
// when there is none), placed, turned and cut as the sweep places that end, grown outward by
// the offset (a negative one shrinks it). Built as a segment's body is (tevbAddSweepBody, solid
// united): nothing and 0 for a sweep without profile volume (flag bit 6); with explicit
// placement (flag bit 2) that end's profile extruded upright and offset outward; otherwise
// swept along the path, an arc whose sweep fails rebuilt from pieces along it. The whole end
// index builds the segment with both profiles. Without a drawing the working drawing's settings
// apply. The flag is carried for the callers and changes nothing here. 3 for a null body, an
// end index outside 0-2 or a missing profile; otherwise the builder's status.
Zkad::ErrorStatus tevbAddConnectorBody(TevbAcisBody* body, int end, ZkDbDatabase* db,
                                       const TevbGeCurveSweep& sweep, bool flag, double offset);

// Hands a finished solid to a target the way the body kinds of tevbBuildSweepBody say: united
// or combined into a solid, as a facet body, or drawn. The solid is used up.
Zkad::ErrorStatus tevbDeliverSweepSolid(void* target, int kind,
                                        std::unique_ptr<TevbAcisBody> solid);

// Chooses the body kind of one segment from how it is seen along the view vector v (a is the
// reference vector of the view) and adds its body: a flat sheet when a is along v, an upright
// sheet when the path lies across v and a across it, nothing for a straight segment seen
// end-on, a full body otherwise (flag bit 23 always a full solid). endFilter 1 takes only
// segments without flag bit 3, 2 only those with it, anything else every segment. draw asks
// for the drawn kinds (through drawTarget), solid for kernel sheets rather than facet ones.
// Answers -1 when the body failed, 0 when nothing was added, 1 added to facetTarget, 2 drawn
// as a facet body, 3 added to solidTarget, 4 drawn as a solid.
int tevbClassifyCurveToView(void* solidTarget, void* facetTarget, void* drawTarget,
                            const ZkGeMatrix3d& transform, const ZkGeVector3d& a,
                            const ZkGeVector3d& v, int endFilter, ZkDbDatabase* db,
                            const TevbGeCurveSweep& sweep, double offset, bool draw, bool solid);
