#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevProfile;
class ZkDbDatabase;
class ZkDbEntity;
class ZkGeCurve3d;
class ZkGeMatrix3d;
struct ZkGeVector3d;
namespace Facetmodeler {
class Body;
}

// What the member families share to sweep a profile along a smooth path, to outline a profile
// and to turn a solid into a block of its visible lines.

// The points of a profile's first ring in the XY plane, appended to points: a line gives its
// two ends, an arc (circular or elliptical) 16 points at equal parameter steps and then its end.
// The first and last point of an edge are appended only when the list does not hold that very
// point yet; the inner arc points always are. 0 when the list then holds more than two points,
// else 3; 3 also for a profile without a first ring.
Zkad::ErrorStatus tevbProfileEdgesToPoints(const TevProfile& profile,
                                           std::vector<ZkGePoint3d>& points);

// Sweeps the rings of the start profile along the path curve into body, each ring carried
// through frames across the path at its samples (their z axis against the path's direction, the x
// axis carried along turning as little as the path turns, turned by a rotation going from the
// start rotation to the end rotation); ring i of the end profile, when one is given, is the ring's
// shape at the end and must outline with as many points. The first ring is the body, further rings
// are holes cut out of it. The path is sampled with the drawing's gap length as its chord tolerance
// (at most 1000 samples). The transform places the result. 0; 3 when the path's start and end
// coincide (a closed path: body untouched), for a ring that does not outline or sweep (body
// emptied).
Zkad::ErrorStatus tevbSweepProfileAlongPath(ZkDbDatabase* db, Facetmodeler::Body& body,
                                            const ZkGeCurve3d& path, const ZkGeMatrix3d& transform,
                                            const TevProfile& startProfile, double startRotation,
                                            const TevProfile* endProfile, double endRotation);

// A block of the visible lines of a 3D solid or body (exact classes, open) seen along view: one
// open 3D polyline per visible line. With a name, the block of that name is made; when it exists
// already, its id is answered, nothing changes and the result is 3. Without a name the block is
// named "TEVB_SOLID_VIEW_<n>" with the first free n (within 100000). A null database means the
// working drawing. 0 when every polyline was appended, else the last failed append's status; 3
// for a zero view, another entity, a solid without body or without visible lines, or a block
// that cannot be made.
Zkad::ErrorStatus tevbBlockFromSolidView(ZkDbObjectId& blockId, const ZkDbEntity& entity,
                                         const std::string& blockName, const ZkGeVector3d& view,
                                         ZkDbDatabase* db);
// The second export of tevbBlockFromSolidView, for the interface modules: the same arguments,
// the same answer.
Zkad::ErrorStatus tevbSolidViewLinesToBlockAlias(ZkDbObjectId& blockId, const ZkDbEntity& entity,
                                                 const std::string& blockName,
                                                 const ZkGeVector3d& view, ZkDbDatabase* db);
