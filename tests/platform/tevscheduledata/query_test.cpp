#include "tevscheduledata/compdesc.h"
#include "tevscheduledata/query.h"
#include "tevscheduledata/schedulewalk.h"
#include "tevscheduledata/stylevalues.h"
#include "tevscheduledata/value.h"
#include "tevscheduledata/walkmemo.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

namespace query_test {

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

namespace {

// Schedules every object of the drawing, whatever its class, by its base properties.
class EveryObjectQuery : public TevQuery {
public:
    ZkRxClass* getQueriedClass() const override { return ZkDbObject::desc(); }
};

int gClassificationsAsked = 0;
Zkad::ErrorStatus countedClassifiedAll(const ZkDbObject* obj, ZkDbObjectId& classification) {
    ++gClassificationsAsked;
    return classifiedAll(obj, classification);
}

void expectSameTable(const TevScheduleTable& walked, const TevScheduleTable& alone) {
    EXPECT_EQ(walked.queryName, alone.queryName);
    ASSERT_EQ(walked.columns.size(), alone.columns.size());
    for (size_t c = 0; c < walked.columns.size(); ++c) {
        EXPECT_EQ(walked.columns[c].id, alone.columns[c].id);
        EXPECT_EQ(walked.columns[c].name, alone.columns[c].name);
    }
    ASSERT_EQ(walked.rows.size(), alone.rows.size()) << alone.queryName;
    for (size_t r = 0; r < walked.rows.size(); ++r) {
        EXPECT_EQ(walked.rows[r].id, alone.rows[r].id);
        ASSERT_EQ(walked.rows[r].cells.size(), alone.rows[r].cells.size());
        for (size_t c = 0; c < walked.rows[r].cells.size(); ++c) {
            EXPECT_EQ(walked.rows[r].cells[c].status, alone.rows[r].cells[c].status);
            EXPECT_EQ(walked.rows[r].cells[c].value, alone.rows[r].cells[c].value);
        }
    }
}

} // namespace

// One walk hands each object to the queries of its class and of its parents' classes and
// answers for every query what the query answers alone: the dictionaries to the dictionary
// queries (filtered or not), every object to the query of all objects, nothing to a query
// filtering by a classification the drawing does not hold, 46 to a query without a class. An
// object's classification is asked once, however many filtered queries see it, and the
// progress hears of the walk up to its end.
TEST(ScheduleQuery, OneWalkAnswersEveryQueryAsItAnswersAlone) {
    ZkDbDatabase db;
    gClassified = db.namedObjectsDictionaryId();
    DictionaryQuery dictionaries;
    ClassifiedDictionaryQuery classified, alsoClassified, classifiedAsNothing;
    classified.filter = alsoClassified.filter = {gClassified};
    EveryObjectQuery everything;
    TevQuery bare;
    const std::vector<TevQuery*> queries = {&dictionaries, &classified,     &bare,
                                            &everything,   &alsoClassified, &classifiedAsNothing};
    std::vector<std::pair<size_t, size_t>> heard;
    std::vector<TevScheduleResult> results;
    gClassificationsAsked = 0;
    ASSERT_EQ(tevEvaluateScheduleQueries(
                  queries, &db, results, &countedClassifiedAll,
                  [&](size_t walked, size_t total) { heard.emplace_back(walked, total); }),
              Zkad::eOk);
    const int asked = gClassificationsAsked;
    ASSERT_EQ(results.size(), queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        TevScheduleTable alone;
        EXPECT_EQ(results[i].status,
                  tevEvaluateScheduleQuery(*queries[i], &db, alone, &classifiedAll));
        expectSameTable(results[i].table, alone);
    }
    EXPECT_EQ(results[2].status, Zkad::eWrongObjectType);
    EXPECT_EQ(results[3].table.rows.size(), db.numObjects());
    EXPECT_FALSE(results[1].table.rows.empty());
    EXPECT_TRUE(results[5].table.rows.empty());
    EXPECT_EQ(static_cast<size_t>(asked), results[1].table.rows.size());
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(db.numObjects(), db.numObjects()));
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_LE(heard[i - 1].first, heard[i].first);

    // Without a drawing every query says so.
    ASSERT_EQ(tevEvaluateScheduleQueries(queries, nullptr, results, nullptr),
              Zkad::eNullObjectPointer);
    ASSERT_EQ(results.size(), queries.size());
    for (const TevScheduleResult& result : results)
        EXPECT_EQ(result.status, Zkad::eNullObjectPointer);
}

// The table forms a spreadsheet reads: a cell per property under a header of the properties'
// names, a failed property's cell empty and its status named in the row's last cell, fields
// quoted where they hold the separator, a quote or a line break (quotes doubled), CR LF line
// ends for CSV and LF for TSV, an empty line after the table.
// A text that a spreadsheet would run as a formula, or read as a number or a date (handles such
// as "1E1" or "100"), is kept text by an apostrophe; numbers, negative ones too, numbers a
// formatter wrote out as text, and texts that begin otherwise are written as they are.
TEST(ScheduleTableForms, TextsThatBeginLikeFormulasOrReadAsNumbersStayText) {
    TevScheduleTable table;
    table.queryName = "Q";
    table.columns = {{1, "Value"}};
    struct Case {
        TevScheduleValue value;
        std::string cell;
    } cases[18];
    cases[0].value.setText("=HYPERLINK(\"http://x\")"),
        cases[0].cell = "\"'=HYPERLINK(\"\"http://x\"\")\"";
    cases[1].value.setText("+1"), cases[1].cell = "'+1";
    cases[2].value.setText("-2 x 3"), cases[2].cell = "'-2 x 3";
    cases[3].value.setText("@SUM(A1)"), cases[3].cell = "'@SUM(A1)";
    cases[4].value.setReal(-2.5), cases[4].cell = "-2.5";
    cases[5].value.setText("a=b"), cases[5].cell = "a=b";
    cases[6].value.setText("1E1"), cases[6].cell = "'1E1";
    cases[7].value.setText("100"), cases[7].cell = "'100";
    cases[8].value.setText("3/4"), cases[8].cell = "'3/4";
    cases[9].value.setText("2 1/2"), cases[9].cell = "'2 1/2";
    cases[10].value.setText("1D2"), cases[10].cell = "1D2";
    cases[11].value.setText("10 x 8"), cases[11].cell = "10 x 8";
    cases[12].value.setNumberText("-90.00"), cases[12].cell = "-90.00";
    cases[13].value.setNumberText("12"), cases[13].cell = "12";
    // A formatted number that is no plain number stays a guarded text.
    cases[14].value.setNumberText("-1'-6\""), cases[14].cell = "\"'-1'-6\"\"\"";
    cases[15].value.setInteger(-3), cases[15].cell = "-3";
    // Setting the value again forgets that it was a number written out.
    cases[16].value.setNumberText("7"), cases[16].value.setText("-7"), cases[16].cell = "'-7";
    cases[17].value.setText("1.0000, 2.5000"), cases[17].cell = "\"1.0000, 2.5000\"";
    for (const Case& c : cases) {
        TevScheduleCell cell;
        cell.value = c.value;
        table.rows = {{ZkDbObjectId(), {cell}}};
        std::ostringstream out;
        tevWriteScheduleTable(table, TevScheduleFormat::kCsv, out);
        EXPECT_EQ(out.str(), "Q\r\nValue,Status\r\n" + c.cell + ",\r\n\r\n") << c.cell;
    }
}

TEST(ScheduleTableForms, SeparatedFormsQuoteFieldsAndNoteFailuresInTheStatusColumn) {
    TevScheduleTable table;
    table.queryName = "Ducts";
    table.columns = {{1, "Handle"}, {10, "Size, \"nominal\""}, {11, "Note"}, {12, "Length"}};
    auto cell = [](const std::string& text) {
        TevScheduleCell c;
        c.value.setText(text);
        return c;
    };
    TevScheduleCell length;
    length.value.setReal(2.5);
    TevScheduleCell failed;
    failed.status = Zkad::eKeyNotFound;
    table.rows.push_back(
        {ZkDbObjectId(), {cell("1A"), cell("12\" x 8\""), cell("two\nlines"), length}});
    table.rows.push_back({ZkDbObjectId(), {cell("1B"), failed, cell("tab\there"), failed}});
    struct Case {
        TevScheduleFormat format;
        std::string written;
    } cases[] = {
        {TevScheduleFormat::kCsv,
         "Ducts\r\n"
         "Handle,\"Size, \"\"nominal\"\"\",Note,Length,Status\r\n"
         "1A,\"12\"\" x 8\"\"\",\"two\nlines\",2.5,\r\n"
         "1B,,tab\there,,\"Size, \"\"nominal\"\": key not found; Length: key not found\"\r\n"
         "\r\n"},
        {TevScheduleFormat::kTsv,
         "Ducts\n"
         "Handle\t\"Size, \"\"nominal\"\"\"\tNote\tLength\tStatus\n"
         "1A\t\"12\"\" x 8\"\"\"\t\"two\nlines\"\t2.5\t\n"
         "1B\t\t\"tab\there\"\t\t\"Size, \"\"nominal\"\": key not found; Length: key not found\"\n"
         "\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        tevWriteScheduleTable(table, c.format, out);
        EXPECT_EQ(out.str(), c.written);
    }
    // The text form lists the same table line by line.
    std::ostringstream text;
    tevWriteScheduleTable(table, TevScheduleFormat::kText, text);
    EXPECT_EQ(text.str(), tevScheduleTableText(table));
    EXPECT_NE(text.str().find("\n    12 Length: <status 22>\n"), std::string::npos) << text.str();
}

// A header names each column's unit where its value has one (lengths in the drawing's unit given,
// angles in degrees or grads), and tells apart two columns of one name by the later one's id. A
// table written alone has neither the line with its query's name nor the empty line after it.
TEST(ScheduleTableForms, HeadersNameUnitsAndAreUnique) {
    TevScheduleTable table;
    table.queryName = "Pipes";
    table.columns = {{1, "Handle"},
                     {107, "Location X", TevScheduleUnit::kLength},
                     {110, "Rotation", TevScheduleUnit::kDegrees},
                     {205, "Slope angle", TevScheduleUnit::kGrads},
                     {105, "System"},
                     {3001, "System"}};
    TevScheduleHeading heading;
    heading.lengthUnit = "mm";
    const std::string header =
        "Handle,Location X (mm),Rotation (deg),Slope angle (grad),System,System [3001],Status\r\n";
    struct Case {
        bool alone;
        std::string written;
    } cases[] = {{false, "Pipes\r\n" + header + "\r\n"}, {true, header}};
    for (const Case& c : cases) {
        heading.alone = c.alone;
        std::string text;
        tevAppendScheduleHeading(table, 0, TevScheduleFormat::kCsv, text, heading);
        tevAppendScheduleEnd(TevScheduleFormat::kCsv, text, heading);
        EXPECT_EQ(text, c.written);
    }
    // Without a length unit a length's column is named alone.
    std::string text;
    tevAppendScheduleHeading(table, 0, TevScheduleFormat::kTsv, text, TevScheduleHeading());
    EXPECT_NE(text.find("\tLocation X\tRotation (deg)\t"), std::string::npos) << text;
}

// The text form, a row at a time: the handle, then a line per column (id, name, value or
// status); a row with fewer cells than columns stops at its last cell. A writer made once for the
// table writes what each row written alone writes, in every form.
TEST(ScheduleTableForms, TheRowWriterWritesTheTextOfEachRowAsWrittenAlone) {
    TevScheduleTable table;
    table.queryName = "Ducts";
    table.columns = {{1, "Handle"}, {10, "Size"}, {12, "Length"}};
    TevScheduleCell handle, length, failed;
    handle.value.setText("1A");
    length.value.setReal(2.5);
    failed.status = Zkad::eKeyNotFound;
    const std::vector<TevScheduleRow> rows = {{ZkDbObjectId(), {handle, failed, length}},
                                              {ZkDbObjectId(), {handle}},
                                              {ZkDbObjectId(), {}}};
    for (TevScheduleFormat format :
         {TevScheduleFormat::kText, TevScheduleFormat::kCsv, TevScheduleFormat::kTsv}) {
        const TevScheduleRowWriter writer(table, format);
        std::string once, alone;
        for (const TevScheduleRow& row : rows) {
            writer.append(row, once);
            tevAppendScheduleRow(table, row, format, alone);
        }
        EXPECT_EQ(once, alone);
        if (format == TevScheduleFormat::kText)
            EXPECT_EQ(once, "  0\n"
                            "    1 Handle: 1A\n"
                            "    10 Size: <status 22>\n"
                            "    12 Length: 2.5\n"
                            "  0\n"
                            "    1 Handle: 1A\n"
                            "  0\n");
    }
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

// Reals show in the shortest form that reads back as the same value, whatever their size, sign
// and rounding (a schedule cut to six digits wrote 1234567.891 as 1.23457e+06): without an
// exponent from 1e-5 to 1e15.
TEST(ScheduleValue, RealsShowInTheShortestFormThatReadsBack) {
    const struct {
        double value;
        const char* shown;
    } shown[] = {{1234567.891, "1234567.891"},
                 {12345.678, "12345.678"},
                 {100000, "100000"},
                 {0.1, "0.1"},
                 {2.0 / 3, "0.6666666666666666"},
                 {-90, "-90"},
                 {1e15, "1e+15"},
                 {0.00012345, "0.00012345"},
                 {1e-6, "1e-06"},
                 {-0.0, "-0"},
                 {5e-324, "5e-324"}};
    for (const auto& c : shown) {
        TevScheduleValue value;
        value.setReal(c.value);
        EXPECT_EQ(value.display(), c.shown) << c.value;
    }
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  0.5,
                                  12.0,
                                  120.25,
                                  1e-5,
                                  1.23456e-5,
                                  999999.5,
                                  9999995,
                                  1234567,
                                  0.1,
                                  2.0 / 3,
                                  123456.5,
                                  1e300,
                                  -1e-300,
                                  5e-324,
                                  1e100,
                                  42.5,
                                  0.00012345,
                                  100000,
                                  1e6,
                                  -0.0000001,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(51);
    std::uniform_real_distribution<double> exponent(-12, 12), mantissa(-10, 10);
    for (int i = 0; i < 2000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (double v : values) {
        TevScheduleValue value;
        value.setReal(v);
        const std::string text = value.display();
        std::string appended = "x";
        value.appendDisplay(appended);
        EXPECT_EQ(appended, "x" + text);
        if (!std::isfinite(v)) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.6g", v);
            EXPECT_EQ(text, expected) << v;
            continue;
        }
        const double back = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v << " shown as " << text;
        const double size = std::fabs(v);
        if (size >= 1e-5 && size < 1e15) {
            EXPECT_EQ(text.find('e'), std::string::npos) << text;
        }
    }
    TevScheduleValue integer;
    integer.setInteger(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(integer.display(), "-2147483648");
}

// The handle property is the handle in upper-case hexadecimal.
TEST(ScheduleQuery, HandlesShowInUpperCaseHexadecimal) {
    ZkDbDatabase db;
    DictionaryQuery q;
    for (const ZkDbObjectId& id : db.objectIds()) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        TevScheduleValue v;
        ASSERT_EQ(q.getPropertyValue(obj.object(), TevQuery::kHandleProperty, v), Zkad::eOk);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%llX",
                      static_cast<unsigned long long>(id.handle()));
        EXPECT_EQ(v.text(), expected);
    }
}

namespace {

// Counts the answers it works out; answers 5 for an id with an even handle, else 2 and leaves
// the value as it was.
int gWorkedOut = 0;
Zkad::ErrorStatus sharedAnswer(const ZkDbObjectId& id, TevScheduleValue& value) {
    static char kind;
    return tevScheduleSharedValue(&kind, id, 0, value, [&id](TevScheduleValue& v) {
        ++gWorkedOut;
        if (id.handle() % 2) return Zkad::eNotApplicable;
        v.setInteger(5);
        return Zkad::eOk;
    });
}

} // namespace

// Inside a walk an answer is worked out once per object and handed out as worked out (a failure
// leaves the caller's value as it was, as the getter does); outside every asking works it out.
TEST(ScheduleWalkMemo, KeepsAnswersOnlyWhileAWalkLasts) {
    ZkDbDatabase db;
    const ZkDbObjectId even(&db, 2), odd(&db, 3);
    gWorkedOut = 0;
    TevScheduleValue v;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sharedAnswer(even, v), Zkad::eOk);
    EXPECT_EQ(gWorkedOut, 3);
    EXPECT_EQ(TevScheduleWalkMemo::current(), nullptr);
    {
        TevScheduleWalkScope walk;
        ASSERT_NE(TevScheduleWalkMemo::current(), nullptr);
        for (int i = 0; i < 3; ++i) {
            TevScheduleValue a, b;
            b.setText("kept");
            EXPECT_EQ(sharedAnswer(even, a), Zkad::eOk);
            EXPECT_EQ(a.integer(), 5);
            EXPECT_EQ(sharedAnswer(odd, b), Zkad::eNotApplicable);
            EXPECT_EQ(b.text(), "kept");
        }
        EXPECT_EQ(gWorkedOut, 5);
        {
            // A walk inside a walk keeps its own answers; the outer ones come back after it.
            TevScheduleWalkScope inner;
            EXPECT_EQ(sharedAnswer(even, v), Zkad::eOk);
            EXPECT_EQ(gWorkedOut, 6);
        }
        EXPECT_EQ(sharedAnswer(even, v), Zkad::eOk);
        EXPECT_EQ(gWorkedOut, 6);
    }
    EXPECT_EQ(TevScheduleWalkMemo::current(), nullptr);
    EXPECT_EQ(sharedAnswer(even, v), Zkad::eOk);
    EXPECT_EQ(gWorkedOut, 7);
}

} // namespace query_test
