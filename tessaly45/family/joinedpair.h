#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>
#include <vector>

class TevAuditInfo;
class TevDwgReader;
class TevDwgWriter;
class TevImpObj;
class ZkDbDxfFiler;
class ZkDbObject;
struct ZkDbDxfItem;

// The joint of a part placed between two members (a fitting, a multi-view part): the two joined
// members, the connector index on each and whether the part is joined. The record keeps the
// data and files and checks it the one way both parts do; what setting the flag needs and what
// a change marks stay the part's own rules.
class TevbJoinedPair {
public:
    bool isJoined() const { return joined_; }
    void setJoined(bool on) { joined_ = on; }
    // Whether either member is set.
    bool hasMember() const { return !first_.isNull() || !second_.isNull(); }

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

    // DWG: Bool joined, hard pointers to both members, UInt32 their indices; a copy or
    // deep-clone filer writes an unjoined pair.
    void dwgIn(TevDwgReader& io);
    void dwgOut(TevDwgWriter& io) const;
    // The one of the two an owner's filing walk takes (its item stream reads or writes).
    void walk(TevDwgReader& io) { dwgIn(io); }
    void walk(TevDwgWriter& io) const { dwgOut(io); }
    // DXF: 63 joined (1 or 0), 343 and 344 the members, 90 and 91 their indices, in that order.
    void dxfOut(ZkDbDxfFiler* filer) const;
    // Takes one of those groups; false for any other.
    bool dxfIn(const ZkDbDxfItem& item);

    // Both members, first first.
    void collectReferences(std::vector<ZkDbObjectId>& ids) const;
    // The audit of an owner that is an entity: each member set that is no entity of the drawing
    // is reported (the bad-joined-member text with the check's status); when the audit fixes
    // and imp opens for write, beforeFix runs, the member is nulled (its connector index stays)
    // and the fix counted.
    void audit(TevAuditInfo* info, const ZkDbObject* owner, TevImpObj& imp,
               const std::function<void()>& beforeFix);
    // The deep check's repair: nulls each member set that is no entity, counting it in fixes;
    // eWasNotOpen when one is found while imp is not open for write.
    Zkad::ErrorStatus clearBadMembers(TevImpObj& imp, const ZkDbObject* owner, int& fixes);

private:
    ZkDbObjectId first_;
    ZkDbObjectId second_;
    bool joined_ = false;
    uint32_t firstIndex_ = 0;
    uint32_t secondIndex_ = 0;
};
