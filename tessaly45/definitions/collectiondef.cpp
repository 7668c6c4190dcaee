/*
 * Keeps an ordered list of member ids on top of a dictionary record, carries that list through
 * DWG, DXF, copy, audit and reference collection, and passes on changes of the records it lists.
 * The reading paths put ids into the list as filed, while edits go through addMemberId and
 * removeMember, which guard against duplicates and closed objects. When a dictionary record
 * changes, tevbNoticeModifiedDictRecord looks up what refers to it and calls notifyRelated on each
 * collection definition found, which marks that definition modified. A set of ids shared by nested
 * calls stops that chain from running in a circle.
 */
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/strings.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/notices.h"
#include "tevresmgr/strings.h"
#include "zk/db/referrers.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <set>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpCollectionDef, TevbImpDictRecord, &zkrxCreate<TevbImpCollectionDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbCollectionDef, TevbDbDictRecord, &TevbDbCollectionDef::create)
TEV_RX_DEFINE_TRANSIENT(TevbDictCollectionDef, TevDict)

namespace {
// Number of the module string that the audit hands over as the text for a member that does not
// open as a dictionary record.
constexpr int kAuditBadMemberMessage = 222;
}

// ---------------------------------------------------------------------------------------------
// TevbImpCollectionDef

Zkad::ErrorStatus TevbImpCollectionDef::copyFrom(const ZkRxObject* other) {
    // The base level copy checks the other object and sets src, so src may be used only after that
    // copy has answered eOk.
    const TevbImpCollectionDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    return setField(members_, src->members_);
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpCollectionDef::walkDwg(Self& self, Io& io) {
    // Reading and writing share this one walk, so the item order here is the file layout of the
    // level. The ids go out as hard pointers.
    return io.idList(self.members_, TevIdKind::HardPointer);
}

TEVB_DEFINE_DWG_LEVEL(TevbImpCollectionDef, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpCollectionDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpDictRecord>(
        this, TevbImpCollectionDef::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // Empties the list first, so that reading into a definition that already has members
            // replaces them and does not append to them.
            if (!members_.empty()) {
                if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
                members_.clear();
            }
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                // A group other than 341 belongs to what follows the list, and eEndOfObject says
                // so. The ids are pushed without the checks of addMemberId, so order, null ids and
                // repeated ids come back just as they were filed.
                if (item.groupCode != 341) return Zkad::eEndOfObject;
                if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
                members_.push_back(item.id);
                return Zkad::eOk;
            });
        });
}

Zkad::ErrorStatus TevbImpCollectionDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpDictRecord>(this, TevbImpCollectionDef::desc(), filer,
                                             [&]() -> Zkad::ErrorStatus {
                                                 for (const ZkDbObjectId& id : members_)
                                                     filer->writeObjectId(341, id);
                                                 return filer->filerStatus();
                                             });
}

Zkad::ErrorStatus TevbImpCollectionDef::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    // Members are checked only for a definition that has an owner, and only when there is an audit
    // to report to.
    if (!ownerObject() || !info) return Zkad::eOk;
    // Taken by reference because the repair works on the list's own entry. The list is not
    // shortened, so the positions of the other members stay the same during and after the loop.
    for (ZkDbObjectId& id : members_) {
        const Zkad::ErrorStatus es = tevbRecordOpenStatus<TevbDbDictRecord>(id);
        if (es == Zkad::eOk) continue;
        tevbAuditClearedId(*this, *info, id,
                           tevLoadString(tevbResourceModule(), kAuditBadMemberMessage), es,
                           TevDict::standardName(), false);
    }
    return Zkad::eOk;
}

void TevbImpCollectionDef::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    ids.insert(ids.end(), members_.begin(), members_.end());
}

Zkad::ErrorStatus TevbImpCollectionDef::addMember(const ZkDbObjectId&) {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevbImpCollectionDef::addMemberId(const ZkDbObjectId& id) {
    // Looked up before the write check, so adding an id that is already listed succeeds even on a
    // definition that is open only for read.
    if (std::find(members_.begin(), members_.end(), id) != members_.end()) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Grows in steps of eight: the first add to an empty, unallocated list reserves 8 places, and
    // a ninth add at size 8 and capacity 8 reserves 16.
    if (members_.size() == members_.capacity()) members_.reserve(members_.size() + 8);
    members_.push_back(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCollectionDef::removeMember(const ZkDbObjectId& id) {
    auto it = std::find(members_.begin(), members_.end(), id);
    if (it == members_.end()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Takes out the first match only. The members behind it move down by one, so an index obtained
    // earlier may then name another member.
    members_.erase(it);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCollectionDef::removeAllMembers() {
    if (members_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    members_.clear();
    return Zkad::eOk;
}

int32_t TevbImpCollectionDef::getMemberCount() const {
    return static_cast<int32_t>(members_.size());
}

ZkDbObjectId TevbImpCollectionDef::getMemberAt(int32_t index) const {
    // A negative index, or one equal to the count or above it, gives the null id and no error.
    if (index < 0 || index >= getMemberCount()) return {};
    return members_[index];
}

Zkad::ErrorStatus TevbImpCollectionDef::getMembersOfClass(const ZkRxClass* cls,
                                                          std::vector<ZkDbObjectId>& out) const {
    for (const ZkDbObjectId& id : members_) {
        ZkDbObject* member = nullptr;
        // A member that does not open is passed over, so the result is eOk even when some ids lead
        // nowhere. out is not cleared first.
        if (zkdbOpenObject(member, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (member->isKindOf(cls)) out.push_back(id);
        // Closed before the next one is opened, since a member left open for read would block a
        // later open for write.
        member->close();
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbCollectionDef

// The forwarders of the collection's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/collectiondef.ops"
#define TEV_OPS_DB TevbDbCollectionDef
#define TEV_OPS_IMP TevbImpCollectionDef
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// TevbDictCollectionDef

TevbDictCollectionDef::TevbDictCollectionDef(ZkDbDatabase* db)
    : TevDict(db, "TEVB_COLLECTIONDEFS", TevbDbCollectionDef::desc(), true) {}

TevbDictCollectionDef::TevbDictCollectionDef(const ZkDbObject* obj)
    : TevDict(obj, "TEVB_COLLECTIONDEFS", TevbDbCollectionDef::desc(), true) {}

ZkDbObjectId TevbDictCollectionDef::getDefaultId(ZkDbDatabase* db) {
    TevbDictCollectionDef dict(db);
    if (dict.dictionaryId().isNull()) return {};
    // Named through the base so that the base's member function is called and not the static
    // function of this class.
    return dict.TevDict::getDefaultId();
}

void TevbDbCollectionDef::notifyRelated(ZkDbObject* sender, int kind, int flag) {
    if (kind != kTevNoticeChanged || !TevbDbDictRecord::cast(sender)) {
        TevbDbDictRecord::notifyRelated(sender, kind, flag);
        return;
    }
    if (isErased()) return;
    bool upgraded = false;
    if (!isWriteEnabled()) {
        const Zkad::ErrorStatus es = upgradeOpen();
        // eWasOpenedForWrite means that the object can already be changed, so it counts as success
        // but not as an upgrade made here.
        if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) return;
        upgraded = es == Zkad::eOk;
    }
    recordModified();
    // Goes back to read only when this call did the upgrade, so the caller finds the object in the
    // mode it had opened.
    if (upgraded) downgradeOpen();
}

void tevbNoticeModifiedDictRecord(const ZkDbObject* obj) {
    const TevbDbDictRecord* changed = TevbDbDictRecord::cast(obj);
    if (!changed || changed->isErased() || changed->objectId().isNull()) return;
    // Static, so that nested calls see the ids still being told. With A listed in B and B in A, a
    // change of A enters A, the notice from B enters B, and a further notice for A finds A in the
    // set and returns.
    static std::set<ZkDbObjectId> telling;
    const ZkDbObjectId id = changed->objectId();
    if (!telling.insert(id).second) return;
    std::vector<ZkDbObjectId> referrers;
    TevbDbDictRecord* sender = nullptr;
    if (zkdbFindReferringObjects(id, referrers) == Zkad::eOk && !referrers.empty() &&
        TevbDbDictRecord::openAndCast(sender, id, ZkDb::kForRead) == Zkad::eOk) {
        for (const ZkDbObjectId& referrer : referrers) {
            TevbDbCollectionDef* def = nullptr;
            if (TevbDbCollectionDef::openAndCast(def, referrer, ZkDb::kForWrite) != Zkad::eOk)
                continue;
            def->notifyRelated(sender, kTevNoticeChanged, 0);
            def->close();
        }
        sender->close();
    }
    // Must be reached by every path after the insert. An id left behind in the set would silence
    // all later changes of that record.
    telling.erase(id);
}
