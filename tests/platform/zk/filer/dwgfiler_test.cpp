#include "zk/filer/dwgfiler.h"

#include "platform/zk/filer/testfiledobject.h"
#include "zk/db/database.h"
#include "zk/filer/dwgids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

namespace filer_dwgfiler_test {

namespace {

// Writes one item of every kind.
void writeOneOfEach(ZkDbDwgFiler& f, ZkDbDatabase* db) {
    const uint8_t raw[] = {0, 1, 2, 255};
    f.writeInt8(-7);
    f.writeInt16(-12345);
    f.writeInt32(-2000000000);
    f.writeUInt16(65535);
    f.writeUInt32(4000000000u);
    f.writeBool(true);
    f.writeBoolean(false);
    f.writeDouble(-0.125);
    f.writeString("Kanal \xc3\xa4 \"*A1\"");
    f.writePoint2d(ZkGePoint2d(1.5, -2.5));
    f.writePoint3d(ZkGePoint3d(1, 2, 3));
    f.writeVector2d(ZkGeVector2d(0, -1));
    f.writeVector3d(ZkGeVector3d(0, 0, 1));
    f.writeScale3d(ZkGeScale3d(2, 3, 4));
    f.writeHardOwnershipId(ZkDbObjectId(db, 0x11));
    f.writeSoftOwnershipId(ZkDbObjectId(db, 0x12));
    f.writeHardPointerId(ZkDbObjectId(db, 0x13));
    f.writeSoftPointerId(ZkDbObjectId());
    f.writeBytes(raw, sizeof raw);
}

void expectOneOfEach(ZkDbDwgFiler& f, ZkDbDatabase* db) {
    int8_t i8;
    int16_t i16;
    int32_t i32;
    uint16_t u16;
    uint32_t u32;
    bool b1, b2;
    double d;
    std::string s;
    ZkGePoint2d p2;
    ZkGePoint3d p3;
    ZkGeVector2d v2;
    ZkGeVector3d v3;
    ZkGeScale3d sc;
    ZkDbObjectId ho, so, hp, sp;
    std::vector<uint8_t> raw;
    EXPECT_EQ(f.readInt8(&i8), Zkad::eOk);
    EXPECT_EQ(f.readInt16(&i16), Zkad::eOk);
    EXPECT_EQ(f.readInt32(&i32), Zkad::eOk);
    EXPECT_EQ(f.readUInt16(&u16), Zkad::eOk);
    EXPECT_EQ(f.readUInt32(&u32), Zkad::eOk);
    EXPECT_EQ(f.readBool(&b1), Zkad::eOk);
    EXPECT_EQ(f.readBoolean(&b2), Zkad::eOk);
    EXPECT_EQ(f.readDouble(&d), Zkad::eOk);
    EXPECT_EQ(f.readString(&s), Zkad::eOk);
    EXPECT_EQ(f.readPoint2d(&p2), Zkad::eOk);
    EXPECT_EQ(f.readPoint3d(&p3), Zkad::eOk);
    EXPECT_EQ(f.readVector2d(&v2), Zkad::eOk);
    EXPECT_EQ(f.readVector3d(&v3), Zkad::eOk);
    EXPECT_EQ(f.readScale3d(&sc), Zkad::eOk);
    EXPECT_EQ(f.readHardOwnershipId(&ho), Zkad::eOk);
    EXPECT_EQ(f.readSoftOwnershipId(&so), Zkad::eOk);
    EXPECT_EQ(f.readHardPointerId(&hp), Zkad::eOk);
    EXPECT_EQ(f.readSoftPointerId(&sp), Zkad::eOk);
    EXPECT_EQ(f.readBytes(&raw), Zkad::eOk);
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(f.filerStatus(), Zkad::eOk);

    EXPECT_EQ(i8, -7);
    EXPECT_EQ(i16, -12345);
    EXPECT_EQ(i32, -2000000000);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_EQ(d, -0.125);
    EXPECT_EQ(s, "Kanal \xc3\xa4 \"*A1\"");
    EXPECT_EQ(p2, ZkGePoint2d(1.5, -2.5));
    EXPECT_EQ(p3, ZkGePoint3d(1, 2, 3));
    EXPECT_EQ(v2, ZkGeVector2d(0, -1));
    EXPECT_EQ(v3, ZkGeVector3d(0, 0, 1));
    EXPECT_EQ(sc, ZkGeScale3d(2, 3, 4));
    EXPECT_EQ(ho, ZkDbObjectId(db, 0x11));
    EXPECT_EQ(so, ZkDbObjectId(db, 0x12));
    EXPECT_EQ(hp, ZkDbObjectId(db, 0x13));
    EXPECT_TRUE(sp.isNull());
    EXPECT_EQ(raw, (std::vector<uint8_t>{0, 1, 2, 255}));
}

} // namespace

TEST(DwgFiler, FilerTypesKeepTheirNumbers) {
    EXPECT_EQ(ZkDb::kFileFiler, 0);
    EXPECT_EQ(ZkDb::kCopyFiler, 1);
    EXPECT_EQ(ZkDb::kBagFiler, 3);
    EXPECT_EQ(ZkDb::kDeepCloneFiler, 6);
    EXPECT_EQ(ZkDb::kPurgeFiler, 8);
    EXPECT_EQ(ZkDb::kWblockCloneFiler, 9);
    ZkDbDwgFiler f(ZkDb::kUndoFiler);
    EXPECT_EQ(f.filerType(), ZkDb::kUndoFiler);
    EXPECT_EQ(f.database(), nullptr);
}

TEST(DwgFiler, EveryItemTypeRoundTripsInMemoryAndThroughItsBytes) {
    ZkDbDatabase db(false);
    ZkDbDwgFiler f(ZkDb::kCopyFiler, &db);
    writeOneOfEach(f, &db);
    f.rewind();
    expectOneOfEach(f, &db);

    ZkDbDwgFiler stored(ZkDb::kFileFiler, &db);
    ASSERT_EQ(stored.setBytes(f.bytes()), Zkad::eOk);
    expectOneOfEach(stored, &db);
}

// A filer keeping ids only keeps the handles a stream written in full holds, in order, and no
// bytes; each object that files through it afterwards starts from nothing once emptied.
TEST(DwgFiler, WritesAfterTheStreamIsCutSetOrSwitchedToIdsOnlyLandAtItsEnd) {
    // Each way the stream's storage changes size, followed by writes of every kind on the same
    // filer: the stream is what a fresh filer writing the same items holds (a write past the
    // storage is reported by the sanitizer build).
    ZkDbDatabase db(false);
    ZkDbDwgFiler first(ZkDb::kFileFiler, &db);
    for (int i = 0; i < 40; ++i)
        writeOneOfEach(first, &db);
    const std::vector<uint8_t> forty = first.bytes();
    struct Case {
        const char* what;
        // Brings f to a stream that `expected` holds as well.
        void (*setUp)(ZkDbDwgFiler& f, ZkDbDwgFiler& expected, const std::vector<uint8_t>& big);
    };
    const Case cases[] = {
        {"cut by bytes() after a long stream, then emptied",
         [](ZkDbDwgFiler& f, ZkDbDwgFiler&, const std::vector<uint8_t>& big) {
             ASSERT_EQ(f.setBytes(big), Zkad::eOk);
             ASSERT_EQ(f.bytes().size(), big.size());
             f.clear();
         }},
        {"cut by bytes() mid-stream",
         [](ZkDbDwgFiler& f, ZkDbDwgFiler& expected, const std::vector<uint8_t>&) {
             for (ZkDbDwgFiler* g : {&f, &expected})
                 writeOneOfEach(*g, nullptr);
             ASSERT_FALSE(f.bytes().empty());
         }},
        {"set from a vector",
         [](ZkDbDwgFiler& f, ZkDbDwgFiler& expected, const std::vector<uint8_t>& big) {
             // Two of the forty sets of items.
             const size_t two = big.size() / 20;
             ASSERT_EQ(f.setBytes(std::vector<uint8_t>(big.begin(), big.begin() + two)),
                       Zkad::eOk);
             ASSERT_EQ(expected.setBytes(big.data(), two), Zkad::eOk);
         }},
        {"set from bytes kept elsewhere",
         [](ZkDbDwgFiler& f, ZkDbDwgFiler& expected, const std::vector<uint8_t>& big) {
             const size_t two = big.size() / 20;
             ASSERT_EQ(f.setBytes(big.data(), two), Zkad::eOk);
             ASSERT_EQ(expected.setBytes(big.data(), two), Zkad::eOk);
         }},
        {"keeping ids only for a while",
         [](ZkDbDwgFiler& f, ZkDbDwgFiler& expected, const std::vector<uint8_t>&) {
             writeOneOfEach(expected, nullptr);
             writeOneOfEach(f, nullptr);
             f.setKeepsIdsOnly(true);
             for (int i = 0; i < 30; ++i)
                 writeOneOfEach(f, nullptr);
             f.setKeepsIdsOnly(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filer has held a long stream, as one reused for object after object has.
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        for (int i = 0; i < 40; ++i)
            writeOneOfEach(f, &db);
        f.clear();
        ZkDbDwgFiler expected(ZkDb::kFileFiler, &db);
        c.setUp(f, expected, forty);
        for (int i = 0; i < 3; ++i) {
            for (ZkDbDwgFiler* g : {&f, &expected})
                writeOneOfEach(*g, &db);
        }
        EXPECT_EQ(f.filerStatus(), Zkad::eOk);
        EXPECT_EQ(f.bytes(), expected.bytes());
    }
}

TEST(DwgFiler, AFilerKeepingIdsOnlyKeepsTheHandlesTheStreamWouldHold) {
    ZkDbDatabase db(false);
    ZkDbDwgFiler full(ZkDb::kPurgeFiler, &db);
    ZkDbDwgFiler ids(ZkDb::kPurgeFiler, &db);
    ids.setKeepsIdsOnly(true);
    EXPECT_TRUE(ids.keepsIdsOnly());
    for (int round = 0; round < 2; ++round) {
        for (ZkDbDwgFiler* f : {&full, &ids}) {
            f->clear();
            writeOneOfEach(*f, &db);
            f->writeSoftPointerId(ZkDbObjectId(&db, 0x13 + round));
            f->writeHardPointerId(ZkDbObjectId(&db, 0x11));
            EXPECT_EQ(f->writeBytes(nullptr, 1), Zkad::eNullObjectPointer);
            EXPECT_EQ(f->filerStatus(), Zkad::eOk);
        }
        std::vector<uint64_t> held;
        ASSERT_TRUE(zkdbDwgIdHandles(full.bytes().data(), full.bytes().size(), held));
        EXPECT_EQ(ids.idHandles(), held);
        EXPECT_EQ(held, (std::vector<uint64_t>{0x11, 0x12, 0x13, 0x13u + round, 0x11}));
        EXPECT_EQ(ids.ownershipHandles(), full.ownershipHandles());
        EXPECT_TRUE(ids.bytes().empty());
        EXPECT_TRUE(full.idHandles().empty());
    }
    ids.clear();
    EXPECT_TRUE(ids.idHandles().empty());
    EXPECT_TRUE(ids.keepsIdsOnly());
}

// A reader keeping the ids it reads keeps the handles the stream holds, in order, as a filer
// keeping ids only keeps those written; asking the filer's kind is noted until the stream is
// next emptied or set.
TEST(DwgFiler, AReaderKeepingTheIdsItReadsKeepsTheHandlesTheStreamHolds) {
    ZkDbDatabase db(false);
    ZkDbDwgFiler full(ZkDb::kFileFiler, &db);
    full.writeSoftPointerId(ZkDbObjectId(&db, 0x14));
    full.writeHardPointerId(ZkDbObjectId());
    writeOneOfEach(full, &db);
    std::vector<uint64_t> held;
    ASSERT_TRUE(zkdbDwgIdHandles(full.bytes().data(), full.bytes().size(), held));
    ZkDbDwgFiler reader(ZkDb::kFileFiler, &db);
    reader.setKeepsReadIds(true);
    for (int round = 0; round < 2; ++round) {
        reader.setBorrowedBytes(full.bytes().data(), full.bytes().size());
        EXPECT_FALSE(reader.typeAsked());
        ZkDbObjectId id;
        reader.readSoftPointerId(&id);
        reader.readHardPointerId(&id);
        expectOneOfEach(reader, &db);
        EXPECT_EQ(reader.idHandles(), held);
        EXPECT_EQ(held, (std::vector<uint64_t>{0x14, 0x11, 0x12, 0x13}));
        EXPECT_EQ(reader.filerType(), ZkDb::kFileFiler);
        EXPECT_TRUE(reader.typeAsked());
    }
    reader.clear();
    EXPECT_FALSE(reader.typeAsked());
    EXPECT_TRUE(reader.idHandles().empty());
    // A reader not asked to keeps none.
    ZkDbDwgFiler plain(ZkDb::kFileFiler, &db);
    ASSERT_EQ(plain.setBytes(full.bytes()), Zkad::eOk);
    ZkDbObjectId id;
    plain.readSoftPointerId(&id);
    plain.readHardPointerId(&id);
    expectOneOfEach(plain, &db);
    EXPECT_TRUE(plain.idHandles().empty());
}

TEST(DwgFiler, IdsReadBackAsIdsOfTheReadingFilersDatabase) {
    ZkDbDatabase from(false), to(false);
    ZkDbDwgFiler out(ZkDb::kFileFiler, &from);
    out.writeHardPointerId(ZkDbObjectId(&from, 0x2A));
    ZkDbDwgFiler in(ZkDb::kFileFiler, &to);
    ASSERT_EQ(in.setBytes(out.bytes()), Zkad::eOk);
    ZkDbObjectId id;
    ASSERT_EQ(in.readHardPointerId(&id), Zkad::eOk);
    EXPECT_EQ(id.database(), &to);
    EXPECT_EQ(id.handle(), 0x2Au);
}

TEST(DwgFiler, ReadingAnotherItemTypeFailsWithAZeroValueAndStaysFailed) {
    // Each case writes one item and reads it as another kind.
    struct Case {
        const char* name;
        std::function<void(ZkDbDwgFiler&)> write;
        std::function<Zkad::ErrorStatus(ZkDbDwgFiler&, bool* zeroed)> read;
    };
    const Case cases[] = {
        {"Int16 as Int32", [](ZkDbDwgFiler& f) { f.writeInt16(5); },
         [](ZkDbDwgFiler& f, bool* z) {
             int32_t v = 99;
             auto es = f.readInt32(&v);
             *z = v == 0;
             return es;
         }},
        {"Int16 as UInt16", [](ZkDbDwgFiler& f) { f.writeInt16(5); },
         [](ZkDbDwgFiler& f, bool* z) {
             uint16_t v = 99;
             auto es = f.readUInt16(&v);
             *z = v == 0;
             return es;
         }},
        {"Bool as Boolean", [](ZkDbDwgFiler& f) { f.writeBool(true); },
         [](ZkDbDwgFiler& f, bool* z) {
             bool v = true;
             auto es = f.readBoolean(&v);
             *z = !v;
             return es;
         }},
        {"Point3d as Vector3d", [](ZkDbDwgFiler& f) { f.writePoint3d(ZkGePoint3d(1, 2, 3)); },
         [](ZkDbDwgFiler& f, bool* z) {
             ZkGeVector3d v(7, 7, 7);
             auto es = f.readVector3d(&v);
             *z = v == ZkGeVector3d();
             return es;
         }},
        {"Double as Scale3d", [](ZkDbDwgFiler& f) { f.writeDouble(2.0); },
         [](ZkDbDwgFiler& f, bool* z) {
             ZkGeScale3d v(7, 7, 7);
             auto es = f.readScale3d(&v);
             *z = v == ZkGeScale3d(0, 0, 0);
             return es;
         }},
        {"String as Bytes", [](ZkDbDwgFiler& f) { f.writeString("abc"); },
         [](ZkDbDwgFiler& f, bool* z) {
             std::vector<uint8_t> v{1};
             auto es = f.readBytes(&v);
             *z = v.empty();
             return es;
         }},
        {"soft pointer as hard owner",
         [](ZkDbDwgFiler& f) { f.writeSoftPointerId(ZkDbObjectId(nullptr, 5)); },
         [](ZkDbDwgFiler& f, bool* z) {
             ZkDbObjectId v(nullptr, 9);
             auto es = f.readHardOwnershipId(&v);
             *z = v.isNull();
             return es;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDwgFiler f;
        c.write(f);
        f.rewind();
        bool zeroed = false;
        EXPECT_EQ(c.read(f, &zeroed), Zkad::eFilerError);
        EXPECT_TRUE(zeroed);
        EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);
        // The item was not consumed, but the failed status holds until it is reset.
        EXPECT_FALSE(f.atEnd());
        std::string s = "x";
        EXPECT_EQ(f.readString(&s), Zkad::eFilerError);
        EXPECT_EQ(s, "");
    }
}

TEST(DwgFiler, FixedItemsKeepTheirByteFormAsTheStreamGrows) {
    // A filer reused for many items grows its stream now and then: every item, whether it fits
    // the stream's room or makes it grow, has the same bytes.
    ZkDbDwgFiler f;
    for (int i = 0; i < 300; ++i) {
        f.writeInt32(0x01020304 + i);
        f.writePoint3d(ZkGePoint3d(i, -0.5, 1e300));
        f.writeBool(i % 2 == 0);
    }
    const std::vector<uint8_t>& bytes = f.bytes();
    ASSERT_EQ(bytes.size(), 300u * (5 + 25 + 2));
    for (int i = 0; i < 300; ++i) {
        const uint8_t* item = bytes.data() + i * 32;
        const uint32_t n = 0x01020304 + i;
        const uint8_t int32[] = {ZkDb::kDwgInt32, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                                 uint8_t(n >> 24)};
        ASSERT_EQ(std::memcmp(item, int32, 5), 0) << i;
        ASSERT_EQ(item[5], ZkDb::kDwgPoint3d);
        const double xyz[] = {double(i), -0.5, 1e300};
        for (int k = 0; k < 3; ++k) {
            uint64_t bits;
            std::memcpy(&bits, &xyz[k], 8);
            for (int b = 0; b < 8; ++b)
                ASSERT_EQ(item[6 + 8 * k + b], uint8_t(bits >> (8 * b))) << i;
        }
        ASSERT_EQ(item[30], ZkDb::kDwgBool);
        ASSERT_EQ(item[31], i % 2 == 0 ? 1 : 0);
    }
}

TEST(DwgFiler, BorrowedDamageAndAnEarlierErrorFailFixedReadsWithZeroValues) {
    // A borrowed stream is checked only as it is read: a flag neither 0 nor 1 and an item cut
    // short fail there, and so does every read once the status holds an error.
    const uint8_t badFlag[] = {ZkDb::kDwgBoolean, 2};
    const uint8_t cutPoint[] = {ZkDb::kDwgPoint2d, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0};
    ZkDbDwgFiler f;
    f.setBorrowedBytes(badFlag, sizeof badFlag);
    bool flag = true;
    EXPECT_EQ(f.readBoolean(&flag), Zkad::eFilerError);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(f.atEnd());

    f.setBorrowedBytes(cutPoint, sizeof cutPoint);
    ZkGePoint2d p(7, 7);
    EXPECT_EQ(f.readPoint2d(&p), Zkad::eFilerError);
    EXPECT_EQ(p, ZkGePoint2d());

    // A whole, well-formed stream read after an error answers the error and zeros.
    ZkDbDwgFiler out;
    out.writeScale3d(ZkGeScale3d(2, 3, 4));
    out.writeInt16(9);
    f.setBorrowedBytes(out.bytes().data(), out.bytes().size());
    f.setFilerStatus(Zkad::eMakeMeProxy);
    ZkGeScale3d sc(7, 7, 7);
    EXPECT_EQ(f.readScale3d(&sc), Zkad::eMakeMeProxy);
    EXPECT_EQ(sc, ZkGeScale3d(0, 0, 0));
    f.resetFilerStatus();
    EXPECT_EQ(f.readScale3d(&sc), Zkad::eOk);
    EXPECT_EQ(sc, ZkGeScale3d(2, 3, 4));
    int32_t wrongKind = 5;
    EXPECT_EQ(f.readInt32(&wrongKind), Zkad::eFilerError);
    EXPECT_EQ(wrongKind, 0);
    int16_t right = 5;
    EXPECT_EQ(f.readInt16(&right), Zkad::eFilerError);
    EXPECT_EQ(right, 0);
}

namespace {
// Reads an id of the kind given.
Zkad::ErrorStatus readId(ZkDbDwgFiler& f, ZkDb::DwgItemType kind, ZkDbObjectId* id) {
    switch (kind) {
    case ZkDb::kDwgHardOwnershipId:
        return f.readHardOwnershipId(id);
    case ZkDb::kDwgSoftOwnershipId:
        return f.readSoftOwnershipId(id);
    case ZkDb::kDwgHardPointerId:
        return f.readHardPointerId(id);
    default:
        return f.readSoftPointerId(id);
    }
}
} // namespace

TEST(DwgFiler, StringsAndIdsKeepTheirByteFormAsTheStreamGrows) {
    // Strings of every length up to past the room left, and ids of every kind, null and not,
    // written into a stream that grows now and then and is asked for its bytes half way: each
    // item has its byte form, and the stream reads back whole, owned or borrowed.
    ZkDbDatabase db(false);
    const ZkDb::DwgItemType kinds[] = {ZkDb::kDwgHardOwnershipId, ZkDb::kDwgSoftOwnershipId,
                                       ZkDb::kDwgHardPointerId, ZkDb::kDwgSoftPointerId};
    auto textOf = [](int i) {
        return std::string(static_cast<size_t>(i % 41), char('a' + i % 26));
    };
    auto handleOf = [](int i) {
        return i % 7 == 0 ? uint64_t(0) : uint64_t(0x0102030405060700) + i;
    };
    ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
    std::vector<uint8_t> expected;
    std::vector<uint64_t> owned;
    for (int i = 0; i < 300; ++i) {
        const std::string text = textOf(i);
        f.writeString(text);
        expected.push_back(ZkDb::kDwgString);
        for (int b = 0; b < 4; ++b)
            expected.push_back(uint8_t(text.size() >> (8 * b)));
        expected.insert(expected.end(), text.begin(), text.end());
        const ZkDb::DwgItemType kind = kinds[i % 4];
        const ZkDbObjectId id(&db, handleOf(i));
        switch (kind) {
        case ZkDb::kDwgHardOwnershipId:
            f.writeHardOwnershipId(id);
            break;
        case ZkDb::kDwgSoftOwnershipId:
            f.writeSoftOwnershipId(id);
            break;
        case ZkDb::kDwgHardPointerId:
            f.writeHardPointerId(id);
            break;
        default:
            f.writeSoftPointerId(id);
            break;
        }
        expected.push_back(kind);
        for (int b = 0; b < 8; ++b)
            expected.push_back(uint8_t(id.handle() >> (8 * b)));
        if (i % 4 < 2 && !id.isNull()) owned.push_back(id.handle());
        if (i == 150) ASSERT_EQ(f.bytes(), expected);
    }
    ASSERT_EQ(f.bytes(), expected);
    EXPECT_EQ(f.ownershipHandles(), owned);

    ZkDbDwgFiler borrowed(ZkDb::kFileFiler, &db);
    borrowed.setBorrowedBytes(expected.data(), expected.size());
    f.rewind();
    for (ZkDbDwgFiler* in : {&f, &borrowed}) {
        for (int i = 0; i < 300; ++i) {
            std::string text = "left over";
            ASSERT_EQ(in->readString(&text), Zkad::eOk) << i;
            EXPECT_EQ(text, textOf(i));
            ZkDbObjectId id(&db, 1);
            ASSERT_EQ(readId(*in, kinds[i % 4], &id), Zkad::eOk) << i;
            EXPECT_EQ(id, ZkDbObjectId(&db, handleOf(i)));
        }
        EXPECT_TRUE(in->atEnd());
    }
    EXPECT_EQ(borrowed.ownershipHandles(), owned);
}

TEST(DwgFiler, AStringOfEveryShortLengthIsWrittenByteForByteBetweenItsNeighbours) {
    // A short string is copied in moves of fixed width that overlap: every byte of a text whose
    // bytes all differ lands in its place, for each length around the moves' widths, in a
    // stream with room (in place) and in a fresh one (grown out of line), and the items on
    // either side keep their bytes.
    auto textOf = [](size_t n) {
        std::string text;
        for (size_t k = 0; k < n; ++k)
            text.push_back(char(1 + (k * 37 + n) % 251));
        return text;
    };
    for (bool roomy : {true, false}) {
        SCOPED_TRACE(roomy ? "in place" : "grown");
        for (size_t n = 0; n <= 40; ++n) {
            SCOPED_TRACE(n);
            ZkDbDwgFiler f;
            if (roomy) {
                f.writeString(std::string(200, 'x'));
                f.clear();
            }
            const std::string text = textOf(n);
            f.writeInt8(-1);
            f.writeString(text);
            f.writeInt8(-2);
            std::vector<uint8_t> expected = {ZkDb::kDwgInt8, 0xFF, ZkDb::kDwgString};
            for (int b = 0; b < 4; ++b)
                expected.push_back(uint8_t(n >> (8 * b)));
            expected.insert(expected.end(), text.begin(), text.end());
            expected.insert(expected.end(), {ZkDb::kDwgInt8, 0xFE});
            ASSERT_EQ(f.bytes(), expected);
            int8_t before = 0, after = 0;
            std::string read = "left over";
            f.rewind();
            EXPECT_EQ(f.readInt8(&before), Zkad::eOk);
            EXPECT_EQ(f.readString(&read), Zkad::eOk);
            EXPECT_EQ(f.readInt8(&after), Zkad::eOk);
            EXPECT_EQ(read, text);
            EXPECT_EQ(before, -1);
            EXPECT_EQ(after, -2);
            EXPECT_TRUE(f.atEnd());
        }
    }
}

TEST(DwgFiler, DamagedStringsAndIdsAndAnEarlierErrorFailTheirReadsWithZeroValues) {
    // Borrowed bytes are checked only as they are read: a string whose length runs past the end
    // or is cut short, and an id cut short, fail there and are not consumed.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"string length beyond the end", {ZkDb::kDwgString, 3, 0, 0, 0, 'a', 'b'}},
        {"string length a byte past the end", {ZkDb::kDwgString, 1, 0, 0, 0}},
        {"string length cut short", {ZkDb::kDwgString, 1, 0}},
        {"string tag alone", {ZkDb::kDwgString}},
        {"hard owner cut short", {ZkDb::kDwgHardOwnershipId, 1, 2, 3, 4, 5, 6, 7}},
        {"soft pointer cut short", {ZkDb::kDwgSoftPointerId, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDatabase db(false);
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        f.setBorrowedBytes(c.bytes.data(), c.bytes.size());
        const auto type = static_cast<ZkDb::DwgItemType>(c.bytes[0]);
        std::string text = "x";
        ZkDbObjectId id(&db, 5);
        const Zkad::ErrorStatus es =
            type == ZkDb::kDwgString ? f.readString(&text) : readId(f, type, &id);
        EXPECT_EQ(es, Zkad::eFilerError);
        EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);
        EXPECT_EQ(text, type == ZkDb::kDwgString ? "" : "x");
        EXPECT_EQ(id.isNull(), type != ZkDb::kDwgString);
        EXPECT_FALSE(f.atEnd());
        EXPECT_TRUE(f.ownershipHandles().empty());
    }

    // Whole items read after an error answer the error and zero values, and keep no handle.
    ZkDbDatabase db(false);
    ZkDbDwgFiler out(ZkDb::kFileFiler, &db);
    out.writeString("kept");
    out.writeHardOwnershipId(ZkDbObjectId(&db, 0x2A));
    ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
    f.setBorrowedBytes(out.bytes().data(), out.bytes().size());
    f.setFilerStatus(Zkad::eMakeMeProxy);
    std::string text = "x";
    ZkDbObjectId id(&db, 5);
    EXPECT_EQ(f.readString(&text), Zkad::eMakeMeProxy);
    EXPECT_EQ(f.readHardOwnershipId(&id), Zkad::eMakeMeProxy);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(f.ownershipHandles().empty());
    f.resetFilerStatus();
    EXPECT_EQ(f.readString(&text), Zkad::eOk);
    EXPECT_EQ(f.readHardOwnershipId(&id), Zkad::eOk);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(id, ZkDbObjectId(&db, 0x2A));
    EXPECT_EQ(f.ownershipHandles(), std::vector<uint64_t>{0x2A});
    EXPECT_TRUE(f.atEnd());
}

namespace {
// Reads item `index` of writeOneOfEach's stream into an output that starts out non-zero:
// answers the status and whether the output was left at its zero value.
std::pair<Zkad::ErrorStatus, bool> readItemOfEach(ZkDbDwgFiler& f, ZkDbDatabase* db,
                                                  size_t index) {
    auto fixed = [&](auto read, auto value, auto zero) {
        const Zkad::ErrorStatus es = read(&value);
        return std::make_pair(es, value == zero);
    };
    ZkDbObjectId id(db, 5);
    switch (index) {
    case 0:
        return fixed([&](int8_t* v) { return f.readInt8(v); }, int8_t(9), int8_t(0));
    case 1:
        return fixed([&](int16_t* v) { return f.readInt16(v); }, int16_t(9), int16_t(0));
    case 2:
        return fixed([&](int32_t* v) { return f.readInt32(v); }, int32_t(9), int32_t(0));
    case 3:
        return fixed([&](uint16_t* v) { return f.readUInt16(v); }, uint16_t(9), uint16_t(0));
    case 4:
        return fixed([&](uint32_t* v) { return f.readUInt32(v); }, 9u, 0u);
    case 5:
        return fixed([&](bool* v) { return f.readBool(v); }, true, false);
    case 6:
        return fixed([&](bool* v) { return f.readBoolean(v); }, true, false);
    case 7:
        return fixed([&](double* v) { return f.readDouble(v); }, 9.0, 0.0);
    case 8:
        return fixed([&](std::string* v) { return f.readString(v); }, std::string("x"),
                     std::string());
    case 9:
        return fixed([&](ZkGePoint2d* v) { return f.readPoint2d(v); }, ZkGePoint2d(9, 9),
                     ZkGePoint2d());
    case 10:
        return fixed([&](ZkGePoint3d* v) { return f.readPoint3d(v); }, ZkGePoint3d(9, 9, 9),
                     ZkGePoint3d());
    case 11:
        return fixed([&](ZkGeVector2d* v) { return f.readVector2d(v); }, ZkGeVector2d(9, 9),
                     ZkGeVector2d());
    case 12:
        return fixed([&](ZkGeVector3d* v) { return f.readVector3d(v); }, ZkGeVector3d(9, 9, 9),
                     ZkGeVector3d());
    case 13:
        return fixed([&](ZkGeScale3d* v) { return f.readScale3d(v); }, ZkGeScale3d(9, 9, 9),
                     ZkGeScale3d(0, 0, 0));
    case 14:
        return fixed([&](ZkDbObjectId* v) { return f.readHardOwnershipId(v); }, id,
                     ZkDbObjectId());
    case 15:
        return fixed([&](ZkDbObjectId* v) { return f.readSoftOwnershipId(v); }, id,
                     ZkDbObjectId());
    case 16:
        return fixed([&](ZkDbObjectId* v) { return f.readHardPointerId(v); }, id,
                     ZkDbObjectId());
    case 17:
        return fixed([&](ZkDbObjectId* v) { return f.readSoftPointerId(v); }, id,
                     ZkDbObjectId());
    default:
        return fixed([&](std::vector<uint8_t>* v) { return f.readBytes(v); },
                     std::vector<uint8_t>{9}, std::vector<uint8_t>());
    }
}
} // namespace

TEST(DwgFiler, EveryCutOfABorrowedStreamFailsTheCutItemWithAZeroValueAndConsumesNothing) {
    // Borrowed bytes are checked only as they are read: at every cut, the items before it read
    // whole and the item it cuts (or the one asked for at the end) fails, its output at the
    // zero value, nothing of it consumed, the ownership handles as they were. The cut stream
    // lies in a block of its own size, so that a read past it is caught.
    ZkDbDatabase db(false);
    ZkDbDwgFiler whole(ZkDb::kFileFiler, &db);
    writeOneOfEach(whole, &db);
    const std::vector<uint8_t> bytes = whole.bytes();
    std::vector<size_t> starts{0};
    for (size_t pos = 0; pos < bytes.size();) {
        ZkDbDwgFiler walk;
        walk.setBorrowedBytes(bytes.data() + pos, bytes.size() - pos);
        ASSERT_EQ(readItemOfEach(walk, &db, starts.size() - 1).first, Zkad::eOk);
        pos = bytes.size() - walk.unreadBytes();
        starts.push_back(pos);
    }
    ASSERT_EQ(starts.size(), 20u); // 19 items
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        f.setBorrowedBytes(part.data(), part.size());
        size_t item = 0;
        for (; starts[item + 1] <= cut; ++item)
            ASSERT_EQ(readItemOfEach(f, &db, item).first, Zkad::eOk) << item;
        const std::vector<uint64_t> owned = f.ownershipHandles();
        const auto failed = readItemOfEach(f, &db, item);
        EXPECT_EQ(failed.first, Zkad::eFilerError) << item;
        EXPECT_TRUE(failed.second) << item;
        EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);
        EXPECT_EQ(f.unreadBytes(), cut - starts[item]) << item;
        EXPECT_EQ(f.ownershipHandles(), owned);
    }
}

TEST(DwgFiler, AFlagReadsOnlyAsItsOwnKindWithAByteOfZeroOrOne) {
    // Every flag byte under both flag tags, read as either kind: only the kind's own tag with 0
    // or 1 reads; anything else fails with false and consumes nothing.
    const ZkDb::DwgItemType kinds[] = {ZkDb::kDwgBool, ZkDb::kDwgBoolean};
    for (ZkDb::DwgItemType tag : kinds) {
        for (ZkDb::DwgItemType asked : kinds) {
            for (int flag = 0; flag < 256; ++flag) {
                SCOPED_TRACE(std::to_string(tag) + " " + std::to_string(asked) + " " +
                             std::to_string(flag));
                const std::vector<uint8_t> bytes{uint8_t(tag), uint8_t(flag)};
                ZkDbDwgFiler f;
                f.setBorrowedBytes(bytes.data(), bytes.size());
                bool value = flag == 0;
                const Zkad::ErrorStatus es =
                    asked == ZkDb::kDwgBool ? f.readBool(&value) : f.readBoolean(&value);
                if (tag == asked && flag <= 1) {
                    EXPECT_EQ(es, Zkad::eOk);
                    EXPECT_EQ(value, flag == 1);
                    EXPECT_TRUE(f.atEnd());
                } else {
                    EXPECT_EQ(es, Zkad::eFilerError);
                    EXPECT_FALSE(value);
                    EXPECT_EQ(f.unreadBytes(), 2u);
                }
            }
        }
    }
}

TEST(DwgFiler, ItemsWrittenBetweenReadsReadBackAsTheStreamGrowsAndMoves) {
    // A filer read while it is still written: the reads lag a batch of items behind the writes,
    // so that the stream grows (and moves) while items already written wait to be read. Each
    // item reads back, whatever was read or failed before.
    ZkDbDatabase db(false);
    ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
    auto writeBatch = [&](int i) {
        f.writeInt16(int16_t(i));
        f.writeString(std::string(size_t(i % 23), 'a'));
        f.writeHardOwnershipId(ZkDbObjectId(&db, uint64_t(i) + 1));
        f.writeBool(i % 3 == 0);
    };
    auto readBatch = [&](int i) {
        SCOPED_TRACE(i);
        int16_t n = -1;
        std::string text = "x";
        ZkDbObjectId id;
        bool flag = i % 3 != 0;
        ASSERT_EQ(f.readInt16(&n), Zkad::eOk);
        ASSERT_EQ(f.readString(&text), Zkad::eOk);
        ASSERT_EQ(f.readHardOwnershipId(&id), Zkad::eOk);
        ASSERT_EQ(f.readBool(&flag), Zkad::eOk);
        EXPECT_EQ(n, i);
        EXPECT_EQ(text, std::string(size_t(i % 23), 'a'));
        EXPECT_EQ(id, ZkDbObjectId(&db, uint64_t(i) + 1));
        EXPECT_EQ(flag, i % 3 == 0);
    };
    int next = 0;
    for (int i = 0; i < 2000; ++i) {
        writeBatch(i);
        for (; next < i; ++next)
            readBatch(next);
        if (i % 100 != 99) continue;
        // Now and then the stream is read to its end, asked for its bytes and read past its
        // end: the error stands until reset, and the reads then go on.
        readBatch(next++);
        ASSERT_TRUE(f.atEnd());
        EXPECT_EQ(f.bytes().back(), i % 3 == 0 ? 1 : 0);
        double past = 1;
        EXPECT_EQ(f.readDouble(&past), Zkad::eFilerError);
        EXPECT_EQ(past, 0.0);
        f.writeInt8(7);
        int8_t after = 1;
        EXPECT_EQ(f.readInt8(&after), Zkad::eFilerError);
        EXPECT_EQ(after, 0);
        f.resetFilerStatus();
        ASSERT_EQ(f.readInt8(&after), Zkad::eOk);
        EXPECT_EQ(after, 7);
    }
    EXPECT_EQ(f.ownershipHandles().size(), 4000u);
}

TEST(DwgFiler, ReadingPastTheEndSetsAnErrorStatus) {
    ZkDbDwgFiler f;
    f.writeInt16(45);
    f.rewind();
    int16_t v = 0;
    ASSERT_EQ(f.readInt16(&v), Zkad::eOk);
    EXPECT_EQ(v, 45);
    double d = 1.0;
    EXPECT_EQ(f.readDouble(&d), Zkad::eFilerError);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);
    f.resetFilerStatus();
    EXPECT_EQ(f.filerStatus(), Zkad::eOk);
    f.setFilerStatus(Zkad::eMakeMeProxy);
    EXPECT_EQ(f.filerStatus(), Zkad::eMakeMeProxy);
}

TEST(DwgFiler, NullOutputsAreRefusedWithoutReading) {
    ZkDbDwgFiler f;
    f.writeInt16(1);
    f.rewind();
    EXPECT_EQ(f.readInt16(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(f.filerStatus(), Zkad::eOk);
    int16_t v = 0;
    EXPECT_EQ(f.readInt16(&v), Zkad::eOk);
    EXPECT_EQ(v, 1);
}

TEST(DwgFiler, EveryCutOfAStreamInsideAnItemIsRefused) {
    ZkDbDatabase db(false);
    ZkDbDwgFiler whole(ZkDb::kFileFiler, &db);
    writeOneOfEach(whole, &db);
    const std::vector<uint8_t>& bytes = whole.bytes();

    // The item boundaries, found by reading the stream item by item.
    std::vector<size_t> boundaries{0};
    {
        ZkDbDwgFiler walk;
        ASSERT_EQ(walk.setBytes(bytes), Zkad::eOk);
        // Re-encode prefixes: a prefix of whole items is a valid stream.
        for (size_t cut = 1; cut <= bytes.size(); ++cut) {
            ZkDbDwgFiler probe;
            if (probe.setBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)) ==
                Zkad::eOk)
                boundaries.push_back(cut);
        }
    }
    EXPECT_EQ(boundaries.size(), 20u); // the empty stream and the 19 items
    EXPECT_EQ(boundaries.back(), bytes.size());

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ZkDbDwgFiler f;
        Zkad::ErrorStatus es = f.setBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
        EXPECT_EQ(es, atBoundary ? Zkad::eOk : Zkad::eFilerError) << "cut at " << cut;
        if (!atBoundary) {
            EXPECT_TRUE(f.bytes().empty());
            EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);
        }
    }
}

TEST(DwgFiler, DamagedBytesAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"unknown tag", {0x7F, 0, 0}},
        {"tag zero", {0x00}},
        {"Bool that is neither 0 nor 1", {ZkDb::kDwgBool, 2}},
        {"string length beyond the end", {ZkDb::kDwgString, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"bytes length beyond the end", {ZkDb::kDwgBytes, 5, 0, 0, 0, 1, 2}},
        {"length cut short", {ZkDb::kDwgString, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDwgFiler f;
        EXPECT_EQ(f.setBytes(c.bytes), Zkad::eFilerError);
        std::string s = "x";
        EXPECT_EQ(f.readString(&s), Zkad::eFilerError);
        EXPECT_EQ(s, "");
    }
}

namespace {
// Reads the next item by the kind it says it is.
Zkad::ErrorStatus readAnyItem(ZkDbDwgFiler& f, ZkDb::DwgItemType type) {
    int8_t i8;
    int16_t i16;
    int32_t i32;
    uint16_t u16;
    uint32_t u32;
    bool b;
    double d;
    std::string s;
    ZkGePoint2d p2;
    ZkGePoint3d p3;
    ZkGeVector2d v2;
    ZkGeVector3d v3;
    ZkGeScale3d sc;
    ZkDbObjectId id;
    std::vector<uint8_t> raw;
    switch (type) {
    case ZkDb::kDwgInt8:
        return f.readInt8(&i8);
    case ZkDb::kDwgInt16:
        return f.readInt16(&i16);
    case ZkDb::kDwgInt32:
        return f.readInt32(&i32);
    case ZkDb::kDwgUInt16:
        return f.readUInt16(&u16);
    case ZkDb::kDwgUInt32:
        return f.readUInt32(&u32);
    case ZkDb::kDwgBool:
        return f.readBool(&b);
    case ZkDb::kDwgBoolean:
        return f.readBoolean(&b);
    case ZkDb::kDwgDouble:
        return f.readDouble(&d);
    case ZkDb::kDwgString:
        return f.readString(&s);
    case ZkDb::kDwgPoint2d:
        return f.readPoint2d(&p2);
    case ZkDb::kDwgPoint3d:
        return f.readPoint3d(&p3);
    case ZkDb::kDwgVector2d:
        return f.readVector2d(&v2);
    case ZkDb::kDwgVector3d:
        return f.readVector3d(&v3);
    case ZkDb::kDwgScale3d:
        return f.readScale3d(&sc);
    case ZkDb::kDwgHardOwnershipId:
        return f.readHardOwnershipId(&id);
    case ZkDb::kDwgSoftOwnershipId:
        return f.readSoftOwnershipId(&id);
    case ZkDb::kDwgHardPointerId:
        return f.readHardPointerId(&id);
    case ZkDb::kDwgSoftPointerId:
        return f.readSoftPointerId(&id);
    case ZkDb::kDwgBytes:
        return f.readBytes(&raw);
    }
    return Zkad::eInvalidInput;
}
} // namespace

TEST(DwgFiler, RandomBytesAreRefusedOrReadWholeNeverCrash) {
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes(rng() % 64);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng() % 24);
        ZkDbDwgFiler f;
        if (f.setBytes(bytes) != Zkad::eOk) continue;
        ++accepted;
        // Accepted bytes are whole items: reading them by their own kinds reaches the end.
        ZkDb::DwgItemType type;
        while (f.peekItemType(&type))
            ASSERT_EQ(readAnyItem(f, type), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
    }
    EXPECT_GT(accepted, 0);
}

TEST(DwgFiler, ItemTypesHaveNames) {
    EXPECT_STREQ(ZkDb::dwgItemTypeName(ZkDb::kDwgHardOwnershipId), "HardOwnershipId");
    EXPECT_STREQ(ZkDb::dwgItemTypeName(ZkDb::kDwgScale3d), "Scale3d");
    EXPECT_STREQ(ZkDb::dwgItemTypeName(static_cast<ZkDb::DwgItemType>(200)), "?");
}

// The persistent-object pattern as the modules file it: the version first, 301 for newer
// data, one legacy Boolean for versions 20 to 29.
TEST(DwgFiler, HandCraftedVersionedStreamsReadAsTheirVersionGates) {
    struct Case {
        int16_t version;
        bool legacyBoolean;
        Zkad::ErrorStatus expected;
    };
    const Case cases[] = {{19, false, Zkad::eOk},
                          {25, true, Zkad::eOk},
                          {30, false, Zkad::eOk},
                          {45, false, Zkad::eOk},
                          {46, false, Zkad::eMakeMeProxy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZkDbDwgFiler f;
        f.writeInt16(c.version);
        if (c.legacyBoolean) f.writeBoolean(true);
        f.writeInt32(7);
        f.writeString("run");
        f.writePoint3d(ZkGePoint3d(1, 2, 3));
        f.writeSoftPointerId(ZkDbObjectId());
        f.rewind();
        ZkTestFiledObject obj;
        EXPECT_EQ(obj.dwgInFields(&f), c.expected);
        EXPECT_EQ(obj.version, c.version);
        if (c.expected == Zkad::eOk) {
            EXPECT_EQ(obj.count, 7);
            EXPECT_EQ(obj.label, "run");
            EXPECT_TRUE(f.atEnd());
        } else {
            EXPECT_EQ(obj.count, 0); // nothing read beyond the version
        }
    }
    // Version 25 without its Boolean is a damaged stream, not a misread one.
    ZkDbDwgFiler f;
    f.writeInt16(25);
    f.writeInt32(7);
    f.rewind();
    ZkTestFiledObject obj;
    EXPECT_EQ(obj.dwgInFields(&f), Zkad::eFilerError);
}

TEST(DwgFiler, ATruncatedObjectStreamYieldsAnErrorStatus) {
    ZkTestFiledObject written;
    written.count = 3;
    written.label = "duct";
    ZkDbDwgFiler out;
    ASSERT_EQ(written.dwgOutFields(&out), Zkad::eOk);
    const std::vector<uint8_t>& bytes = out.bytes();

    // Cut inside the point item: the bytes themselves are refused.
    ZkDbDwgFiler cutInside;
    EXPECT_EQ(cutInside.setBytes({bytes.begin(), bytes.end() - 10}), Zkad::eFilerError);
    ZkTestFiledObject read;
    EXPECT_EQ(read.dwgInFields(&cutInside), Zkad::eFilerError);

    // Cut after the point item: whole items, but the object's last field is missing.
    ZkDbDwgFiler cutBetween;
    ASSERT_EQ(cutBetween.setBytes({bytes.begin(), bytes.end() - 9}), Zkad::eOk);
    ZkTestFiledObject readShort;
    EXPECT_EQ(readShort.dwgInFields(&cutBetween), Zkad::eFilerError);
    EXPECT_EQ(cutBetween.filerStatus(), Zkad::eFilerError);
}

} // namespace filer_dwgfiler_test
