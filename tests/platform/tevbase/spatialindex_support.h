#pragma once

#include "zk/db/blockreference.h"
#include "zk/db/database.h"

#include <string>

// An entity that is a box, for the spatial-index, path and record tests.
class IndexTestBox : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(IndexTestBox);

public:
    IndexTestBox(const ZkGePoint3d& lo, const ZkGePoint3d& hi) : lo_(lo), hi_(hi) {}
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& ext) const override {
        ext = ZkDbExtents(lo_, hi_);
        return Zkad::eOk;
    }
    void moveTo(const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
        lo_ = lo;
        hi_ = hi;
        recordModified();
    }

private:
    ZkGePoint3d lo_, hi_;
};

// A second box class derived from the first, to see subscriptions reach derived classes.
class IndexTestSubBox : public IndexTestBox {
    ZK_RX_DECLARE_MEMBERS(IndexTestSubBox);

public:
    using IndexTestBox::IndexTestBox;
};

// Appends an entity to a block and closes it.
ZkDbObjectId appendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity);
ZkDbObjectId addBlock(ZkDbDatabase& db, const std::string& name);
ZkDbObjectId addBox(const ZkDbObjectId& block, const ZkGePoint3d& lo, const ZkGePoint3d& hi);
