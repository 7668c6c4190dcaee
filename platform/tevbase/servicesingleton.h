#pragma once

#include "zk/errorstatus.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

// The life of a module's one service object, shared with other modules through the host's
// "ServiceDictionary": made by the first application that asks, counted by dependencies, and
// deleted by the release that drops the last one; after that it is shut down for the rest of
// the process and every access stops the process through the host's abort. Each module keeps
// one of these as a plain global (nothing runs at load).
template <class T> class TevServiceSingleton {
public:
    constexpr TevServiceSingleton(const char* name, const char* afterShutdown,
                                  const char* noInstance)
        : name_(name), afterShutdown_(afterShutdown), noInstance_(noInstance) {}

    // The service; aborts (and answers null should the abort return) after shutdown or before
    // creation.
    T* instance() const {
        if (shutdown_) {
            zkrxAbort(afterShutdown_);
            return nullptr;
        }
        if (!instance_) {
            zkrxAbort(noInstance_);
            return nullptr;
        }
        return instance_;
    }
    // The service when it exists, without aborting.
    T* existing() const { return shutdown_ ? nullptr : instance_; }
    bool isShutdown() const { return shutdown_; }

    // Makes the service when the dictionary has no entry of its name (once: should the linker
    // refuse the entry, the next call makes no second one) and adds one dependency. A missing
    // service dictionary makes this a no-op; the answer is 0 either way.
    template <class MakeFn> Zkad::ErrorStatus createOrAddRef(MakeFn make) {
        if (shutdown_) {
            zkrxAbort(afterShutdown_);
            return Zkad::eOk;
        }
        ZkRxDictionary* services = zkrxServiceDictionary();
        if (!services) return Zkad::eOk;
        if (!services->has(name_)) {
            if (!instance_) instance_ = make();
            if (ZkRxDynamicLinker* linker = zkrxDynamicLinker())
                linker->registerService(name_, instance_);
        }
        if (instance_) instance_->addDependency();
        return Zkad::eOk;
    }

    // Drops one dependency; the last one takes the service out of the dictionary (only our own
    // entry: one somebody else put under the name stays), deletes it and shuts down.
    void release() {
        if (shutdown_) {
            zkrxAbort(afterShutdown_);
            return;
        }
        if (!instance_) return;
        instance_->removeDependency();
        if (!instance_->unloadable()) return;
        if (ZkRxDictionary* services = zkrxServiceDictionary())
            if (services->at(name_) == instance_) services->remove(name_);
        T* dying = instance_;
        instance_ = nullptr;
        delete dying;
        shutdown_ = true;
    }

private:
    const char* name_;
    const char* afterShutdown_;
    const char* noInstance_;
    T* instance_ = nullptr;
    bool shutdown_ = false;
};
