/*
 * Implements a plumbing system definition: a flag word with the system's kind and a switch, two
 * fitting style slots, and the inherited member list, which holds further fitting styles by type
 * code and a rise and drop style. The slots are separate fields, so setting one does not touch the
 * member list. Before changing anything, setSlot and setFittingStyleOfType check that a style
 * belongs to this drawing, opens as a fitting style and has the expected type code. Copying and
 * DWG reading take the stored values over without those checks, and audit later examines the
 * slots.
 */
#include "runnel45/definitions/plumbingsystemdef.h"

#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/risedropstyle.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <string>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpPlumbingSystemDef, TevbImpSystemDef,
                    &zkrxCreate<TevbImpPlumbingSystemDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPlumbingSystemDef, TevbDbSystemDef, &TevbDbPlumbingSystemDef::create)
RUNNEL_DEFINE_DICT(TevbDictPlumbingSystemDef, "TEVB_PLUMBINGSYSTEMDEFS", TevbDbPlumbingSystemDef,
                   true)

namespace {

// Both masks apply to flags_: bits 0 to 4 name the kind and bit 5 is the switch, so a change to
// one part has to preserve the other.
constexpr uint32_t kKindBits = 0x1F;
constexpr uint32_t kSwitchBit = 0x20;

bool isMemberTypeCode(uint32_t code) {
    return code == kRunnelFittingType301 || code == kRunnelFittingType303 ||
           code == kRunnelFittingType306;
}

// The type code of the fitting style id names; false when it does not open as one.
bool fittingStyleType(const ZkDbObjectId& id, uint32_t& code) {
    TevbDbSchematicPipeFittingStyle* style = nullptr;
    if (TevbDbSchematicPipeFittingStyle::openAndCast(style, id, ZkDb::kForRead) != Zkad::eOk)
        return false;
    code = style->getTypeCode();
    // The code is copied out before the close, as the style pointer is not to be used afterwards.
    style->close();
    return true;
}

} // namespace

// Flags read from a file may carry several kind bits, so this can be true for more than one bit of
// the same system.
bool TevbImpPlumbingSystemDef::isKind(int bit) const {
    if (bit < 0 || bit > 4) return false;
    return (flags_ & (1u << bit)) != 0;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setKindFlag(int bit) {
    if (bit < 0 || bit > 4) return Zkad::eInvalidInput;
    const uint32_t mask = 1u << bit;
    if (flags_ & mask) return Zkad::eOk;
    // Clears all five kind bits before setting the new one and keeps the switch. With flags 0x22
    // (bit 1 and the switch), bit 3 gives 0x20 | 0x08 = 0x28.
    return setField(flags_, (flags_ & ~kKindBits) | mask);
}

bool TevbImpPlumbingSystemDef::isSwitchSet() const {
    return (flags_ & kSwitchBit) != 0;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setSwitch(bool on) {
    return setField(flags_, on ? (flags_ | kSwitchBit) : (flags_ & ~kSwitchBit));
}

// Both slots accept only styles of type 301; a null id skips the checks and empties the slot. The
// tests run left to right, so the code is compared only after fittingStyleType has filled it in.
Zkad::ErrorStatus TevbImpPlumbingSystemDef::setSlot(ZkDbObjectId& slot, const ZkDbObjectId& id) {
    if (!id.isNull()) {
        uint32_t code = 0;
        if (checkIdOfThisDrawing(id) != Zkad::eOk || !fittingStyleType(id, code) ||
            code != kRunnelFittingType301)
            return Zkad::eInvalidInput;
    }
    // Comes after the id checks, so an unsuitable id is reported as invalid input even when the
    // object is not open for writing.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    slot = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::getPrimaryFittingStyleId(ZkDbObjectId& out) const {
    out = primaryStyleId_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setPrimaryFittingStyleId(const ZkDbObjectId& id) {
    return setSlot(primaryStyleId_, id);
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::getSecondaryFittingStyleId(ZkDbObjectId& out) const {
    out = secondaryStyleId_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setSecondaryFittingStyleId(const ZkDbObjectId& id) {
    return setSlot(secondaryStyleId_, id);
}

// Replaces whatever fitting styles of this type the system has. With members A (301) and B (303),
// passing C for type 303 removes B and adds C, and passing null just removes B. A is kept in both
// cases.
Zkad::ErrorStatus TevbImpPlumbingSystemDef::setFittingStyleOfType(uint32_t typeCode,
                                                                  const ZkDbObjectId& id) {
    if (!isMemberTypeCode(typeCode)) return Zkad::eInvalidInput;
    if (!id.isNull()) {
        // A style of another drawing is refused before anything is removed.
        uint32_t code = 0;
        if (checkIdOfThisDrawing(id) != Zkad::eOk || !fittingStyleType(id, code) ||
            code != typeCode)
            return Zkad::eInvalidInput;
    }
    // Works from a separate list because removeMember changes the member list during the loop. If
    // id is already a member it is removed here too and added back at the end.
    std::vector<ZkDbObjectId> styles;
    getMembersOfClass(TevbDbSchematicPipeFittingStyle::desc(), styles);
    for (const ZkDbObjectId& member : styles) {
        uint32_t code = 0;
        if (fittingStyleType(member, code) && code == typeCode) {
            Zkad::ErrorStatus es = removeMember(member);
            if (es != Zkad::eOk) return es;
        }
    }
    return id.isNull() ? Zkad::eOk : addMemberId(id);
}

// Answers the first member with this type code, in member order. When there is none, the status is
// still eOk and out is null, so callers must test the id and not just the status.
Zkad::ErrorStatus TevbImpPlumbingSystemDef::getFittingStyleOfType(uint32_t typeCode,
                                                                  ZkDbObjectId& out) const {
    if (!isMemberTypeCode(typeCode)) return Zkad::eInvalidInput;
    out = ZkDbObjectId();
    const int32_t count = getMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        const ZkDbObjectId member = getMemberAt(i);
        uint32_t code = 0;
        // Members that do not open as fitting styles, such as the rise and drop style, are passed
        // over.
        if (fittingStyleType(member, code) && code == typeCode) {
            out = member;
            break;
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpSystemDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpPlumbingSystemDef::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ = src->flags_;
    primaryStyleId_ = src->primaryStyleId_;
    secondaryStyleId_ = src->secondaryStyleId_;
    return Zkad::eOk;
}

// The same condition governs the slots in both directions, which keeps reader and writer agreed on
// the layout. Where it does not hold, only the flags are filed and a read leaves the slots as they
// were.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpPlumbingSystemDef::walkDwg(Self& self, Io& io) {
    io.uint32(self.flags_);
    if (io.above(39)) {
        io.hardPointer(self.primaryStyleId_);
        io.hardPointer(self.secondaryStyleId_);
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpSystemDef>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpSystemDef>(this, filer);
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevbImpSystemDef>(this, desc(), filer,
                                            [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                                                switch (item.groupCode) {
                                                case 90:
                                                    // Stored as read: a file may carry several kind
                                                    // bits.
                                                    flags_ = static_cast<uint32_t>(item.integer);
                                                    return Zkad::eOk;
                                                case 340:
                                                    // The setter's status is not passed on: an id that
                                                    // setSlot refuses leaves the slot as it was, and
                                                    // reading continues with the next group.
                                                    setPrimaryFittingStyleId(item.id);
                                                    return Zkad::eOk;
                                                case 341:
                                                    setSecondaryFittingStyleId(item.id);
                                                    return Zkad::eOk;
                                                default:
                                                    return Zkad::eEndOfObject;
                                                }
                                            });
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpSystemDef>(this, desc(), filer, [&] {
        // All three groups are written even when a slot is null. Their codes must match the cases
        // in dxfInFields, where any other group ends this class's data.
        filer->writeUInt32(90, flags_);
        filer->writeObjectId(340, primaryStyleId_);
        filer->writeObjectId(341, secondaryStyleId_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::audit(TevAuditInfo* info) {
    TevbImpSystemDef::audit(info);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    for (ZkDbObjectId* slot : {&primaryStyleId_, &secondaryStyleId_}) {
        const Zkad::ErrorStatus why =
            tevCheckObjectReference(owner, *slot, TevbDbSchematicPipeFittingStyle::desc(), true);
        if (why == Zkad::eOk) continue;
        // Each bad slot is reported whether or not fixing was asked for; the return value stays
        // eOk, so findings reach the caller through info alone.
        tevAuditReport(info, owner, runnelText(kRunnelFittingStyleName), std::to_string(why));
        // Clearing with a null id bypasses setSlot's checks on the style, so even a broken
        // reference can be removed. The repair is counted only if the slot was really emptied.
        if (info->fixErrors() && setSlot(*slot, ZkDbObjectId()) == Zkad::eOk) info->errorsFixed(1);
    }
    return Zkad::eOk;
}

void TevbImpPlumbingSystemDef::collectReferences(TevReferenceCollector& ids) const {
    TevbImpSystemDef::collectReferences(ids);
    // The slots are not part of the member list, so they have to be reported here in addition to
    // what the base collects.
    if (!primaryStyleId_.isNull()) ids.push_back(primaryStyleId_);
    if (!secondaryStyleId_.isNull()) ids.push_back(secondaryStyleId_);
}

void TevbImpPlumbingSystemDef::addDefaultRiseDropStyle(ZkDbDatabase* db) {
    const ZkDbObjectId id = TevbDictPlumbingRiseDropStyle::getDefaultId(db);
    // A drawing without a default rise and drop style is no error; the system simply gets no such
    // member.
    if (!id.isNull()) addMemberId(id);
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpSystemDef::setObjectDefaults(owner);
    // The test avoids adding the default next to a rise and drop style the system already has. The
    // addition does not depend on the base's status, which is returned at the end.
    if (!hasMemberOfClass(TevbDbPlumbingRiseDropStyle::desc()))
        addDefaultRiseDropStyle(owner ? owner->database() : nullptr);
    return es;
}

Zkad::ErrorStatus TevbImpPlumbingSystemDef::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpSystemDef::setDatabaseDefaults(db);
    addDefaultRiseDropStyle(db);
    return es;
}

#define TEV_OPS_FILE "runnel45/definitions/plumbingsystemdef.ops"
#define TEV_OPS_DB TevbDbPlumbingSystemDef
#define TEV_OPS_IMP TevbImpPlumbingSystemDef
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbPlumbingSystemDef::getClassID(TevClassId& id) const {
    // Parsed on the first successful call and answered from runnelClassId's cache after that.
    return runnelClassId(kRunnelPlumbingSystemDefClassIdString, id);
}
