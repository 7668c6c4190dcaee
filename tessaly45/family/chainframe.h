#pragma once

// The coordinate system a chain member (a schematic line, a multi-segment chain) takes from the
// first curve set into it, while it has none of its own yet: the chain's pieces are kept in that
// frame.

#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"

class ZkGeCurve3d;
struct ZkGeVector3d;

// The frame of a first curve, a line segment or a circular arc, across normal (a unit vector),
// with zAxis as its Z axis: normal itself, or for a multi-segment chain normal normalised once
// more, which is how chains have always been placed (their filed frames keep their bits). A
// line: origin at its start, X along it and Y across it in the plane of the normal; when the
// normal is not across the line (or lies along it) Z runs along the line instead, X being any
// unit vector across it. An arc: origin at its centre, X along its start tangent. Far out, the
// rounding of the drawing's coordinates tips a short line or a small arc out of the normal's
// plane: a direction within a small tolerance of the plane (1e-8, for an arc its point tolerance
// over its radius when larger) that the setter would not see square to Z gives its part square
// to the normal; one it sees square is kept as it is, so a frame near the origin keeps its bits.
// An arc leaning out further gives a frame that is not square, which the setter refuses. A
// normal that is not a number gives a frame that is not one either, which the setter refuses.
ZkGeMatrix3d tevbFirstCurveFrame(const ZkGeCurve3d& curve, const ZkGeVector3d& normal,
                                 const ZkGeVector3d& zAxis);
inline ZkGeMatrix3d tevbFirstCurveFrame(const ZkGeCurve3d& curve, const ZkGeVector3d& normal) {
    return tevbFirstCurveFrame(curve, normal, normal);
}

// Places member (its implementation) by its first curve unless its coordinate system is set:
// the frame above set and the member marked placed. The setter's refusal (3 for a normal that is
// not a number), with the member left unplaced.
template <class Imp>
Zkad::ErrorStatus tevbPlaceByFirstCurve(Imp& member, const ZkGeCurve3d& curve,
                                        const ZkGeVector3d& normal, const ZkGeVector3d& zAxis) {
    if (member.isCoordinateSystemSet()) return Zkad::eOk;
    Zkad::ErrorStatus es = member.setCoordSystem(tevbFirstCurveFrame(curve, normal, zAxis));
    if (es != Zkad::eOk) return es;
    member.setCoordinateSystemSet(true);
    return Zkad::eOk;
}
template <class Imp>
Zkad::ErrorStatus tevbPlaceByFirstCurve(Imp& member, const ZkGeCurve3d& curve,
                                        const ZkGeVector3d& normal) {
    return tevbPlaceByFirstCurve(member, curve, normal, normal);
}
