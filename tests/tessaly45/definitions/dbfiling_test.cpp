/*
 * Makes one object for each row of a table, files it as DWG and DXF, and compares version, size
 * and digest with the values in the row. Rows with an implementation are then read back into new
 * objects and filed again, which must give the same result. The digests show that the stored form
 * has changed, and the round trip shows that reading and writing agree. A deliberate change of a
 * stored form needs new values in the table; a failed digest check prints the value it found.
 */
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace definitions_dbfiling_test {

// The stored form of every database class of the definitions: each class's DWG bytes and DXF
// items are pinned by a digest, so that a change anywhere in a class's filing chain (its own
// version word, the implementation class id it files, the implementation's fields) shows.

namespace {

// The FNV-1a hash: each byte is mixed in by exclusive or, then the state is multiplied, wrapping
// at 64 bits. The state is passed in and returned, so one digest can be built from several pieces.
uint64_t fnv1a(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;

uint64_t dwgDigest(const ZkDbDwgFiler& dwg) {
    return fnv1a(kFnvBasis, dwg.bytes().data(), dwg.bytes().size());
}

// Every field of every item: group code, text, real, integer, point, id and bytes.
uint64_t dxfDigest(const ZkDbDxfFiler& dxf) {
    uint64_t h = kFnvBasis;
    for (const ZkDbDxfItem& item : dxf.items()) {
        // Long enough for the longest line: 11 characters for the group code, 24 for each of four
        // reals, 20 for each of two integers and 7 separators make 154. The reals are printed in
        // hexadecimal by %a, which is exact, so a difference in the last bit changes the digest.
        char line[256];
        std::snprintf(line, sizeof line, "%d|%a|%lld|%a,%a,%a|%llu|", item.groupCode, item.real,
                      static_cast<long long>(item.integer), item.point.x, item.point.y,
                      item.point.z, static_cast<unsigned long long>(item.id.handle()));
        h = fnv1a(h, line, std::char_traits<char>::length(line));
        h = fnv1a(h, item.text.data(), item.text.size());
        // Keeps text and bytes apart: without it the text "ab" with no bytes would hash like the
        // text "a" with the byte "b".
        h = fnv1a(h, "|", 1);
        h = fnv1a(h, item.bytes.data(), item.bytes.size());
        h = fnv1a(h, "\n", 1);
    }
    return h;
}

struct Case {
    const char* name;
    std::function<TevDbObject*()> make;
    // The exact class of the implementation owned; null for none.
    const ZkRxClass* (*impClass)();
    int firstVersion;
    // The size and the item count are kept beside the digests, so that a failure tells added or
    // lost data from changed values.
    size_t dwgSize;
    uint64_t dwg;
    size_t dxfCount;
    uint64_t dxf;
};

// The table holds this function and not its result, so the class descriptor is asked for when the
// test runs and not while the table is being built.
template <class T> const ZkRxClass* classOf() {
    return T::desc();
}
// Lets the rows without an implementation go through the same comparison as the others.
const ZkRxClass* noClass() {
    return nullptr;
}

template <class T> std::function<TevDbObject*()> made() {
    return [] { return new T; };
}
// Builds the object with the argument 0, which leaves it without an implementation, so only the
// object's own part is filed.
template <class T> std::function<TevDbObject*()> madeWithout() {
    return [] { return new T(0); };
}

// DWG bytes need not tell classes apart: TevbDbDictRecord(0) and TevbDbProfileDef(0) share the
// size 8 and one digest, and only their DXF digests differ. Taking the size of a "(0)" row from
// that of the full row gives what the implementation adds, such as 29 - 8 = 21 bytes for
// TevbDbDictRecord.
const Case kCases[] = {
    {"TevbDbDictRecord", made<TevbDbDictRecord>(), classOf<TevbImpDictRecord>, 30, 29,
     0xb3960e8ae21aadedull, 9, 0x2fb2ff1dcfc7b387ull},
    {"TevbDbDictRecord(0)", madeWithout<TevbDbDictRecord>(), noClass, 30, 8, 0x7afc7c84dde5fdb1ull,
     2, 0x89430a44b638d04dull},
    {"TevbDbCollectionDef", made<TevbDbCollectionDef>(), classOf<TevbImpCollectionDef>, 30, 40,
     0xeb4f9a28ec289433ull, 13, 0x8d58e3d3a0a22c29ull},
    {"TevbDbCollectionDef(0)", madeWithout<TevbDbCollectionDef>(), noClass, 30, 11,
     0xad21166922723ba4ull, 4, 0x86a2bcd169cebc05ull},
    {"TevbDbSystemDef", made<TevbDbSystemDef>(), classOf<TevbImpSystemDef>, 30, 85,
     0xb4367e57d113eaeaull, 25, 0x88f9af443e10366ull},
    {"TevbDbSystemDef(0)", madeWithout<TevbDbSystemDef>(), noClass, 30, 14, 0xca95d669c4c87a17ull,
     6, 0xc1f490288aad3d58ull},
    {"TevbDbDuctSystemDef", made<TevbDbDuctSystemDef>(), classOf<TevbImpDuctSystemDef>, 30, 644,
     0x2c1b45d1705efe59ull, 29, 0xb825be4fae4b3c46ull},
    {"TevbDbElecSystemDef", made<TevbDbElecSystemDef>(), classOf<TevbImpElecSystemDef>, 30, 94,
     0xbe4cfa2bec862760ull, 30, 0x5766d169e1dd4bd0ull},
    {"TevbDbPipeSystemDef", made<TevbDbPipeSystemDef>(), classOf<TevbImpPipeSystemDef>, 30, 100,
     0xf4fd360d12438bfcull, 29, 0x2f70f6142a5a54eaull},
    {"TevbDbSchematicSystemDef", made<TevbDbSchematicSystemDef>(),
     classOf<TevbImpSchematicSystemDef>, 33, 91, 0x3a5be7f3861e228bull, 29, 0x995baefbe6c8054aull},
    {"TevbDbTagsDef", made<TevbDbTagsDef>(), classOf<TevbImpTagsDef>, 40, 29, 0x8a656dc51b637453ull,
     10, 0xa57ddd5125520c41ull},
    {"TevbDbVoltageDefinition", made<TevbDbVoltageDefinition>(), classOf<TevbImpVoltageDefinition>,
     33, 76, 0x1aebe6637532ea6ull, 21, 0x759f3f5179aabae2ull},
    {"TevbDbProfileDef", made<TevbDbProfileDef>(), classOf<TevbImpProfileDef>, 30, 50,
     0xc2f2332a5ed32d00ull, 14, 0xb0da9359dbe5cb2cull},
    {"TevbDbProfileDef(0)", madeWithout<TevbDbProfileDef>(), noClass, 30, 8, 0x7afc7c84dde5fdb1ull,
     2, 0x87229199eb425d5aull},
};

} // namespace

TEST(DefinitionFiling, EachClassOwnsItsImplementationAndFilesTheSameBytes) {
    for (const Case& c : kCases) {
        std::unique_ptr<TevDbObject> obj(c.make());
        // isA gives the exact class, so an implementation of a base or derived class would fail
        // the comparison.
        const ZkRxClass* owned = obj->imp() ? obj->imp()->isA() : nullptr;
        EXPECT_EQ(owned, c.impClass()) << c.name;
        EXPECT_EQ(obj->getFirstVersion(), c.firstVersion) << c.name;
        EXPECT_EQ(obj->getCurrentVersion(), 45) << c.name;

        ZkDbDwgFiler dwg(ZkDb::kFileFiler);
        ASSERT_EQ(obj->dwgOutFields(&dwg), Zkad::eOk) << c.name;
        EXPECT_EQ(dwg.bytes().size(), c.dwgSize) << c.name;
        EXPECT_EQ(dwgDigest(dwg), c.dwg) << c.name << std::hex << " 0x" << dwgDigest(dwg);

        ZkDbDxfFiler dxf;
        ASSERT_EQ(obj->dxfOutFields(&dxf), Zkad::eOk) << c.name;
        EXPECT_EQ(dxf.items().size(), c.dxfCount) << c.name;
        EXPECT_EQ(dxfDigest(dxf), c.dxf) << c.name << std::hex << " 0x" << dxfDigest(dxf);

        // What was filed reads back into a new object of the class and files the same again.
        if (!c.impClass()) continue;
        // Only rows with an implementation get this far.
        std::unique_ptr<TevDbObject> back(c.make());
        dwg.rewind();
        ASSERT_EQ(back->dwgInFields(&dwg), Zkad::eOk) << c.name;
        // Reading must use up all the bytes. A field that is written but not read would leave some
        // over.
        EXPECT_TRUE(dwg.atEnd()) << c.name;
        ZkDbDwgFiler again(ZkDb::kFileFiler);
        ASSERT_EQ(back->dwgOutFields(&again), Zkad::eOk) << c.name;
        EXPECT_EQ(again.bytes(), dwg.bytes()) << c.name;

        std::unique_ptr<TevDbObject> fromDxf(c.make());
        dxf.rewind();
        ASSERT_EQ(fromDxf->dxfInFields(&dxf), Zkad::eOk) << c.name;
        ZkDbDxfFiler dxfAgain;
        ASSERT_EQ(fromDxf->dxfOutFields(&dxfAgain), Zkad::eOk) << c.name;
        // DXF is compared by digest, which covers the fields of each item in order.
        EXPECT_EQ(dxfDigest(dxfAgain), dxfDigest(dxf)) << c.name;
    }
}

} // namespace definitions_dbfiling_test
