/*
 * Keeps a case-insensitive map from names to object ids and files it in both the drawing and DXF
 * formats. The map is keyed by the upper-cased name, while each entry holds the name as it was
 * spelled, so look-ups ignore case and listings and files keep the spelling. Changes need the
 * dictionary open for write and end by recording the change for the reference index or as a
 * modification. Adding under the bare key "*A" picks a numbered name through a hint that removing,
 * renaming and reading must keep low enough. Both readers build the new entries aside and replace
 * the old ones only after a complete read.
 */
#include "zk/db/dictionary.h"

#include "zk/db/database.h"
#include "zk/db/referenceindex.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cctype>
#include <set>

namespace {
ZkRxObject* createDictionary() {
    return new ZkDbDictionary;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbDictionary, ZkDbObject, createDictionary)

std::string zkdbUpperKey(const std::string& key) {
    std::string out = key;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool zkdbEqualsIgnoreCase(const std::string& a, const std::string& b) {
    return zkdbUpperKey(a) == zkdbUpperKey(b);
}

Zkad::ErrorStatus ZkDbDictionary::getAt(const std::string& key, ZkDbObjectId& id) const {
    // Cleared first, so a caller that ignores the status finds a null id and not its old value.
    id = ZkDbObjectId();
    auto it = entries_.find(zkdbUpperKey(key));
    if (it == entries_.end()) return Zkad::eKeyNotFound;
    id = it->second.id;
    return Zkad::eOk;
}

bool ZkDbDictionary::has(const std::string& key) const {
    return entries_.count(zkdbUpperKey(key)) != 0;
}

// A scan of all entries, since the map is ordered by name only.
bool ZkDbDictionary::has(const ZkDbObjectId& id) const {
    for (const auto& e : entries_)
        if (e.second.id == id) return true;
    return false;
}

namespace {
// The number n of an anonymous key "*A<n>" (either case, no sign or leading zero); 0 for any
// other key.
unsigned anonymousNumber(const std::string& key) {
    // The leading zero is refused because "*A07" and "*A7" are different keys: freeing the first
    // does not free number 7, which resolveKey would look for.
    if (key.size() < 3 || key[0] != '*' || (key[1] != 'A' && key[1] != 'a') || key[2] == '0')
        return 0;
    unsigned long long n = 0;
    for (size_t i = 2; i < key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return 0;
        n = n * 10 + static_cast<unsigned>(key[i] - '0');
        // Checked after each digit, so n is below 2^32 before it is multiplied and cannot overflow
        // 64 bits. "*A4294967296" answers 0, as it does not fit the hint.
        if (n > 0xffffffffull) return 0;
    }
    return static_cast<unsigned>(n);
}
} // namespace

// Keeps the hint at or below the lowest free number. With 1 to 3 taken and the hint at 4, freeing
// "*A2" lowers it to 2; the next "*A" gives "*A2", and the one after steps over 3 to "*A4". A hint
// that is too low costs only extra look-ups.
void ZkDbDictionary::keyFreed(const std::string& key) {
    const unsigned n = anonymousNumber(key);
    if (n != 0 && n < anonHint_) anonHint_ = n;
}

// The first free "*A<n>". Every number below the hint is taken (a removed or renamed entry lowers
// it), so adding anonymous entries one after another costs a look-up each, not a count from 1.
std::string ZkDbDictionary::resolveKey(const std::string& key) const {
    // Only the bare key asks for a number; an explicit "*A5" is used as given and later stepped
    // over by the search.
    if (key != "*A" && key != "*a") return key;
    for (unsigned n = anonHint_;; ++n) {
        std::string candidate = "*A" + std::to_string(n);
        if (!has(candidate)) {
            // Set to n and not n + 1, because the name is not entered yet: when the caller's add
            // fails, n is still free.
            anonHint_ = n;
            return candidate;
        }
    }
}

Zkad::ErrorStatus ZkDbDictionary::setAt(const std::string& key, ZkDbObject* obj, ZkDbObjectId& id,
                                        std::string* actualKey) {
    id = ZkDbObjectId();
    if (!obj) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (key.empty()) return Zkad::eInvalidInput;
    std::string name = resolveKey(key);
    if (has(name)) return Zkad::eDuplicateKey;
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    // Every refusal comes before this call, and a failed add leaves obj with the caller, so on any
    // error the dictionary has no new entry and the caller still owns obj. On success the drawing
    // owns it and it stays open for write.
    Zkad::ErrorStatus es = db->addZkDbObject(id, obj, objectId());
    if (es != Zkad::eOk) return es;
    entries_[zkdbUpperKey(name)] = Entry{name, id};
    if (actualKey) *actualKey = name;
    zkdbRecordOwnedListChange(this);
    return Zkad::eOk;
}

// Enters an object that already has an id and makes this dictionary its owner. The same id may be
// entered under several names; searches by id then find the first in key order.
Zkad::ErrorStatus ZkDbDictionary::setAt(const std::string& key, const ZkDbObjectId& id,
                                        std::string* actualKey) {
    if (id.isNull()) return Zkad::eNullObjectId;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (key.empty()) return Zkad::eInvalidInput;
    std::string name = resolveKey(key);
    if (has(name)) return Zkad::eDuplicateKey;
    entries_[zkdbUpperKey(name)] = Entry{name, id};
    if (actualKey) *actualKey = name;
    // May be null, when the id has no drawing or its handle names nothing. The entry is kept all
    // the same, with no owner to change.
    ZkDbObject* obj = id.database() ? id.database()->objectAt(id.handle()) : nullptr;
    if (obj) {
        // Read before it is overwritten, since the index needs the former owner to move the object
        // from.
        const uint64_t oldOwner = obj->ownerId_.handle();
        obj->ownerId_ = objectId();
        zkdbReferenceIndex(id.database())->ownerChanged(obj, oldOwner);
    }
    // An entry the dictionary now owns is left out of its references.
    if (obj && id.database() == database())
        zkdbRecordOwnedListChange(this);
    else
        recordModified();
    return Zkad::eOk;
}

// Takes out the entry only; the object is neither erased nor given another owner here.
Zkad::ErrorStatus ZkDbDictionary::remove(const std::string& key, ZkDbObjectId* id) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto it = entries_.find(zkdbUpperKey(key));
    if (it == entries_.end()) return Zkad::eKeyNotFound;
    if (id) *id = it->second.id;
    // Must come before the erase, which destroys the name. The key argument may be that same
    // string, as when removing by id, so it is not to be read after the erase either.
    keyFreed(it->second.name);
    entries_.erase(it);
    // The entry may have been one the dictionary did not own: its close collects it again.
    if (ZkDbReferenceIndex* index = zkdbReferenceIndex(database())) index->noteIdsChange(this);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDictionary::remove(const ZkDbObjectId& id) {
    for (const auto& e : entries_)
        if (e.second.id == id) return remove(e.second.name);
    return Zkad::eKeyNotFound;
}

Zkad::ErrorStatus ZkDbDictionary::setName(const std::string& oldKey, const std::string& newKey) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (newKey.empty()) return Zkad::eInvalidInput;
    auto it = entries_.find(zkdbUpperKey(oldKey));
    if (it == entries_.end()) return Zkad::eKeyNotFound;
    // A change of case alone, "Walls" to "WALLS", gives the same map key, so has would find the
    // entry being renamed; it is let through.
    if (zkdbUpperKey(oldKey) != zkdbUpperKey(newKey) && has(newKey)) return Zkad::eDuplicateKey;
    ZkDbObjectId id = it->second.id;
    keyFreed(it->second.name);
    entries_.erase(it);
    entries_[zkdbUpperKey(newKey)] = Entry{newKey, id};
    recordModified();
    return Zkad::eOk;
}

bool ZkDbDictionary::nameAt(const ZkDbObjectId& id, std::string& name) const {
    for (const auto& e : entries_)
        if (e.second.id == id) {
            name = e.second.name;
            return true;
        }
    return false;
}

std::vector<ZkDbDictionary::Entry> ZkDbDictionary::entries() const {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.second);
    return out;
}

Zkad::ErrorStatus ZkDbDictionary::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<std::pair<std::string, ZkDbObjectId>> pairs;
    for (const auto& e : entries_)
        pairs.emplace_back(e.second.name, e.second.id);
    zkdbWriteNamedIds(filer, pairs);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbDictionary::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<std::pair<std::string, ZkDbObjectId>> pairs;
    // Null ids are accepted here. Names that differ only by case have been refused by the time
    // this returns, so the emplace below drops nothing.
    es = zkdbReadNamedIds(filer, pairs, false);
    if (es != Zkad::eOk) return es;
    std::map<std::string, Entry> read;
    for (const auto& p : pairs)
        read.emplace(zkdbUpperKey(p.first), Entry{p.first, p.second});
    entries_ = std::move(read);
    // The hint belonged to the replaced entries; 1 holds for any set of names.
    anonHint_ = 1;
    return filer->filerStatus();
}

void zkdbWriteNamedIds(ZkDbDwgFiler* filer,
                       const std::vector<std::pair<std::string, ZkDbObjectId>>& pairs) {
    filer->writeUInt32(static_cast<uint32_t>(pairs.size()));
    for (const auto& p : pairs) {
        filer->writeString(p.first);
        filer->writeHardOwnershipId(p.second);
    }
}

Zkad::ErrorStatus zkdbReadNamedIds(ZkDbDwgFiler* filer,
                                   std::vector<std::pair<std::string, ZkDbObjectId>>& pairs,
                                   bool refuseNullIds) {
    uint32_t count = 0;
    Zkad::ErrorStatus es = filer->readUInt32(&count);
    if (es != Zkad::eOk) return es;
    // The pairs are built aside and handed out only when all of them read well; the count is
    // not trusted for anything but the loop, which a short stream ends with the filer's error.
    std::vector<std::pair<std::string, ZkDbObjectId>> read;
    std::set<std::string> keys;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        ZkDbObjectId id;
        filer->readString(&name);
        es = filer->readHardOwnershipId(&id);
        if (es != Zkad::eOk) return es;
        if (name.empty() || (refuseNullIds && id.isNull()) ||
            !keys.insert(zkdbUpperKey(name)).second) {
            // The filer is marked as failed too, so that callers who look only at its status see
            // the bad pair.
            filer->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
        read.emplace_back(std::move(name), id);
    }
    pairs = std::move(read);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDictionary::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbDictionary");
    for (const auto& e : entries_) {
        filer->writeString(3, e.second.name);
        filer->writeObjectId(360, e.second.id);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbDictionary::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbDictionary")) return Zkad::eWrongSubclassMarker;
    std::map<std::string, Entry> read;
    std::string pendingName;
    bool haveName = false;
    // Takes strict pairs of a 3 (name) and a 360 (id). Any other group, or one out of turn,
    // answers eEndOfObject: after 3, 3 the second name lands there with haveName still set, which
    // the check after the loop reports.
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 3 && !haveName) {
            pendingName = item.text;
            haveName = true;
            return Zkad::eOk;
        }
        if (item.groupCode == 360 && haveName) {
            haveName = false;
            if (pendingName.empty()) return Zkad::eBadDxfSequence;
            if (!read.emplace(zkdbUpperKey(pendingName), Entry{pendingName, item.id}).second)
                return Zkad::eDuplicateKey;
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
    if (es != Zkad::eOk) return es;
    // A name without its id is a broken pair, not the end of the dictionary.
    if (haveName) return Zkad::eBadDxfSequence;
    entries_ = std::move(read);
    anonHint_ = 1;
    return filer->filerStatus();
}
