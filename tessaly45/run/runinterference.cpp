// Runs take part in the interference bodies of member lists (tessaly45/geometry/interference.h):
// a run's solid, grown in the outer-thickness mode by its insulation.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/interference.h"
#include "tessaly45/run/segment.h"
#include "zk/db/object.h"

#include <memory>

namespace {

constexpr int kOuterThicknessMode = 3;

Zkad::ErrorStatus runSolid(const ZkDbObjectId& id, int mode, TevbAcisBody*& solid) {
    // The run's solids come from its body cache, which it keeps while open for write.
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    if (!run) return run.openStatus();
    auto held = std::make_unique<TevbAcisBody>();
    TevbAcisBody* target = held.get();
    // A negative thickness counts as none.
    const Zkad::ErrorStatus es =
        mode == kOuterThicknessMode && run->getInsulationThickness() > kTevbTolerance
            ? run->getInsulationSolid(target)
            : run->getSolid(target);
    if (es != Zkad::eOk) return es;
    solid = held.release();
    return Zkad::eOk;
}

const bool kRegistered = (tevbRegisterMemberSolidBuilder(&TevbDbSegment::desc, &runSolid), true);

} // namespace
