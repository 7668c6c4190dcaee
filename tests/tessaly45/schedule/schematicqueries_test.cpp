/*
 * Builds schematic lines, system definitions, styles and label curves in a test drawing, then
 * checks what the schedule queries answer about them and what the component descriptions collect
 * from them. Objects are created through raw pointers, filled in, handed to the drawing and from
 * then on reached by id. Most checks pass such an id and a numeric property id to askQuery and
 * compare the returned status with the kind and content of the value. The last test also compares
 * positions in the shared query and description registries, so it depends on the order in which
 * the module registers its classes.
 */
#include "tessaly45/schedule/schematicqueries.h"

#include "support/drawing.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/schedule/querytesting.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace schedule_schematicqueries_test {

namespace {

// gtest constructs a new fixture for each test, so every test starts with its own drawing and no
// id carries over from another.
struct SchematicQueryTest : ::testing::Test {
    TestDrawing d;

    ZkDbObjectId addSystem(const std::string& name, const std::string& abbreviation) {
        auto* system = new TevbDbSystemDef;
        system->setAbbreviation(abbreviation);
        return d.addToNamedObjects(name, system);
    }
    // A schematic line of the curves, with its own system text, annotation text, style and
    // system definition.
    ZkDbObjectId addLine(std::vector<std::unique_ptr<ZkGeCurve3d>> curves,
                         const std::string& systemText = "", const std::string& annotation = "",
                         const ZkDbObjectId& style = ZkDbObjectId(),
                         const ZkDbObjectId& system = ZkDbObjectId()) {
        auto* line = new TevbDbSchematic;
        for (auto& c : curves)
            EXPECT_EQ(line->appendPieceCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
        // These checks are EXPECT and not ASSERT because gtest's fatal assertions return without a
        // value and so do not compile in a function that returns an id.
        EXPECT_EQ(line->setSystemName(systemText), Zkad::eOk);
        EXPECT_EQ(line->setAnnotationText(annotation), Zkad::eOk);
        // The default null ids are set like any other, which is how the tests get a line without a
        // style or system.
        line->setStyleId(style);
        line->setSystemId(system);
        return d.appendToModelSpace(line);
    }
};

// The segment lies on the x axis, so its length is x1 - x0 when x1 is the larger: segment(-3, 2)
// is 5 long.
std::unique_ptr<ZkGeCurve3d> segment(double x0, double x1) {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(x0, 0, 0), ZkGePoint3d(x1, 0, 0));
}

// A quarter circle of radius 2 about the origin (length pi).
std::unique_ptr<ZkGeCurve3d> quarterArc() {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    // Start, middle and end lie at 0, 45 and 90 degrees. The middle point is also 2 from the
    // origin and picks the short way round, giving 2 * pi / 2 = pi; a middle point on the far side
    // would give the other three quarters.
    arc->set(ZkGePoint3d(2, 0, 0), ZkGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0),
             ZkGePoint3d(0, 2, 0), error);
    EXPECT_EQ(error, ZkGe::kOk);
    return arc;
}

// Moves the pieces in one at a time, since a braced vector initializer would have to copy the
// unique_ptrs. A null second curve is left out, so no null piece reaches addLine.
std::vector<std::unique_ptr<ZkGeCurve3d>> curves(std::unique_ptr<ZkGeCurve3d> a,
                                                 std::unique_ptr<ZkGeCurve3d> b = nullptr) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> out;
    out.push_back(std::move(a));
    if (b) out.push_back(std::move(b));
    return out;
}

} // namespace

// 200 sums the pieces' lengths (a line and an arc alike); a line without pieces answers 0.0.
TEST_F(SchematicQueryTest, SummedLengthOfThePieces) {
    TevbQueryTevbDbSchematic query;
    const struct {
        ZkDbObjectId line;
        double length;
    } cases[] = {
        {addLine(curves(segment(0, 5))), 5.0},
        {addLine(curves(segment(-3, 2), quarterArc())), 5.0 + M_PI},
        {addLine({}), 0.0},
    };
    for (const auto& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, c.line, 200, v), Zkad::eOk);
        // The kind is checked as well because the line without pieces must answer a real 0.0, not
        // an empty value.
        EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
        EXPECT_NEAR(v.real(), c.length, 1e-9);
    }
}

// 201 is the line's own system text, else the system names (105); 202 the annotation text; 203
// the abbreviation of the line's system (no value when it has none; a system definition answers
// its own). Any other object answers 46 to each and keeps the value.
TEST_F(SchematicQueryTest, TextsAndSystemAbbreviation) {
    TevbQueryTevbDbSchematic query;
    // The name and the abbreviation differ, so an answer that mixes up 201's fallback with 203
    // shows up in the table below.
    const ZkDbObjectId hot = addSystem("Hot Water", "HW");
    const ZkDbObjectId own = addLine(curves(segment(0, 1)), "Domestic", "50 DN", {}, hot);
    const ZkDbObjectId plain = addLine(curves(segment(0, 1)), "", "", {}, hot);
    const ZkDbObjectId bare = addLine(curves(segment(0, 1)));

    TevScheduleValue names;
    // Pins the text of 105 first, so that the 201 row for the same line proves the fallback gives
    // that very text.
    ASSERT_EQ(askQuery(query, plain, 105, names), Zkad::eOk);
    EXPECT_EQ(names.text(), "Hot Water");
    const struct {
        ZkDbObjectId object;
        int32_t id;
        TevScheduleValue::Kind kind;
        std::string text;
    } cases[] = {
        {own, 201, TevScheduleValue::kText, "Domestic"},
        {plain, 201, TevScheduleValue::kText, "Hot Water"},
        {own, 202, TevScheduleValue::kText, "50 DN"},
        {plain, 202, TevScheduleValue::kText, ""},
        {own, 203, TevScheduleValue::kText, "HW"},
        {hot, 203, TevScheduleValue::kText, "HW"},
        {bare, 203, TevScheduleValue::kEmpty, ""},
    };
    for (const auto& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, c.object, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v.kind(), c.kind) << c.id;
        // The text is compared only for text answers. The table keeps two kinds of nothing apart:
        // 202 on the plain line is a text that is empty, while 203 on the bare line is a value of
        // kind kEmpty.
        if (c.kind == TevScheduleValue::kText) {
            EXPECT_EQ(v.text(), c.text) << c.id;
        }
    }

    const ZkDbObjectId other = d.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    expectWrongObjectRefused(query, other, {200, 201, 202, 203});
}

// The member query's ids, then 200 to 203; ids from 15000 are catalog fields of the line.
TEST_F(SchematicQueryTest, RegistrationAndCatalogThreshold) {
    TevbQueryTevbDbBldSrvMember members;
    TevbQueryTevbDbSchematic query;
    // The expected list starts from what the member query registers, so ids added there need no
    // change here. The vectors compare element by element, so 200 to 203 must come last and in
    // this order.
    std::vector<int32_t> want = registeredIds(members);
    want.insert(want.end(), {200, 201, 202, 203});
    EXPECT_EQ(registeredIds(query), want);
    for (const TevQueryProperty& p : query.properties())
        EXPECT_FALSE(p.name.empty()) << p.id;

    const ZkDbObjectId line = addLine(curves(segment(0, 2)));
    TevScheduleValue want801, v;
    Zkad::ErrorStatus es;
    {
        // The block ends the read access before askQuery is given the same line.
        ZkDbObjectPointer<ZkDbObject> obj(line, ZkDb::kForRead);
        es = members.getCatalogProperty(obj.object(), want801, 801);
    }
    // 15801 - 15000 = 801, the field asked of the member query above. The status is compared with
    // that call's own status, not with eOk, so the test holds whether or not the line has such a
    // field, as long as both routes agree.
    EXPECT_EQ(askQuery(query, line, 15801, v), es);
    EXPECT_EQ(v, want801);
}

// A label curve's query answers 22 to every id and sets nothing; it registers only the
// library's own properties.
TEST_F(SchematicQueryTest, LabelCurveQueryAnswersNothing) {
    TevbQueryTevbDbLabelCurve query;
    TevQuery library;
    EXPECT_EQ(registeredIds(query), registeredIds(library));
    EXPECT_EQ(query.getQueriedClass(), TevbDbLabelCurve::desc());

    const ZkDbObjectId label = d.appendToModelSpace(new TevbDbLabelCurve);
    // The ids span several ranges: 105 and 200 are ones the schematic query answers, and 15801
    // lies past its catalog threshold.
    for (int32_t id : {0, 1, 105, 200, 15801, 20000}) {
        TevScheduleValue v;
        // A preset text makes any write or reset by the query visible; a fresh value could not
        // show that it was cleared.
        v.setText("kept");
        EXPECT_EQ(askQuery(query, label, id, v), Zkad::eKeyNotFound) << id;
        EXPECT_EQ(v.text(), "kept") << id;
    }
}

// The descriptions collect the object and (for their own class) its style id, a null one
// included; both queries and descriptions are registered in the module's order.
TEST_F(SchematicQueryTest, ComponentDescriptionsAndRegistries) {
    auto* schematicStyle = new TevbDbSchematicStyle;
    schematicStyle->setDatabaseDefaults(d.get());
    const ZkDbObjectId lineStyle = d.addToNamedObjects("LINE_STYLE", schematicStyle);
    auto* labelStyle = new TevbDbLabelCurveStyle;
    labelStyle->setDatabaseDefaults(d.get());
    const ZkDbObjectId curveStyle = d.addToNamedObjects("LABEL_STYLE", labelStyle);
    const ZkDbObjectId line = addLine(curves(segment(0, 1)), "", "", lineStyle);
    const ZkDbObjectId styled = d.appendToModelSpace(new TevbDbLabelCurve);
    {
        // The block closes the write access before the loop below opens the same label curve for
        // read.
        ZkDbObjectPointer<TevbDbLabelCurve> open(styled, ZkDb::kForWrite);
        ASSERT_EQ(open->setStyleId(curveStyle), Zkad::eOk);
    }
    const ZkDbObjectId unstyled = d.appendToModelSpace(new TevbDbLabelCurve);

    TevbCompSpecSchematic lines;
    TevbCompSpecLabelCurve labels;
    TevComponentIds lineIds, labelIds;
    for (const ZkDbObjectId& id : {line, styled, unstyled}) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        lines.collectComponentIds(obj.object(), lineIds, 2);
        labels.collectComponentIds(obj.object(), labelIds, 2);
    }
    // Both descriptions see all three objects, but each takes styles from its own class only:
    // three objects give one style for the lines and two for the labels. The two lists therefore
    // do not match index by index.
    EXPECT_EQ(lineIds.objects, (std::vector<ZkDbObjectId>{line, styled, unstyled}));
    EXPECT_EQ(lineIds.styles, (std::vector<ZkDbObjectId>{lineStyle}));
    EXPECT_EQ(labelIds.objects, lineIds.objects);
    EXPECT_EQ(labelIds.styles, (std::vector<ZkDbObjectId>{curveStyle, ZkDbObjectId()}));
    std::vector<ZkRxClass*> styles;
    lines.appendStyleClass(styles);
    // Appends to the vector the line above already filled, so the schematic style class must stay
    // first.
    labels.appendStyleClass(styles);
    EXPECT_EQ(styles, (std::vector<ZkRxClass*>{TevbDbSchematicStyle::desc(),
                                                TevbDbLabelCurveStyle::desc()}));
    EXPECT_EQ(lines.getObjectClass(), TevbDbSchematic::desc());
    EXPECT_EQ(labels.getObjectClass(), TevbDbLabelCurve::desc());

    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes()) specs.push_back(cls->name());
    // Gives the position of a name, or the size of the list when the name is absent; a result
    // below the size therefore proves that the class is registered.
    auto at = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // The counts are made signed to match the iterator difference that the lambda returns, which
    // avoids comparing signed with unsigned.
    const long queryCount = static_cast<long>(queries.size());
    const long specCount = static_cast<long>(specs.size());
    EXPECT_EQ(at(queries, "TevbQueryTevbDbSchematic"),
              at(queries, "TevbQueryTevbDbCableTrayFitting") + 1);
    EXPECT_GT(at(queries, "TevbQueryTevbDbLabelCurve"), at(queries, "TevbQueryTevbDbSchematic"));
    // With the check above, this gives schematic < label curve < count, so both queries are
    // present.
    EXPECT_LT(at(queries, "TevbQueryTevbDbLabelCurve"), queryCount);
    EXPECT_LT(at(queries, "TevbQueryTevbDbLabelCurve"), at(queries, "TevbQueryTevbDbESpace"));
    // Pipe, schematic and wire must be direct neighbours, as must label curve and space below.
    // Registering another description between them breaks these checks even if the relative order
    // is kept.
    EXPECT_EQ(at(specs, "TevbCompSpecSchematic"), at(specs, "TevbCompSpecPipe") + 1);
    EXPECT_EQ(at(specs, "TevbCompSpecWire"), at(specs, "TevbCompSpecSchematic") + 1);
    EXPECT_LT(at(specs, "TevbCompSpecLabelCurve"), specCount);
    EXPECT_EQ(at(specs, "TevbCompSpecESpace"), at(specs, "TevbCompSpecLabelCurve") + 1);
}

} // namespace schedule_schematicqueries_test
