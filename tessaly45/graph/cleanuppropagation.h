#pragma once

// Clean-up propagation of the line families that clean up where they cross or join (wires,
// schematic lines): when a changed member closes, its neighbours in the family's clean-up graph
// that draw their crossings against it are told to refresh.

#include "tessaly45/graph/graph.h"
#include "zk/db/object.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <vector>

// Refreshes the neighbours of self in the named clean-up graph: all of them when self's style
// (of class Style) has crossing mode 2 or a junction block, otherwise those whose own style has
// crossing mode 1 (a style that does not open counts as neither). Each neighbour refreshed has
// its propagate flag cleared first, so that its refresh does not propagate again, and is then
// handed to refresh(other). The graph is held busy while the neighbours are open and put back on
// every way out. Always 0: a member without graph or node has nothing to propagate to.
template <class Style, class Member, class Refresh>
Zkad::ErrorStatus tevbPropagateCleanup(Member& self, const char* graphName, Refresh refresh) {
    TevbRgGraphManager* manager = tevbGraphManagerOf(self.database(), false);
    if (!manager) return Zkad::eOk;
    std::vector<ZkDbObjectId> neighbours;
    if (!tevbGraphNeighbours(*manager, &self, graphName, neighbours)) return Zkad::eOk;
    TevbRgBusyScope busy(manager);
    int32_t ownMode = 0;
    bool ownJunction = false;
    Style* style = nullptr;
    if (Style::openAndCast(style, self.getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
        ownMode = style->getCrossingMode();
        ownJunction = !style->getJunctionBlockId().isNull();
        style->close();
    }
    for (const ZkDbObjectId& id : neighbours) {
        Member* other = nullptr;
        if (Member::openAndCast(other, id, ZkDb::kForRead) != Zkad::eOk) continue;
        bool touched = ownMode == 2 || ownJunction;
        if (!touched) {
            Style* otherStyle = nullptr;
            if (Style::openAndCast(otherStyle, other->getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
                touched = otherStyle->getCrossingMode() == 1;
                otherStyle->close();
            }
        }
        if (touched) {
            other->setPropagateFlag(false);
            refresh(*other);
        }
        other->close();
    }
    return Zkad::eOk;
}
