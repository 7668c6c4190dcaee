#pragma once

#include "tessaly45/family/joinedpair.h"

class TevbDbMvPartBase;

// The multi-view parts' member kind (registered for TevbDbMvPartBase): placement, joint,
// view-block bodies and lifted extents for the body walks, the view-block body cut out of what a
// part depends on (first query), and the view blocks a part shows. Open so that a family whose
// parts answer more (schematic symbols) extends it: the kind nearest an object's class answers.
class TevbPartKind : public TevbJoinedMemberKind<TevbDbMvPartBase, TevbMemberFamily::kPart> {
public:
    Zkad::ErrorStatus addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                     const ZkGeMatrix3d& transform,
                                     ZkDbDatabase* db) const override;
    Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) const override;
    Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                Facetmodeler::Body& body) const override;
    Zkad::ErrorStatus extents(const ZkDbObject& member, ZkGeBoundBlock3d& box) const override;
    Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body, bool second) const override;
    Zkad::ErrorStatus viewBlocks(const ZkDbObject& object, const ZkGeMatrix3d& placement,
                                 const TevDrawContext* context,
                                 std::vector<ZkDbObjectId>& blocks) const override;
};
