#pragma once

#include "tessaly45/definitions/dictrecord.h"

#include <vector>

// A dictionary record that also holds an ordered list of member ids: the base of system,
// voltage and category definitions and of circuits.
class TevbImpCollectionDef : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpCollectionDef);

public:
    static ZkRxObject* create();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version word, the member ids as hard pointers. DXF: 100 "TevbImpCollectionDef", 170,
    // one 341 per member.
    TEV_DECLARE_FILING();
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

class TevbDbCollectionDef
    : public TevDbShell<TevbDbCollectionDef, TevbDbDictRecord, TevbImpCollectionDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCollectionDef);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "tessaly45/definitions/collectiondef.ops"
#include "tevbase/opsdb.inc"
};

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
