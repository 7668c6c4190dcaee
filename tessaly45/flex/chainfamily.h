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

// The runtime classes of a multi-segment family F (the member and its style with their
// implementations, on the multi-segment classes) and its style dictionary
// "TEVB_<TYPE_WORD>_STYLES", matching their rows in the module's class list.
#define TEVB_DEFINE_CHAIN_FAMILY_CLASSES(F, TYPE_WORD)                                             \
    TEV_RX_DEFINE_FILED(TevbImp##F, TevbImpMultiSegment, &TevbImp##F::create)                      \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F, TevbDbMultiSegment, &TevbDb##F::create)                    \
    TEV_RX_DEFINE_FILED(TevbImp##F##Style, TevbImpMultiSegmentStyle, &TevbImp##F##Style::create)   \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##Style, TevbDbMultiSegmentStyle, &TevbDb##F##Style::create) \
    TEVB_DEFINE_DICT(TevbDict##F##Style, "TEVB_" TYPE_WORD "_STYLES", TevbDb##F##Style, true)
