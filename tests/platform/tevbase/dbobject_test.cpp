/*
 * Exercises the split between a database object and the implementation object it holds: access by
 * open mode, change marking in the shared setter, DWG and DXF filing, copying and unit conversion.
 * Small test classes carry one length through all of these paths, so a refused write, a shifted
 * read or a lost value shows up as a wrong number. Many cases write a filer by hand, read it back,
 * and check both the status and what the reader was left holding. The fixture registers class ids
 * so that filed records can name their class; the closing test stays outside the fixture because
 * it needs a class that has none.
 */
#include "tevbase/dbobject.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace dbobject_test {

namespace {

// A small implementation class following the filing pattern: version word, then one length.
class TestImpThing : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TestImpThing);

public:
    static ZkRxObject* create() { return new TestImpThing; }
    double length() const { return length_; }
    Zkad::ErrorStatus setLength(double v) { return setField(length_, v); }

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        // Ties a failing read to this class: the name is what TevFilerScope::lastFailedClass()
        // reports afterwards, as the version 25 case further down checks.
        TevFilerScope scope(filer, this, desc());
        Zkad::ErrorStatus es = TevImpObj::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        // A version word above 45 ends the read here with eMakeMeProxy, before the length is
        // touched, so a fresh object given version 46 keeps its 1.0.
        es = dwgInVersion(filer);
        if (es != Zkad::eOk) return es;
        // Stores straight into the field, past the setter with its open-mode check, number check
        // and change marking. A read that fails is noticed through the filer's status on the
        // return line.
        filer->readDouble(&length_);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        // Base data, version word, length: dwgInFields() reads by position, so the two methods
        // must keep the same order.
        Zkad::ErrorStatus es = TevImpObj::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        tevDwgOutVersion(filer);
        filer->writeDouble(length_);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        // A file filer is turned away at this call with eNotImplementedYet, so the length group is
        // not written for it; a bag filer goes on to group 40.
        Zkad::ErrorStatus es = tevDxfOutBegin(filer, desc());
        if (es != Zkad::eOk) return es;
        filer->writeDouble(40, length_);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        int16_t version = 0;
        // Checks the class marker and the version before any field is read. A foreign marker gives
        // eWrongSubclassMarker and version 46 gives eMakeMeProxy, both with the length still
        // untouched.
        Zkad::ErrorStatus es = tevDxfInBegin(filer, desc(), &version);
        if (es != Zkad::eOk) return es;
        setObjectVersion(version);
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            // eEndOfObject stops the loop without failing the read. With groups 40 and 70 in the
            // filer, the length is taken, the method returns eOk and group 70 can still be read.
            if (item.groupCode != 40) return Zkad::eEndOfObject;
            // The setter's status is the callback's result, so a number it refuses is reported to
            // the reading loop instead of being stored.
            return setLength(item.real);
        });
    }
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override {
        // Precondition for the cast below: other is a TestImpThing or derived from it, since
        // static_cast does no check of its own.
        Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
        if (es != Zkad::eOk) return es;
        return setLength(static_cast<const TestImpThing*>(other)->length_);
    }
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override {
        // A length takes the size of the scale but not a mirror's sign: under a scale of (-2, 2,
        // 2) a length of 2.0 has to become 4.0, not -4.0.
        return setLength(length_ * data.lengthFactor());
    }

private:
    // The tests file other values than 1.0, so finding it after a read means that the field was
    // not reached.
    double length_ = 1.0;
};
ZK_RX_DEFINE_MEMBERS(TestImpThing, TevImpObj, &TestImpThing::create)

class TestDbThing : public TevDbObject {
    ZK_RX_DECLARE_MEMBERS(TestDbThing);

public:
    // The implementation attached here sets which class of record the object takes on reading, and
    // it is the one that stays in place when a record is refused.
    TestDbThing() { attachImp(new TestImpThing); }
    static ZkRxObject* create() { return new TestDbThing; }
};
ZK_RX_DEFINE_MEMBERS(TestDbThing, TevDbObject, &TestDbThing::create)

// A class derived from the thing's implementation, and one of another family.
class TestImpLongThing : public TestImpThing {
    ZK_RX_DECLARE_MEMBERS(TestImpLongThing);

public:
    // Adds no field, so its filed record has the same layout as its base class's, and isA() is
    // what tells the two apart.
    static ZkRxObject* create() { return new TestImpLongThing; }
};
ZK_RX_DEFINE_MEMBERS(TestImpLongThing, TestImpThing, &TestImpLongThing::create)

class TestImpOther : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TestImpOther);

public:
    // Has just TevImpObj in common with TestImpThing, which makes its id one that is known to the
    // registry and still has to be refused by TestDbThing.
    static ZkRxObject* create() { return new TestImpOther; }
};
ZK_RX_DEFINE_MEMBERS(TestImpOther, TevImpObj, &TestImpOther::create)

// Gives the implementation classes persistent ids for the test's lifetime.
class DbObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A registered id is what a filed record starts with, and what the reader makes the
        // implementation's class from.
        tevRegisterPersistentId(TestImpThing::desc(), 990001);
        tevRegisterPersistentId(TestImpLongThing::desc(), 990002);
        tevRegisterPersistentId(TestImpOther::desc(), 990003);
    }
    void TearDown() override {
        // The registry outlives the fixture. An id left behind would break the DbObjectFiling
        // test, which asserts that TestImpThing has none.
        tevUnregisterPersistentId(TestImpOther::desc());
        tevUnregisterPersistentId(TestImpLongThing::desc());
        tevUnregisterPersistentId(TestImpThing::desc());
    }

    ZkDbObjectId addThing(double length) {
        auto* thing = new TestDbThing;
        ZkDbObjectId id;
        db.addZkDbObject(id, thing);
        // Works because the object is still open for write after being added. The close() that
        // follows ends that open, so the tests can open the object again by its id in the mode
        // they need.
        thing->impForWrite<TestImpThing>()->setLength(length);
        thing->close();
        return id;
    }
    ZkDbDatabase db;
};

} // namespace

TEST_F(DbObjectTest, TheImplementationIsReachedByOpenMode) {
    ZkDbObjectId id = addThing(2.0);
    ZkDbObjectPointer<TestDbThing> thing(id, ZkDb::kForRead);
    ASSERT_TRUE(thing);
    ASSERT_NE(thing->impForRead<TestImpThing>(), nullptr);
    EXPECT_EQ(thing->impForRead<TestImpThing>()->length(), 2.0);
    // Null because the object is open for read. The implementation is still reachable through
    // imp(), so the setter has to make its own check as well.
    EXPECT_EQ(thing->impForWrite(), nullptr);
    // A setter through a read-only implementation is refused, not applied.
    auto* imp = TestImpThing::cast(thing->imp());
    EXPECT_EQ(imp->setLength(3.0), Zkad::eWasNotOpen);
    EXPECT_EQ(imp->length(), 2.0);
}

TEST_F(DbObjectTest, ASetterWithTheStoredValueMarksNothing) {
    ZkDbObjectId id = addThing(2.0);
    TestDbThing* thing = nullptr;
    ASSERT_EQ(zkdbOpenObject(thing, id, ZkDb::kForWrite), Zkad::eOk);
    // Cleared so that what isModified() reports comes from the setter calls below and not from
    // adding or opening the object.
    thing->clearModified();
    EXPECT_EQ(thing->impForWrite<TestImpThing>()->setLength(2.0), Zkad::eOk);
    EXPECT_FALSE(thing->isModified());
    EXPECT_EQ(thing->impForWrite<TestImpThing>()->setLength(4.0), Zkad::eOk);
    EXPECT_TRUE(thing->isModified());
    thing->close();
}

// The shared setter compares doubles bit for bit: -0 over a held 0 is a change, the same -0
// again is none; a NaN, an infinity or a huge number is refused and marks nothing.
TEST_F(DbObjectTest, TheSetterComparesBitForBitAndRefusesUnusableNumbers) {
    ZkDbObjectId id = addThing(0.0);
    TestDbThing* thing = nullptr;
    ASSERT_EQ(zkdbOpenObject(thing, id, ZkDb::kForWrite), Zkad::eOk);
    TestImpThing* imp = thing->impForWrite<TestImpThing>();
    thing->clearModified();
    // In C++ -0.0 == 0.0 is true, so a plain comparison would skip this store. For the same reason
    // the sign is checked with signbit(): EXPECT_EQ could not tell the two zeros apart.
    EXPECT_EQ(imp->setLength(-0.0), Zkad::eOk);
    EXPECT_TRUE(thing->isModified());
    EXPECT_TRUE(std::signbit(imp->length()));
    thing->clearModified();
    EXPECT_EQ(imp->setLength(-0.0), Zkad::eOk);
    EXPECT_FALSE(thing->isModified());
    // 1e300 is finite, so a check for NaN and infinity alone would let it through; the setter also
    // limits the size.
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300};
    for (double v : bad) {
        EXPECT_EQ(imp->setLength(v), Zkad::eInvalidInput) << v;
        EXPECT_FALSE(thing->isModified()) << v;
    }
    // After four refused values the held number is still -0.0, sign included.
    EXPECT_TRUE(std::signbit(imp->length()));
    thing->close();
}

TEST_F(DbObjectTest, FilingCarriesTheImplementationAndRemakesAMissingOne) {
    ZkDbObjectId id = addThing(7.5);
    ZkDbDwgFiler filer(ZkDb::kCopyFiler, &db);
    {
        ZkDbObjectPointer<TestDbThing> thing(id, ZkDb::kForRead);
        ASSERT_EQ(thing->dwgOutFields(&filer), Zkad::eOk);
    }
    // A shell without an implementation gets one made from the filed class id.
    TevDbObject shell;
    // Writing left the filer at its end; reading has to start again from the class id.
    filer.rewind();
    ASSERT_EQ(shell.dwgInFields(&filer), Zkad::eOk);
    ASSERT_NE(TestImpThing::cast(shell.imp()), nullptr);
    EXPECT_EQ(TestImpThing::cast(shell.imp())->length(), 7.5);
    // The new implementation has to know its owner, since that is the object its setters mark as
    // modified.
    EXPECT_EQ(shell.imp()->ownerObject(), &shell);
}

TEST_F(DbObjectTest, AnUnknownImplementationClassIdIsKeptAsNewerData) {
    ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
    // No class is registered under this id. The version after it is one a reader accepts, so the
    // id alone brings about the status.
    filer.writeInt32(424242);
    filer.writeInt16(45);
    filer.rewind();
    TestDbThing thing;
    EXPECT_EQ(thing.dwgInFields(&filer), Zkad::eMakeMeProxy);
}

// The filed implementation record decides the class made on reading: the pair takes its own
// class and those derived from it, and refuses any other, leaving its own implementation as it
// was.
TEST_F(DbObjectTest, OnlyTheAttachedImplementationClassOrADerivedOneIsRead) {
    struct Case {
        int32_t classId;
        Zkad::ErrorStatus status;
        // The class of the implementation held after the read; for a refused record, that of the
        // one held before.
        ZkRxClass* made;
    };
    const Case cases[] = {
        {990001, Zkad::eOk, TestImpThing::desc()},
        {990002, Zkad::eOk, TestImpLongThing::desc()},
        {990003, Zkad::eWrongObjectType, TestImpThing::desc()},
        {424242, Zkad::eMakeMeProxy, TestImpThing::desc()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
        // All cases share one layout, class id, version and length, so the id alone decides the
        // outcome.
        filer.writeInt32(c.classId);
        filer.writeInt16(45);
        filer.writeDouble(3.5);
        filer.rewind();
        TestDbThing thing;
        // Kept to compare addresses: a refused read that swapped in a fresh TestImpThing would
        // show the same class and the same length of 1.0.
        TevImpObj* before = thing.imp();
        EXPECT_EQ(thing.dwgInFields(&filer), c.status);
        ASSERT_NE(thing.imp(), nullptr);
        EXPECT_EQ(thing.imp()->isA(), c.made);
        EXPECT_EQ(thing.imp()->ownerObject(), &thing);
        // Holds in the derived case too: after 990002 the object has a TestImpLongThing, but the
        // class it measures records against is still TestImpThing.
        EXPECT_EQ(thing.attachedImpClass(), TestImpThing::desc());
        if (c.status != Zkad::eOk) {
            EXPECT_EQ(thing.imp(), before);
            EXPECT_EQ(TestImpThing::cast(thing.imp())->length(), 1.0);
        } else {
            EXPECT_EQ(TestImpThing::cast(thing.imp())->length(), 3.5);
        }
    }
    // A thing that read a derived implementation still takes its own class's record again.
    TestDbThing thing;
    // The order matters. 990002 leaves a derived implementation in place; 990001 is then its base
    // class and must still be accepted, which fails if records are measured against the held class
    // instead of the attached one. 990003 comes last and must leave the TestImpThing from the step
    // before.
    for (int32_t id : {990002, 990001, 990003}) {
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
        filer.writeInt32(id);
        filer.writeInt16(45);
        filer.writeDouble(2.0);
        filer.rewind();
        EXPECT_EQ(thing.dwgInFields(&filer), id == 990003 ? Zkad::eWrongObjectType : Zkad::eOk)
            << id;
    }
    EXPECT_EQ(thing.imp()->isA(), TestImpThing::desc());
}

TEST_F(DbObjectTest, VersionWordsFollowThePattern) {
    struct Case {
        int16_t version;
        // Of the versions tried here, 25 is the one with a Boolean between the version word and
        // the length.
        bool legacyBoolean;
        Zkad::ErrorStatus want;
        double wantLength;
    } cases[] = {
        {45, false, Zkad::eOk, 9.0},          {30, false, Zkad::eOk, 9.0},
        {19, false, Zkad::eOk, 9.0},          {25, true, Zkad::eOk, 9.0},
        {46, false, Zkad::eMakeMeProxy, 1.0}, {300, false, Zkad::eMakeMeProxy, 1.0},
    };
    // The table covers both sides of the limit: 45 is still read, 46 is refused and leaves the
    // length at 1.0.
    for (const Case& c : cases) {
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
        filer.writeInt16(c.version);
        if (c.legacyBoolean) filer.writeBoolean(true);
        filer.writeDouble(9.0);
        filer.rewind();
        // Read directly, with no object around it, so the stream starts at the version word and
        // not at a class id.
        TestImpThing imp;
        EXPECT_EQ(imp.dwgInFields(&filer), c.want) << c.version;
        EXPECT_EQ(imp.length(), c.wantLength) << c.version;
    }
    // Version 25 without its Boolean is a wrong item, not a silently shifted read.
    ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
    filer.writeInt16(25);
    filer.writeDouble(9.0);
    filer.rewind();
    TestImpThing imp;
    EXPECT_NE(imp.dwgInFields(&filer), Zkad::eOk);
    // The scope ended with dwgInFields(), so the name has to be kept beyond it for a caller to ask
    // afterwards.
    EXPECT_EQ(TevFilerScope::lastFailedClass(), "TestImpThing");
}

TEST_F(DbObjectTest, DxfFollowsThePatternForEachFilerType) {
    TestImpThing source;
    source.setLength(3.25);
    {
        ZkDbDxfFiler file(ZkDb::kFileFiler);
        EXPECT_EQ(source.dxfOutFields(&file), Zkad::eNotImplementedYet);
        TestImpThing reader;
        // There is no marker for the reader to accept. The error is returned and also stays on the
        // filer, as the next check shows.
        EXPECT_EQ(reader.dxfInFields(&file), Zkad::eWrongSubclassMarker);
        EXPECT_EQ(file.filerStatus(), Zkad::eWrongSubclassMarker);
    }
    {
        ZkDbDxfFiler bag(ZkDb::kBagFiler);
        ASSERT_EQ(source.dxfOutFields(&bag), Zkad::eOk);
        TestImpThing reader;
        // No rewind is needed between writing and reading here, unlike with the DWG filer.
        ASSERT_EQ(reader.dxfInFields(&bag), Zkad::eOk);
        EXPECT_EQ(reader.length(), 3.25);
        EXPECT_EQ(reader.objectVersion(), 45); // no group 170: taken as 45
    }
    {
        ZkDbDxfFiler copy(ZkDb::kCopyFiler);
        copy.writeString(100, "TestImpThing");
        // 46 is refused together with the marker check, so the 5.0 in group 40 is not taken and
        // the reader stays at 1.0.
        copy.writeInt16(170, 46);
        copy.writeDouble(40, 5.0);
        TestImpThing reader;
        EXPECT_EQ(reader.dxfInFields(&copy), Zkad::eMakeMeProxy);
        EXPECT_EQ(reader.length(), 1.0);
    }
    {
        ZkDbDxfFiler copy(ZkDb::kCopyFiler);
        copy.writeString(100, "SomethingElse");
        TestImpThing reader;
        EXPECT_EQ(reader.dxfInFields(&copy), Zkad::eWrongSubclassMarker);
    }
    {
        // The first group the class does not know ends its items and stays for the next reader.
        ZkDbDxfFiler copy(ZkDb::kCopyFiler);
        copy.writeString(100, "TestImpThing");
        copy.writeDouble(40, 6.0);
        copy.writeInt16(70, 1);
        TestImpThing reader;
        EXPECT_EQ(reader.dxfInFields(&copy), Zkad::eOk);
        ZkDbDxfItem next;
        ASSERT_EQ(copy.readItem(&next), Zkad::eOk);
        EXPECT_EQ(next.groupCode, 70);
    }
}

TEST_F(DbObjectTest, CopyAndUnitConversionReachTheImplementation) {
    ZkDbObjectId a = addThing(2.0), b = addThing(5.0);
    ZkDbObjectPointer<TestDbThing> src(a, ZkDb::kForRead);
    ZkDbObjectPointer<TestDbThing> dst(b, ZkDb::kForWrite);
    EXPECT_EQ(dst->copyFrom(src.object()), Zkad::eOk);
    EXPECT_EQ(dst->impForRead<TestImpThing>()->length(), 2.0);
    ZkDbDictionary other;
    // A dictionary is a database object too, but of another class, so the whole copy is refused.
    EXPECT_EQ(dst->copyFrom(&other), Zkad::eInvalidInput);
    TevScaleData mirrorTimesTwo;
    mirrorTimesTwo.scale = ZkGeScale3d(-2.0, 2.0, 2.0);
    EXPECT_EQ(dst->convertUnits(mirrorTimesTwo), Zkad::eOk);
    // The 2.0 copied from src, kept through the refused copy, times 2. Had the copy not reached
    // the implementation, this would be 10.0; had the mirror's sign come through, -4.0.
    EXPECT_EQ(dst->impForRead<TestImpThing>()->length(), 4.0);
}

// An implementation class without a filing id is filed under -1 with its fields after it; the
// reader takes those fields into the implementation the object's constructor attached, so the
// stream is read to its end. An object without an implementation files -1 alone.
TEST(DbObjectFiling, AnImplementationWithoutAFilingIdIsReadBack) {
    // Guards the premise: with an id left registered, the class would be filed under that id and
    // the -1 path would go untested.
    ASSERT_LT(tevPersistentIdOf(TestImpThing::desc()), 0);
    struct Case {
        const char* name;
        bool withImp;
    };
    const Case cases[] = {{"implementation", true}, {"none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TevDbObject> source(c.withImp ? new TestDbThing : new TevDbObject);
        // This object was not added to any database, yet the setter takes the value; the 7.5 read
        // back at the end depends on it.
        if (c.withImp) TestImpThing::cast(source->imp())->setLength(7.5);
        ZkDbDwgFiler out(ZkDb::kCopyFiler);
        ASSERT_EQ(source->dwgOutFields(&out), Zkad::eOk);

        std::unique_ptr<TevDbObject> back(c.withImp ? new TestDbThing : new TevDbObject);
        ZkDbDwgFiler in(ZkDb::kCopyFiler);
        // The bytes go into a second filer, so the reader has nothing but the stored stream and
        // begins at its start.
        ASSERT_EQ(in.setBytes(out.bytes()), Zkad::eOk);
        ASSERT_EQ(back->dwgInFields(&in), Zkad::eOk);
        // Catches a reader that stops after the -1 and leaves the version and the length behind it
        // unread.
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back->imp() != nullptr, c.withImp);
        if (c.withImp) {
            EXPECT_EQ(TestImpThing::cast(back->imp())->length(), 7.5);
        }

        ZkDbDwgFiler again(ZkDb::kCopyFiler);
        ASSERT_EQ(back->dwgOutFields(&again), Zkad::eOk);
        // Filing the result again compares the whole stream, so a loss that the length does not
        // show would still appear as different bytes.
        EXPECT_EQ(again.bytes(), out.bytes());
    }
}

} // namespace dbobject_test
