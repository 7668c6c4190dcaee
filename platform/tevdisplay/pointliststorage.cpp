/*
 * Keeps a cached point list that setPoints replaces whole, so an empty list clears it.
 */
#include "tevdisplay/pointliststorage.h"

ZK_RX_DEFINE_MEMBERS(TevPointListStorage, TevGraphicsStorage)

TevPointListStorage::TevPointListStorage() = default;
TevPointListStorage::~TevPointListStorage() = default;

void TevPointListStorage::setPoints(const std::vector<ZkGePoint3d>& points) {
    assertWriteEnabled();
    points_ = points;
}
