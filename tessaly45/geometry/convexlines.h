#pragma once

// The visible edges of a convex body with plane faces, had without the hidden-line run. Seen
// along any view, such a body hides exactly the edges whose faces both turn away from the viewer
// (or are seen edge-on) behind the faces that turn to it, and shows every other edge whole, so
// its hidden lines are known in closed form. A straight run's flat view body is such a body,
// and so is any box, wedge or prism.

class TevbAcisBody;
class TevbHaloedLines;
class ZkGeMatrix3d;
class ZkGePlane;
struct ZkGePoint3d;
struct ZkGeVector3d;

// A view direction taken into another frame (toFrame carries that frame's coordinates out, so
// its inverse takes the view in), as a unit vector: a component that only the round-off of the
// matrix and its inverse leave (below 1e-12) is zero, so that a view along an axis of the frame
// comes out along it exactly however the frame is turned, and every other is taken to a whole
// multiple of 2^-40, so that a view carried out by a frame and back comes in as it was. The zero
// vector when none is left.
ZkGeVector3d tevbViewInFrame(const ZkGeVector3d& view, const ZkGeMatrix3d& toFrame);

// p projected along view onto the view plane (q) and its signed distance from that plane,
// positive towards the viewer: the haloed lines' points and depths.
void tevbProjectWithDepth(const ZkGePlane& viewPlane, const ZkGeVector3d& view,
                          const ZkGePoint3d& p, ZkGePoint3d& q, double& depth);

// Lines found in a frame seen along ownView (points on the view plane through its origin, depths
// along ownView) carried by toView into the frame seen along view: each point is lifted back to
// its depth, carried, and laid on the view plane through the origin there with its depth.
void tevbCarryHaloedLines(TevbHaloedLines& lines, const ZkGeMatrix3d& toView,
                          const ZkGeVector3d& ownView, const ZkGeVector3d& view);

// The lines of body seen along view as TevbAcisBody::getHaloedLines makes them with the first
// list chained and the outline option set (the second list not chained): each visible edge
// projected onto the view plane through the origin with its depths, in the body's edge order;
// an edge of the outline (one face turned to the viewer, the other not) also as a line of the
// second list.
// False, adding nothing, for a body with a curved face or edge, an edge of fewer or more than two
// faces, or a corner outside a face's plane (not convex).
bool tevbConvexBodyHaloedLines(const TevbAcisBody& body, const ZkGeVector3d& view,
                               TevbHaloedLines& lines);
