// The rise and drop style a run draws with, and the scale of its symbol.

#include "support/drawing.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/run/runs.h"

#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace family_risedropdefault_test {

namespace {

// A system definition of the base class: it lists no style until the test adds one.
ZkDbObjectId addSystem(TestDrawing& d, const ZkDbObjectId& member = ZkDbObjectId()) {
    auto* system = new TevbDbSystemDef;
    const ZkDbObjectId id = d.addToNamedObjects("SYSTEM", system);
    if (!member.isNull()) {
        ZkDbObjectPointer<TevbDbSystemDef> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForWrite()->addMember(member), Zkad::eOk);
    }
    return id;
}

template <class Dict, class Style> ZkDbObjectId addStyle(TestDrawing& d, const std::string& name) {
    ZkDbObjectId id;
    auto* style = new Style;
    EXPECT_EQ(Dict(d.get()).add(name, style, id), Zkad::eOk);
    style->close();
    return id;
}

ZkDbObjectId lookUp(const ZkDbObject* run, const ZkDbObjectId& systemId, int kind,
                    Zkad::ErrorStatus expected = Zkad::eOk) {
    ZkDbObjectPointer<TevbDbSystemDef> system(systemId, ZkDb::kForRead);
    EXPECT_TRUE(system);
    ZkDbObjectId out;
    EXPECT_EQ(tevbDefaultRiseDropStyle(out, run, system.object(), kind, nullptr), expected);
    return out;
}

} // namespace

TEST(DefaultRiseDropStyle, TheSystemsStyleComesFirst) {
    TestDrawing d;
    const ZkDbObjectId mine =
        addStyle<TevbDictPipeRiseDropStyle, TevbDbPipeRiseDropStyle>(d, "MINE");
    const ZkDbObjectId system = addSystem(d, mine);
    TevbDbPipe pipe;
    EXPECT_EQ(lookUp(&pipe, system, 1), mine);
    EXPECT_FALSE(TevbDictPipeRiseDropStyle(d.get()).has("PIPEROUNDRISEDROP"));
}

TEST(DefaultRiseDropStyle, WithoutOneTheFamilyDefaultByShape) {
    TestDrawing d;
    const ZkDbObjectId system = addSystem(d);
    // A duct of the oval shape in a drawing without rise and drop styles: the three duct
    // defaults are made and the dictionary's standard entry answers.
    TevbDbDuct duct;
    const ZkDbObjectId first = lookUp(&duct, system, 2);
    EXPECT_FALSE(first.isNull());
    TevbDictDuctRiseDropStyle ducts(d.get());
    for (const char* name : {"DUCTRECTRISEDROP", "DUCTROUNDRISEDROP", "DUCTOVALRISEDROP"})
        EXPECT_TRUE(ducts.has(name)) << name;
    // Now the shape's name is found.
    struct Case {
        int kind;
        const char* name; // null: the standard entry
    } cases[] = {
        {0, "DUCTRECTRISEDROP"}, {1, "DUCTROUNDRISEDROP"}, {2, "DUCTOVALRISEDROP"}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZkDbObjectId expected;
        ASSERT_EQ(ducts.getAt(c.name ? c.name : TevDict::standardName(), expected), Zkad::eOk);
        EXPECT_EQ(lookUp(&duct, system, c.kind), expected);
    }
    // The other families have one name each, the cable tray's in its dictionary as stored.
    TevbDbCableTray tray;
    const ZkDbObjectId trayStyle = lookUp(&tray, system, 0);
    ASSERT_EQ(TevbDictCableTrayRiseDropStyle(d.get()).dictionaryName(),
              "TEVB_CABLETARY_RISEDROP_STYLES");
    EXPECT_FALSE(trayStyle.isNull());
    ZkDbObjectId named;
    ASSERT_EQ(TevbDictCableTrayRiseDropStyle(d.get()).getAt("CABLETRAYRECTRISEDROP", named),
              Zkad::eOk);
    EXPECT_EQ(lookUp(&tray, system, 0), named);
    TevbDbConduit conduit;
    const ZkDbObjectId conduitStyle = lookUp(&conduit, system, 0);
    ASSERT_EQ(TevbDictConduitRiseDropStyle(d.get()).getAt("CONDUITROUNDRISEDROP", named),
              Zkad::eOk);
    EXPECT_FALSE(conduitStyle.isNull());
    EXPECT_EQ(lookUp(&conduit, system, 0), named);
}

// A run seen through an external reference is drawn with the drawing drawn as the context's
// drawing: its style still comes from its own drawing, which gets the defaults, and the drawing
// drawn gains none.
TEST(DefaultRiseDropStyle, ComesFromTheMembersOwnDrawingWhateverDrawingIsDrawn) {
    TestDrawing drawn;
    TestDrawing referenced(false);
    const ZkDbObjectId systemId = addSystem(referenced);
    const ZkDbObjectId ductId = referenced.appendToModelSpace(new TevbDbDuct);
    ZkDbObjectPointer<TevbDbDuct> duct(ductId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbSystemDef> system(systemId, ZkDb::kForRead);
    ASSERT_TRUE(duct && system);
    ZkDbObjectId style;
    ASSERT_EQ(tevbDefaultRiseDropStyle(style, duct.object(), system.object(), 1, drawn.get()),
              Zkad::eOk);
    // The first ask makes the defaults and answers the dictionary's standard entry.
    ZkDbObjectId standard;
    ASSERT_EQ(TevbDictDuctRiseDropStyle(referenced.get()).getAt(TevDict::standardName(), standard),
              Zkad::eOk);
    EXPECT_EQ(style, standard);
    EXPECT_EQ(style.database(), referenced.get());
    EXPECT_FALSE(TevbDictDuctRiseDropStyle(drawn.get()).has("DUCTROUNDRISEDROP"));
}

TEST(DefaultRiseDropStyle, RefusesWhatIsNoRunOrNoSystem) {
    TestDrawing d;
    const ZkDbObjectId system = addSystem(d);
    // An object of another class: 0 and out as it was.
    TevbDbSystemDef notARun;
    EXPECT_TRUE(lookUp(&notARun, system, 0).isNull());
    // No object, or a system that is no system definition: 3.
    TevbDbDuct duct;
    ZkDbObjectId out;
    EXPECT_EQ(tevbDefaultRiseDropStyle(out, nullptr, &notARun, 0, d.get()), Zkad::eInvalidInput);
    EXPECT_EQ(tevbDefaultRiseDropStyle(out, &duct, &duct, 0, d.get()), Zkad::eInvalidInput);
    EXPECT_TRUE(out.isNull());
}

TEST(RiseDropSymbolScale, TheFirstScalingViewOfTheRepresentationDecides) {
    struct ViewRow {
        const char* rep;
        int32_t kind; // -3: any shape
        bool annotation, own;
        double reference;
        ZkGeScale3d scale;
    };
    struct Case {
        const char* what;
        std::vector<ViewRow> views;
        std::string rep;
        ZkGeScale3d expected;
    };
    const ZkGeScale3d one(1, 1, 1);
    const Case cases[] = {
        {"annotation-scaled over its reference",
         {{"1 Line", -3, true, false, 0.5, one}},
         "1 Line",
         {4, 4, 4}},
        {"annotation-scaled without reference, times its own",
         {{"1 Line", -3, true, true, 0.0, {1, 2, 3}}},
         "1 Line",
         {2, 4, 6}},
        {"own scale only", {{"1 Line", -3, false, true, 0.0, {2, 3, 4}}}, "1 Line", {2, 3, 4}},
        {"a view that does not scale lets the next decide",
         {{"1 Line", -3, false, false, 0.0, one}, {"1 Line", -3, false, true, 0.0, {5, 5, 5}}},
         "1 Line",
         {5, 5, 5}},
        {"another shape's view is passed over",
         {{"1 Line", 0, false, true, 0.0, {7, 7, 7}}},
         "1 Line",
         one},
        {"another representation's view is passed over",
         {{"2 Line", -3, false, true, 0.0, {7, 7, 7}}},
         "1 Line",
         one},
        {"no representation named", {{"1 Line", -3, false, true, 0.0, {7, 7, 7}}}, "", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDrawing d;
        auto* style = new TevbDbDuctRiseDropStyle;
        int n = 0;
        for (const ViewRow& v : c.views) {
            auto* view = new TevbMvPartViewDef;
            EXPECT_EQ(view->setBlockId(d.addBlock("B" + std::to_string(++n))), Zkad::eOk);
            view->setViewDirection(0, true);
            view->setDisplayRepName(v.rep);
            if (v.kind != -3) view->setKind(v.kind);
            view->setUsesAnnotationScale(v.annotation ? 1 : 0);
            view->setUsesOwnScale(v.own ? 1 : 0);
            view->setReferenceScale(v.reference);
            view->setScale(v.scale);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        ZkDbObjectId styleId;
        ASSERT_EQ(TevbDictDuctRiseDropStyle(d.get()).add("MINE", style, styleId), Zkad::eOk);
        style->close();
        const ZkDbObjectId systemId = addSystem(d, styleId);
        ZkDbObjectPointer<TevbDbSystemDef> system(systemId, ZkDb::kForRead);
        TevbDbDuct duct;
        const double size = 2.0;
        const ZkGeScale3d got =
            tevbRiseDropSymbolScale(&size, c.rep, &duct, system.object(), d.get());
        EXPECT_NEAR(got.sx, c.expected.sx, 1e-12);
        EXPECT_NEAR(got.sy, c.expected.sy, 1e-12);
        EXPECT_NEAR(got.sz, c.expected.sz, 1e-12);
        // Without a system the scale is 1.
        EXPECT_EQ(tevbRiseDropSymbolScale(&size, c.rep, &duct, nullptr, d.get()), one);
    }
}

} // namespace family_risedropdefault_test
