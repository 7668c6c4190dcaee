/*
 * Checks the schedule query of schematic symbols, and the component description that goes with it,
 * against real objects in a test drawing. The fixture creates systems, styles, symbols, lines and
 * anchors and hands back their ids. The tests then ask the query for an id on an object and
 * compare status, kind and text. Objects are opened through scoped pointers and closed again
 * before the query is asked, since the query opens them itself. The last two tests look at
 * registration: which ids are offered and in what order, and where the classes stand in the two
 * registries.
 */
#include "tessaly45/schedule/symbolquery.h"

#include "support/drawing.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/schedule/querytesting.h"
#include "tessaly45/schematic/schematic.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace schedule_symbolquery_test {

namespace {

// The helpers use EXPECT where they return an id, because an ASSERT can only leave a function that
// returns void. A failed setter is therefore reported, but the test goes on.
struct SymbolQueryTest : ::testing::Test {
    TestDrawing d;

    ZkDbObjectId addSystem(const std::string& name, const std::string& abbreviation) {
        auto* system = new TevbDbSystemDef;
        system->setAbbreviation(abbreviation);
        return d.addToNamedObjects(name, system);
    }
    // A symbol style with a connector and a view definition of each isometric view kind.
    ZkDbObjectId addIsoStyle(const std::string& key = "ISO") {
        auto* style = new TevbDbSchematicSymbolStyle;
        EXPECT_EQ(style->addConnector(new TevbMvPartConnector), Zkad::eOk);
        // The loop variable serves both as the view kind and as the direction that is switched on,
        // so the three views differ and the iso planes 0, 1 and 2 used by the tests each have a
        // view definition of the same number.
        for (int32_t kind = 0; kind < 3; ++kind) {
            auto* view = new TevbMvPartViewDef;
            EXPECT_EQ(view->setViewKind(kind), Zkad::eOk);
            view->setViewDirection(kind, true);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        return d.addToNamedObjects(key, style);
    }
    // A null system or style and a negative plane mean that the setter is not called at all, so
    // addSymbol() gives a symbol as its constructor left it, apart from two empty texts.
    ZkDbObjectId addSymbol(const std::string& systemText = "", const std::string& annotation = "",
                           const ZkDbObjectId& system = ZkDbObjectId(),
                           const ZkDbObjectId& style = ZkDbObjectId(), int32_t plane = -1) {
        // The symbol goes into model space first and is then opened by its id, so that the style
        // and the system are set on an object that already belongs to the drawing. The pointer
        // closes it when the function returns.
        const ZkDbObjectId id = d.appendToModelSpace(new TevbDbSchematicSymbol);
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
        EXPECT_EQ(symbol->setSystemName(systemText), Zkad::eOk);
        EXPECT_EQ(symbol->setAnnotation(annotation), Zkad::eOk);
        if (!style.isNull()) {
            EXPECT_EQ(symbol->setStyleId(style), Zkad::eOk);
        }
        if (!system.isNull()) {
            EXPECT_EQ(symbol->setSystemId(system), Zkad::eOk);
            EXPECT_EQ(symbol->getSystemId(), system);
        }
        // Plane 0 is a real plane ("Iso Left" in the tests), which is why -1 and not 0 stands for
        // no plane.
        if (plane >= 0) {
            EXPECT_EQ(symbol->setIsoPlane(plane), Zkad::eOk);
        }
        return id;
    }
    ZkDbObjectId addLine(const std::string& systemText, const std::string& annotation) {
        // The line is filled in through the raw pointer before it is added, so nothing has to be
        // opened here. One piece of length 10 along X is enough, because the tests read the texts
        // and not the geometry.
        auto* line = new TevbDbSchematic;
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        EXPECT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_EQ(line->setSystemName(systemText), Zkad::eOk);
        EXPECT_EQ(line->setAnnotationText(annotation), Zkad::eOk);
        return d.appendToModelSpace(line);
    }
    // Anchors the symbol by the anchor, referring to the object, turned by the angle.
    template <class Anchor>
    void anchorTo(const ZkDbObjectId& symbolId, const ZkDbObjectId& reference, double angle) {
        // The anchor is completed before the symbol gets it. The angle is in radians, while the
        // query answers in degrees: M_PI / 2 comes back as "90.00".
        auto* anchor = new Anchor;
        ASSERT_EQ(anchor->setReferenceId(reference), Zkad::eOk);
        ASSERT_EQ(anchor->setZRotation(angle), Zkad::eOk);
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(symbolId, ZkDb::kForWrite);
        ASSERT_EQ(symbol->setAnchor(anchor), Zkad::eOk);
    }
};

// The text is compared for the kind kText alone. With kEmpty it is left blank and merely ends up
// in the failure message.
struct TextCase {
    ZkDbObjectId object;
    int32_t id;
    TevScheduleValue::Kind kind;
    std::string text;
};

void expectAnswers(TevQuery& query, const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        // A fresh value per case, so an id that writes nothing shows as kEmpty and not as the
        // answer to the case before.
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, c.object, c.id, v), Zkad::eOk) << c.id << " " << c.text;
        EXPECT_EQ(v.kind(), c.kind) << c.id << " " << c.text;
        if (c.kind == TevScheduleValue::kText) {
            EXPECT_EQ(v.text(), c.text) << c.id;
        }
    }
}

} // namespace

// 200 is the symbol's own system text, else the system names (105); 201 its annotation; 204 the
// abbreviation of its system; 205 "Ortho" for a plain symbol, else the plane's name. Any other
// object answers 46 to each id and keeps the value.
TEST_F(SymbolQueryTest, OwnTextsAbbreviationAndView) {
    TevbQueryTevbDbSchematicSymbol query;
    const ZkDbObjectId chilled = addSystem("Chilled Water", "CHW");
    const ZkDbObjectId iso = addIsoStyle();
    // Has both a system text of its own and a system, which shows that the own text wins: 200
    // gives "Condenser" and not "Chilled Water". The next symbol has the system alone and falls
    // back to its name.
    const ZkDbObjectId own = addSymbol("Condenser", "Valve 3", chilled, iso);
    const ZkDbObjectId plain = addSymbol("", "", chilled, iso);
    // No system at all: 204 still succeeds but leaves the value empty, unlike 201, which answers a
    // missing annotation with a text of no characters.
    const ZkDbObjectId bare = addSymbol();
    expectAnswers(query, {
                             {own, 200, TevScheduleValue::kText, "Condenser"},
                             {plain, 200, TevScheduleValue::kText, "Chilled Water"},
                             {own, 201, TevScheduleValue::kText, "Valve 3"},
                             {plain, 201, TevScheduleValue::kText, ""},
                             {own, 204, TevScheduleValue::kText, "CHW"},
                             {bare, 204, TevScheduleValue::kEmpty, ""},
                             {bare, 205, TevScheduleValue::kText, "Ortho"},
                             {addSymbol("", "", {}, iso, 0), 205, TevScheduleValue::kText, "Iso Left"},
                             {addSymbol("", "", {}, iso, 1), 205, TevScheduleValue::kText, "Iso Top"},
                             {addSymbol("", "", {}, iso, 2), 205, TevScheduleValue::kText, "Iso Right"},
                         });

    const ZkDbObjectId other = d.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    expectWrongObjectRefused(query, other, {200, 201, 202, 203, 204, 205, 206});
}

// 202 and 203 are the texts of the schematic line the symbol's member anchor refers to, 206
// that anchor's Z rotation in degrees. Without an anchor, with an anchor of another kind, or
// with a member anchor on something that is no schematic line, each is an empty text.
TEST_F(SymbolQueryTest, AnchoredLineTextsAndRotation) {
    TevbQueryTevbDbSchematicSymbol query;
    const ZkDbObjectId line = addLine("CW", "25 DN");
    const ZkDbObjectId onLine = addSymbol();
    anchorTo<TevbDbAnchorEntToBSMember>(onLine, line, M_PI / 2);
    // Refers to the same line at the same angle as the symbol before, so the kind of the anchor is
    // the one thing that can make its answers empty.
    const ZkDbObjectId onCurve = addSymbol();
    anchorTo<TevbDbAnchorEntToCurve>(onCurve, line, M_PI / 2);
    // The rotation belongs to the anchor and not to the object it refers to. This symbol therefore
    // still answers 206 with "180.00", and only the two texts of the line, 202 and 203, are empty.
    const ZkDbObjectId onPlainLine = addSymbol();
    anchorTo<TevbDbAnchorEntToBSMember>(
        onPlainLine, d.appendToModelSpace(new ZkDbLine({0, 0, 0}, {5, 0, 0})), M_PI);
    const ZkDbObjectId loose = addSymbol();

    std::vector<TextCase> cases = {
        {onLine, 202, TevScheduleValue::kText, "CW"},
        {onLine, 203, TevScheduleValue::kText, "25 DN"},
        {onLine, 206, TevScheduleValue::kText, "90.00"},
        {onPlainLine, 206, TevScheduleValue::kText, "180.00"},
    };
    // Adds eight cases to the four above: two symbols with three ids each, and the symbol on the
    // plain line with 202 and 203. It is left out for 206, which it answers.
    for (int32_t id : {202, 203, 206}) {
        for (const ZkDbObjectId& symbol : {onCurve, loose})
            cases.push_back({symbol, id, TevScheduleValue::kText, ""});
        if (id != 206) cases.push_back({onPlainLine, id, TevScheduleValue::kText, ""});
    }
    expectAnswers(query, cases);

    // Everything the getters opened is closed again: the symbol, its anchor and the line open
    // for write.
    ZkDbObjectPointer<TevbDbSchematic> lineForWrite(line, ZkDb::kForWrite);
    EXPECT_TRUE(lineForWrite);
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbolForWrite(onLine, ZkDb::kForWrite);
    // This one must stop the test, since the pointer is dereferenced just below.
    ASSERT_TRUE(symbolForWrite);
    TevDbAnchor* anchor = nullptr;
    EXPECT_EQ(symbolForWrite->openAnchor(anchor, ZkDb::kForWrite), Zkad::eOk);
    // An anchor opened by openAnchor has to be handed back through closeAnchor, as no scoped
    // pointer does it here.
    symbolForWrite->closeAnchor(anchor);
}

// The part base's ids, then 200 to 204 (205 and 206 are answered, not registered), each under
// a name; ids from 20000 are catalog fields id - 20000, those from 15000 the base's.
TEST_F(SymbolQueryTest, RegistrationAndCatalogThreshold) {
    TevbQueryTevbDbMvPartBase parts;
    TevbQueryTevbDbSchematicSymbol query;
    // The wanted list starts from whatever the base query registers, so ids added there need no
    // change in this test. The vectors are compared whole, which fixes the order as well: the
    // symbol's five ids come last.
    std::vector<int32_t> want = registeredIds(parts);
    want.insert(want.end(), {200, 201, 202, 203, 204});
    EXPECT_EQ(registeredIds(query), want);
    for (const TevQueryProperty& p : query.properties())
        EXPECT_FALSE(p.name.empty()) << p.id;
    EXPECT_EQ(query.getQueriedClass(), TevbDbSchematicSymbol::desc());

    const ZkDbObjectId symbol = addSymbol();
    // 20801 and 15801 lead to the same field by two ways: 20801 - 20000 = 801 and 15801 - 15000 =
    // 801. 20001 is next to the lower end of its range and gives field 1.
    const struct {
        int32_t id;
        int32_t field;
    } cases[] = {{20801, 801}, {20001, 1}, {15801, 801}};
    for (const auto& c : cases) {
        TevScheduleValue want, got;
        Zkad::ErrorStatus wantStatus;
        {
            // The inner block closes the symbol before askQuery opens it again.
            ZkDbObjectPointer<ZkDbObject> obj(symbol, ZkDb::kForRead);
            wantStatus = parts.getCatalogProperty(obj.object(), want, c.field);
        }
        // The direct call sets the expectation, whether it succeeds or not. A symbol without
        // catalog data may well fail here, and the query then has to pass on the same status.
        EXPECT_EQ(askQuery(query, symbol, c.id, got), wantStatus) << c.id;
        EXPECT_EQ(got.kind(), want.kind()) << c.id;
    }
}

// The description collects every object and, for a symbol, its style id (a null one passed
// on); it is registered after the panel's and before the label curve's, as is the query after
// the schematic line's.
TEST_F(SymbolQueryTest, ComponentDescriptionAndRegistries) {
    const ZkDbObjectId style = addIsoStyle();
    const ZkDbObjectId styled = addSymbol("", "", {}, style);
    const ZkDbObjectId unstyled = addSymbol();
    const ZkDbObjectId other = d.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    TevbCompSpecSchematicSymbol description;
    TevComponentIds ids;
    // The plain line stands between the two symbols, so the result shows that it is collected as
    // an object without leaving an entry among the styles: three objects, two style ids, the
    // second of them null.
    for (const ZkDbObjectId& id : {styled, other, unstyled}) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        description.collectComponentIds(obj.object(), ids, 2);
    }
    EXPECT_EQ(ids.objects, (std::vector<ZkDbObjectId>{styled, other, unstyled}));
    EXPECT_EQ(ids.styles, (std::vector<ZkDbObjectId>{style, ZkDbObjectId()}));
    std::vector<ZkRxClass*> styles;
    description.appendStyleClass(styles);
    EXPECT_EQ(styles, (std::vector<ZkRxClass*>{TevbDbSchematicSymbolStyle::desc()}));
    EXPECT_EQ(description.getObjectClass(), TevbDbSchematicSymbol::desc());

    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes()) specs.push_back(cls->name());
    // Gives the position of a name, or the size of the list when the name is absent.
    auto at = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Has to come before the comparison of neighbours. In a list of five with the schematic line's
    // query last, at position 4, a missing symbol query would be given position 5 and pass as its
    // successor.
    ASSERT_LT(at(queries, "TevbQueryTevbDbSchematicSymbol"), static_cast<long>(queries.size()));
    EXPECT_EQ(at(queries, "TevbQueryTevbDbSchematicSymbol"),
              at(queries, "TevbQueryTevbDbSchematic") + 1);
    EXPECT_EQ(at(queries, "TevbQueryTevbDbLabelCurve"),
              at(queries, "TevbQueryTevbDbSchematicSymbol") + 1);
    ASSERT_LT(at(specs, "TevbCompSpecSchematicSymbol"), static_cast<long>(specs.size()));
    EXPECT_EQ(at(specs, "TevbCompSpecSchematicSymbol"), at(specs, "TevbCompSpecPanel") + 1);
    EXPECT_EQ(at(specs, "TevbCompSpecLabelCurve"), at(specs, "TevbCompSpecSchematicSymbol") + 1);
}

} // namespace schedule_symbolquery_test
