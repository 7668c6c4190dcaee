/*
 * Keeps a registry-like tree of keys and values in memory and stores it as a JSON file. Keys and
 * values are looked up under the form zkdbUpperKey gives their names, while the spelling passed in
 * is kept beside them for listing and saving. Loading builds a separate tree first and moves it
 * under the root once the whole file has been accepted; saving walks the tree through the same
 * public calls other code uses.
 */
#include "zk/win/registry.h"

#include "zk/db/dictionary.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

// Empty parts are dropped, so leading, doubled and trailing separators do not matter: "\A//B\"
// gives "A" and "B".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

} // namespace

// Walks down one part at a time and creates nothing: a missing part gives null, and a path without
// parts gives this key itself.
ZkRegKey* ZkRegKey::open(const std::string& path) {
    ZkRegKey* key = this;
    for (const std::string& part : splitPath(path)) {
        auto it = key->subkeys_.find(zkdbUpperKey(part));
        if (it == key->subkeys_.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

const ZkRegKey* ZkRegKey::open(const std::string& path) const {
    return const_cast<ZkRegKey*>(this)->open(path);
}

ZkRegKey* ZkRegKey::create(const std::string& path) {
    ZkRegKey* key = this;
    for (const std::string& part : splitPath(path)) {
        // operator[] leaves an empty slot for a new name, which is filled here. An existing key is
        // reused with its first spelling and contents, so create can be repeated freely.
        auto& slot = key->subkeys_[zkdbUpperKey(part)];
        if (!slot) slot = std::make_unique<ZkRegKey>(part);
        key = slot.get();
    }
    return key;
}

bool ZkRegKey::removeSubKey(const std::string& name) {
    return subkeys_.erase(zkdbUpperKey(name)) != 0;
}

// The index follows the container's own order, so adding or removing subkeys between calls can
// shift it. False past the end is what stops a loop over the subkeys.
bool ZkRegKey::enumSubKey(size_t index, std::string& name) const {
    if (index >= subkeys_.size()) return false;
    auto it = subkeys_.begin();
    std::advance(it, static_cast<long>(index));
    name = it->second->name_;
    return true;
}

void ZkRegKey::setValue(const std::string& name, Value value) {
    // Replaces the spelling along with the value, so valueNames reports the name as last set.
    values_[zkdbUpperKey(name)] = {name, std::move(value)};
}

// False both for a missing value and for one of another type; out is then left untouched.
bool ZkRegKey::getDword(const std::string& name, uint32_t& out) const {
    auto it = values_.find(zkdbUpperKey(name));
    if (it == values_.end()) return false;
    const auto* v = std::get_if<uint32_t>(&it->second.second);
    if (!v) return false;
    out = *v;
    return true;
}

bool ZkRegKey::getString(const std::string& name, std::string& out) const {
    auto it = values_.find(zkdbUpperKey(name));
    if (it == values_.end()) return false;
    const auto* v = std::get_if<std::string>(&it->second.second);
    if (!v) return false;
    out = *v;
    return true;
}

bool ZkRegKey::hasValue(const std::string& name) const {
    return values_.count(zkdbUpperKey(name)) != 0;
}

bool ZkRegKey::removeValue(const std::string& name) {
    return values_.erase(zkdbUpperKey(name)) != 0;
}

std::vector<std::string> ZkRegKey::valueNames() const {
    std::vector<std::string> names;
    for (const auto& v : values_)
        names.push_back(v.second.first);
    return names;
}

void ZkRegKey::clear() {
    subkeys_.clear();
    values_.clear();
}

namespace {

// Each key becomes an object with "keys" and "values", the shape fromJson reads; names are written
// in their kept spelling.
nlohmann::json toJson(const ZkRegKey& key) {
    nlohmann::json keys = nlohmann::json::object();
    std::string name;
    for (size_t i = 0; key.enumSubKey(i, name); ++i)
        keys[name] = toJson(*key.open(name));
    nlohmann::json values = nlohmann::json::object();
    for (const std::string& v : key.valueNames()) {
        uint32_t dw = 0;
        std::string s;
        if (key.getDword(v, dw))
            values[v] = dw;
        else if (key.getString(v, s))
            values[v] = s;
    }
    return {{"keys", keys}, {"values", values}};
}

// Adds to key as it goes, so a false return can leave it partly filled; load therefore passes a
// temporary key. Both "keys" and "values" may be absent, but one wrong entry at any level rejects
// the whole tree.
bool fromJson(const nlohmann::json& j, ZkRegKey& key, int depth) {
    // The tree is bounded so that a hostile file cannot exhaust the stack.
    if (depth > 64 || !j.is_object()) return false;
    if (j.contains("keys")) {
        const auto& keys = j["keys"];
        if (!keys.is_object()) return false;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.key().empty() || !fromJson(it.value(), *key.create(it.key()), depth + 1))
                return false;
    }
    if (j.contains("values")) {
        const auto& values = j["values"];
        if (!values.is_object()) return false;
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Numbers must fit 32 bits unsigned: 4294967295 is accepted, while 4294967296 and -1
            // are refused.
            if (it.value().is_number_unsigned() && it.value().get<uint64_t>() <= 0xFFFFFFFFu)
                key.setValue(it.key(), static_cast<uint32_t>(it.value().get<uint64_t>()));
            else if (it.value().is_string())
                key.setValue(it.key(), it.value().get<std::string>());
            else
                return false;
        }
    }
    return true;
}

} // namespace

ZkRegistry::ZkRegistry() {
    root_.create("HKEY_LOCAL_MACHINE");
    root_.create("HKEY_CURRENT_USER");
}

Zkad::ErrorStatus ZkRegistry::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as success and leaves the current tree as it is.
    if (!in) return Zkad::eOk;
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return Zkad::eInvalidInput;
    ZkRegKey loaded;
    if (!fromJson(j, loaded, 0)) return Zkad::eInvalidInput;
    // This destroys the old subkeys, so pointers to them from earlier open or create calls must
    // not be used after a load.
    root_.clear();
    root_.subkeys_ = std::move(loaded.subkeys_);
    root_.values_ = std::move(loaded.values_);
    // The file may lack the two top keys; create adds them only where they are missing.
    root_.create("HKEY_LOCAL_MACHINE");
    root_.create("HKEY_CURRENT_USER");
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkRegistry::save(const std::string& path) const {
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Zkad::eFileAccessError;
        out << toJson(root_).dump(2) << '\n';
        if (!out) return Zkad::eFileAccessError;
    }
    // The block above has closed the stream by now, so its buffered text is handed over before the
    // rename.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return Zkad::eFileAccessError;
    return Zkad::eOk;
}

ZkRegistry* zkRegistry() {
    static ZkRegistry* registry = new ZkRegistry;
    return registry;
}
