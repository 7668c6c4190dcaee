#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>

class TevbDbBuildingServiceMember;
class ZkGeCurve3d;
namespace Facetmodeler {
class Body;
}

// What the members' displays ask of fittings and fitting definitions at a run's end, and the
// takeoff end gaps. A run that ends at a fitting using its takeoff definition is drawn with its
// path shortened (or lengthened) at that end by the difference of what the takeoff and the main
// definition take up at the connection. Fittings live in a family above the kit: each
// question opens the object for read and asks the member kind of its class
// (family/memberkind.h); an object whose kind does not answer gets 46, and one that does not
// open the open's status.

// Whether id opens as an object that answers as a fitting.
bool tevbIsFitting(const ZkDbObjectId& id);
// The takeoff gap of the fitting id at the connection nearest to point (see
// TevbMemberKind::takeoffGap); usesTakeoff false and gap 0 unless the fitting answers them.
Zkad::ErrorStatus tevbFittingTakeoffGap(const ZkDbObjectId& id, const ZkGePoint3d& point,
                                        bool& usesTakeoff, double& gap);
// What the fitting definition id takes up along a run; extentX 0 unless it answers.
Zkad::ErrorStatus tevbFittingDefExtent(const ZkDbObjectId& id, double& extentX);
// The profile definition of a fitting definition's connection (1-based).
Zkad::ErrorStatus tevbFittingDefConnectionProfile(const ZkDbObjectId& defId, int32_t connection,
                                                  ZkDbObjectId& profileDefId);
// The engagement a fitting definition's style gives at a run's end (its dimension code 1; see
// TevbMemberKind::definitionStyleDimension): styleOpened false and value 0 unless it answers.
Zkad::ErrorStatus tevbFittingDefStyleDimension(const ZkDbObjectId& defId, bool& styleOpened,
                                               double& value);
// The path length of a fitting definition's first segment when it has more than one; 0 unless
// it answers.
Zkad::ErrorStatus tevbFittingDefFirstSegmentLength(const ZkDbObjectId& defId, double& length);
// The body of a fitting definition in its own coordinates; the body is emptied first and stays
// empty on any failure.
Zkad::ErrorStatus tevbFittingDefBody(const ZkDbObjectId& defId, Facetmodeler::Body& body);

// Applies the gap at one end (0 start, 1 end) of a run's path: when the first object joined at
// that end (layout index 1 or 2) is a fitting using its takeoff definition, the path (a line
// segment or circular arc, changed in place) is trimmed there by takeoff length - main length
// + extra; a negative amount lengthens it. A trim that would leave no path leaves it as it was.
// 0 (also when nothing is joined, or the fitting uses no takeoff); 3 when the member's
// connection query fails or for a null member or path; the fitting open's status when the
// joined object is no fitting (46 for another class).
Zkad::ErrorStatus tevbApplyEndGap(TevbDbBuildingServiceMember* member, ZkGeCurve3d* path, int end,
                                  double extra);

// Applies the gap at each end of the path whose first joined object is a takeoff fitting, each
// end looked at on its own (an end joined to a plain run or to nothing does not keep the other
// end from its gap). 0 when both ends were looked at; otherwise the first failure other than a
// joined object that is no fitting (46), which is no failure here.
Zkad::ErrorStatus tevbApplyEndGapEitherEnd(TevbDbBuildingServiceMember* member, ZkGeCurve3d* path);
