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
// definition take up at the connection. Fittings live in a family above this folder: it installs
// the answers below when its library loads. Until then nothing opens as a fitting.
struct TevbFittingEndHooks {
    // Whether id opens as a fitting: 0 when it does, else the open's status (46 for an object
    // of another class).
    Zkad::ErrorStatus (*openStatus)(const ZkDbObjectId& id);
    // For a fitting: usesTakeoff tells whether it uses its takeoff definition; when it does, gap
    // is the takeoff definition's length at the connection nearest to point minus the main
    // definition's (a definition that does not open counts 0). The open's status when id does
    // not open as a fitting (46 for another class).
    Zkad::ErrorStatus (*takeoffGap)(const ZkDbObjectId& id, const ZkGePoint3d& point,
                                    bool& usesTakeoff, double& gap);
    // The profile definition of a fitting definition's connection (1-based); 0 with its id, or
    // the open's status when defId does not open as a fitting definition (3 for a connection
    // it lacks).
    Zkad::ErrorStatus (*connectionProfile)(const ZkDbObjectId& defId, int32_t connection,
                                           ZkDbObjectId& profileDefId);
    // The body of a fitting definition in its own coordinates (a part's connector that names a
    // definition draws it); the open's status when defId does not open as one, the body left
    // empty on any failure. May be null.
    Zkad::ErrorStatus (*definitionBody)(const ZkDbObjectId& defId, Facetmodeler::Body& body);
};

// The installed answers; null while none are installed.
const TevbFittingEndHooks* tevbFittingEndHooks();
// Installs the answers (not owned); null takes them away.
void tevbSetFittingEndHooks(const TevbFittingEndHooks* hooks);
// Whether id opens as a fitting (false while no fitting family is installed).
bool tevbIsFitting(const ZkDbObjectId& id);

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
