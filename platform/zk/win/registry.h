#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The stand-in for the operating system's registry: an in-memory tree of keys with DWORD and
// string values, which the host loads from and saves to a file. Key paths use backslashes;
// names compare ignoring case and keep their spelling.
class ZkRegKey {
public:
    using Value = std::variant<uint32_t, std::string>;

    explicit ZkRegKey(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // The subkey at a relative path, or null.
    ZkRegKey* open(const std::string& path);
    const ZkRegKey* open(const std::string& path) const;
    // The subkey at a relative path, created with every missing key on the way.
    ZkRegKey* create(const std::string& path);
    // Removes a direct subkey and everything below it; false when there is none.
    bool removeSubKey(const std::string& name);

    // Subkeys in name order, enumerated by index as the operating system does: false past the
    // last one.
    bool enumSubKey(size_t index, std::string& name) const;
    size_t numSubKeys() const { return subkeys_.size(); }

    void setValue(const std::string& name, Value value);
    bool getDword(const std::string& name, uint32_t& out) const;
    bool getString(const std::string& name, std::string& out) const;
    bool hasValue(const std::string& name) const;
    bool removeValue(const std::string& name);
    std::vector<std::string> valueNames() const;

    void clear();

private:
    friend class ZkRegistry;
    std::string name_;
    std::map<std::string, std::unique_ptr<ZkRegKey>> subkeys_;    // by upper-cased name
    std::map<std::string, std::pair<std::string, Value>> values_; // by upper-cased name
};

// The registry: a root key holding "HKEY_LOCAL_MACHINE" and "HKEY_CURRENT_USER".
class ZkRegistry {
public:
    ZkRegistry();
    ZkRegKey* root() { return &root_; }
    ZkRegKey* open(const std::string& path) { return root_.open(path); }
    ZkRegKey* create(const std::string& path) { return root_.create(path); }

    // Files are JSON: {"keys": {name: {...}}, "values": {name: number | string}}. A missing
    // file leaves the registry as it is (a first start has none); a file that is not such a
    // document is refused with eInvalidInput and leaves the registry as it was.
    Zkad::ErrorStatus load(const std::string& path);
    Zkad::ErrorStatus save(const std::string& path) const;

private:
    ZkRegKey root_;
};

// The host process's registry.
ZkRegistry* zkRegistry();
