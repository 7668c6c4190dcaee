#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"

#include <vector>

// A dictionary record that also holds an ordered list of member ids: the base of system,
// voltage and category definitions and of circuits.
class TevbImpCollectionDef : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpCollectionDef);

public:
    // DWG: version word, the member ids as hard pointers. DXF: 100 "TevbImpCollectionDef", 170,
    // one 341 per member.
    TEVB_DECLARE_FILED_LEVEL(30);
    // Reports each member that does not open as a dictionary record and, when fixing, nulls it
    // in place.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;

    // 1 here; the derived definitions check the member's class and call addMemberId.
    virtual Zkad::ErrorStatus addMember(const ZkDbObjectId& id);
    // Appends id unless it is listed already (then nothing changes).
    Zkad::ErrorStatus addMemberId(const ZkDbObjectId& id);
#define TEV_OPS_FILE "tessaly45/definitions/collectiondef.ops"
#include "tevbase/opsimp.inc"
    // Appends the members that open as a kind of cls, in list order.
    Zkad::ErrorStatus getMembersOfClass(const ZkRxClass* cls, std::vector<ZkDbObjectId>& out) const;

private:
    std::vector<ZkDbObjectId> members_;
};

// Its automation class id is the module's string 10.
class TevbDbCollectionDef
    : public TevbWithClassId<
          TevDbShell<TevbDbCollectionDef, TevbDbDictRecord, TevbImpCollectionDef>, 10> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCollectionDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/collectiondef.ops"
#include "tevbase/opsdb.inc"

    // A changed notice (kind 1) from a dictionary record (a member style changed) marks the
    // definition modified, upgrading a read open for it (an object open for write elsewhere, or
    // erased, stays as it is). Every other notice goes to the base.
    void notifyRelated(ZkDbObject* sender, int kind, int flag) override;
};

// A dictionary record that closed changed tells the collection definitions that refer to it
// (categories and system definitions holding a member style), each opened for write in turn.
// A record already telling (a definition holding it in turn changed by the notice) is not told
// again, so a circle of definitions ends. Installed as a modified-object notice by the frame.
void tevbNoticeModifiedDictRecord(const ZkDbObject* obj);

// The drawing's "TEVB_COLLECTIONDEFS" dictionary, which keeps a default entry.
class TevbDictCollectionDef : public TevDict {
    TEV_RX_DECLARE_MEMBERS(TevbDictCollectionDef);

public:
    explicit TevbDictCollectionDef(ZkDbDatabase* db);
    explicit TevbDictCollectionDef(const ZkDbObject* obj);
    using TevDict::getDefaultId;
    // The default entry's id when the drawing has the dictionary, else the null id.
    static ZkDbObjectId getDefaultId(ZkDbDatabase* db);
};
