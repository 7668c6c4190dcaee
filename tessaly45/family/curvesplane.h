#pragma once

// The plane a member's curves lie in, for the host's plane query of the members that answer
// the host's curve protocol (runs, fittings).

#include "zk/db/curve.h"
#include "zk/errorstatus.h"

#include <vector>

class TevbImpBuildingServiceMember;
class ZkGePlane;

// The plane the member's curves lie in, given the points that fix them (each curve's ends and
// middle; three points fix an arc's plane): the member's plane (tevbMemberPlane) while every
// point lies in it within the tolerance of its coordinates; else the plane they all lie in
// (points along one line: the plane through them nearest to the member's, or across the line's
// perpendicular when it runs along the member's normal), planar; else the member's plane, not
// planar. 410 for no implementation (the member not open for read).
Zkad::ErrorStatus tevbMemberCurvesPlane(const TevbImpBuildingServiceMember* imp,
                                        const std::vector<ZkGePoint3d>& points, ZkGePlane& plane,
                                        ZkDb::Planarity& type);
