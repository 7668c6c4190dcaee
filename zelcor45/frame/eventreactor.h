#pragma once

#include "tevbase/classrecord.h"
#include "zk/rx/event.h"

class ZkDbIdMapping;

// The module's reactor on the host's events. It joins the host's event list when made and
// leaves it when deleted.
//
// In deep clones and write-blocks it keeps the drawing's parameters and parametric objects out
// of the host's cloning: before anything is cloned, each of them is entered into the id mapping
// as if it had been cloned already (standing for the target's named-object dictionary), which
// makes the host pass it by; the entries are taken out again before the references are
// translated, so that nothing in the target ends up pointing at the dictionary.
class ZelcorEventReactor : public ZkRxEventReactor {
    TEV_RX_DECLARE_MEMBERS(ZelcorEventReactor);

public:
    ZelcorEventReactor();
    ~ZelcorEventReactor() override;

    // The whole drawing has been read: its parametric state is made ready.
    void initialDwgFileOpenComplete(ZkDbDatabase* db) override;

    using ZkRxEventReactor::beginWblock;
    // Comes after beginDeepClone in every write-block: prepares a write-block clone whose
    // beginDeepClone only remembered the mapping.
    void beginWblock(ZkDbDatabase* to, ZkDbDatabase* from) override;
    void beginDeepClone(ZkDbDatabase* to, ZkDbIdMapping& mapping) override;
    void beginDeepCloneXlation(ZkDbIdMapping& mapping, Zkad::ErrorStatus* status) override;
    void abortDeepClone(ZkDbIdMapping& mapping) override;

private:
    // Enters the source's parametric objects into the mapping of the clone in progress and
    // forgets that mapping.
    void prepareClone();

    ZkDbIdMapping* mapping_ = nullptr; // the clone in progress, not owned; null when none
};
