/*
 * Checks how property reads and writes on a building service member are resolved from three
 * sources: the member's own field, its style's field and a fixed table of defaults. The table is
 * tested without a database; the other tests use a fixture that builds a style and a member in a
 * database, plants fields in either, then drives TevbDynamicProperties on an open member. A read
 * takes the style's field if that is not overridable, else the member's field, else the style's,
 * else the default. A write first asks about the lock, then compares with the value a read gives,
 * and stores on the member when they differ.
 */
#include "tessaly45/member/dynamicproperties.h"

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/collection.h"
#include "tevbenummap/enummap.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace member_dynamicproperties_test {

namespace {

using Field = TevbPartCatalogDataField;

// A style that holds part-catalog data, as the families' styles do.
class TestImpDataStyle : public TevbImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TestImpDataStyle);

public:
    // Handed to the class definition macro below as the way to make an instance of this class.
    static ZkRxObject* create() { return new TestImpDataStyle; }
    TevbPartCatalogData* getPartCatalogData() override {
        // The data is a direct part of this record, so the returned pointer is valid as long as
        // the record lives. The adopting call runs on each access, before any caller can add a
        // field.
        tevAdoptEmbedded(this, &data_);
        return &data_;
    }

private:
    TevbPartCatalogData data_;
};
ZK_RX_DEFINE_MEMBERS(TestImpDataStyle, TevbImpDictRecord, &TestImpDataStyle::create)

Field* makeField(int32_t id, int32_t instance = 0) {
    // Callers get a bare pointer and do not delete it; the tests pass it on to addField of a style
    // or member. The value is left unset here, and the typed helpers below fill it.
    auto* f = new Field;
    f->setPropertyId(id);
    f->setInstance(instance);
    return f;
}
Field* doubleField(int32_t id, double v, int32_t instance = 0) {
    Field* f = makeField(id, instance);
    f->setDoubleValue(v);
    return f;
}
Field* intField(int32_t id, int32_t v) {
    Field* f = makeField(id);
    f->setIntValue(v);
    return f;
}
Field* textField(int32_t id, const std::string& v) {
    Field* f = makeField(id);
    f->setStringValue(v);
    return f;
}
Field* locked(Field* f) {
    // Changes the given field and returns the same pointer, so the call can wrap a helper:
    // locked(doubleField(682, 9.0, 2)) is a style field that forbids member overrides of instance
    // 2.
    f->setOverridable(false);
    return f;
}

// A drawing with a data-holding style and a member of that style in model space.
class DynamicPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override { makeStyleAndMember(); }
    // The style class is this file's own: it leaves the class dictionary when the suite ends, so
    // that a later test of the process that goes over every registered class (the filed-bytes
    // check) meets only the modules' classes, whichever shard and order the tests run in.
    static void TearDownTestSuite() { deleteZkRxClass(TestImpDataStyle::desc()); }

    // A new style and a new member of it; the fixture's ids name them.
    void makeStyleAndMember() {
        auto* style = new TevbDbDictRecord;
        // The record gets its data-holding implementation before it enters the database. A record
        // left without this one has no part data, which the plain-style test relies on.
        style->attachImp(new TestImpDataStyle);
        // Adding the style fills in styleId, which the member needs just below, so the style has
        // to come first. It is closed straight away because tests reopen it by id, some for write.
        db.addZkDbObject(styleId, style);
        style->close();

        auto* member = new TevbDbBuildingServiceMember;
        member->setStyleId(styleId);
        // The member is appended while model space is open for write, which gives it its id, and
        // is closed at the end so that each test can open it in the mode it needs.
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        space->appendZkDbEntity(memberId, member);
        member->close();
    }

    // ASSERT_EQ in a helper ends just the helper, not the calling test: after a failed add the
    // test runs on without its field. The style is open for write until the helper returns, so
    // call this before the test opens the style or member itself.
    void addStyleField(Field* f) {
        ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForWrite);
        ASSERT_EQ(style->getPartCatalogData()->addField(f), Zkad::eOk);
    }
    // Opens the member for write by itself, so tests call it before they take their own pointer to
    // the member.
    void addMemberField(Field* f) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
        ASSERT_EQ(member->getPartCatalogData()->addField(f), Zkad::eOk);
    }
    // Opens the member again by id, so a test that has written through its own pointer closes that
    // pointer first, by a block's end or by close().
    int memberFieldCount() {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
        return member->getImpForRead()->partCatalogData()->getFieldCount();
    }
    // A copy of the member's own field of the id (and instance), or null.
    std::unique_ptr<Field> memberField(int32_t id, std::optional<int32_t> instance = {}) {
        // The member closes when this function returns, and the found field belongs to its data.
        // Returning a copy keeps the result usable afterwards, even if the member is later
        // changed.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
        const TevbPartCatalogData* data = member->getImpForRead()->partCatalogData();
        Field* f = nullptr;
        const bool found =
            instance ? data->findFieldInstance(id, *instance, f) : data->findField(id, f);
        if (!found) return nullptr;
        auto copy = std::make_unique<Field>();
        copy->copyFrom(f);
        return copy;
    }

    // GoogleTest builds a new fixture for each test, so nothing stored in one test reaches the
    // next.
    ZkDbDatabase db;
    // Both ids are overwritten by each call of makeStyleAndMember. An earlier pair stays in the
    // database but is no longer reached by the helpers.
    ZkDbObjectId styleId;
    ZkDbObjectId memberId;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The defaults table

TEST(DynamicPropertiesDefaults, FourteenEntriesWithTheirTypesAndValues) {
    // One expected row of the table. The type selects which value column is compared: d for
    // doubles, i for integers. The unused column is 0 as filler, text defaults are expected to be
    // empty, and object ids have no column.
    struct Case {
        int32_t id;
        int32_t type;
        double d;
        int32_t i;
    };
    const Case cases[] = {
        {680, Field::kInt32Value, 0, -1},   {681, Field::kDoubleValue, -1.0, 0},
        {682, Field::kDoubleValue, 0.0, 0}, {683, Field::kObjectIdValue, 0, 0},
        {684, Field::kObjectIdValue, 0, 0}, {930, Field::kObjectIdValue, 0, 0},
        {931, Field::kStringValue, 0, 0},   {932, Field::kInt32Value, 0, 1},
        {640, Field::kDoubleValue, 0.0, 0}, {950, Field::kDoubleValue, 0.0, 0},
        {951, Field::kInt32Value, 0, 1},    {952, Field::kInt32Value, 0, 1},
        {953, Field::kStringValue, 0, 0},   {954, Field::kStringValue, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TevbDynamicProperties::DefaultEntry* entry = TevbDynamicProperties::findDefault(c.id);
        // Fatal on purpose, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->propertyId, c.id);
        int32_t type = 0;
        ASSERT_TRUE(TevbDynamicProperties::getDefaultType(c.id, type));
        EXPECT_EQ(type, c.type);

        // Only the getter of the entry's own type answers.
        int32_t i = 99;
        double d = 99;
        bool b = true;
        std::string s = "x";
        // Each output starts at a value that no row expects, so an untouched output can be told
        // from a written one. For 932 the integer getter answers true and i becomes 1, while d
        // stays 99, s stays "x" and b stays true.
        EXPECT_EQ(TevbDynamicProperties::getDefaultInt32(c.id, i), c.type == Field::kInt32Value);
        EXPECT_EQ(TevbDynamicProperties::getDefaultDouble(c.id, d), c.type == Field::kDoubleValue);
        EXPECT_EQ(TevbDynamicProperties::getDefaultString(c.id, s), c.type == Field::kStringValue);
        EXPECT_FALSE(TevbDynamicProperties::getDefaultBool(c.id, b));
        EXPECT_EQ(i, c.type == Field::kInt32Value ? c.i : 99);
        EXPECT_EQ(d, c.type == Field::kDoubleValue ? c.d : 99.0);
        EXPECT_EQ(s, c.type == Field::kStringValue ? "" : "x");
        EXPECT_TRUE(b);
    }
}

TEST(DynamicPropertiesDefaults, IdsOutsideTheTableHaveNoDefault) {
    // Includes close neighbours of real entries, such as 641 after 640, 685 after 684 and 955
    // after 954, besides zero and a negative id. A lookup that accepted a range instead of exact
    // ids would fail here. Later tests use 641 and 955 as properties without a default.
    for (int32_t id : {641, 642, 643, 644, 955, 958, 0, -1, 685, 999}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TevbDynamicProperties::findDefault(id), nullptr);
        int32_t type = 77;
        EXPECT_FALSE(TevbDynamicProperties::getDefaultType(id, type));
        // A failed lookup must leave the output as it was, hence the 77 set beforehand.
        EXPECT_EQ(type, 77);
        std::unique_ptr<Field> f;
        EXPECT_FALSE(TevbDynamicProperties::createDefaultField(id, f));
        EXPECT_EQ(f, nullptr);
    }
}

TEST(DynamicPropertiesDefaults, ADefaultFieldIsNamedByTheEnumerationMapAndHoldsTheDefault) {
    std::unique_ptr<Field> f;
    ASSERT_TRUE(TevbDynamicProperties::createDefaultField(681, f));
    EXPECT_EQ(f->getPropertyId(), 681);
    EXPECT_EQ(f->getPropertyName(), tevbPropertyName(681));
    EXPECT_EQ(f->getName(), tevbPropertyName(681));
    EXPECT_EQ(f->getDisplayName(), tevbPropertyDisplayName(681));
    EXPECT_EQ(f->getInstance(), 0);
    double d = 0;
    ASSERT_EQ(f->getDoubleValue(d), Zkad::eOk);
    EXPECT_EQ(d, -1.0);

    // The same pointer is reused, so each successful call replaces the field made before it and
    // the old one is freed.
    ASSERT_TRUE(TevbDynamicProperties::createDefaultField(684, f));
    EXPECT_EQ(f->getValueType(), Field::kObjectIdValue);
    ZkDbObjectId id = ZkDbObjectId();
    ASSERT_EQ(f->getObjectIdValue(id), Zkad::eOk);
    EXPECT_TRUE(id.isNull());

    ASSERT_TRUE(TevbDynamicProperties::createDefaultField(931, f));
    EXPECT_EQ(f->getValueType(), Field::kStringValue);
    ASSERT_TRUE(TevbDynamicProperties::createDefaultField(932, f));
    int32_t i = 0;
    ASSERT_EQ(f->getIntValue(i), Zkad::eOk);
    EXPECT_EQ(i, 1);
}

// ---------------------------------------------------------------------------------------------
// Getters

TEST_F(DynamicPropertiesTest, AMemberWithoutTheFieldAnswersTheDefaultInBothForms) {
    // The member and its style start without any fields, so each answer below comes from the
    // defaults table and still counts as success.
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
    TevbDynamicProperties props(member.object());
    int32_t poles = 0;
    EXPECT_EQ(props.getInt32Value(680, poles), Zkad::eOk);
    EXPECT_EQ(poles, -1);
    // Reset to 0 so that the -1 checked next must come from the instance form. The circuit id
    // below starts as a real id for the same reason: a null result then shows that it was written.
    poles = 0;
    EXPECT_EQ(props.getInt32Value(680, 3, poles), Zkad::eOk);
    EXPECT_EQ(poles, -1);
    double volts = 0;
    EXPECT_EQ(props.getDoubleValue(681, volts), Zkad::eOk);
    EXPECT_EQ(volts, -1.0);
    ZkDbObjectId circuit = styleId;
    EXPECT_EQ(props.getObjectIdValue(684, 2, circuit), Zkad::eOk);
    EXPECT_TRUE(circuit.isNull());
    std::string type = "x";
    EXPECT_EQ(props.getStringValue(931, type), Zkad::eOk);
    EXPECT_EQ(type, "");
}

TEST_F(DynamicPropertiesTest, UnknownPropertiesAndWrongTypesAreRefused) {
    // The table has no entry for 641, so the type conflict tested with it comes from the held
    // field itself. The other type conflicts below come from the type of the default.
    addMemberField(doubleField(641, 2.5));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
    TevbDynamicProperties props(member.object());
    struct Case {
        const char* what;
        Zkad::ErrorStatus es;
    };
    double d = 7;
    int32_t i = 7;
    bool b = false;
    std::string s = "keep";
    ZkDbObjectId id = styleId;
    // The reads run while this array is being built, in the order written, before the loop looks
    // at any status. Three of them share d, so the check for 7 after the loop covers them all.
    const Case cases[] = {
        {"955 unheld, no default", props.getDoubleValue(955, d)},
        {"955 per instance", props.getDoubleValue(955, 1, d)},
        {"680 is Int32", props.getDoubleValue(680, d)},
        {"681 is double", props.getInt32Value(681, i)},
        {"no boolean default", props.getBoolValue(680, b)},
        {"931 is text", props.getObjectIdValue(931, id)},
        {"the member's 641 is double", props.getStringValue(641, s)},
    };
    const Zkad::ErrorStatus expected[] = {
        Zkad::eNoSuchProperty, Zkad::eNoSuchProperty, Zkad::eWrongValueType, Zkad::eWrongValueType,
        Zkad::eWrongValueType, Zkad::eWrongValueType, Zkad::eWrongValueType};
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(cases[k].es, expected[k]);
    }
    // A refused read leaves the out values alone.
    EXPECT_EQ(d, 7);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(id, styleId);
    // A held field without a default entry is read.
    EXPECT_EQ(props.getDoubleValue(641, d), Zkad::eOk);
    EXPECT_EQ(d, 2.5);
}

TEST_F(DynamicPropertiesTest, WithoutAMemberEveryOperationAnswersThree) {
    // A style is a valid database object but not a member. Construction accepts it, and the
    // refusal comes from each later call.
    ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForWrite);
    TevbDynamicProperties props(style.object());
    int32_t i = 0;
    double d = 0;
    bool b = false;
    std::string s;
    ZkDbObjectId id;
    EXPECT_EQ(props.getInt32Value(680, i), Zkad::eInvalidInput);
    EXPECT_EQ(props.getDoubleValue(681, 1, d), Zkad::eInvalidInput);
    EXPECT_EQ(props.getBoolValue(305, b), Zkad::eInvalidInput);
    EXPECT_EQ(props.getStringValue(931, s), Zkad::eInvalidInput);
    EXPECT_EQ(props.getObjectIdValue(684, id), Zkad::eInvalidInput);
    EXPECT_EQ(props.setInt32Value(680, 3), Zkad::eInvalidInput);
    EXPECT_EQ(props.setDoubleValue(681, 1, 120.0), Zkad::eInvalidInput);
    EXPECT_EQ(props.setStringValue(931, "A"), Zkad::eInvalidInput);
    // With no member there is nothing that could be changed, so the lock question is answered yes,
    // in line with the refused setters.
    EXPECT_TRUE(props.isLockedByStyle(680));
    std::unique_ptr<Field> f;
    EXPECT_FALSE(props.getEffectiveField(680, f));

    // A null object is accepted by the constructor and refused by the call in the same way as an
    // object of the wrong class.
    TevbDynamicProperties none(nullptr);
    EXPECT_EQ(none.setBoolValue(305, true), Zkad::eInvalidInput);
}

TEST_F(DynamicPropertiesTest, PerInstanceFieldsAreFoundByIdAndInstance) {
    // The order of these two adds matters: instance 1 goes in first, and the form without an
    // instance is expected to return its 10.0.
    addMemberField(doubleField(682, 10.0, 1));
    addMemberField(doubleField(682, 20.0, 2));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
    TevbDynamicProperties props(member.object());
    double load = 0;
    EXPECT_EQ(props.getDoubleValue(682, 2, load), Zkad::eOk);
    EXPECT_EQ(load, 20.0);
    EXPECT_EQ(props.getDoubleValue(682, 1, load), Zkad::eOk);
    EXPECT_EQ(load, 10.0);
    // The first form takes the first field of the id.
    EXPECT_EQ(props.getDoubleValue(682, load), Zkad::eOk);
    EXPECT_EQ(load, 10.0);
    // An instance the member lacks falls back to the default.
    EXPECT_EQ(props.getDoubleValue(682, 3, load), Zkad::eOk);
    EXPECT_EQ(load, 0.0);
}

// ---------------------------------------------------------------------------------------------
// The style

TEST_F(DynamicPropertiesTest, TheStyleDecidesWhoseValueCounts) {
    // The style's value is 9.0, the member's 5.0 and the default 0.0, so the number that comes
    // back names its source. The overridable column has no effect in rows where the style holds no
    // field.
    struct Case {
        const char* what;
        bool styleHolds;
        bool overridable;
        bool memberHolds;
        bool locked;
        double expected;
    };
    const Case cases[] = {
        {"neither holds it", false, true, false, false, 0.0},
        {"only the member", false, true, true, false, 5.0},
        {"only an overridable style", true, true, false, false, 9.0},
        {"both, overridable", true, true, true, false, 5.0},
        {"only a locking style", true, false, false, true, 9.0},
        {"both, locked", true, false, true, true, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a new pair, because the setter at the end of an unlocked row leaves 42.0
        // on the member.
        makeStyleAndMember();
        if (c.styleHolds) {
            Field* f = doubleField(682, 9.0);
            f->setOverridable(c.overridable);
            addStyleField(f);
        }
        if (c.memberHolds) addMemberField(doubleField(682, 5.0));
        // Opened after the fields are planted, since the helpers open the style and member
        // themselves.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
        TevbDynamicProperties props(member.object());
        EXPECT_EQ(props.isLockedByStyle(682), c.locked);
        double load = -7;
        EXPECT_EQ(props.getDoubleValue(682, load), Zkad::eOk);
        EXPECT_EQ(load, c.expected);
        std::unique_ptr<Field> f;
        // Unlike the getter, this does not fall back to the defaults table: when neither side
        // holds 682, the getter succeeds with 0.0 but there is no effective field.
        EXPECT_EQ(props.getEffectiveField(682, f), c.styleHolds || c.memberHolds);
        EXPECT_EQ(props.setDoubleValue(682, 42.0),
                  c.locked ? Zkad::ePropertyLockedByStyle : Zkad::eOk);
        EXPECT_EQ(props.getDoubleValue(682, load), Zkad::eOk);
        // For an overridable style alone, the read goes from 9.0 to 42.0 because the new field on
        // the member outranks the style's. Under a lock the write is refused and 9.0 stays, even
        // in the row where the member holds 5.0.
        EXPECT_EQ(load, c.locked ? 9.0 : 42.0);
    }
}

TEST_F(DynamicPropertiesTest, TheLockFollowsTheInstance) {
    addStyleField(locked(doubleField(682, 9.0, 2)));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    EXPECT_TRUE(props.isLockedByStyle(682, 2));
    EXPECT_FALSE(props.isLockedByStyle(682, 1));
    // Without an instance the question takes the style's field of the id whatever its instance, so
    // the locked instance 2 answers for it.
    EXPECT_TRUE(props.isLockedByStyle(682));
    EXPECT_EQ(props.setDoubleValue(682, 2, 1.0), Zkad::ePropertyLockedByStyle);
    // The style's lock on instance 2 does not reach instance 1. The current value there is the
    // default 0.0, so 1.0 is a change and gets stored.
    EXPECT_EQ(props.setDoubleValue(682, 1, 1.0), Zkad::eOk);
    double load = 0;
    EXPECT_EQ(props.getDoubleValue(682, 1, load), Zkad::eOk);
    EXPECT_EQ(load, 1.0);
}

// If the style cannot be opened, nobody can tell whether it locks the property, so changes are
// refused while the member's own value can still be read.
TEST_F(DynamicPropertiesTest, AStyleThatDoesNotOpenLocksSettersButNotGetters) {
    addMemberField(intField(932, 4));
    {
        ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForWrite);
        // The block closes the style after the erase, before the member is opened and its style is
        // looked up.
        ASSERT_EQ(style->erase(), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    EXPECT_TRUE(props.isLockedByStyle(932));
    int32_t count = 0;
    EXPECT_EQ(props.getInt32Value(932, count), Zkad::eOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(props.setInt32Value(932, 5), Zkad::ePropertyLockedByStyle);

    // An object of another class does not open as a style either.
    ASSERT_EQ(member->setStyleId(db.modelSpaceId()), Zkad::eOk);
    EXPECT_TRUE(props.isLockedByStyle(932));
    EXPECT_EQ(props.setInt32Value(932, 5), Zkad::ePropertyLockedByStyle);
}

// A member with no style at all is treated like one whose style does not open: setters report the
// lock, and getters go on to the defaults.
TEST_F(DynamicPropertiesTest, AMemberWithoutAStyleCanBeReadButNotChanged) {
    auto* bare = new TevbDbBuildingServiceMember;
    ZkDbObjectId bareId;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    space->appendZkDbEntity(bareId, bare);
    TevbDynamicProperties props(bare);
    EXPECT_TRUE(props.isLockedByStyle(680));
    int32_t poles = 0;
    EXPECT_EQ(props.getInt32Value(680, poles), Zkad::eOk);
    EXPECT_EQ(poles, -1);
    EXPECT_EQ(props.setInt32Value(680, 2), Zkad::ePropertyLockedByStyle);
    // The bare pointer is used by props up to here, so closing comes last.
    bare->close();
}

// This style does open but has no part data, and so no field that could forbid a change. That
// differs from a style that fails to open, which locks everything asked of it above.
TEST_F(DynamicPropertiesTest, AStyleWithoutPartDataLocksNothing) {
    auto* plain = new TevbDbDictRecord;
    ZkDbObjectId plainId;
    db.addZkDbObject(plainId, plain);
    plain->close();
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    // The fixture's style is replaced, so the lock check below looks at the plain record.
    member->setStyleId(plainId);
    TevbDynamicProperties props(member.object());
    EXPECT_FALSE(props.isLockedByStyle(680));
    EXPECT_EQ(props.setInt32Value(680, 3), Zkad::eOk);
    int32_t poles = 0;
    EXPECT_EQ(props.getInt32Value(680, poles), Zkad::eOk);
    EXPECT_EQ(poles, 3);
}

// ---------------------------------------------------------------------------------------------
// Setters

TEST_F(DynamicPropertiesTest, DoublesWithinTheToleranceStoreNothing) {
    {
        // With no field on the member, the new value is compared with the default 0.0. A
        // difference of 5e-9 counts as equal, so the call succeeds and adds no field, while 2e-8
        // further down is a real change. The blocks close the member so the helpers can reopen it.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
        TevbDynamicProperties props(member.object());
        EXPECT_EQ(props.setDoubleValue(682, 5e-9), Zkad::eOk);
    }
    EXPECT_EQ(memberFieldCount(), 0);
    EXPECT_EQ(memberField(682), nullptr);
    {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
        TevbDynamicProperties props(member.object());
        EXPECT_EQ(props.setDoubleValue(682, 2e-8), Zkad::eOk);
    }
    std::unique_ptr<Field> f = memberField(682);
    ASSERT_NE(f, nullptr);
    double load = 0;
    ASSERT_EQ(f->getDoubleValue(load), Zkad::eOk);
    EXPECT_EQ(load, 2e-8);
    EXPECT_EQ(f->getName(), tevbPropertyName(682));
    EXPECT_EQ(f->getDisplayName(), tevbPropertyDisplayName(682));
}

TEST_F(DynamicPropertiesTest, TheSecondFormAddsAFieldOfItsInstanceAndUpdatesItLater) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    EXPECT_EQ(props.setDoubleValue(681, 2, 208.0), Zkad::eOk);
    // The first call adds a field for instance 2, since 208.0 differs from the default -1.0. This
    // one finds that field and changes it, which is why two fields are counted at the end, not
    // three.
    EXPECT_EQ(props.setDoubleValue(681, 2, 120.0), Zkad::eOk);
    EXPECT_EQ(props.setDoubleValue(681, 1, 277.0), Zkad::eOk);
    member.close();
    EXPECT_EQ(memberFieldCount(), 2);
    std::unique_ptr<Field> second = memberField(681, 2);
    ASSERT_NE(second, nullptr);
    double volts = 0;
    ASSERT_EQ(second->getDoubleValue(volts), Zkad::eOk);
    EXPECT_EQ(volts, 120.0);
    std::unique_ptr<Field> first = memberField(681, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getDoubleValue(volts), Zkad::eOk);
    EXPECT_EQ(volts, 277.0);
}

TEST_F(DynamicPropertiesTest, EveryTypeIsStoredAndReadBack) {
    // No default entry holds a boolean: a boolean property lives only where a field holds it.
    Field* flag = makeField(305);
    flag->setBoolValue(false);
    addMemberField(flag);
    {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
        TevbDynamicProperties props(member.object());
        EXPECT_EQ(props.setInt32Value(951, 3), Zkad::eOk);
        EXPECT_EQ(props.setDoubleValue(950, 1.5), Zkad::eOk);
        EXPECT_EQ(props.setStringValue(953, "Lighting"), Zkad::eOk);
        EXPECT_EQ(props.setObjectIdValue(684, 1, styleId), Zkad::eOk);
        EXPECT_EQ(props.setBoolValue(305, true), Zkad::eOk);
        EXPECT_EQ(props.setBoolValue(306, true), Zkad::eNoSuchProperty);
    }
    // The five are the planted 305 plus one new field each for 951, 950, 953 and 684; the refused
    // 306 adds none.
    EXPECT_EQ(memberFieldCount(), 5);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
    TevbDynamicProperties props(member.object());
    int32_t i = 0;
    double d = 0;
    bool b = false;
    std::string s;
    ZkDbObjectId id;
    EXPECT_EQ(props.getInt32Value(951, i), Zkad::eOk);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(props.getDoubleValue(950, d), Zkad::eOk);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(props.getStringValue(953, s), Zkad::eOk);
    EXPECT_EQ(s, "Lighting");
    EXPECT_EQ(props.getObjectIdValue(684, 1, id), Zkad::eOk);
    EXPECT_EQ(id, styleId);
    EXPECT_EQ(props.getBoolValue(305, b), Zkad::eOk);
    EXPECT_TRUE(b);
}

TEST_F(DynamicPropertiesTest, TextsEqualIgnoringCaseStoreNothing) {
    addMemberField(textField(931, "Lavatory"));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    // Success here does not mean that the text was stored: the comparison ignores case, so the old
    // spelling stays. A caller cannot change just the capitals of a text with this setter.
    EXPECT_EQ(props.setStringValue(931, "LAVATORY"), Zkad::eOk);
    std::string type;
    EXPECT_EQ(props.getStringValue(931, type), Zkad::eOk);
    EXPECT_EQ(type, "Lavatory");
    EXPECT_EQ(props.setStringValue(931, "Sink"), Zkad::eOk);
    EXPECT_EQ(props.getStringValue(931, type), Zkad::eOk);
    EXPECT_EQ(type, "Sink");
}

TEST_F(DynamicPropertiesTest, AnEqualValueLeavesTheMemberUnmarked) {
    addMemberField(intField(932, 2));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    // Clears the flag so that what is checked below can come from the setters alone.
    member->clearModified();
    TevbDynamicProperties props(member.object());
    EXPECT_EQ(props.setInt32Value(932, 2), Zkad::eOk);
    // The member holds no 680, so -1 is compared with the default and matches. Neither a field nor
    // a modified mark results.
    EXPECT_EQ(props.setInt32Value(680, -1), Zkad::eOk);
    EXPECT_FALSE(member->isModified());
    EXPECT_EQ(props.setInt32Value(932, 6), Zkad::eOk);
    EXPECT_TRUE(member->isModified());
}

// ---------------------------------------------------------------------------------------------
// Setters that cannot store report it

TEST_F(DynamicPropertiesTest, APropertyWithoutDefaultThatOnlyTheStyleHoldsIsNotStored) {
    // The table has no entry for 955, so the style's field is the one source of a value and there
    // is no default from which a member field could be made.
    addStyleField(doubleField(955, 3.0));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    double d = 0;
    EXPECT_EQ(props.getDoubleValue(955, d), Zkad::eOk);
    EXPECT_EQ(d, 3.0);
    // The member has no field to change and none can be made: the caller is told.
    EXPECT_EQ(props.setDoubleValue(955, 4.0), Zkad::eNoSuchProperty);
    // The style's field is not of instance 7, so for this instance there is no current value
    // either.
    EXPECT_EQ(props.setDoubleValue(955, 7, 4.0), Zkad::eNoSuchProperty);
    // The style's own value is what the setter compared with: no change, nothing to store.
    EXPECT_EQ(props.setDoubleValue(955, 3.0), Zkad::eOk);
    // Closed so that the count can reopen the member and confirm that the refused writes left
    // nothing behind.
    member.close();
    EXPECT_EQ(memberFieldCount(), 0);

    // Without the style's field the getter already fails.
    makeStyleAndMember();
    ZkDbObjectPointer<TevbDbBuildingServiceMember> other(memberId, ZkDb::kForWrite);
    TevbDynamicProperties otherProps(other.object());
    EXPECT_EQ(otherProps.setDoubleValue(955, 4.0), Zkad::eNoSuchProperty);
}

TEST_F(DynamicPropertiesTest, AMemberWithoutPartDataAnswersThreeToAChange) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    // Takes the member's field storage away altogether, which is different from storage that is
    // empty: an empty one can receive new fields.
    ASSERT_EQ(member->setPartCatalogData(nullptr), Zkad::eOk);
    TevbDynamicProperties props(member.object());
    int32_t poles = 0;
    EXPECT_EQ(props.getInt32Value(680, poles), Zkad::eOk);
    EXPECT_EQ(poles, -1);
    // The value differs from the default -1, so the setter gets as far as needing storage, and
    // fails there. The comparison comes first, which is why setting -1 below still succeeds.
    EXPECT_EQ(props.setInt32Value(680, 4), Zkad::eInvalidInput);
    EXPECT_EQ(props.setInt32Value(680, 2, 4), Zkad::eInvalidInput);
    // Setting the current value needs no storage.
    EXPECT_EQ(props.setInt32Value(680, -1), Zkad::eOk);
}

TEST_F(DynamicPropertiesTest, AMemberOpenForReadIsReadButNotChanged) {
    addMemberField(doubleField(682, 5.0));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForRead);
    TevbDynamicProperties props(member.object());
    double load = 0;
    EXPECT_EQ(props.getDoubleValue(682, load), Zkad::eOk);
    EXPECT_EQ(load, 5.0);
    // 6.0 differs from the held 5.0, so a write would be needed, and a member open for read cannot
    // take it. The read that follows shows that the held value was not touched.
    EXPECT_EQ(props.setDoubleValue(682, 6.0), Zkad::eInvalidInput);
    EXPECT_EQ(props.getDoubleValue(682, load), Zkad::eOk);
    EXPECT_EQ(load, 5.0);
}

TEST_F(DynamicPropertiesTest, AnIdThatDoesNotOpenIsRefusedByTheField) {
    auto* gone = new TevbDbDictRecord;
    ZkDbObjectId goneId;
    db.addZkDbObject(goneId, gone);
    // The id remains usable as a value after the erase but no longer leads to an object that can
    // be opened.
    ASSERT_EQ(gone->erase(), Zkad::eOk);
    gone->close();
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(memberId, ZkDb::kForWrite);
    TevbDynamicProperties props(member.object());
    // 683 has a default entry, so a field could be made for it; the refusal comes when the id is
    // put into that field. The count of 0 below shows that no half-made field stays on the member.
    EXPECT_EQ(props.setObjectIdValue(683, 1, goneId), Zkad::eInvalidInput);
    member.close();
    EXPECT_EQ(memberFieldCount(), 0);
}

} // namespace member_dynamicproperties_test
