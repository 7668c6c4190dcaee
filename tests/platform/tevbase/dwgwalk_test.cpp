/*
 * Checks the helpers that file one class level as its base's fields, a version word and then its
 * items, with a single walk serving both writing and reading. WalkSample lists its items in
 * walkDwg, which tevDwgOutLevel and tevDwgInLevel run with a writer or a reader. The tests write a
 * level and read it back, or build streams by hand to stand for other versions and for broken
 * input. The walks counter and the members' defaults show whether a level stopped before its
 * items. A filer that has just been written must be rewound, or its bytes handed to another filer,
 * before reading.
 */
#include "tevbase/dwgwalk.h"

#include "tevbase/collection.h"
#include "tevbase/dbobject.h"
#include "tevbase/impobj.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dwgwalk_test {

namespace {

// A base level that files one Int32 marker, or fails when told to.
class WalkBase : public TevImpObj {
public:
    // Filed ahead of the version word, so a stream built by hand for this base has to begin with
    // an Int32.
    int32_t marker = 7;
    // Makes reading fail before the filer is touched, which separates a base failure from a stream
    // failure.
    bool failIn = false;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        if (failIn) return Zkad::eInvalidInput;
        return filer->readInt32(&marker);
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        return filer->writeInt32(marker);
    }
};

// A level of one item of each common kind, with one text added in version 33.
class WalkSample : public WalkBase {
public:
    // The defaults differ from what writeSampleItems files, so "duct" after a read means the item
    // was not reached and "pipe" means it was.
    std::string name = "duct";
    bool on = true;
    double length = 2.5;
    int16_t code = -3;
    // 200 is above the signed 8-bit range, so it travels as -56 and must come back as 200.
    uint8_t color = 200;
    int32_t held = 70000; // filed as an Int16: only its low word survives
    ZkDbObjectId ref{nullptr, 0x2A};
    ZkGePoint3d at{1, 2, 3};
    std::string addedIn33 = "new";
    std::vector<std::string> entries{"a", "b"};
    // Counts runs of walkDwg in either direction; 0 after a call proves that the level ended in
    // its prologue.
    int walks = 0;

    // Self is const WalkSample when writing and plain WalkSample when reading, so one item list
    // serves both. The order of the calls is the stream layout: moving, adding or removing one
    // without a version gate makes existing streams unreadable.
    template <class Self, class Io> static Zkad::ErrorStatus walkDwg(Self& self, Io& io) {
        // The counter has to change during a write too, where self is const, hence the cast.
        ++const_cast<WalkSample&>(static_cast<const WalkSample&>(self)).walks;
        io.text(self.name);
        io.flag(self.on);
        io.real(self.length);
        io.int16(self.code);
        io.int8(self.color);
        // A String slot with no member behind it. It must stay in the walk, or the reader would
        // meet that String where the Int16 of held is due.
        io.legacyText();
        io.int16As(self.held);
        io.id(self.ref);
        io.point3d(self.at);
        // True from version 33 on. For a version 32 stream the item is skipped and addedIn33 keeps
        // the value it had before the read.
        if (io.above(32)) io.text(self.addedIn33);
        // Filed as an Int16 count followed by one String per entry, so two entries make three
        // items.
        io.list(self.entries);
        return io.status();
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        // Runs WalkBase's dwgInFields first, then takes the version word, and calls walkDwg if
        // both succeed.
        return tevDwgInLevel<WalkBase>(this, nullptr, filer);
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        return tevDwgOutLevel<WalkBase>(this, filer);
    }
};

// Lists the kinds of the items in f in stream order. It works on a second filer holding the same
// bytes, so the read position of f is not moved.
std::vector<ZkDb::DwgItemType> itemTypes(ZkDbDwgFiler& f) {
    ZkDbDwgFiler copy;
    EXPECT_EQ(copy.setBytes(f.bytes()), Zkad::eOk);
    std::vector<ZkDb::DwgItemType> types;
    ZkDb::DwgItemType t;
    // Peeking does not advance the filer. Each case below has to read its item, or the loop would
    // see the same one again without end.
    while (copy.peekItemType(&t)) {
        types.push_back(t);
        // Skip the item by reading it as the kind it is.
        switch (t) {
        case ZkDb::kDwgInt8: {
            int8_t v;
            copy.readInt8(&v);
            break;
        }
        case ZkDb::kDwgInt16: {
            int16_t v;
            copy.readInt16(&v);
            break;
        }
        case ZkDb::kDwgInt32: {
            int32_t v;
            copy.readInt32(&v);
            break;
        }
        case ZkDb::kDwgBool: {
            bool v;
            copy.readBool(&v);
            break;
        }
        // Bool and Boolean are separate item kinds with their own read calls, so they can't share
        // a case.
        case ZkDb::kDwgBoolean: {
            bool v;
            copy.readBoolean(&v);
            break;
        }
        case ZkDb::kDwgDouble: {
            double v;
            copy.readDouble(&v);
            break;
        }
        case ZkDb::kDwgString: {
            std::string v;
            copy.readString(&v);
            break;
        }
        case ZkDb::kDwgPoint3d: {
            ZkGePoint3d v;
            copy.readPoint3d(&v);
            break;
        }
        case ZkDb::kDwgHardPointerId: {
            ZkDbObjectId v;
            copy.readHardPointerId(&v);
            break;
        }
        default:
            // An item of another kind can't be skipped here, so the function records a failure and
            // returns the kinds found so far instead of looping on it.
            ADD_FAILURE() << "unexpected item " << ZkDb::dwgItemTypeName(t);
            return types;
        }
    }
    return types;
}

// The sample's own items as written, after the base marker and the version word.
void writeSampleItems(ZkDbDwgFiler& f, bool withAddedText) {
    // These calls must follow the order in WalkSample::walkDwg; a new item there needs its
    // counterpart here.
    f.writeString("pipe");
    f.writeBool(false);
    f.writeDouble(9.0);
    f.writeInt16(11);
    // 0x80 is -128 as a signed byte and must arrive in the unsigned color as 128.
    f.writeInt8(static_cast<int8_t>(0x80));
    // Taken by legacyText and dropped, so no member is expected to hold it.
    f.writeString("legacy");
    f.writeInt16(-2);
    f.writeHardPointerId(ZkDbObjectId(nullptr, 0x51));
    f.writePoint3d(ZkGePoint3d(4, 5, 6));
    if (withAddedText) f.writeString("later");
    // The list's count, 1, followed by its one entry.
    f.writeInt16(1);
    f.writeString("only");
}

TEST(DwgWalk, WritesPrologueThenItemsAndReadsThemBack) {
    WalkSample out;
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    ASSERT_EQ(out.dwgOutFields(&f), Zkad::eOk);
    using T = ZkDb::DwgItemType;
    // The first two kinds are the base marker and the version word. The last three are the list:
    // its count and the entries "a" and "b".
    const std::vector<T> expected{ZkDb::kDwgInt32,         ZkDb::kDwgInt16,   ZkDb::kDwgString,
                                  ZkDb::kDwgBool,          ZkDb::kDwgDouble,  ZkDb::kDwgInt16,
                                  ZkDb::kDwgInt8,          ZkDb::kDwgString,  ZkDb::kDwgInt16,
                                  ZkDb::kDwgHardPointerId, ZkDb::kDwgPoint3d, ZkDb::kDwgString,
                                  ZkDb::kDwgInt16,         ZkDb::kDwgString,  ZkDb::kDwgString};
    EXPECT_EQ(itemTypes(f), expected);

    WalkSample in;
    // Every member is moved off its default first, since a fresh WalkSample already equals what
    // was written and a skipped item would go unnoticed.
    in.marker = 0;
    in.name.clear();
    in.on = false;
    in.length = 0;
    in.code = 0;
    in.color = 0;
    in.held = 0;
    in.ref = ZkDbObjectId();
    in.at = ZkGePoint3d();
    in.addedIn33.clear();
    // A leftover entry shows that reading a list replaces its contents rather than adding to them.
    in.entries = {"stale"};
    // A version other than the current one, so the check below proves that the version word was
    // stored in the object.
    in.setObjectVersion(12);
    ZkDbDwgFiler r(ZkDb::kCopyFiler);
    ASSERT_EQ(r.setBytes(f.bytes()), Zkad::eOk);
    ASSERT_EQ(in.dwgInFields(&r), Zkad::eOk);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(in.objectVersion(), kTevCurrentVersion);
    EXPECT_EQ(in.marker, 7);
    EXPECT_EQ(in.name, "duct");
    EXPECT_TRUE(in.on);
    EXPECT_EQ(in.length, 2.5);
    EXPECT_EQ(in.code, -3);
    EXPECT_EQ(in.color, 200);
    // 70000 is 0x11170; its low word 0x1170 is 4464, which is what comes back.
    EXPECT_EQ(in.held, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(in.ref.handle(), 0x2Au);
    EXPECT_EQ(in.at, ZkGePoint3d(1, 2, 3));
    EXPECT_EQ(in.addedIn33, "new");
    EXPECT_EQ(in.entries, (std::vector<std::string>{"a", "b"}));
}

// The cases sit on both sides of each limit: 19/20 and 29/30 for the Boolean, 32/33 for the added
// text, and 45/46 for the newest version accepted.
TEST(DwgWalk, VersionWordGatesItemsDropsLegacyBooleanAndRefusesNewer) {
    struct Case {
        int16_t version;
        bool legacyBoolean; // the stream carries the Boolean of versions 20 to 29
        bool addedText;     // the stream carries the text added in 33
        Zkad::ErrorStatus status;
        bool itemsRead;
    };
    const Case cases[] = {
        {19, false, false, Zkad::eOk, true},
        {20, true, false, Zkad::eOk, true},
        {29, true, false, Zkad::eOk, true},
        {30, false, false, Zkad::eOk, true},
        {32, false, false, Zkad::eOk, true},
        {33, false, true, Zkad::eOk, true},
        {45, false, true, Zkad::eOk, true},
        {46, false, true, Zkad::eMakeMeProxy, false},
        {300, false, true, Zkad::eMakeMeProxy, false},
        // A 25 stream without its Boolean: the first item is then read as the Boolean.
        {25, false, false, Zkad::eFilerError, false},
    };
    for (const Case& c : cases) {
        ZkDbDwgFiler f(ZkDb::kCopyFiler);
        f.writeInt32(3);
        f.writeInt16(c.version);
        // The Boolean sits between the version word and the items, so it has to be consumed before
        // the walk starts.
        if (c.legacyBoolean) f.writeBoolean(true);
        writeSampleItems(f, c.addedText);
        f.rewind();

        WalkSample s;
        // No case uses version 40, so the object's version tells whether the word from the stream
        // was taken over.
        s.setObjectVersion(40);
        EXPECT_EQ(s.dwgInFields(&f), c.status) << c.version;
        // The version 25 stream without its Boolean also gives 0: the String "pipe" is met where a
        // Boolean is due, and the level fails before its items.
        EXPECT_EQ(s.walks, c.itemsRead ? 1 : 0) << c.version;
        if (c.status == Zkad::eMakeMeProxy) {
            // Nothing after the version word is read and the object keeps its version.
            EXPECT_EQ(s.objectVersion(), 40) << c.version;
            EXPECT_EQ(s.name, "duct") << c.version;
            continue;
        }
        if (!c.itemsRead) continue;
        // Catches an item left behind, such as a text that the version gate should have read.
        EXPECT_TRUE(f.atEnd()) << c.version;
        EXPECT_EQ(s.objectVersion(), c.version);
        EXPECT_EQ(s.name, "pipe") << c.version;
        EXPECT_EQ(s.color, 0x80) << c.version;
        EXPECT_EQ(s.held, -2) << c.version;
        // Below 33 the stream has no such text and the member's default "new" must survive the
        // read.
        EXPECT_EQ(s.addedIn33, c.addedText ? "later" : "new") << c.version;
        EXPECT_EQ(s.entries, std::vector<std::string>{"only"}) << c.version;
    }
}

TEST(DwgWalk, FailingStatusEndsTheLevelBeforeTheWalk) {
    // Writing into a filer that already failed: the version word answers the failure and the
    // walk writes nothing.
    {
        WalkSample s;
        ZkDbDwgFiler f(ZkDb::kCopyFiler);
        f.setFilerStatus(Zkad::eFilerError);
        EXPECT_EQ(s.dwgOutFields(&f), Zkad::eFilerError);
        EXPECT_EQ(s.walks, 0);
    }
    // Reading: a failing base level, a missing version word, a version word of the wrong kind.
    struct Case {
        const char* what;
        bool failBase;
        // 2: a complete version 45 stream, so the failing base is the one thing that can stop the
        // read.
        int items; // 0: marker only; 1: marker and a Double where the version belongs
        Zkad::ErrorStatus status;
    };
    const Case cases[] = {
        {"base fails", true, 2, Zkad::eInvalidInput},
        {"no version word", false, 0, Zkad::eFilerError},
        {"version of the wrong kind", false, 1, Zkad::eFilerError},
    };
    for (const Case& c : cases) {
        ZkDbDwgFiler f(ZkDb::kCopyFiler);
        f.writeInt32(3);
        if (c.items == 1) f.writeDouble(45.0);
        if (c.items == 2) {
            f.writeInt16(45);
            writeSampleItems(f, true);
        }
        f.rewind();
        WalkSample s;
        s.failIn = c.failBase;
        EXPECT_EQ(s.dwgInFields(&f), c.status) << c.what;
        EXPECT_EQ(s.walks, 0) << c.what;
        // The status alone would not show a partly read object; the untouched default does.
        EXPECT_EQ(s.name, "duct") << c.what;
    }
}

TEST(DwgWalk, WalkStatusAndFilerStatusDecideTheLevel) {
    WalkBase obj;
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    // A walk answering a failure ends the level with it.
    EXPECT_EQ(
        tevDwgOutLevel<WalkBase>(&obj, &f, [](TevDwgWriter&) { return Zkad::eNotApplicable; }),
        Zkad::eNotApplicable);
    // A walk answering nothing leaves the answer to the filer.
    f.rewind();
    // Counts the steps made after the failing read inside the walk.
    int items = 0;
    // The write above had filed the marker and version word before its walk failed. Reading
    // therefore passes the prologue and runs out of stream at the first item.
    EXPECT_EQ(tevDwgInLevel<WalkBase>(&obj, nullptr, &f,
                                      [&](TevDwgReader& io) {
                                          double wrong = 0;
                                          io.real(wrong); // the stream ends here
                                          ++items;
                                      }),
              Zkad::eFilerError);
    // A failed item does not break off the walk. Later statements still run, so a walk must not
    // rely on a value it has just read being good.
    EXPECT_EQ(items, 1);
    // A level of no items is its prologue alone.
    ZkDbDwgFiler g(ZkDb::kCopyFiler);
    EXPECT_EQ(tevDwgOutLevel<WalkBase>(&obj, &g, TevNoItems()), Zkad::eOk);
    g.rewind();
    EXPECT_EQ(tevDwgInLevel<WalkBase>(&obj, nullptr, &g, TevNoItems()), Zkad::eOk);
    EXPECT_TRUE(g.atEnd());
}

TEST(DwgWalk, ItemKindsMatchInBothDirections) {
    // Each item method of the writer files the kind its reader counterpart reads.
    struct Fields {
        std::string s = "x";
        bool b = true, bb = true;
        double d = 1.5;
        int8_t i8 = -4;
        int16_t i16 = -5;
        int32_t i32 = -6;
        uint16_t u16 = 7;
        uint32_t u32 = 8;
        // Members wider than their stream form; the As calls convert between the two, here with
        // values that fit.
        long u16held = 9, u32held = 10, i32held = -11;
        ZkGePoint2d p2{1, 2};
        ZkGeVector2d v2{3, 4};
        ZkGeVector3d v3{5, 6, 7};
        ZkGeScale3d sc{2, 3, 4};
        ZkDbObjectId hp{nullptr, 1}, sp{nullptr, 2}, ho{nullptr, 3}, so{nullptr, 4};
        std::vector<ZkDbObjectId> ids{ZkDbObjectId(nullptr, 5)};
        int32_t n = 3;
    };
    // Generic in both parameters, so the same calls compile for a const Fields with a writer and a
    // mutable one with a reader.
    auto walk = [](auto& f, auto& io) {
        io.text(f.s);
        io.flag(f.b);
        io.boolean(f.bb);
        io.real(f.d);
        io.int8(f.i8);
        io.int16(f.i16);
        io.int32(f.i32);
        io.uint16(f.u16);
        io.uint32(f.u32);
        io.uint16As(f.u16held);
        io.uint32As(f.u32held);
        io.int32As(f.i32held);
        io.point2d(f.p2);
        io.vector2d(f.v2);
        io.vector3d(f.v3);
        io.scale3d(f.sc);
        io.hardPointer(f.hp);
        io.softPointer(f.sp);
        io.hardOwner(f.ho);
        io.softOwner(f.so);
        // The id kind is passed along because the list elements don't carry one; writer and reader
        // must name the same kind.
        io.idList(f.ids, TevIdKind::SoftPointer);
        io.count(f.n);
        // Files a Double that belongs to no member. The reader has to consume it as well, or the
        // end-of-stream check below fails.
        io.legacyReal(4.0);
        return io.status();
    };
    const Fields written;
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    TevDwgWriter w(&f);
    ASSERT_EQ(walk(written, w), Zkad::eOk);
    f.rewind();
    Fields read;
    // Each member gets an explicit empty value. Leaving one out would give it its default
    // initializer, the very value written, and hide an item that was not read.
    read =
        Fields{"", false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};
    // No level prologue was filed here, so the reader is told the version directly instead of
    // taking it from the stream.
    TevDwgReader r(&f, kTevCurrentVersion);
    ASSERT_EQ(walk(read, r), Zkad::eOk);
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(read.s, written.s);
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.bb, written.bb);
    EXPECT_EQ(read.d, written.d);
    EXPECT_EQ(read.i8, written.i8);
    EXPECT_EQ(read.i16, written.i16);
    EXPECT_EQ(read.i32, written.i32);
    EXPECT_EQ(read.u16, written.u16);
    EXPECT_EQ(read.u32, written.u32);
    EXPECT_EQ(read.u16held, written.u16held);
    EXPECT_EQ(read.u32held, written.u32held);
    EXPECT_EQ(read.i32held, written.i32held);
    EXPECT_EQ(read.p2, written.p2);
    EXPECT_EQ(read.v2, written.v2);
    EXPECT_EQ(read.v3, written.v3);
    EXPECT_EQ(read.sc, written.sc);
    // The four ids carry different handles, so two mixed-up items would show.
    EXPECT_EQ(read.hp.handle(), 1u);
    EXPECT_EQ(read.sp.handle(), 2u);
    EXPECT_EQ(read.ho.handle(), 3u);
    EXPECT_EQ(read.so.handle(), 4u);
    ASSERT_EQ(read.ids.size(), 1u);
    EXPECT_EQ(read.ids[0].handle(), 5u);
    EXPECT_EQ(read.n, 3);
}

TEST(DwgWalk, ReaderRefusesNegativeCountsAndReadsNoEntriesForThem) {
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    f.writeInt32(-1);
    f.rewind();
    TevDwgReader r(&f, kTevCurrentVersion);
    int32_t n = 0;
    EXPECT_EQ(r.count(n), Zkad::eFilerError);
    // The refusal is also left on the filer, where a level whose walk answers nothing picks it up.
    EXPECT_EQ(f.filerStatus(), Zkad::eFilerError);

    // A text list's Int16 count of zero or less reads no entries and empties the list.
    ZkDbDwgFiler g(ZkDb::kCopyFiler);
    g.writeInt16(-4);
    g.writeString("after");
    g.rewind();
    TevDwgReader rg(&g, kTevCurrentVersion);
    std::vector<std::string> list{"old"};
    EXPECT_EQ(rg.list(list), Zkad::eOk);
    EXPECT_TRUE(list.empty());
    std::string after;
    rg.text(after);
    // Just the count was consumed: with -4 entries announced, the next item is still read in its
    // place.
    EXPECT_EQ(after, "after");
}

// A database class's level that keeps its data in itself: the prologue alone, as the Db levels
// of the dictionary records file it.
class DbLevel : public TevDbObject {
public:
    DbLevel() : TevDbObject(0) {}
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        return tevDwgInLevel<TevDbObject>(this, nullptr, filer, TevNoItems());
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        return tevDwgOutLevel<TevDbObject>(this, filer, TevNoItems());
    }
};

TEST(DwgWalk, DatabaseClassLevelsKeepTheirVersionWord) {
    DbLevel out;
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    ASSERT_EQ(out.dwgOutFields(&f), Zkad::eOk);
    // TevDbObject files no items of its own here, so the version word is all there is.
    EXPECT_EQ(itemTypes(f), std::vector<ZkDb::DwgItemType>{ZkDb::kDwgInt16});

    struct Case {
        int16_t version;
        Zkad::ErrorStatus status;
        // The object's version after the read: the stream's when accepted, the earlier 40 when
        // refused.
        int16_t kept;
    };
    const Case cases[] = {{45, Zkad::eOk, 45}, {27, Zkad::eOk, 27}, {46, Zkad::eMakeMeProxy, 40}};
    for (const Case& c : cases) {
        ZkDbDwgFiler in(ZkDb::kCopyFiler);
        in.writeInt16(c.version);
        // A level without items still has to drop this Boolean; for version 27 the end-of-stream
        // check would fail otherwise.
        if (c.version >= 20 && c.version <= 29) in.writeBoolean(false);
        in.rewind();
        DbLevel level;
        level.setObjectVersion(40);
        EXPECT_EQ(level.dwgInFields(&in), c.status) << c.version;
        EXPECT_EQ(level.objectVersion(), c.kept) << c.version;
        if (c.status == Zkad::eOk) {
            EXPECT_TRUE(in.atEnd()) << c.version;
        }
    }
}

} // namespace

} // namespace dwgwalk_test
