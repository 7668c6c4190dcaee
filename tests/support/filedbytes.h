#pragma once

// Pins the DWG form of every filed class the class dictionary can make: each class's default
// object is filed out, its bytes are hashed, and the bytes are read back into a fresh object
// and filed out again, which must give the same bytes. A test program lists the hashes it
// expects; a change of any class's stored form shows up as a changed hash.

#include "tevbase/impobj.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace filedbytes {

inline uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Files obj out (either kind of filed object); false when it is neither.
inline bool fileOut(const ZkRxObject* obj, ZkDbDwgFiler& f, Zkad::ErrorStatus& es) {
    if (const auto* imp = TevImpObj::cast(obj)) {
        es = imp->dwgOutFields(&f);
        return true;
    }
    if (const auto* dbo = ZkDbObject::cast(obj)) {
        es = dbo->dwgOutFields(&f);
        return true;
    }
    return false;
}

inline Zkad::ErrorStatus fileIn(ZkRxObject* obj, ZkDbDwgFiler& f) {
    if (auto* imp = TevImpObj::cast(obj)) return imp->dwgInFields(&f);
    return ZkDbObject::cast(obj)->dwgInFields(&f);
}

// The hash of each filed class's default bytes, by class name; round trips are checked on the
// way. `partialReaders` names the classes whose reader is known to stop before the end of what
// their writer wrote (their bytes still have to round-trip).
inline std::map<std::string, uint64_t>
hashEveryFiledClass(const std::vector<std::string>& partialReaders) {
    std::map<std::string, uint64_t> hashes;
    ZkRxDictionary* classes = zkrxClassDictionary();
    for (const std::string& name : classes->keys()) {
        const ZkRxClass* cls = static_cast<const ZkRxClass*>(classes->at(name));
        if (!cls || !cls->constructor()) continue;
        if (!cls->isDerivedFrom(TevImpObj::desc()) && !cls->isDerivedFrom(ZkDbObject::desc()))
            continue;
        std::unique_ptr<ZkRxObject> obj(cls->create());
        if (!obj) continue;
        ZkDbDwgFiler out(ZkDb::kCopyFiler);
        Zkad::ErrorStatus es = Zkad::eOk;
        if (!fileOut(obj.get(), out, es)) continue;
        EXPECT_EQ(es, Zkad::eOk) << name;
        hashes[name] = fnv1a(out.bytes());

        std::unique_ptr<ZkRxObject> back(cls->create());
        ZkDbDwgFiler in(ZkDb::kCopyFiler);
        EXPECT_EQ(in.setBytes(out.bytes()), Zkad::eOk) << name;
        EXPECT_EQ(fileIn(back.get(), in), Zkad::eOk) << name;
        bool partial = false;
        for (const std::string& p : partialReaders)
            partial = partial || p == name;
        EXPECT_EQ(in.atEnd(), !partial)
            << name << (partial ? " now reads" : " left") << " all items";
        ZkDbDwgFiler again(ZkDb::kCopyFiler);
        fileOut(back.get(), again, es);
        EXPECT_EQ(again.bytes(), out.bytes()) << name << " files other bytes after a round trip";
    }
    return hashes;
}

struct Pin {
    const char* className;
    uint64_t hash;
};

// Whether a class belongs to the host runtime ("Zk" names). The runtime enters its own database
// classes in the class dictionary only when something first asks for them (a drawing read, an
// entity made), so which of them are present depends on what ran before in the same process;
// their stored form is the runtime's, not the module's. Those the module pins stay checked.
inline bool isHostRuntimeClass(const std::string& name) {
    return name.compare(0, 2, "Zk") == 0;
}

// Compares the hashes with the pinned ones; every pinned class must still be filed, and every
// filed class of the module and its base libraries must be pinned. The line to pin a new class
// is printed with the failure.
template <size_t N>
void expectPinned(const Pin (&pins)[N], const std::vector<std::string>& partialReaders = {}) {
    std::map<std::string, uint64_t> hashes = hashEveryFiledClass(partialReaders);
    for (const Pin& pin : pins) {
        auto it = hashes.find(pin.className);
        if (it == hashes.end()) {
            ADD_FAILURE() << pin.className << " is no longer filed";
            continue;
        }
        char line[128];
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull},", pin.className,
                      static_cast<unsigned long long>(it->second));
        EXPECT_EQ(it->second, pin.hash) << "stored form changed: " << line;
        hashes.erase(it);
    }
    for (const auto& [name, hash] : hashes) {
        if (isHostRuntimeClass(name)) continue;
        char line[128];
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull},", name.c_str(),
                      static_cast<unsigned long long>(hash));
        ADD_FAILURE() << "not pinned: " << line;
    }
}

} // namespace filedbytes
