// Rise and drop styles: the default creators, the database defaults with their tee views, the
// dictionaries as stored, and the view lookups on the styles.

#include "support/currentdrawing.h"
#include "support/drawing.h"

#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/base/frameaccess.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace family_risedrop_test {

namespace {

// A plain copy of what the tests compare in a view definition, so that a whole style can be
// checked with one EXPECT_EQ on two lists, even after the style is closed.
struct View {
    int32_t viewIndex;
    std::string rep;
    int32_t kind;
    // The representation is compared letter for letter here, while the style's own lookup takes "1
    // LINE" for "1 Line". Lists of views are equal only in the same order.
    friend bool operator==(const View& a, const View& b) {
        return a.viewIndex == b.viewIndex && a.rep == b.rep && a.kind == b.kind;
    }
};

// gtest finds this operator through the namespace of View and prints a failed comparison with it,
// for instance {5, 1 Line, 1}.
std::ostream& operator<<(std::ostream& os, const View& v) {
    return os << "{" << v.viewIndex << ", " << v.rep << ", " << v.kind << "}";
}

// Reads the views in the order the style holds them. A style that can't be opened gives an empty
// list, but the EXPECT_TRUE has then failed already, so a test that expects no views can't pass by
// mistake.
std::vector<View> viewsOf(const ZkDbObjectId& id) {
    std::vector<View> out;
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    EXPECT_TRUE(def);
    if (!def) return out;
    const TevbDbMvPartBaseDef& cdef = *def.object();
    for (int32_t i = 0; i < cdef.getViewDefCount(); ++i) {
        const TevbMvPartViewDef* v = cdef.getViewDef(i);
        // Directions are separate flags on a view; the highest one set from 0 to 6 is kept, and -1
        // stays when none is set.
        int32_t index = -1;
        for (int32_t k = 0; k < 7; ++k)
            if (v->hasViewDirection(k)) index = k;
        out.push_back({index, v->getDisplayRepName(), v->getKind()});
    }
    return out;
}

// The four views a creator gives a style of one shape.
std::vector<View> createdViews(int32_t kind) {
    // The order counts: both "2 Line" views come before the "1 Line" ones, and direction 1 before
    // direction 0.
    return {{1, "2 Line", kind}, {0, "2 Line", kind}, {1, "1 Line", kind}, {0, "1 Line", kind}};
}

// The five views of one shape that database defaults give.
std::vector<View> defaultViews(int32_t kind) {
    // The tee view, direction 5, comes last: kind 1 ends with {5, "1 Line", 1}.
    std::vector<View> v = createdViews(kind);
    v.push_back({5, "1 Line", kind});
    return v;
}

// Takes a temporary, so that a dictionary can be built within the call. The status of getAt is
// dropped: a name that isn't there shows as a null id, which the callers test for.
ZkDbObjectId entry(TevDict&& dict, const char* name) {
    ZkDbObjectId id;
    dict.getAt(name, id);
    return id;
}

} // namespace

// The three duct rows share one creator, and each row checks another of the styles it makes.
TEST(RiseDropStyles, CreatorsMakeEachDefaultOnceWithFourViewsAndNoTee) {
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*create)(ZkDbDatabase*);
        const char* dictionary; // as stored
        // The shape shared by all views of the style: 0 rectangular, 1 round, 2 oval.
        int32_t kind;
    };
    const Case cases[] = {
        {"CABLETRAYRECTRISEDROP", tevbCreateDefaultCableTrayRiseDropStyle,
         "TEVB_CABLETARY_RISEDROP_STYLES", 0},
        {"CONDUITROUNDRISEDROP", tevbCreateDefaultConduitRiseDropStyle,
         "TEVB_CONDUIT_RISEDROP_STYLES", 1},
        {"PIPEROUNDRISEDROP", tevbCreateDefaultPipeRiseDropStyle, "TEVB_PIPE_RISEDROP_STYLES", 1},
        {"DUCTRECTRISEDROP", tevbCreateDefaultDuctRiseDropStyles, "TEVB_DUCT_RISEDROP_STYLES", 0},
        {"DUCTROUNDRISEDROP", tevbCreateDefaultDuctRiseDropStyles, "TEVB_DUCT_RISEDROP_STYLES", 1},
        {"DUCTOVALRISEDROP", tevbCreateDefaultDuctRiseDropStyles, "TEVB_DUCT_RISEDROP_STYLES", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each row; otherwise the second duct row would find its style already
        // made by the first.
        TestDrawing drawing;
        ASSERT_EQ(c.create(drawing.get()), Zkad::eOk);
        ZkDbObjectId dictId, styleId;
        {
            // The block closes the named objects dictionary again before the creator runs a second
            // time.
            ZkDbObjectPointer<ZkDbDictionary> nod(drawing.db().namedObjectsDictionaryId(),
                                                  ZkDb::kForRead);
            ASSERT_EQ(nod->getAt(c.dictionary, dictId), Zkad::eOk);
        }
        {
            ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
            ASSERT_EQ(dict->getAt(c.name, styleId), Zkad::eOk);
        }
        EXPECT_EQ(viewsOf(styleId), createdViews(c.kind));
        // A second run finds the style and adds nothing.
        ASSERT_EQ(c.create(drawing.get()), Zkad::eOk);
        ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
        ZkDbObjectId again;
        ASSERT_EQ(dict->getAt(c.name, again), Zkad::eOk);
        // The same id shows that the style was not replaced, and the count of four that no views
        // were appended to it.
        EXPECT_EQ(again, styleId);
        EXPECT_EQ(viewsOf(styleId).size(), 4u);
    }
}

// Without a drawing the cable tray and conduit creators work in the services' current drawing
// (none without one: 3), while the duct and pipe creators work in the host's working drawing.
TEST(RiseDropStyles, WithoutADrawingTheElectricalCreatorsTakeTheServicesCurrentDrawing) {
    TestDrawing working;
    // The last loop rests on the first drawing staying the host's working drawing after this one
    // is made.
    TestDrawing current(false);
    ScopedCurrentDrawing currentDrawing;
    ASSERT_TRUE(currentDrawing.usable());
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*create)(ZkDbDatabase*);
        bool inCurrent;
    } cases[] = {
        {"CABLETRAYRECTRISEDROP", tevbCreateDefaultCableTrayRiseDropStyle, true},
        {"CONDUITROUNDRISEDROP", tevbCreateDefaultConduitRiseDropStyle, true},
        {"PIPEROUNDRISEDROP", tevbCreateDefaultPipeRiseDropStyle, false},
        {"DUCTRECTRISEDROP", tevbCreateDefaultDuctRiseDropStyles, false},
    };
    // Looks in the dictionaries of all four families, so a style put in the wrong family's
    // dictionary would be noticed too.
    auto has = [](ZkDbDatabase* db, const char* name) {
        return !entry(TevbDictCableTrayRiseDropStyle(db), name).isNull() ||
               !entry(TevbDictConduitRiseDropStyle(db), name).isNull() ||
               !entry(TevbDictPipeRiseDropStyle(db), name).isNull() ||
               !entry(TevbDictDuctRiseDropStyle(db), name).isNull();
    };
    currentDrawing.set(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the electrical creators depend on the current drawing. They must refuse the call
        // and not fall back on the working drawing.
        if (c.inCurrent) {
            EXPECT_EQ(c.create(nullptr), Zkad::eInvalidInput);
            EXPECT_FALSE(has(working.get(), c.name));
        }
    }
    currentDrawing.set(current.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.create(nullptr), Zkad::eOk);
        // Together the two checks say that the style is in exactly one of the drawings.
        EXPECT_EQ(has(current.get(), c.name), c.inCurrent);
        EXPECT_EQ(has(working.get(), c.name), !c.inCurrent);
    }
}

// The stored spelling is a key in the drawing: code that looked under another one would not find
// the styles already there.
TEST(RiseDropStyles, TheCableTrayDictionaryIsFoundOnlyUnderItsStoredSpelling) {
    TestDrawing drawing;
    ASSERT_EQ(tevbCreateDefaultCableTrayRiseDropStyle(drawing.get()), Zkad::eOk);
    // Asks the named objects dictionary itself, so that the check doesn't depend on the name the
    // dictionary class uses.
    ZkDbObjectPointer<ZkDbDictionary> nod(drawing.db().namedObjectsDictionaryId(), ZkDb::kForRead);
    EXPECT_TRUE(nod->has("TEVB_CABLETARY_RISEDROP_STYLES"));
    EXPECT_FALSE(nod->has("TEVB_CABLETRAY_RISEDROP_STYLES"));
}

// The creators go by name and not by content: an empty style under a default name counts as
// present and gets no views.
TEST(RiseDropStyles, NamesPresentAreLeftAsTheyAre) {
    TestDrawing drawing;
    // An empty round duct style and an empty pipe style stand under the default names.
    ZkDbObjectId round, pipe;
    {
        TevbDictDuctRiseDropStyle dict(drawing.get());
        auto* style = new TevbDbDuctRiseDropStyle;
        ASSERT_EQ(dict.add("DUCTROUNDRISEDROP", style, round), Zkad::eOk);
        // The dictionary has taken the style, so it is closed here and not deleted; viewsOf can
        // then open it for reading.
        style->close();
    }
    {
        TevbDictPipeRiseDropStyle dict(drawing.get());
        auto* style = new TevbDbPipeRiseDropStyle;
        ASSERT_EQ(dict.add("PIPEROUNDRISEDROP", style, pipe), Zkad::eOk);
        style->close();
    }
    ASSERT_EQ(tevbCreateDefaultDuctRiseDropStyles(drawing.get()), Zkad::eOk);
    ASSERT_EQ(tevbCreateDefaultPipeRiseDropStyle(drawing.get()), Zkad::eOk);
    EXPECT_TRUE(viewsOf(round).empty());
    EXPECT_TRUE(viewsOf(pipe).empty());
    // Presence is decided name by name: the round style already there doesn't keep the rectangular
    // and oval ones from being made.
    EXPECT_EQ(viewsOf(entry(TevbDictDuctRiseDropStyle(drawing.get()), "DUCTRECTRISEDROP")),
              createdViews(0));
    EXPECT_EQ(viewsOf(entry(TevbDictDuctRiseDropStyle(drawing.get()), "DUCTOVALRISEDROP")),
              createdViews(2));
}

// Asking a new drawing for the default id is what makes the standard entry, so no creator is
// called here.
TEST(RiseDropStyles, DatabaseDefaultsGiveEachShapeItsFiveViewsWithTheTee) {
    struct Case {
        const char* what;
        ZkDbObjectId (*standard)(ZkDbDatabase*);
        // The shapes in the order in which their groups of views stand in the style.
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        {"duct",
         [](ZkDbDatabase* db) { return TevbDictDuctRiseDropStyle(db).getDefaultId(); },
         {0, 1, 2}},
        {"cable tray",
         [](ZkDbDatabase* db) { return TevbDictCableTrayRiseDropStyle(db).getDefaultId(); },
         {0}},
        {"conduit",
         [](ZkDbDatabase* db) { return TevbDictConduitRiseDropStyle(db).getDefaultId(); },
         {1}},
        {"pipe",
         [](ZkDbDatabase* db) { return TevbDictPipeRiseDropStyle(db).getDefaultId(); },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDrawing drawing;
        const ZkDbObjectId id = c.standard(drawing.get());
        ASSERT_FALSE(id.isNull());
        std::vector<View> expected;
        // One standard style holds the views of all its shapes: a duct's has 3 x 5 = 15, with the
        // tees at positions 4, 9 and 14 counted from 0.
        for (int32_t kind : c.kinds) {
            const std::vector<View> v = defaultViews(kind);
            expected.insert(expected.end(), v.begin(), v.end());
        }
        EXPECT_EQ(viewsOf(id), expected);
        // The drop blocks with edges are defined though no view shows them.
        ZkDbObjectId block;
        for (int32_t kind : c.kinds) {
            const char* name = kind == 0   ? "TEVB_RECT_DROP_2LINE_WITH_EDGES"
                               : kind == 1 ? "TEVB_CIRC_DROP_2LINE_WITH_EDGES"
                                           : "TEVB_OVAL_DROP_2LINE_WITH_EDGES";
            EXPECT_EQ(zkdbBlockIdByName(drawing.get(), name, block), Zkad::eOk) << name;
        }
        // Asked again, the default entry is the same record: its views are not doubled.
        EXPECT_EQ(c.standard(drawing.get()), id);
        EXPECT_EQ(viewsOf(id).size(), expected.size());
    }
}

// Two conduit styles in one drawing are compared: the standard entry, which has a tee view, and
// the creator's style, which has none.
TEST(RiseDropStyles, ViewLookupsFindTheTeeAndTheDropByViewAndRepresentation) {
    TestDrawing drawing;
    const ZkDbObjectId standard = TevbDictConduitRiseDropStyle(drawing.get()).getDefaultId();
    ASSERT_EQ(tevbCreateDefaultConduitRiseDropStyle(drawing.get()), Zkad::eOk);
    const ZkDbObjectId created =
        entry(TevbDictConduitRiseDropStyle(drawing.get()), "CONDUITROUNDRISEDROP");
    ZkDbObjectId tee, drop;
    // These calls give the ids of the blocks that the views already use; with other ids the map
    // comparisons below would fail.
    ASSERT_EQ(tevbEnsureCircDrop1LineTeeBlock(tee, drawing.get()), Zkad::eOk);
    ASSERT_EQ(tevbEnsureCircDrop1LineBlock(drop, drawing.get()), Zkad::eOk);

    ZkDbObjectPointer<TevbDbConduitRiseDropStyle> withTee(standard, ZkDb::kForRead);
    ASSERT_TRUE(withTee);
    TevbViewBlockMap map;
    ASSERT_EQ(withTee->collectViewRepViewBlockMap(5, "1 LINE", map), Zkad::eOk);
    // The key is not the direction asked for: direction 5 answers under 4, and direction 1 below
    // under 2.
    EXPECT_EQ(map, (TevbViewBlockMap{{4, tee}}));
    map.clear();
    // Direction 1 also has a "2 Line" view; the representation keeps it out, so a single block is
    // expected.
    ASSERT_EQ(withTee->collectViewRepViewBlockMap(1, "1 line", map), Zkad::eOk);
    EXPECT_EQ(map, (TevbViewBlockMap{{2, drop}}));

    ZkDbObjectPointer<TevbDbConduitRiseDropStyle> noTee(created, ZkDb::kForRead);
    ASSERT_TRUE(noTee);
    // Emptied first, so that the check for an empty map shows that the failed lookup added
    // nothing.
    map.clear();
    EXPECT_EQ(noTee->collectViewBlockMap(5, map), Zkad::eInvalidInput);
    EXPECT_TRUE(map.empty());
}

// Both families are round here, yet the conduit style refuses the pipe style: the class of the
// source decides, not its shape. The second copy, pipe to pipe, shows that the source itself can
// be copied.
TEST(RiseDropStyles, CopyingFromAnotherFamilyIsRefused) {
    TevbImpConduitRiseDropStyle conduit;
    TevbImpPipeRiseDropStyle pipe, other;
    EXPECT_EQ(conduit.copyFrom(&pipe), Zkad::eInvalidInput);
    EXPECT_EQ(other.copyFrom(&pipe), Zkad::eOk);
}

} // namespace family_risedrop_test
