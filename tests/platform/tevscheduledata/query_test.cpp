#include "tevscheduledata/compdesc.h"
#include "tevscheduledata/query.h"
#include "tevscheduledata/stylevalues.h"
#include "tevscheduledata/value.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Schedules the drawing's dictionaries, with one property of its own (10: the entry count).
class DictionaryQuery : public TevQuery {
public:
    ZkRxClass* getQueriedClass() const override { return ZkDbDictionary::desc(); }
    Zkad::ErrorStatus getClassificationFilter(ZkDbDatabase*,
                                              std::vector<ZkDbObjectId>& ids) const override {
        ids = filter;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getPropertyValue(ZkDbObject* obj, int32_t id,
                                       TevScheduleValue& value) override {
        if (id != 10) return TevQuery::getPropertyValue(obj, id, value);
        value.setInteger(static_cast<int32_t>(ZkDbDictionary::cast(obj)->numEntries()));
        return Zkad::eOk;
    }
    Zkad::ErrorStatus registerProperties() override {
        TevQuery::registerProperties();
        registerProperty(10, "Entries");
        return Zkad::eOk;
    }
    std::vector<ZkDbObjectId> filter;
};

// The same query filtering by classification: its filter lists the classifications it found.
class ClassifiedDictionaryQuery : public DictionaryQuery {
public:
    bool filtersByClassification() const override { return true; }
};

ZkDbObjectId gClassified;
// Every object is classified as gClassified.
Zkad::ErrorStatus classifiedAll(const ZkDbObject*, ZkDbObjectId& classification) {
    classification = gClassified;
    return Zkad::eOk;
}

} // namespace

TEST(ScheduleValue, SettingAnotherKindReplacesTheValue) {
    TevScheduleValue v;
    EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty);
    v.setText("abc");
    v.setReal(2.5);
    EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
    EXPECT_EQ(v.text(), "");
    EXPECT_DOUBLE_EQ(v.real(), 2.5);
    v.setBoolean(true);
    EXPECT_EQ(v.kind(), TevScheduleValue::kBoolean);
    EXPECT_DOUBLE_EQ(v.real(), 0.0);
    struct Case {
        TevScheduleValue value;
        const char* shown;
    } cases[4];
    cases[0].value.setReal(12.0), cases[0].shown = "12";
    cases[1].value.setInteger(-3), cases[1].shown = "-3";
    cases[2].value.setBoolean(false), cases[2].shown = "No";
    cases[3].value.setText("Supply"), cases[3].shown = "Supply";
    for (const Case& c : cases)
        EXPECT_EQ(c.value.display(), c.shown);
}

TEST(ScheduleQuery, RegistersItsOwnPropertiesOnceAndAnswersUnknownIdsWith22) {
    ZkDbDatabase db;
    DictionaryQuery q;
    q.registerProperties();
    ASSERT_EQ(q.properties().size(), 3u);
    EXPECT_EQ(q.registerProperty(10, "Again"), Zkad::eDuplicateKey);
    EXPECT_EQ(q.properties()[2].name, "Entries");
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    ASSERT_TRUE(nod);
    TevScheduleValue v;
    EXPECT_EQ(q.getPropertyValue(nod.object(), TevQuery::kObjectClassProperty, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "ZkDbDictionary");
    EXPECT_EQ(q.getPropertyValue(nod.object(), 999, v), Zkad::eKeyNotFound);
    EXPECT_EQ(q.getPropertyValue(nullptr, 1, v), Zkad::eNullObjectPointer);
}

TEST(ScheduleQuery, EvaluatesEveryObjectOfItsClassThatPassesTheFilter) {
    ZkDbDatabase db;
    DictionaryQuery q;
    TevScheduleTable table;
    ASSERT_EQ(tevEvaluateScheduleQuery(q, &db, table, nullptr), Zkad::eOk);
    ASSERT_FALSE(table.rows.empty());
    EXPECT_EQ(table.columns.size(), 3u);
    for (const TevScheduleRow& row : table.rows) {
        ASSERT_EQ(row.cells.size(), 3u);
        EXPECT_EQ(row.cells[1].value.text(), "ZkDbDictionary");
        EXPECT_EQ(row.cells[2].value.kind(), TevScheduleValue::kInteger);
    }
    const size_t all = table.rows.size();

    // A filter keeps only the objects whose classification it lists; without a way to learn
    // the classification nothing passes.
    gClassified = db.namedObjectsDictionaryId();
    q.filter = {gClassified};
    ASSERT_EQ(tevEvaluateScheduleQuery(q, &db, table, &classifiedAll), Zkad::eOk);
    EXPECT_EQ(table.rows.size(), all);
    ASSERT_EQ(tevEvaluateScheduleQuery(q, &db, table, nullptr), Zkad::eOk);
    EXPECT_TRUE(table.rows.empty());
    q.filter = {ZkDbObjectId()};
    ASSERT_EQ(tevEvaluateScheduleQuery(q, &db, table, &classifiedAll), Zkad::eOk);
    EXPECT_TRUE(table.rows.empty());

    // A query filtering by classification whose filter names nothing (the drawing has none of
    // its classifications) schedules no object; an unfiltered query's empty filter, all.
    ClassifiedDictionaryQuery classified;
    for (auto* classifiedOf : {&classifiedAll, static_cast<decltype(&classifiedAll)>(nullptr)}) {
        ASSERT_EQ(tevEvaluateScheduleQuery(classified, &db, table, classifiedOf), Zkad::eOk);
        EXPECT_TRUE(table.rows.empty());
        EXPECT_EQ(table.columns.size(), 3u);
    }
    classified.filter = {gClassified};
    ASSERT_EQ(tevEvaluateScheduleQuery(classified, &db, table, &classifiedAll), Zkad::eOk);
    EXPECT_EQ(table.rows.size(), all);
    q.filter.clear();
    ASSERT_EQ(tevEvaluateScheduleQuery(q, &db, table, nullptr), Zkad::eOk);
    EXPECT_EQ(table.rows.size(), all);

    TevQuery bare;
    EXPECT_EQ(tevEvaluateScheduleQuery(bare, &db, table, nullptr), Zkad::eWrongObjectType);
    EXPECT_EQ(tevEvaluateScheduleQuery(q, nullptr, table, nullptr), Zkad::eNullObjectPointer);
}

TEST(ScheduleStyleValues, ShowTheKeyClassHandleAndCollectionOfAStyle) {
    ZkDbDatabase db;
    ZkDbObjectId collectionId, styleId;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        auto* collection = new ZkDbDictionary;
        ASSERT_EQ(nod->setAt("STYLES", collection, collectionId), Zkad::eOk);
        auto* style = new ZkDbDictionary;
        ASSERT_EQ(collection->setAt("Standard", style, styleId), Zkad::eOk);
        style->close();
        collection->close();
    }
    TevScheduleValue v;
    EXPECT_EQ(tevScheduleStyleName(styleId, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Standard");
    EXPECT_EQ(tevScheduleStyleValueA(styleId, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "ZkDbDictionary");
    EXPECT_EQ(tevScheduleStyleValueC(styleId, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "STYLES");
    v.setReal(1.0);
    EXPECT_EQ(tevScheduleStyleValueB(ZkDbObjectId(), v), Zkad::eNullObjectId);
    EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
}

namespace {

struct StyleOfDictionary {
    static ZkDbObjectId styleIdOf(const ZkDbObject*) { return ZkDbObjectId(); }
};

} // namespace

// The object is always collected; the style id only for an object of the description's
// class, passed on as read (a null id too).
TEST(ComponentDescription, CollectsTheStyleOnlyOfItsOwnClass) {
    ZkDbDatabase db;
    TevCompSpecOf<ZkDbDictionary, ZkDbDictionary, StyleOfDictionary> components;
    std::vector<ZkRxClass*> styleClasses;
    components.appendStyleClass(styleClasses);
    EXPECT_EQ(styleClasses, std::vector<ZkRxClass*>{ZkDbDictionary::desc()});
    ZkDbObjectPointer<ZkDbObject> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    TevComponentIds ids;
    components.collectComponentIds(nod.object(), ids, 7);
    EXPECT_EQ(ids.objects, std::vector<ZkDbObjectId>{db.namedObjectsDictionaryId()});
    EXPECT_EQ(ids.styles, std::vector<ZkDbObjectId>{ZkDbObjectId()});
    EXPECT_EQ(ids.purposes, (std::vector<int32_t>{7, 7}));

    TevCompSpecOf<ZkDbDatabaseReactor, ZkDbDictionary, StyleOfDictionary> other;
    TevComponentIds otherIds;
    other.collectComponentIds(nod.object(), otherIds, 3);
    EXPECT_EQ(otherIds.objects.size(), 1u);
    EXPECT_TRUE(otherIds.styles.empty());
}
