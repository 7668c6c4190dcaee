#pragma once

#include "tevbase/classrecord.h"
#include "zk/rx/event.h"

// The module's reactor on the host's events. It joins the host's event list when made and
// leaves it when deleted.
class ZelcorEventReactor : public ZkRxEventReactor {
    TEV_RX_DECLARE_MEMBERS(ZelcorEventReactor);

public:
    ZelcorEventReactor();
    ~ZelcorEventReactor() override;

    // The whole drawing has been read: its parametric state is made ready.
    void initialDwgFileOpenComplete(ZkDbDatabase* db) override;
};
