// Runs take part in the interference bodies of member lists (tessaly45/geometry/interference.h):
// a run's solid, grown in the outer-thickness mode by its insulation.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/interference.h"
#include "tessaly45/run/segment.h"
#include "zk/db/object.h"

namespace {

constexpr int kOuterThicknessMode = 3;

Zkad::ErrorStatus runSolid(const ZkDbObjectId& id, int mode, TevbAcisBody*& solid) {
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    if (!run) return run.openStatus();
    // A negative thickness counts as none.
    if (mode == kOuterThicknessMode && run->getInsulationThickness() > kTevbTolerance)
        return run->getInsulationSolid(solid);
    return run->getSolid(solid);
}

const bool kRegistered = (tevbRegisterMemberSolidBuilder(&TevbDbSegment::desc, &runSolid), true);

} // namespace
