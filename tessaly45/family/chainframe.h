#pragma once

// The coordinate system a chain member (a schematic line) takes from the first curve set into
// it, while it has none of its own yet: the chain's pieces are kept in that frame.

#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"

class ZkGeCurve3d;
struct ZkGeVector3d;

// The frame of a first curve, a line segment or a circular arc, with normal as the chain's Z
// axis (as given, a unit vector). A line: origin at its start, X along it and Y across it in the
// plane of the normal; when the normal is not across the line (or lies along it) Z runs along
// the line instead, X being any unit vector across it. An arc: origin at its centre, X along its
// start tangent.
ZkGeMatrix3d tevbFirstCurveFrame(const ZkGeCurve3d& curve, const ZkGeVector3d& normal);

// Places member (its implementation) by its first curve unless its coordinate system is set:
// the frame above set and the member marked placed. The setter's refusal, with the member left
// unplaced.
template <class Imp>
Zkad::ErrorStatus tevbPlaceByFirstCurve(Imp& member, const ZkGeCurve3d& curve,
                                        const ZkGeVector3d& normal) {
    if (member.isCoordinateSystemSet()) return Zkad::eOk;
    Zkad::ErrorStatus es = member.setCoordSystem(tevbFirstCurveFrame(curve, normal));
    if (es != Zkad::eOk) return es;
    member.setCoordinateSystemSet(true);
    return Zkad::eOk;
}
