// Display-property overrides kept by their owners: where they live, and that they go wherever the
// owner goes (clone, wblock, erase, undo, filing), and that overrides of drawings saved with the
// drawing-wide layout are found and moved.

#include "platform/tevdisplay/support.h"

#include "tevbase/dict.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace overrides_test {

namespace {

const char* const kProps = "TEV_DISPLAY_PROPS";

ZkDbObjectId addMember(TestDrawing& drawing) {
    return drawing.appendToModelSpace(new DispTestMember);
}

Zkad::ErrorStatus setOverride(const ZkDbObjectId& owner, std::int16_t color) {
    TevDbDispProps* props = propsWithColor(color);
    Zkad::ErrorStatus es = tevSetDisplayPropsOverride(owner, DispTestPlanRep::desc(), props);
    if (es == Zkad::eOk)
        props->close();
    else
        delete props;
    return es;
}

std::int16_t colorOf(const ZkDbObjectId& propsId) {
    ZkDbObjectPointer<TevDbDispProps> props(propsId, ZkDb::kForRead, true);
    const TevDispComp* comp = props ? props->component(0) : nullptr;
    return comp ? comp->color() : -1;
}

// The plan representation of the drawing, with default properties of colour 9.
ZkDbObjectId planRep(ZkDbDatabase* db) {
    ZkDbObjectId id = tevRepresentationObjectId(db, DispTestPlanRep::desc(), true);
    ZkDbObjectPointer<DispTestPlanRep> rep(id, ZkDb::kForRead);
    EXPECT_TRUE(rep);
    if (!rep) return id;
    ZkDbObjectPointer<TevDbDispProps> def(tevDefaultDisplayPropsId(db, rep.object(), true),
                                          ZkDb::kForWrite);
    EXPECT_TRUE(def);
    if (def && !def->component(0)) {
        def->propsForWrite()->getDisplayComponents().append(new TevDispCompEnt);
        def->propsForWrite()->component(0)->setColor(9);
    }
    return id;
}

std::int16_t colorFor(const ZkDbObjectId& rep, const std::vector<ZkDbObjectId>& owners) {
    ZkDbObjectPointer<DispTestPlanRep> r(rep, ZkDb::kForRead);
    return r ? resolvedColor(r.object(), owners) : -3;
}

// The keys of the drawing-wide properties dictionary, in key order.
std::vector<std::string> drawingWideKeys(ZkDbDatabase* db) {
    return TevDict(db, kProps, TevDbDispProps::desc(), false).names();
}

// The owner's dictionary of overrides, reached by hand: extension dictionary, then kProps.
ZkDbObjectId ownerDictionary(const ZkDbObjectId& owner) {
    ZkDbObjectId xid;
    {
        ZkDbObjectPointer<ZkDbObject> obj(owner, ZkDb::kForRead, true);
        if (!obj) return {};
        xid = obj->extensionDictionary();
    }
    ZkDbObjectPointer<ZkDbDictionary> x(xid, ZkDb::kForRead);
    ZkDbObjectId id;
    if (x) x->getAt(kProps, id);
    return id;
}

bool setErased(const ZkDbObjectId& id, bool erased) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite, true);
    return obj && obj->erase(erased) == Zkad::eOk;
}

} // namespace

TEST(TevDisplayOverrides, AreKeptInTheOwnersExtensionDictionaryWithItsBytesUnchanged) {
    DispTestClasses classes;
    TestDrawing drawing;
    const ZkDbObjectId rep = planRep(drawing.get());
    // The caller may hold the owner open; one open for read cannot take a dictionary.
    enum class Held { kClosed, kForWrite, kForRead };
    struct Case {
        const char* name;
        Held held;
        Zkad::ErrorStatus status;
    };
    const Case cases[] = {
        {"closed", Held::kClosed, Zkad::eOk},
        {"held open for write", Held::kForWrite, Zkad::eOk},
        {"held open for read", Held::kForRead, Zkad::eWasOpenedForWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId owner = addMember(drawing);
        const std::vector<uint8_t> before = dwgBytesOf(owner, ZkDb::kFileFiler);
        {
            std::optional<ZkDbObjectPointer<ZkDbObject>> held;
            if (c.held != Held::kClosed) {
                held.emplace(owner, c.held == Held::kForWrite ? ZkDb::kForWrite : ZkDb::kForRead);
                ASSERT_TRUE(*held);
            }
            EXPECT_EQ(setOverride(owner, 4), c.status);
        }
        if (c.status != Zkad::eOk) {
            EXPECT_TRUE(tevDisplayPropsOverride(owner, DispTestPlanRep::desc()).isNull());
            EXPECT_EQ(colorFor(rep, {owner}), 9);
            continue;
        }
        EXPECT_TRUE(sameDwgBytes(before, dwgBytesOf(owner, ZkDb::kFileFiler)));
        const ZkDbObjectId found = tevDisplayPropsOverride(owner, DispTestPlanRep::desc());
        ASSERT_FALSE(found.isNull());
        ZkDbObjectPointer<ZkDbDictionary> dict(ownerDictionary(owner), ZkDb::kForRead);
        ASSERT_TRUE(dict);
        ZkDbObjectId kept;
        ASSERT_EQ(dict->getAt("DispTestPlanRep", kept), Zkad::eOk);
        EXPECT_EQ(kept, found);
        EXPECT_EQ(colorFor(rep, {owner}), 4);
    }
    // The drawing-wide dictionary keeps the defaults only.
    EXPECT_EQ(drawingWideKeys(drawing.get()), std::vector<std::string>{"DEFAULT|DispTestPlanRep"});
    EXPECT_EQ(setOverride(ZkDbObjectId(drawing.get(), drawing.db().nextHandle() + 5), 1),
              Zkad::eUnknownHandle);
}

TEST(TevDisplayOverrides, FollowADeepCloneAndAWblockOfTheirOwner) {
    DispTestClasses classes;
    TestDrawing drawing;
    const ZkDbObjectId rep = planRep(drawing.get());
    const ZkDbObjectId owner = addMember(drawing);
    ASSERT_EQ(setOverride(owner, 4), Zkad::eOk);
    const ZkDbObjectId original = tevDisplayPropsOverride(owner, DispTestPlanRep::desc());

    ZkDbIdMapping m;
    ASSERT_EQ(drawing.db().deepCloneObjects({owner}, drawing.db().modelSpaceId(), m), Zkad::eOk);
    ZkDbIdPair pair(owner, ZkDbObjectId(), false);
    ASSERT_TRUE(m.compute(pair));
    const ZkDbObjectId clone = pair.value();
    const ZkDbObjectId copied = tevDisplayPropsOverride(clone, DispTestPlanRep::desc());
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied, original); // its own copy
    EXPECT_EQ(colorFor(rep, {clone}), 4);
    // Changing either leaves the other.
    ASSERT_EQ(setOverride(clone, 6), Zkad::eOk);
    EXPECT_EQ(colorFor(rep, {owner}), 4);
    EXPECT_EQ(colorFor(rep, {clone}), 6);
    ASSERT_EQ(tevSetDisplayPropsOverride(owner, DispTestPlanRep::desc(), nullptr), Zkad::eOk);
    EXPECT_EQ(colorFor(rep, {owner}), 9);
    EXPECT_EQ(colorFor(rep, {clone}), 6);

    // Into another drawing: the override arrives with the clone.
    TestDrawing target(false);
    ZkDbIdMapping w;
    ASSERT_EQ(drawing.db().wblockCloneObjects({clone}, target.db().modelSpaceId(), w), Zkad::eOk);
    ZkDbIdPair there(clone, ZkDbObjectId(), false);
    ASSERT_TRUE(w.compute(there));
    const ZkDbObjectId arrived = tevDisplayPropsOverride(there.value(), DispTestPlanRep::desc());
    ASSERT_FALSE(arrived.isNull());
    EXPECT_EQ(arrived.database(), target.get());
    EXPECT_EQ(colorOf(arrived), 6);
    EXPECT_EQ(colorFor(planRep(target.get()), {there.value()}), 6);
}

TEST(TevDisplayOverrides, GoAndComeBackWithTheirOwner) {
    struct Case {
        const char* name;
        bool undo;       // brought back by undo rather than un-erased
        bool removeOnly; // the override removed, not its owner erased
    };
    const Case cases[] = {
        {"erase, un-erase", false, false},
        {"erase, undo", true, false},
        {"override removed, undo", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispTestClasses classes;
        TestDrawing drawing;
        const ZkDbObjectId rep = planRep(drawing.get());
        const ZkDbObjectId owner = addMember(drawing), style = addMember(drawing);
        ASSERT_EQ(setOverride(owner, 4), Zkad::eOk);
        ASSERT_EQ(setOverride(style, 2), Zkad::eOk);
        const ZkDbObjectId props = tevDisplayPropsOverride(owner, DispTestPlanRep::desc());

        drawing.db().setUndoRecording(c.undo);
        if (c.removeOnly)
            ASSERT_EQ(tevSetDisplayPropsOverride(owner, DispTestPlanRep::desc(), nullptr),
                      Zkad::eOk);
        else
            ASSERT_TRUE(setErased(owner, true));
        // Gone: the owner list goes on to the style.
        EXPECT_TRUE(tevDisplayPropsOverride(owner, DispTestPlanRep::desc()).isNull());
        EXPECT_EQ(colorFor(rep, {owner, style}), 2);
        if (c.undo)
            ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
        else
            ASSERT_TRUE(setErased(owner, false));
        drawing.db().setUndoRecording(false);
        EXPECT_FALSE(owner.isErased());
        EXPECT_FALSE(props.isErased());
        EXPECT_EQ(tevDisplayPropsOverride(owner, DispTestPlanRep::desc()), props);
        EXPECT_EQ(colorFor(rep, {owner, style}), 4);
    }
}

TEST(TevDisplayOverrides, SurviveFilingAndTheDrawingFile) {
    DispTestClasses classes;
    TestDrawing drawing;
    planRep(drawing.get());
    const ZkDbObjectId owner = addMember(drawing);
    ASSERT_EQ(setOverride(owner, 4), Zkad::eOk);
    const ZkDbObjectId props = tevDisplayPropsOverride(owner, DispTestPlanRep::desc());
    ZkDbObjectId xid;
    {
        ZkDbObjectPointer<ZkDbObject> obj(owner, ZkDb::kForRead);
        xid = obj->extensionDictionary();
    }
    // Every object the override hangs from files and reads back to the same bytes.
    const std::pair<const char*, ZkDbObjectId> chain[] = {
        {"extension dictionary", xid},
        {"owner's dictionary", ownerDictionary(owner)},
        {"properties", props},
    };
    for (const auto& [name, id] : chain) {
        SCOPED_TRACE(name);
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        ASSERT_TRUE(obj);
        const std::vector<uint8_t> bytes = dwgBytes(*obj.object());
        EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), ZkDb::kFileFiler), bytes));
        EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), ZkDb::kCopyFiler), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes));
    }

    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    const ZkDbObjectId again =
        tevDisplayPropsOverride(reopened.idOf(owner), DispTestPlanRep::desc());
    EXPECT_EQ(again.handle(), props.handle());
    EXPECT_EQ(colorFor(planRep(reopened.db.get()), {reopened.idOf(owner)}), 4);
    EXPECT_EQ(drawingWideKeys(reopened.db.get()),
              std::vector<std::string>{"DEFAULT|DispTestPlanRep"});
}

namespace {

// A drawing as saved before the overrides moved to their owners: each override in the
// drawing-wide dictionary under "<handle>|<class>".
struct OldLayoutDrawing {
    TestDrawing drawing;
    ZkDbObjectId live, lowerCase, erased, holding, selfOwned, goneProps;
    std::string selfKey;

    void addOld(const std::string& key, std::int16_t color, ZkDbObjectId* props = nullptr) {
        TevDict dict(drawing.get(), kProps, TevDbDispProps::desc(), false);
        TevDbDispProps* p = propsWithColor(color);
        ZkDbObjectId id;
        ASSERT_EQ(dict.add(key, p, id), Zkad::eOk);
        p->close();
        if (props) *props = id;
    }

    static std::string lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }

    OldLayoutDrawing() {
        planRep(drawing.get());
        live = addMember(drawing);
        lowerCase = addMember(drawing);
        erased = addMember(drawing);
        holding = addMember(drawing);
        // An owner that already keeps its own override: the old entry gives way to it.
        EXPECT_EQ(setOverride(holding, 5), Zkad::eOk);
        addOld(live.asString() + "|DispTestPlanRep", 1);
        addOld(lower(lowerCase.asString()) + "|DispTestPlanRep", 2);
        addOld(erased.asString() + "|DispTestPlanRep", 3);
        addOld(holding.asString() + "|DispTestPlanRep", 6);
        // Owners that are gone: a handle naming nothing, and the properties' own handle.
        addOld("FFFFFF|DispTestPlanRep", 7, &goneProps);
        ZkDbObjectId self;
        addOld("SELF", 8, &self);
        selfOwned = self;
        selfKey = self.asString() + "|DispTestPlanRep";
        EXPECT_EQ(
            TevDict(drawing.get(), kProps, TevDbDispProps::desc(), false).rename("SELF", selfKey),
            Zkad::eOk);
        // Keys that name no override stay as they are.
        addOld("XYZ|DispTestPlanRep", 10);
        addOld("A|", 11);
        EXPECT_TRUE(setErased(erased, true));
    }
};

} // namespace

TEST(TevDisplayOverrides, OldLayoutOverridesAreFoundAndMovedToTheirOwners) {
    // Moved on reading (by the call a reader makes) or on the first lookup that meets one.
    for (bool lazily : {false, true}) {
        SCOPED_TRACE(lazily ? "moved by the first lookup" : "moved on reading");
        DispTestClasses classes;
        OldLayoutDrawing old;
        ReopenedDrawing read = saveAndReopen(old.drawing.db());
        ASSERT_EQ(read.status, Zkad::eOk);
        ZkDbDatabase* db = read.db.get();
        const ZkDbObjectId rep = tevRepresentationObjectId(db, DispTestPlanRep::desc(), false);
        const ZkDbObjectId live = read.idOf(old.live);
        if (lazily) {
            // The owner held open for read during the first lookup: its entry is found where it
            // is; the others move meanwhile, and it moves once the owner is free.
            {
                ZkDbObjectPointer<ZkDbObject> held(live, ZkDb::kForRead);
                ASSERT_TRUE(held);
                EXPECT_EQ(colorOf(tevDisplayPropsOverride(live, DispTestPlanRep::desc())), 1);
                EXPECT_EQ(colorFor(rep, {live}), 1);
            }
            EXPECT_TRUE(ownerDictionary(live).isNull());
            EXPECT_FALSE(ownerDictionary(read.idOf(old.lowerCase)).isNull());
            TevDisplayPropsMoves moves;
            EXPECT_EQ(tevMoveDisplayPropsOverrides(db, &moves), Zkad::eOk);
            EXPECT_EQ(moves.moved, 1);
            EXPECT_EQ(moves.dropped, 0);
        } else {
            TevDisplayPropsMoves moves;
            EXPECT_EQ(tevMoveDisplayPropsOverrides(db, &moves), Zkad::eOk);
            EXPECT_EQ(moves.moved, 3);   // live, lower case, erased
            EXPECT_EQ(moves.dropped, 3); // given way, handle naming nothing, self-owned
            EXPECT_EQ(moves.kept, 0);
        }
        EXPECT_FALSE(ownerDictionary(live).isNull());
        const std::vector<std::string> left = {"A|", "DEFAULT|DispTestPlanRep",
                                               "XYZ|DispTestPlanRep"};
        EXPECT_EQ(drawingWideKeys(db), left);
        struct Expect {
            const char* name;
            ZkDbObjectId owner;
            std::int16_t color;
        };
        const Expect expected[] = {
            {"live", live, 1},
            {"lower-case handle", read.idOf(old.lowerCase), 2},
            {"erased: not while erased", read.idOf(old.erased), 9},
            {"its own override kept", read.idOf(old.holding), 5},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(colorFor(rep, {e.owner}), e.color);
        }
        // The erased owner's override comes back with it.
        ASSERT_TRUE(setErased(read.idOf(old.erased), false));
        EXPECT_EQ(colorFor(rep, {read.idOf(old.erased)}), 3);
        // The dropped entries' properties are erased; nothing is left to move.
        EXPECT_TRUE(read.idOf(old.goneProps).isErased());
        EXPECT_TRUE(read.idOf(old.selfOwned).isErased());
        TevDisplayPropsMoves again;
        EXPECT_EQ(tevMoveDisplayPropsOverrides(db, &again), Zkad::eOk);
        EXPECT_EQ(again.moved + again.dropped + again.kept, 0);
        // The moved layout saves and reads back.
        ReopenedDrawing twice = saveAndReopen(*db);
        ASSERT_EQ(twice.status, Zkad::eOk);
        EXPECT_EQ(colorOf(tevDisplayPropsOverride(twice.idOf(live), DispTestPlanRep::desc())), 1);
    }
    EXPECT_EQ(tevMoveDisplayPropsOverrides(nullptr), Zkad::eNoDatabase);
}

} // namespace overrides_test
