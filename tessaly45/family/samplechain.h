#pragma once

#include "tessaly45/member/layerkey.h"
#include "zk/db/object.h"
#include "zk/ge/line3d.h"

#include <memory>

// The sample member a chain style shows itself with (its preview), in no drawing; the caller
// owns it: a new Member with the database defaults of the style's drawing, the style, the layer
// of the member's layer key (none named: the member's type word), and two straight pieces
// (0,0,0)-(30,0,0) and (30,0,0)-(60,30,0) with +Z up, each path handed to
// append(member, path, up) in turn to become the member's next piece.
template <class Member, class Append>
Member* tevbSampleChainMember(const ZkDbObject& style, Append append) {
    auto* member = new Member;
    member->setDatabaseDefaults(style.database());
    member->setStyleId(style.objectId());
    // A style of another drawing than the working one: the layer of the style's drawing.
    tevbApplyLayerKey(member, nullptr, style.database());
    const ZkGePoint3d points[3] = {{0, 0, 0}, {30, 0, 0}, {60, 30, 0}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
        append(*member, path, ZkGeVector3d::kZAxis);
    }
    return member;
}
