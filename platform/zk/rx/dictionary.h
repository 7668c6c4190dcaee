#pragma once

#include "zk/rx/object.h"

#include <map>
#include <string>
#include <vector>

// A named dictionary of runtime objects, ordered by name. An owning dictionary deletes what it
// holds when it goes away.
class ZkRxDictionary : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkRxDictionary);

public:
    explicit ZkRxDictionary(bool ownsEntries = false) : owns_(ownsEntries) {}
    ~ZkRxDictionary() override;

    ZkRxObject* at(const std::string& key) const;
    // Enters obj under key and returns what was there before (which the caller now owns).
    ZkRxObject* atPut(const std::string& key, ZkRxObject* obj);
    // Takes the entry out without deleting it; returns it.
    ZkRxObject* remove(const std::string& key);
    bool has(const std::string& key) const { return entries_.count(key) != 0; }
    size_t numEntries() const { return entries_.size(); }
    std::vector<std::string> keys() const;

private:
    bool owns_;
    std::map<std::string, ZkRxObject*> entries_;
};

// The host's system registry: "ClassDictionary", "ServiceDictionary" and "DynamicLinker".
ZkRxDictionary* zkrxSysRegistry();
ZkRxDictionary* zkrxClassDictionary();
// The service dictionary, or null when it has been taken out of the system registry.
ZkRxDictionary* zkrxServiceDictionary();
