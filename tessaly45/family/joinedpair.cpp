/*
 * Keeps a member's joint to the members at its two ends: files it, sets it, audits it and repairs
 * it. The setters test their input and ask for write access before they touch a field, then run
 * the owner's callback last, so it sees the new state. The audit and the repairs work on the
 * stored ids in place, while the deep entry points choose how strict to be from the owner's
 * TevbJointCheck.
 */
#include "tessaly45/family/joinedpair.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/family/drawingcopy.h"
#include "tessaly45/member/filedgraphics.h"
#include "tessaly45/member/joinedrefs.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/impobj.h"
#include "tevbase/objectcheck.h"
#include "tevresmgr/strings.h"
#include "zk/db/entity.h"
#include "zk/filer/dxffiler.h"

#include <string>

namespace {
// "The joined member is not an entity of the drawing", with the check's status after it.
constexpr int kTextBadJoinedMember = 226;
} // namespace

bool TevbJoinedPair::isToFollow(const ZkDbDatabase* db) const {
    return hasMember() && !tevbDrawingBeingCopied(db);
}

void TevbJoinedPair::dwgIn(TevDwgReader& io) {
    // Reader and writer pass the same five fields in the same order; a change to one must be made
    // in the other, or filed joints are read back wrongly.
    tevDwgInJoin(io, joined_, first_, second_, firstIndex_, secondIndex_);
}

void TevbJoinedPair::dwgOut(TevDwgWriter& io) const {
    tevDwgOutJoin(io, joined_, first_, second_, firstIndex_, secondIndex_);
}

Zkad::ErrorStatus TevbJoinedPair::setJoinedFor(TevImpObj& imp, bool on,
                                               const std::function<void(bool)>& changed) {
    // This test comes before write access, so switching on an empty pair answers eInvalidInput
    // even when the member is not open for write.
    if (on && !hasMember()) return Zkad::eInvalidInput;
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (on) {
        joined_ = true;
    } else {
        // There is no test of the current flag: switching off a pair that is already off still
        // drops its ids and indices and runs changed(false).
        clear();
        imp.recordGraphicsModified();
    }
    if (changed) changed(on);
    return Zkad::eOk;
}

namespace {
// Both ends are set here, each caller passing its own id and index fields by reference. The joined
// flag is left alone, so setting an end does not by itself make the member joined.
Zkad::ErrorStatus setEnd(TevImpObj& imp, ZkDbObjectId& stored, uint32_t& storedIndex,
                         const ZkDbObjectId& id, uint32_t index,
                         const std::function<void()>& changed) {
    // Comparing ids first lets a repeated call succeed without write access. With id A stored at
    // index 2, a call with A and index 5 leaves 2 in place.
    if (id == stored) return Zkad::eOk;
    if (Zkad::ErrorStatus es = imp.checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    imp.recordGraphicsModified();
    stored = id;
    storedIndex = index;
    if (changed) changed();
    return Zkad::eOk;
}
} // namespace

Zkad::ErrorStatus TevbJoinedPair::setFirstFor(TevImpObj& imp, const ZkDbObjectId& id,
                                              uint32_t index,
                                              const std::function<void()>& changed) {
    return setEnd(imp, first_, firstIndex_, id, index, changed);
}

Zkad::ErrorStatus TevbJoinedPair::setSecondFor(TevImpObj& imp, const ZkDbObjectId& id,
                                               uint32_t index,
                                               const std::function<void()>& changed) {
    return setEnd(imp, second_, secondIndex_, id, index, changed);
}

void TevbJoinedPair::dxfOut(ZkDbDxfFiler* filer, const TevbJoinCodes& codes) const {
    filer->writeUInt16(codes.joined, joined_ ? 1 : 0);
    filer->writeObjectId(codes.first, first_);
    filer->writeObjectId(codes.second, second_);
    filer->writeUInt32(codes.firstIndex, firstIndex_);
    filer->writeUInt32(codes.secondIndex, secondIndex_);
}

// Takes one group per call, so the groups may come in any order. With the default codes, 343 fills
// first_ and answers true, while 70 matches nothing and answers false. The codes must differ from
// one another, since the first match wins. The flag is set by the value 1 alone; 0 or 2 clears it.
bool TevbJoinedPair::dxfIn(const ZkDbDxfItem& item, const TevbJoinCodes& codes) {
    const int code = item.groupCode;
    if (code == codes.joined)
        joined_ = item.integer == 1;
    else if (code == codes.first)
        first_ = item.id;
    else if (code == codes.second)
        second_ = item.id;
    else if (code == codes.firstIndex)
        firstIndex_ = static_cast<uint32_t>(item.integer);
    else if (code == codes.secondIndex)
        secondIndex_ = static_cast<uint32_t>(item.integer);
    else
        return false;
    return true;
}

// Two ids are appended every time, null ones included, so a caller must be ready for null entries.
void TevbJoinedPair::collectReferences(std::vector<ZkDbObjectId>& ids) const {
    ids.push_back(first_);
    ids.push_back(second_);
}

void TevbJoinedPair::audit(TevAuditInfo* info, const ZkDbObject* owner, TevImpObj& imp,
                           const std::function<void()>& beforeFix, bool quietErased) {
    // The loop runs over the addresses of the fields, so that nulling *id below changes the pair
    // itself. Each end is judged separately: one bad end does not cost the other its id.
    for (ZkDbObjectId* id : {&first_, &second_}) {
        if (id->isNull()) continue;
        const Zkad::ErrorStatus why = tevCheckEntityReference(owner, *id, nullptr, true);
        if (why == Zkad::eOk) continue;
        const bool quiet = quietErased && why == Zkad::eWasErased;
        if (!quiet)
            tevAuditReport(info, owner, tevLoadString(tevbResourceModule(), kTextBadJoinedMember),
                           std::to_string(why));
        // Asking fixErrors first keeps an audit that only reports from requesting write access.
        // beforeFix runs once for each id nulled, so twice when both ends are bad.
        if (info->fixErrors() && imp.assertWriteEnabled()) {
            if (beforeFix) beforeFix();
            *id = ZkDbObjectId();
            if (!quiet) info->errorsFixed(1);
        }
    }
}

Zkad::ErrorStatus TevbJoinedPair::clearBadMembers(TevImpObj& imp, const ZkDbObject* owner,
                                                  int& fixes) {
    // The helper gets addresses because it nulls bad ids in place; validateMembers passes plain
    // values, as it only looks.
    return tevbClearBadJoinedIds(imp, owner, {&first_, &second_}, fixes);
}

Zkad::ErrorStatus TevbJoinedPair::validateMembers(const ZkDbObject* owner) const {
    return tevbValidateJoinedIds(owner, {first_, second_});
}

Zkad::ErrorStatus TevbJoinedPair::repairMembers(TevImpObj& imp, const ZkDbObject* owner,
                                                int& fixes) {
    return tevbRepairJoinedIds(imp, owner, {&first_, &second_}, fixes);
}

Zkad::ErrorStatus TevbJoinedPair::checkDeep(const ZkDbObject* owner, TevbJointCheck check) const {
    switch (check) {
    case TevbJointCheck::kNone:
        return Zkad::eOk;
    case TevbJointCheck::kOwner:
        return ZkDbEntity::cast(owner) ? Zkad::eOk : Zkad::eReferenceInvalid;
    case TevbJointCheck::kMembers:
        break;
    }
    // Only kMembers gets here; the owner test is part of validateMembers, so it is not repeated in
    // the switch.
    return validateMembers(owner);
}

Zkad::ErrorStatus TevbJoinedPair::repairDeep(TevImpObj& imp, const ZkDbObject* owner,
                                             TevbJointCheck check, int& fixes) {
    // kMembers goes first because repairMembers tests the owner itself. The other two checks
    // differ only for an owner that is no entity: kNone passes it, kOwner refuses it. For an
    // entity owner both clear bad members, although checkDeep never looks at the members for them.
    if (check == TevbJointCheck::kMembers) return repairMembers(imp, owner, fixes);
    if (!ZkDbEntity::cast(owner))
        return check == TevbJointCheck::kNone ? Zkad::eOk : Zkad::eReferenceInvalid;
    return clearBadMembers(imp, owner, fixes);
}
