#include "tessaly45/space/locationfinders.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"
#include "zk/rx/dictionary.h"

#include <algorithm>

namespace {

// Steps of the space test shared by both finders: the height of point above the space's base
// plane, accepted when it lies inside or on the space's boundary and no nearer base plane below
// the point is known yet (best not negative). Sets best on acceptance.
bool acceptPointInSpace(const TevbDbESpace& space, const ZkGePoint3d& point, double& best) {
    const TevbImpESpace* imp = space.getImpForRead();
    if (!imp) return false;
    const ZkGeMatrix3d toWorld = imp->coordSystem();
    ZkGeMatrix3d toSpace;
    if (!toWorld.inverse(toSpace)) return false;
    ZkGePoint3d local = point;
    local.transformBy(toSpace);
    const double z = local.z;
    // The height comes out of a transform of world coordinates: its rounding grows with their
    // size, so the tolerance does too (a point on the floor of a tilted space far out is on it).
    const double tol = std::max(kTevbSpaceTolerance, zkgePointTolAt(point, toWorld.getCsOrigin()));
    if (z < -tol) return false;
    if (best > -tol && z > best - tol) return false;
    const TevSegmentProfile* profile = imp->getProfile();
    if (!profile) return false;
    const int where = profile->contains(ZkGePoint2d(local.x, local.y));
    if (where != 0 && where != 2) return false;
    best = z;
    return true;
}

// The space test (acceptPointInSpace) on the space of the id, opened for read; false when it
// does not open.
bool spaceAccepts(const ZkDbObjectId& id, const ZkGePoint3d& point, double& best) {
    TevbDbESpace* space = nullptr;
    if (TevbDbESpace::openAndCast(space, id, ZkDb::kForRead) != Zkad::eOk) return false;
    const bool found = acceptPointInSpace(*space, point, best);
    space->close();
    return found;
}

} // namespace

ZkRxClass* TevbPropertyDefLocationFinderTevbDbESpace::getObjectClass() const {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbESpace"));
}

bool TevbPropertyDefLocationFinderTevbDbESpace::findLocation(const ZkDbObjectId& id,
                                                             const ZkGePoint3d& point,
                                                             double& bestHeight) const {
    return spaceAccepts(id, point, bestHeight);
}

ZkRxClass* TevbPropertyDefLocationFinderTevbDbEZone::getObjectClass() const {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbEZone"));
}

bool TevbPropertyDefLocationFinderTevbDbEZone::findLocation(const ZkDbObjectId& id,
                                                            const ZkGePoint3d& point,
                                                            double& bestHeight) const {
    TevbDbEZone* zone = nullptr;
    if (TevbDbEZone::openAndCast(zone, id, ZkDb::kForRead) != Zkad::eOk) return false;
    bool found = false;
    for (const ZkDbObjectId& member : zone->getMemberIds()) {
        if (spaceAccepts(member, point, bestHeight)) found = true;
    }
    zone->close();
    return found;
}
