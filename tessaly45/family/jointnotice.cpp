/*
 * Passes a member's change on to the members joined to it. The installed notice looks up the
 * referrers of the changed object, keeps those whose kind names it at an end, and notifies each
 * while it is open for write. A notified member marks itself modified through
 * tevbFollowJoinedMember, and a shared set of ids stops the chain from running in circles.
 */
#include "tessaly45/family/jointnotice.h"

#include "tessaly45/family/memberkind.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbobject.h"
#include "tevbase/notices.h"
#include "zk/db/object.h"
#include "zk/db/referrers.h"

#include <set>
#include <vector>

namespace {

// Whether the member's kind names the object at one of the member's ends.
bool isJoinedTo(const ZkDbObject& member, const ZkDbObjectId& object) {
    ZkDbObjectId first, second;
    if (!tevbMemberKindOf(member).endConnections(member, first, second)) return false;
    // An end may be null, so without the null test a null object would match an empty end.
    return !object.isNull() && (first == object || second == object);
}

} // namespace

void tevbNoticeJoinedMembers(const ZkDbObject* obj) {
    // Only members keep joints to members.
    if (!TevbDbBuildingServiceMember::cast(obj) || obj->isErased() || obj->objectId().isNull())
        return;
    // A member that follows is changed in turn and tells its own referrers; one already telling
    // is not told again.
    static std::set<ZkDbObjectId> telling;
    const ZkDbObjectId id = obj->objectId();
    std::vector<ZkDbObjectId> referrers;
    if (zkdbFindReferringObjects(id, referrers) != Zkad::eOk || referrers.empty()) return;
    // Say A and B are joined and A changes: B is told, and B's own notice may change A again. A is
    // still in the set then, so its second notice stops here.
    if (!telling.insert(id).second) return;
    ZkDbObject* sender = nullptr;
    if (zkdbOpenObject(sender, id, ZkDb::kForRead) == Zkad::eOk) {
        for (const ZkDbObjectId& referrer : referrers) {
            ZkDbObject* member = nullptr;
            if (zkdbOpenObject(member, referrer, ZkDb::kForRead) != Zkad::eOk) continue;
            // The joint is tested on a read open, so an object that refers to id for another
            // reason is never opened for write.
            const bool joined = isJoinedTo(*member, id);
            member->close();
            if (!joined || zkdbOpenObject(member, referrer, ZkDb::kForWrite) != Zkad::eOk) continue;
            if (auto* entity = TevDbEntity::cast(member))
                entity->notifyRelated(sender, kTevNoticeChanged, 0);
            else if (auto* plain = TevDbObject::cast(member))
                plain->notifyRelated(sender, kTevNoticeChanged, 0);
            member->close();
        }
        sender->close();
    }
    // Every path after the insert must reach this line: the set is static, and an id left in it
    // would never be told about again.
    telling.erase(id);
}

void tevbInstallJoinedMemberNotice() {
    tevbAddModifiedObjectNotice(&tevbNoticeJoinedMembers);
}

void tevbRemoveJoinedMemberNotice() {
    tevbRemoveModifiedObjectNotice(&tevbNoticeJoinedMembers);
}

bool tevbFollowJoinedMember(ZkDbObject& member, const ZkDbObject* sender, int kind) {
    if (kind != kTevNoticeChanged || !sender || !member.isWriteEnabled()) return false;
    if (!isJoinedTo(member, sender->objectId())) return false;
    member.recordModified();
    return true;
}
