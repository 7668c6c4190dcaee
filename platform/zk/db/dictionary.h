#pragma once

#include "zk/db/object.h"

#include <map>
#include <string>
#include <vector>

// A dictionary of named object ids, owned by the dictionary. Keys compare ignoring case and
// keep the spelling they were entered with; iteration is in key order. The key "*A" asks for
// an anonymous name "*A<n>" with the first number not in use.
class ZkDbDictionary : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDictionary);

public:
    struct Entry {
        std::string name;
        ZkDbObjectId id;
    };

    // 22 when the key is not there.
    Zkad::ErrorStatus getAt(const std::string& key, ZkDbObjectId& id) const;
    bool has(const std::string& key) const;
    bool has(const ZkDbObjectId& id) const;
    // Adds a new object under key (23 when the key is taken) and makes the dictionary its owner.
    // The object is left open for write. `actualKey` receives the key used (for "*A").
    Zkad::ErrorStatus setAt(const std::string& key, ZkDbObject* obj, ZkDbObjectId& id,
                            std::string* actualKey = nullptr);
    // Enters an object that is already in the database under key; 23 when the key is taken.
    Zkad::ErrorStatus setAt(const std::string& key, const ZkDbObjectId& id,
                            std::string* actualKey = nullptr);
    // Takes the entry out; the object stays in the database. 22 when the key is not there.
    Zkad::ErrorStatus remove(const std::string& key, ZkDbObjectId* id = nullptr);
    Zkad::ErrorStatus remove(const ZkDbObjectId& id);
    // Renames an entry; 22 when the old key is missing, 23 when the new one is taken.
    Zkad::ErrorStatus setName(const std::string& oldKey, const std::string& newKey);
    bool nameAt(const ZkDbObjectId& id, std::string& name) const;
    size_t numEntries() const { return entries_.size(); }
    std::vector<Entry> entries() const;

    // Files the entries in key order: their count, then each name with its id. DXF: group 100
    // "ZkDbDictionary", then group 3 (name) and group 360 (id) for each entry.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string resolveKey(const std::string& key) const;
    void keyFreed(const std::string& key);
    std::map<std::string, Entry> entries_; // by upper-cased key
    // No anonymous number below this is free (a start for the search, not filed).
    mutable unsigned anonHint_ = 1;
};

// Named ids as a dictionary or a symbol table files them: a count, then name and hard owner id
// pairs. Reading refuses (eFilerError, also on the filer) an empty name, a name repeated
// ignoring case, and, with refuseNullIds, a null id; `pairs` is touched only on success.
class ZkDbDwgFiler;
void zkdbWriteNamedIds(ZkDbDwgFiler* filer,
                       const std::vector<std::pair<std::string, ZkDbObjectId>>& pairs);
Zkad::ErrorStatus zkdbReadNamedIds(ZkDbDwgFiler* filer,
                                   std::vector<std::pair<std::string, ZkDbObjectId>>& pairs,
                                   bool refuseNullIds);

// Upper-cases ASCII letters; the host's key comparisons ignore case this way.
std::string zkdbUpperKey(const std::string& key);
bool zkdbEqualsIgnoreCase(const std::string& a, const std::string& b);
