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
    // 0 in every case; an absent id changes nothing.
    Zkad::ErrorStatus removeMember(const ZkDbObjectId& id);
    Zkad::ErrorStatus removeAllMembers();
    int32_t getMemberCount() const { return static_cast<int32_t>(members_.size()); }
    // The null id outside 0 ... count - 1.
    ZkDbObjectId getMemberAt(int32_t index) const;
    // Appends the members that open as a kind of cls, in list order.
    Zkad::ErrorStatus getMembersOfClass(const ZkRxClass* cls, std::vector<ZkDbObjectId>& out) const;

private:
    std::vector<ZkDbObjectId> members_;
};

class TevbDbCollectionDef : public TevbDbDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbDbCollectionDef);

public:
    static ZkRxObject* create();
    TevbDbCollectionDef();
    explicit TevbDbCollectionDef(int noImplementation) : TevbDbDictRecord(noImplementation) {}

    static Zkad::ErrorStatus openAndCast(TevbDbCollectionDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbCollectionDef*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TevbImpCollectionDef* impObjectForWrite() { return impForWrite<TevbImpCollectionDef>(); }
    const TevbImpCollectionDef* impObjectForRead() const {
        return impForRead<TevbImpCollectionDef>();
    }

    TEVB_DECLARE_DB_LEVEL();

    Zkad::ErrorStatus addMember(const ZkDbObjectId& id);
    Zkad::ErrorStatus removeMember(const ZkDbObjectId& id);
    Zkad::ErrorStatus removeAllMembers();
    int32_t getMemberCount() const;
    ZkDbObjectId getMemberAt(int32_t index) const;
    Zkad::ErrorStatus getMembersOfClass(const ZkRxClass* cls, std::vector<ZkDbObjectId>& out);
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
