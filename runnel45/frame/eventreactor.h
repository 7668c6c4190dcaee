#pragma once

#include "tevbase/classrecord.h"
#include "zk/errorstatus.h"
#include "zk/rx/event.h"

class ZkDbDatabase;
class ZkDbObject;

// How one schematic pipe fitting is anchored again after its drawing was read: the fitting
// family installs it (null: none, and the fittings are only opened and closed).
using RunnelFittingAnchorUpdate = Zkad::ErrorStatus (*)(ZkDbObject* fitting, ZkDbDatabase* db);
void runnelSetFittingAnchorUpdate(RunnelFittingAnchorUpdate update);

// The module's reactor on the host's events: a drawing read from a drawing file or from DXF
// gets its schematic pipe fittings anchored again. It joins the host's event list when made and
// leaves it when deleted.
class RunnelEventReactor : public ZkRxEventReactor {
    TEV_RX_DECLARE_MEMBERS(RunnelEventReactor);

public:
    RunnelEventReactor();
    ~RunnelEventReactor() override;

    void initialDwgFileOpenComplete(ZkDbDatabase* db) override;
    void dxfInComplete(ZkDbDatabase* db) override;

    // Marks the drawing's data (after-DWG-open, respectively after-DXF-in) and anchors the
    // fittings again with the connectivity graph held busy, its flag put back afterwards.
    static void afterDwgOpen(ZkDbDatabase* db);
    static void afterDxfIn(ZkDbDatabase* db);
    // Opens every schematic pipe fitting of the drawing for write and anchors it again; ids
    // that do not open are passed by. Nothing while the fitting class is not registered.
    static void updateFittingAnchors(ZkDbDatabase* db);
};
