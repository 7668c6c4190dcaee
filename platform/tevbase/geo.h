#pragma once

#include "tevbase/dbobject.h"
#include "tevbase/impobj.h"
#include "zk/ge/vector.h"

// The geometric entity pair of the base library: a placement (location, normal, rotation about
// the normal) kept by the implementation, and the hooks through which dependants hear about the
// objects they depend on.

// Angle constants: a quarter, a half and a full turn, in radians.
constexpr double kTevQuarterTurn = 1.57079632679489661923;
constexpr double kTevHalfTurn = 3.14159265358979323846;
constexpr double kTevFullTurn = 6.28318530717958647692;

// The angles of annotation marks along a path, in radians, each relative to the path's
// direction:
// - kTevTickVectorAngle: a tick mark drawn from a line block of unit length as the vector
//   (1, 1), that is at an eighth of a turn (with scale the square root of 2);
// - kTevTickForwardAngle and kTevTickBackAngle: the slants of the first and the last tick
//   groups of a new style, an eighth of a turn one way and three eighths the other, so that
//   the groups read apart;
// - kTevTickFlipAngle: added to a tick's angle on a path drawn against its direction (a half
//   turn keeps the mark on the same side);
// - kTevHopFlipLow, kTevHopFlipHigh: a hop whose reference direction lies above the first and
//   at most the second angle is turned round, so that all hops bulge to one side.
constexpr double kTevTickVectorAngle = 0.78539816339744830962;
constexpr double kTevTickForwardAngle = 0.78539816339744830962;
constexpr double kTevTickBackAngle = 2.35619449019234492885;
constexpr double kTevTickFlipAngle = kTevHalfTurn;
constexpr double kTevHopFlipLow = kTevQuarterTurn;
constexpr double kTevHopFlipHigh = 3.0 * kTevQuarterTurn;

// Between the plane and space: z 0 going up, z dropped coming down.
inline ZkGePoint3d tevPoint3dFrom2d(const ZkGePoint2d& p) {
    return ZkGePoint3d(p.x, p.y, 0.0);
}
inline ZkGeVector3d tevVector3dFrom2d(const ZkGeVector2d& v) {
    return ZkGeVector3d(v.x, v.y, 0.0);
}
inline ZkGePoint2d tevPoint2dFrom3d(const ZkGePoint3d& p) {
    return ZkGePoint2d(p.x, p.y);
}
inline ZkGeVector2d tevVector2dFrom3d(const ZkGeVector3d& v) {
    return ZkGeVector2d(v.x, v.y);
}
inline double tevDegreesToRadians(double degrees) {
    return degrees * (kTevHalfTurn / 180.0);
}
inline double tevRadiansToDegrees(double radians) {
    return radians * (180.0 / kTevHalfTurn);
}

class TevImpGeo : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpGeo);

public:
    TevImpGeo() = default;

    // The placement's point and rotation; a kind that works them out from its own data (a
    // connection point, a profile's rotation) answers its own.
    virtual ZkGePoint3d location() const { return location_; }
    const ZkGeVector3d& normal() const { return normal_; }
    virtual double rotation() const { return rotation_; }
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& p) { return setField(location_, p); }
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& n) { return setField(normal_, n); }
    Zkad::ErrorStatus setRotation(double r) { return setField(rotation_, r); }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();

private:
    ZkGePoint3d location_;
    ZkGeVector3d normal_{0.0, 0.0, 1.0};
    double rotation_ = 0.0;
};

class TevDbGeo : public TevDbEntity {
    ZK_RX_DECLARE_MEMBERS(TevDbGeo);

public:
    TevDbGeo() = default;
    explicit TevDbGeo(int noImplementation) : TevDbEntity(noImplementation) {}

    // The placement; the origin and +z for an object without a readable TevImpGeo.
    ZkGePoint3d location() const;
    ZkGeVector3d normal() const;
    // The implementation's rotation; a kind whose database class forwards its own overrides it.
    virtual double rotation() const;

    // The update hook: what change propagation calls on a dependant it opened for write. Runs
    // dependencyChanged and answers 0.
    virtual Zkad::ErrorStatus update();
    // What a dependant does when an object it depends on changed: nothing here.
    virtual void dependencyChanged() {}
    // The owner-erased hook: an object this one depends on was erased (erasing true) or came
    // back. Here the object follows an erase and answers the erase's status in result (0 when
    // nothing was done, as under the host's undo or redo, which restores each object from its
    // own kept state); it must be open for write.
    virtual void ownerErased(ZkDbObject* owner, bool erasing, Zkad::ErrorStatus& result);
};

// The setter pattern's two notices. tevMarkModified comes before a changed value is stored:
// false when the owner is not open for write. tevNotifyChanged follows it when solver or
// dependants read the value: the message objects that listen to the owner hear code 3 at once.
bool tevMarkModified(TevImpObj* imp);
void tevNotifyChanged(TevImpObj* imp);
// The database object an implementation object belongs to; null for a free-standing one.
ZkDbObject* tevImpDbObject(const TevImpObj* imp);
