#include "tessaly45/family/joinedpair.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/member/filedgraphics.h"
#include "tessaly45/member/joinedrefs.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/impobj.h"
#include "tevbase/objectcheck.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dxffiler.h"

#include <string>

namespace {
// "The joined member is not an entity of the drawing", with the check's status after it.
constexpr int kTextBadJoinedMember = 226;
} // namespace

void TevbJoinedPair::dwgIn(TevDwgReader& io) {
    tevDwgInJoin(io, joined_, first_, second_, firstIndex_, secondIndex_);
}

void TevbJoinedPair::dwgOut(TevDwgWriter& io) const {
    tevDwgOutJoin(io, joined_, first_, second_, firstIndex_, secondIndex_);
}

void TevbJoinedPair::dxfOut(ZkDbDxfFiler* filer) const {
    filer->writeUInt16(63, joined_ ? 1 : 0);
    filer->writeObjectId(343, first_);
    filer->writeObjectId(344, second_);
    filer->writeUInt32(90, firstIndex_);
    filer->writeUInt32(91, secondIndex_);
}

bool TevbJoinedPair::dxfIn(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 63:
        joined_ = item.integer == 1;
        return true;
    case 90:
        firstIndex_ = static_cast<uint32_t>(item.integer);
        return true;
    case 91:
        secondIndex_ = static_cast<uint32_t>(item.integer);
        return true;
    case 343:
        first_ = item.id;
        return true;
    case 344:
        second_ = item.id;
        return true;
    default:
        return false;
    }
}

void TevbJoinedPair::collectReferences(std::vector<ZkDbObjectId>& ids) const {
    ids.push_back(first_);
    ids.push_back(second_);
}

void TevbJoinedPair::audit(TevAuditInfo* info, const ZkDbObject* owner, TevImpObj& imp,
                           const std::function<void()>& beforeFix) {
    for (ZkDbObjectId* id : {&first_, &second_}) {
        if (id->isNull()) continue;
        const Zkad::ErrorStatus why = tevCheckEntityReference(owner, *id, nullptr, true);
        if (why == Zkad::eOk) continue;
        tevAuditReport(info, owner, tevLoadString(tevbResourceModule(), kTextBadJoinedMember),
                       std::to_string(why));
        if (info->fixErrors() && imp.assertWriteEnabled()) {
            if (beforeFix) beforeFix();
            *id = ZkDbObjectId();
            info->errorsFixed(1);
        }
    }
}

Zkad::ErrorStatus TevbJoinedPair::clearBadMembers(TevImpObj& imp, const ZkDbObject* owner,
                                                  int& fixes) {
    return tevbClearBadJoinedIds(imp, owner, {&first_, &second_}, fixes);
}
