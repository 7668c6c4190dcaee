#pragma once

#include "tessaly45/family/familyshell.h"
#include "tessaly45/flex/multisegment.h"
#include "zk/db/entity.h"

// The database shell of the multi-segment families' members (flexible runs, custom fittings):
// the family member's, and the properties taken from another entity.
template <class Self, class Imp>
class TevbChainFamilyDb : public TevbFamilyMemberDb<Self, TevbDbMultiSegment, Imp> {
public:
    using TevbFamilyMemberDb<Self, TevbDbMultiSegment, Imp>::TevbFamilyMemberDb;
    // Takes over the other entity's layer, colour and linetype. Needs write access.
    Zkad::ErrorStatus setPropertiesFromEntity(const ZkDbEntity* other) {
        if (!other) return Zkad::eNullObjectPointer;
        if (!this->isWriteEnabled()) return Zkad::eWasNotOpen;
        this->setLayer(other->layer());
        this->setColorIndex(other->colorIndex());
        this->setLinetype(other->linetype());
        return Zkad::eOk;
    }
};
