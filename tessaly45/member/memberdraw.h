#pragma once

#include "zk/errorstatus.h"

#include <cstdint>

class TevbImpBuildingServiceMember;
class TevDrawContext;
class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkGeCurve3d;
struct ZkGeVector3d;
namespace Facetmodeler {
class Body;
}

// What the generic display representations of runs (run/segmentdisp.h) and fittings
// (fitting/fittingdisp.h) share while they draw a member.

// How the member lies to the view: 1 its path starts along the view, 0 its normal is along the
// view, 2 its normal is across the view, else 3 (also for no path, or a path starting with no
// direction). noPath tells the member has no path.
int tevbMemberOrientationToView(const TevbImpBuildingServiceMember& member,
                                const ZkGeVector3d& view, bool& noPath);

// The draw mode a member draws in: 3 while the service state overrides it, else the context's.
int tevbMemberDrawMode(const TevDrawContext& ctx);

// Draws a curve flat at the drawing's elevation, or as it is.
void tevbDrawMemberCurve(TevDrawContext* ctx, const ZkGeCurve3d& curve, bool flat);

// The flow arrow at the middle of a path: a filled triangle of size k (a quarter of the
// scale given) pointing along the path, against it for flow 2; none for flow 0, for no
// positive k, or for a path shorter than 3k. Its base lies across the path: the start
// direction's perpendicular on a line, the curvature direction on a curve. A line's
// perpendicular lies in the plane of the normal given (normal x direction), so that the arrow
// of a member standing in a wall's plane stands there too; without a normal, or with one along
// the line, the direction's own perpendicular.
void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow, double scale,
                       const ZkGeVector3d& normal);
void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow, double scale);
// The same at the display scale of the context's drawing (tevDrawingScale).
void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow);

// A marker at each connector of the member that nothing is connected to, when the context's
// drawing shows them (sized by its marker size).
void tevbDrawOpenConnectorMarkers(TevDrawContext* ctx, const TevbImpBuildingServiceMember& member);

// The body a dependent member cuts out of another object's facet body (a dependent-body
// builder of geometry/bodydraw.h): its whole facet body (type 0), built on a read open.
// eNotApplicable (skipped) for the object itself; eWrongObjectType for no member.
Zkad::ErrorStatus tevbMemberDependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                          Facetmodeler::Body& body);
