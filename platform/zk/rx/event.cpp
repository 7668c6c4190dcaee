/*
 * Holds event reactors by pointer, without owning them, and supplies the process-wide list.
 */
#include "zk/rx/event.h"

#include <algorithm>

ZK_RX_DEFINE_MEMBERS(ZkRxEventReactor, ZkRxObject)

void ZkRxEvent::addReactor(ZkRxEventReactor* reactor) {
    // A reactor entered twice would get each notice twice.
    if (reactor && !hasReactor(reactor)) reactors_.push_back(reactor);
}

void ZkRxEvent::removeReactor(ZkRxEventReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

bool ZkRxEvent::hasReactor(const ZkRxEventReactor* reactor) const {
    return std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end();
}

ZkRxEvent* zkrxEvent() {
    // Never deleted, so reactors can still be removed during static destruction.
    static ZkRxEvent* events = new ZkRxEvent;
    return events;
}
