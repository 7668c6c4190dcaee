#pragma once

// Flexible members (in no drawing) made from curves, and the segment ends of what their edits
// hand back, for the tests of a member's curve edits.

#include "tessaly45/flex/multisegment.h"
#include "zk/ge/curve3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace multisegmentchains {

// A member (in no drawing) from curves written in order, each about the up direction.
inline std::unique_ptr<TevbDbMultiSegment> chainOf(std::vector<std::unique_ptr<ZkGeCurve3d>> curves,
                                                   const ZkGeVector3d& up = ZkGeVector3d::kZAxis) {
    auto member = std::make_unique<TevbDbMultiSegment>();
    for (size_t i = 0; i < curves.size(); ++i)
        EXPECT_EQ(member->setSegmentCurve(curves[i], up, int32_t(i)), Zkad::eOk);
    return member;
}

// The segment ends of a copy handed back by an edit; none where the copy is not a member.
inline std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> endsOf(const ZkDbCurve& copy) {
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> out;
    const auto* member = TevbDbMultiSegment::cast(&copy);
    if (!member) return out;
    for (int32_t i = 0; i < member->getImpForRead()->getSegmentCount(); ++i) {
        std::unique_ptr<ZkDbCurve> c = member->getSegmentCurve(i);
        ZkGePoint3d a, b;
        c->getStartPoint(a);
        c->getEndPoint(b);
        out.emplace_back(a, b);
    }
    return out;
}

} // namespace multisegmentchains
