#pragma once

#include "tevbase/collection.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class TevbGeCurveSweep;

// What a chain of swept segments answers the same way wherever it is held: a fitting
// definition's segments and a multi-segment member's (a collection of TevbGeCurveSweep, items
// of another class passed over). The chain's connection ends are numbered from 1 in segment
// order, the start of a segment before its end.

// Segment i of the chain; null outside it or for an item of another class.
const TevbGeCurveSweep* tevbChainSweep(const TevNamedCollection& chain, int32_t i);

// The segment and end of connection number; false when the chain has no such connection.
bool tevbFindChainConnection(const TevNamedCollection& chain, int32_t number, int32_t& segment,
                             bool& atEnd);
// Appends the numbers of the chain's connection ends.
void tevbChainConnectionNumbers(const TevNamedCollection& chain, std::vector<int32_t>& numbers);

// The least and greatest corners of the segments' bound blocks taken together (segments
// without one passed over); false, and both left as they were, when no segment has one.
bool tevbChainBoundCorners(const TevNamedCollection& chain, ZkGePoint3d& low, ZkGePoint3d& high);

// The unit direction out of a segment at one end, in the segment's coordinates: along its path
// at the end, against it at the start; the zero vector for a segment without a path or a path
// without a direction there.
ZkGeVector3d tevbSweepOutward(const TevbGeCurveSweep& sweep, bool atEnd);

// What a segment answers to get; nothing (zero, null) without a segment.
template <class R>
R tevbSweepAnswer(const TevbGeCurveSweep* sweep, R (TevbGeCurveSweep::*get)() const) {
    return sweep ? (sweep->*get)() : R{};
}

// Sets segment i of a chain's holder (a fitting definition or multi-segment implementation)
// through set (3 without the segment), the holder's caches emptied first.
template <class Holder, class Set>
Zkad::ErrorStatus tevbSetChainSweep(Holder& holder, int32_t i, Set set) {
    TevbGeCurveSweep* sweep = holder.getSegment(i);
    if (!sweep) return Zkad::eInvalidInput;
    holder.invalidateCache();
    return set(*sweep);
}
