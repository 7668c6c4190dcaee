/*
 * Walks a chain of swept segments to number its connection ends, gather its bounds and find the
 * way out of a segment. Each walk goes through tevbChainSweep and skips an item that is no
 * TevbGeCurveSweep. The finding and the listing of numbers count in the same order, so a number
 * from one is valid in the other while the chain stays unchanged.
 */
#include "tessaly45/family/sweepchain.h"

#include "tessaly45/base/corners.h"
#include "tessaly45/geometry/curvesweep.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"

#include <algorithm>
#include <memory>

const TevbGeCurveSweep* tevbChainSweep(const TevNamedCollection& chain, int32_t i) {
    return TevbGeCurveSweep::cast(chain.at(i));
}

bool tevbFindChainConnection(const TevNamedCollection& chain, int32_t number, int32_t& segment,
                             bool& atEnd) {
    int32_t k = 0;
    for (int32_t i = 0; i < chain.count(); ++i) {
        const TevbGeCurveSweep* s = tevbChainSweep(chain, i);
        if (!s) continue;
        // The count k rises only for an end that is a connection. With connections at segment 0's
        // start and segment 2's end, number 1 is the former and number 2 the latter.
        if (s->isStartConnection() && ++k == number) {
            segment = i;
            atEnd = false;
            return true;
        }
        if (s->isEndConnection() && ++k == number) {
            segment = i;
            atEnd = true;
            return true;
        }
    }
    return false;
}

void tevbChainConnectionNumbers(const TevNamedCollection& chain, std::vector<int32_t>& numbers) {
    int32_t k = 0;
    for (int32_t i = 0; i < chain.count(); ++i) {
        const TevbGeCurveSweep* s = tevbChainSweep(chain, i);
        if (!s) continue;
        if (s->isStartConnection()) numbers.push_back(++k);
        if (s->isEndConnection()) numbers.push_back(++k);
    }
}

bool tevbChainBoundCorners(const TevNamedCollection& chain, ZkGePoint3d& low, ZkGePoint3d& high) {
    TevbCorners corners;
    for (int32_t i = 0; i < chain.count(); ++i) {
        const TevbGeCurveSweep* s = tevbChainSweep(chain, i);
        ZkGeBoundBlock3d box;
        if (!s || s->getBoundBlock(box) != Zkad::eOk) continue;
        corners.take(box.getMinPoint(), box.getMaxPoint());
    }
    if (!corners.any) return false;
    low = corners.low;
    high = corners.high;
    return true;
}

ZkGeVector3d tevbSweepOutward(const TevbGeCurveSweep& sweep, bool atEnd) {
    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!path) return ZkGeVector3d();
    ZkGeInterval interval;
    path->getInterval(interval);
    // The derivative runs along the path, so the start negates it: a line (0,0,0)-(5,0,0) gives
    // (-1,0,0) there and (1,0,0) at its end.
    ZkGeVector3d d =
        atEnd ? path->firstDeriv(interval.upperBound()) : -path->firstDeriv(interval.lowerBound());
    return d.isZeroLength() ? d : d.normal();
}
