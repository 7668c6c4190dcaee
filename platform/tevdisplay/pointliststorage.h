#pragma once

#include "tevbase/graphicsstorage.h"
#include "zk/ge/vector.h"

#include <vector>

// A graphics cache that holds a list of points (lines drawn through them as one polyline, such
// as a fitting's transition lines). Never filed: the owner builds the points again after its
// drawing is read.
class TevPointListStorage : public TevGraphicsStorage {
    ZK_RX_DECLARE_MEMBERS(TevPointListStorage);

public:
    TevPointListStorage();
    ~TevPointListStorage() override;

    const std::vector<ZkGePoint3d>& points() const { return points_; }
    // Marks the cache modified and keeps a copy of the points.
    void setPoints(const std::vector<ZkGePoint3d>& points);

private:
    std::vector<ZkGePoint3d> points_;
};
