#pragma once

#include "zk/rx/object.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// Receives the host's application-wide notices. Every notice does nothing unless overridden.
class ZkRxEventReactor : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkRxEventReactor);

public:
    virtual void databaseConstructed(ZkDbDatabase*) {}
    virtual void databaseToBeDestroyed(ZkDbDatabase*) {}
    virtual void dwgFileOpened(ZkDbDatabase*, const std::string& /*fileName*/) {}
    virtual void initialDwgFileOpenComplete(ZkDbDatabase*) {}
    virtual void dxfInComplete(ZkDbDatabase*) {}
    virtual void beginSave(ZkDbDatabase*, const std::string& /*fileName*/) {}
    virtual void saveComplete(ZkDbDatabase*, const std::string& /*fileName*/) {}
};

// The host's list of event reactors. Notices go to the reactors in the order they were added;
// a reactor removed while a notice runs gets no further notices.
class ZkRxEvent {
public:
    void addReactor(ZkRxEventReactor* reactor);
    void removeReactor(ZkRxEventReactor* reactor);
    bool hasReactor(const ZkRxEventReactor* reactor) const;
    size_t numReactors() const { return reactors_.size(); }

    template <class Fn> void notify(Fn fn) {
        std::vector<ZkRxEventReactor*> snapshot = reactors_;
        for (ZkRxEventReactor* r : snapshot)
            if (hasReactor(r)) fn(r);
    }

private:
    std::vector<ZkRxEventReactor*> reactors_;
};

ZkRxEvent* zkrxEvent();
