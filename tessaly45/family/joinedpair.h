#pragma once

#include "tessaly45/family/memberkind.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>
#include <vector>

class TevAuditInfo;
class TevDwgReader;
class TevDwgWriter;
class TevImpObj;
class ZkDbDatabase;
class ZkDbDxfFiler;
class ZkDbObject;
struct ZkDbDxfItem;

// The DXF groups a joint is filed under: the joined flag, the two members, their connector
// indices.
struct TevbJoinCodes {
    int joined;
    int first;
    int second;
    int firstIndex;
    int secondIndex;
};
// The groups of a part placed between two members and of a schematic line.
inline constexpr TevbJoinCodes kTevbJoinCodes{63, 343, 344, 90, 91};

// What a member's deep check asks of its joint.
enum class TevbJointCheck {
    // Nothing (fittings): the repair nulls the bad members of an owner that is an entity, and
    // passes over any other owner.
    kNone,
    // An owner that is an entity (parts): eReferenceInvalid for any other; the repair nulls the
    // bad members.
    kOwner,
    // An owner that is an entity and members that are entities of its drawing (straight runs,
    // multi-segment chains, schematic lines): eReferenceInvalid otherwise; the repair nulls the
    // bad members (eReferenceInvalid for another owner).
    kMembers,
};

// The joint of a member to the members at its two ends: a part placed between two members (a
// fitting, a multi-view part), a schematic line, a straight run, a multi-segment chain. It keeps
// the two joined members, the connector index on each and whether the member is joined, and
// files, checks and sets it the one way they all do; what a change marks besides stays the
// member's own (the setters' callbacks).
class TevbJoinedPair {
public:
    bool isJoined() const { return joined_; }
    void setJoined(bool on) { joined_ = on; }
    // Whether either member is set.
    bool hasMember() const { return !first_.isNull() || !second_.isNull(); }
    // Whether the flag is set and id (not null) is the member at either end.
    bool isJoinedTo(const ZkDbObjectId& id) const {
        return joined_ && !id.isNull() && (id == first_ || id == second_);
    }

    const ZkDbObjectId& firstId() const { return first_; }
    const ZkDbObjectId& secondId() const { return second_; }
    uint32_t firstIndex() const { return firstIndex_; }
    uint32_t secondIndex() const { return secondIndex_; }
    void getFirst(ZkDbObjectId& id, uint32_t& index) const {
        id = first_;
        index = firstIndex_;
    }
    void getSecond(ZkDbObjectId& id, uint32_t& index) const {
        id = second_;
        index = secondIndex_;
    }
    // Both members, first first, while the flag is set; false (the ids untouched) otherwise.
    bool getJoinedEnds(ZkDbObjectId& first, ZkDbObjectId& second) const {
        if (!joined_) return false;
        first = first_;
        second = second_;
        return true;
    }
    void setFirst(const ZkDbObjectId& id, uint32_t index) {
        first_ = id;
        firstIndex_ = index;
    }
    void setSecond(const ZkDbObjectId& id, uint32_t index) {
        second_ = id;
        secondIndex_ = index;
    }
    // Forgets both members, their indices and the flag.
    void clear() { *this = TevbJoinedPair(); }
    // Whether a member of db follows the joint now: a member is set, and the services are not
    // copying db (family/drawingcopy.h).
    bool isToFollow(const ZkDbDatabase* db) const;

    // The flag as a member sets it, imp being the member's implementation: set, it needs a
    // member at either end (3 otherwise) and write access; cleared (write access asked), both
    // members and their indices go and imp's graphics are recorded modified. After a change,
    // changed(on) runs. eWasNotOpen without write access.
    Zkad::ErrorStatus setJoinedFor(TevImpObj& imp, bool on,
                                   const std::function<void(bool)>& changed = nullptr);
    // A member at the first or second end as a member sets it: nothing at all (0, not even the
    // index) when id is the one stored; eWasNotOpen without write access; otherwise imp's
    // graphics are recorded modified, id and index stored and changed run. 0.
    Zkad::ErrorStatus setFirstFor(TevImpObj& imp, const ZkDbObjectId& id, uint32_t index,
                                  const std::function<void()>& changed = nullptr);
    Zkad::ErrorStatus setSecondFor(TevImpObj& imp, const ZkDbObjectId& id, uint32_t index,
                                   const std::function<void()>& changed = nullptr);

    // DWG: Bool joined, hard pointers to both members, UInt32 their indices; a copy or
    // deep-clone filer writes an unjoined pair.
    void dwgIn(TevDwgReader& io);
    void dwgOut(TevDwgWriter& io) const;
    // The one of the two an owner's filing walk takes (its item stream reads or writes).
    void walk(TevDwgReader& io) { dwgIn(io); }
    void walk(TevDwgWriter& io) const { dwgOut(io); }
    // DXF: the joined flag (1 or 0), the members, their indices, in that order, under codes.
    void dxfOut(ZkDbDxfFiler* filer, const TevbJoinCodes& codes = kTevbJoinCodes) const;
    // Takes one of those groups; false for any other.
    bool dxfIn(const ZkDbDxfItem& item, const TevbJoinCodes& codes = kTevbJoinCodes);

    // Both members, first first.
    void collectReferences(std::vector<ZkDbObjectId>& ids) const;
    // The audit of an owner that is an entity: each member set that is no entity of the drawing
    // is reported (the bad-joined-member text with the check's status); when the audit fixes
    // and imp opens for write, beforeFix runs, the member is nulled (its connector index stays)
    // and the fix counted. With quietErased an erased member is nulled the same way, but neither
    // reported nor counted.
    void audit(TevAuditInfo* info, const ZkDbObject* owner, TevImpObj& imp,
               const std::function<void()>& beforeFix, bool quietErased = false);
    // The deep check's repair: nulls each member set that is no entity, counting it in fixes;
    // eWasNotOpen when one is found while imp is not open for write.
    Zkad::ErrorStatus clearBadMembers(TevImpObj& imp, const ZkDbObject* owner, int& fixes);
    // The deep checks of a member that must be an entity (tevbValidateJoinedIds and
    // tevbRepairJoinedIds, member/joinedrefs.h): eReferenceInvalid for another owner, then each
    // member set is checked, or cleared as above.
    Zkad::ErrorStatus validateMembers(const ZkDbObject* owner) const;
    Zkad::ErrorStatus repairMembers(TevImpObj& imp, const ZkDbObject* owner, int& fixes);
    // The deep check and the deep repair as check asks them (TevbJointCheck).
    Zkad::ErrorStatus checkDeep(const ZkDbObject* owner, TevbJointCheck check) const;
    Zkad::ErrorStatus repairDeep(TevImpObj& imp, const ZkDbObject* owner, TevbJointCheck check,
                                 int& fixes);

private:
    ZkDbObjectId first_;
    ZkDbObjectId second_;
    bool joined_ = false;
    uint32_t firstIndex_ = 0;
    uint32_t secondIndex_ = 0;
};

// A member that holds a joined pair (straight runs, fittings, multi-segment chains, parts,
// schematic lines), standing between the kind's member implementation Base and its class: the
// pair, and the member's two checks over it. The check is the member's (Base's); a deep one then
// asks of the joint what kCheck says. The counting form checks as the plain one does when not
// deep; deep, it takes the member's check without the joint's and then the repair of kCheck,
// counting each member it nulls in fixes.
template <class Base, TevbJointCheck kCheck> class TevbJoinedMemberImp : public Base {
public:
    using Base::Base;

    const TevbJoinedPair& joints() const { return joints_; }

    Zkad::ErrorStatus validate(bool deep) const override {
        const Zkad::ErrorStatus es = Base::validate(deep);
        if (es != Zkad::eOk || !deep) return es;
        return joints_.checkDeep(this->ownerObject(), kCheck);
    }
    Zkad::ErrorStatus validate(int& fixes, bool deep) {
        if (!deep) return validate(false);
        const Zkad::ErrorStatus es = Base::validate(true);
        if (es != Zkad::eOk) return es;
        return joints_.repairDeep(*this, this->ownerObject(), kCheck, fixes);
    }

protected:
    TevbJoinedPair joints_;
};

// The joined ends a member kind answers (family/memberkind.h, endConnections) for member when
// it is a Db whose implementation is a joined member: its two members while it is joined; false
// for another object or a member joined to nothing.
template <class Db>
bool tevbJoinedEndsOf(const ZkDbObject& member, ZkDbObjectId& first, ZkDbObjectId& second) {
    const auto* db = Db::cast(&member);
    const auto* imp = db ? db->getImpForRead() : nullptr;
    return imp && imp->joints().getJoinedEnds(first, second);
}

// The member kind (family/memberkind.h) of a family whose members are Db joined members: its
// body family kFamily, a member's coordinate system (tevbCoordSystemOf) and its joined ends
// (tevbJoinedEndsOf). The family's kind derives from it for what else it answers.
template <class Db, TevbMemberFamily kFamily> class TevbJoinedMemberKind : public TevbMemberKind {
public:
    TevbMemberFamily bodyFamily() const override { return kFamily; }
    ZkGeMatrix3d coordSystem(const ZkDbObject& member) const override {
        return tevbCoordSystemOf<Db>(member);
    }
    bool endConnections(const ZkDbObject& member, ZkDbObjectId& first,
                        ZkDbObjectId& second) const override {
        return tevbJoinedEndsOf<Db>(member, first, second);
    }
};
