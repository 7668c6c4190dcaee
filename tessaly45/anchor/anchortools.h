#pragma once

#include "tevbase/anchor.h"
#include "tevbase/classrecord.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <functional>
#include <optional>
#include <vector>

class TevAnchorCurvePosition;
class TevImpAnchorToRef;
class TevTransformSet;
class ZkDbCurve;
class ZkDbDatabase;
class ZkDbObject;

// What the three anchors share: their reference as a curve, its normal and width, the
// group-transformation tests and the turned extents of the anchored entity.

// The reference opened for read when it is a curve; null otherwise. The caller closes it.
ZkDbCurve* tevbOpenReferenceCurve(const TevImpAnchorToRef* imp);
// The normal of a reference: an entity's own, a line's (perpendicular to its direction), an
// arc's, a circle's or a polyline's; the zero vector for anything else.
ZkGeVector3d tevbReferenceNormal(const ZkDbObject* reference);
// The constant width of a light-weight polyline; 0.0 for anything else.
double tevbPolylineWidth(const ZkDbObject* reference);

// Whether id counts as transformed in db: in the transform set's ids (through the id mapping)
// or in either list of the drawing's transform record.
bool tevbCountsAsTransformed(const ZkDbObjectId& id, ZkDbDatabase* db);
// The Z scale of a matrix: the length of its Z column, negative when the matrix mirrors.
double tevbZScale(const ZkGeMatrix3d& m);

// The anchored entity's extents turned by the anchor's rotations, in the entity's own
// coordinates: what the placement measures with.
struct TevbTurnedExtents {
    ZkGePoint3d lo, hi;             // the unturned box, in the entity's coordinates
    ZkGePoint3d turnedLo, turnedHi; // the turned box, in the entity's coordinates
    ZkGeVector3d axis[3];           // the turned axes (entity coordinates)
    ZkGePoint3d p;                  // the origin carried by the turned frame
    double height() const { return hi.z - lo.z; }
};
// Fills t from the entity's box and the three rotations (each only when not 0 within 1e-8).
// The origin in the entity's coordinates is P; turnC, when given, turns with the box and is the
// turned frame's own origin, so that p is turnC + P carried by the turned axes.
Zkad::ErrorStatus tevbTurnExtents(const TevOrientedBox& box, const ZkGePoint3d& origin,
                                  double xRotation, double yRotation, double zRotation,
                                  TevbTurnedExtents& t, ZkGeVector3d* turnC = nullptr);

// The reference offset of an anchored entity: for a fitting with takeoff segments, the end of
// the last one that ends in a connection (fitting coordinates); else the origin. hasTakeoff is
// whether the entity is a fitting.
ZkGePoint3d tevbReferenceOffset(const TevDbEntity* entity, bool& hasTakeoff);

// Turns a frame by the rotations about its own current axes: X, then Y, then Z.
void tevbTurnFrame(double xRotation, double yRotation, double zRotation, ZkGeVector3d& x,
                   ZkGeVector3d& y, ZkGeVector3d& z);

// The placement at an anchor's distance: its origin and X axis; false where there is none.
using TevbPlacedAt = std::function<bool(ZkGePoint3d& origin, ZkGeVector3d& x)>;
// After a distance was re-derived from where the entity was put (point): moves the position's
// distance on until placedAt puts the origin, less across along its X (a flip's shift of the
// origin), where the point less the same lies along the measure curve. The rules measure only
// nearly on an arc (the placement spans an arc where they take the straight width), and not
// where the flips place the entity otherwise than the rules take it (shifted); a straight curve
// without that is left as the rules measured it, and so is a point beyond an end.
void tevbSettleDistance(TevAnchorCurvePosition& position, const ZkDbCurve* measure,
                        const ZkGePoint3d& point, double width, double across, bool shifted,
                        const TevbPlacedAt& placedAt);

// Whether ids holds id (false for no list).
bool tevbHolds(const std::vector<ZkDbObjectId>* ids, const ZkDbObjectId& id);
// The group-transformation test of an evaluation: false when the entity must not be placed now.
// Without useTransformSetLists an entity that counts as transformed is always placed.
bool tevbMayPlaceNow(const TevGeoPlacement& e, ZkDbDatabase* db, bool useTransformSetLists);

// What re-anchoring an entity from a point holds while it works (TevbImpCurveAnchor's
// openRelocation and measureRelocation fill it); finish, or going out of scope, closes the
// reference, deletes a measuring curve made for it and lowers only access it raised.
struct TevbRelocation {
    std::optional<TevWriteUpgrade> upgrade;
    bool deferred = false;
    ZkDbCurve* curve = nullptr;
    ZkDbCurve* measure = nullptr;
    bool deleteMeasure = false;
    bool hasTakeoff = false;
    ZkGePoint3d localOrigin;
    ZkGeVector3d c; // the reference offset, turned with the extents
    TevbTurnedExtents t;

    TevbRelocation() = default;
    TevbRelocation(const TevbRelocation&) = delete;
    TevbRelocation& operator=(const TevbRelocation&) = delete;
    ~TevbRelocation() { finish(); }
    void finish();
};
