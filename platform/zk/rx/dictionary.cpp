#include "zk/rx/dictionary.h"

#include "zk/rx/generation.h"
#include "zk/rx/service.h"

ZK_RX_DEFINE_MEMBERS(ZkRxDictionary, ZkRxObject)

ZkRxDictionary::~ZkRxDictionary() {
    if (!owns_) return;
    // Delete in reverse order of names so that the owned objects go in a fixed order.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        delete it->second;
}

ZkRxObject* ZkRxDictionary::at(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

ZkRxObject* ZkRxDictionary::atPut(const std::string& key, ZkRxObject* obj) {
    zkrxDictionaryChanged();
    ZkRxObject*& slot = entries_[key];
    ZkRxObject* previous = slot;
    slot = obj;
    return previous;
}

ZkRxObject* ZkRxDictionary::remove(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    zkrxDictionaryChanged();
    ZkRxObject* obj = it->second;
    entries_.erase(it);
    return obj;
}

std::vector<std::string> ZkRxDictionary::keys() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        out.push_back(e.first);
    return out;
}

namespace {

// The class dictionary is built before anything else, with the two root classes entered by
// hand: every other descriptor hangs below them.
struct SystemRegistry {
    ZkRxDictionary classes{true};
    ZkRxDictionary services{false};
    ZkRxDictionary registry{false};
    ZkRxDynamicLinker* linker = nullptr;

    SystemRegistry() {
        auto* root = new ZkRxClass("ZkRxObject", nullptr, 0, 0, 0, nullptr, "", "");
        classes.atPut("ZkRxObject", root);
        classes.atPut("ZkRxClass", new ZkRxClass("ZkRxClass", root, 0, 0, 0, nullptr, "", ""));
        registry.atPut("ClassDictionary", &classes);
        registry.atPut("ServiceDictionary", &services);
    }
};

SystemRegistry& systemRegistry() {
    // Deliberately never destroyed: modules may still look classes up while the process exits.
    static SystemRegistry* reg = new SystemRegistry;
    return *reg;
}

} // namespace

ZkRxDictionary* zkrxSysRegistry() {
    SystemRegistry& reg = systemRegistry();
    if (!reg.linker) {
        reg.linker = new ZkRxDynamicLinker;
        reg.registry.atPut("DynamicLinker", reg.linker);
    }
    return &reg.registry;
}

ZkRxDictionary* zkrxClassDictionary() {
    return &systemRegistry().classes;
}

ZkRxDictionary* zkrxServiceDictionary() {
    return ZkRxDictionary::cast(zkrxSysRegistry()->at("ServiceDictionary"));
}
