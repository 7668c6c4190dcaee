#pragma once

#include "zk/db/object.h"

#include <cstdint>
#include <map>
#include <vector>

// A drawing handle as a number; draw-order keys are handles.
using ZkDbHandle = std::uint64_t;

// The draw order of one block's entities, kept in the block's extension dictionary under
// "ZKAD_SORTENTS". Each entity's key is the sort handle the table holds for it, or else its own
// handle; the smaller key is drawn first. The moves keep the keys a permutation of the
// entities' own handles: after a move the entity drawn i-th gets the i-th smallest own handle,
// and only keys that differ from the entity's own handle are kept.
class ZkDbSortentsTable : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbSortentsTable);

public:
    // The most entries a filed table may hold; more is refused on reading.
    static constexpr std::uint32_t kMaxEntries = 1u << 24;

    const ZkDbObjectId& blockId() const { return blockId_; }
    Zkad::ErrorStatus setBlockId(const ZkDbObjectId& id);

    // The sort handle the table holds for the entity; false when it holds none.
    bool getSortHandle(const ZkDbObjectId& id, ZkDbHandle& handle) const;
    // The entity's key: its sort handle, else its own handle.
    ZkDbHandle keyOf(const ZkDbObjectId& id) const;
    // The block's entities (erased ones left out) in the order they are drawn.
    Zkad::ErrorStatus getFullDrawOrder(std::vector<ZkDbObjectId>& ids) const;

    // Moves: the entities given, in the order given, drawn last (top), first (bottom), right
    // after the target (above) or right before it (below). Need the table open for write
    // (eWasNotOpen); an id that is no entity of the block, a repeated id, or a target among the
    // ids or not in the block answers 3 and changes nothing.
    Zkad::ErrorStatus moveToTop(const std::vector<ZkDbObjectId>& ids);
    Zkad::ErrorStatus moveToBottom(const std::vector<ZkDbObjectId>& ids);
    Zkad::ErrorStatus moveAbove(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target);
    Zkad::ErrorStatus moveBelow(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target);

    // DWG: the block (soft pointer), the entry count (UInt32), then per entry the entity (soft
    // pointer) and its sort handle (two UInt32, high word first). A count above kMaxEntries,
    // or an entry with a null entity, is refused. DXF: group 100 "ZkDbSortentsTable", 330 the
    // block, then 331 (entity) and 5 (sort handle as hexadecimal text) per entry.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    enum class Where { kTop, kBottom, kAbove, kBelow };
    Zkad::ErrorStatus move(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target,
                           Where where);

    ZkDbObjectId blockId_;
    std::map<ZkDbObjectId, ZkDbHandle> sortHandles_; // entity -> sort handle
};
