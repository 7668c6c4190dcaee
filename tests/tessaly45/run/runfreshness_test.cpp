// After an edit a run draws and answers as a run made with the edit does: nothing it built
// before the edit (view bodies, plan lines, extents) outlives it.

#include "tessaly45/run/familydisplayfixture.h"

#include "support/drawone.h"
#include "support/filing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/family/interference.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/run/segment.h"
#include "zk/db/solid3d.h"
#include "tevbase/objectdefaults.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/family/memberbodies.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "tevdisplay/dispconfig.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace run_runfreshness_test {

namespace {

using Points = std::vector<std::vector<ZkGePoint3d>>;

// What a run shows and answers: its drawings in the plan (2-line), 2-line and haloed-line view
// kinds, its extents and its haloed lines seen from above.
struct Seen {
    std::vector<Points> drawn;
    ZkDbExtents extents;
    Points haloed;
};

bool samePoints(const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t j = 0; j < a[i].size(); ++j)
            if (!a[i][j].isEqualTo(b[i][j], ZkGeTol(1e-6, 1e-6))) return false;
    }
    return true;
}

std::string boxText(const Points& lines) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& line : lines)
        for (const ZkGePoint3d& p : line) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return "x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) +
           ".." + std::to_string(y1);
}

using Edit = std::function<void(TevbImpSegment&)>;

class RunFreshnessTest : public FamilyDisplayTest {
protected:
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        for (const char* family : {"Duct", "Pipe", "CableTray", "Conduit"}) {
            showAs(1, family, "2Line");
            showAs(12, family, "2Line");
            showAs(13, family, "HaloedLine");
            const std::string rep = std::string("TevbDbDispRep") + family;
            tevRepresentationObjectId(
                db.get(), static_cast<ZkRxClass*>(zkrxClassDictionary()->at(rep + "HaloedLine")),
                true);
        }
        pipeStyle = addStyle<TevbDbPipeStyle, TevbDictPipeStyle>(rectId);
        conduitStyle = addStyle<TevbDbConduitStyle, TevbDictConduitStyle>(rectId);
    }

    // A new run of the family (0 duct, 1 pipe, 2 cable tray, 3 conduit) on its style.
    TevbDbSegment* newRun(int family) {
        switch (family) {
        case 1: {
            auto* run = new TevbDbPipe;
            run->getImpForWrite()->setStyleId(pipeStyle);
            return run;
        }
        case 2: {
            auto* run = new TevbDbCableTray;
            run->getImpForWrite()->setStyleId(trayStyle);
            return run;
        }
        case 3: {
            auto* run = new TevbDbConduit;
            run->getImpForWrite()->setStyleId(conduitStyle);
            return run;
        }
        default: {
            auto* run = new TevbDbDuct;
            run->getImpForWrite()->setStyleId(ductStyle);
            return run;
        }
        }
    }

    // A run of the family 40 long along x from `at` on the test's profile, an arc when arc is
    // set, with the edits given applied before it goes into the drawing.
    ZkDbObjectId addRun(const ZkGePoint3d& at, bool arc, const std::vector<Edit>& edits = {},
                        int family = 0) {
        return addRunTo(db.get(), at, arc, edits, family);
    }
    // The same in the drawing given, whose duct style has the handle of the test drawing's.
    ZkDbObjectId addRunTo(ZkDbDatabase* drawing, const ZkGePoint3d& at, bool arc,
                          const std::vector<Edit>& edits = {}, int family = 0) {
        TevbDbSegment* run = newRun(family);
        TevbImpSegment* imp = run->getImpForWrite();
        if (drawing != db.get()) imp->setStyleId(drawing->getObjectId(imp->getStyleId().handle()));
        imp->setLocation(at);
        EXPECT_EQ(imp->setProfile(drawing->getObjectId(rectId.handle())), Zkad::eOk);
        if (arc) {
            EXPECT_EQ(imp->setPathType(2), Zkad::eOk);
            EXPECT_EQ(imp->setArcCenter({0, 30, 0}), Zkad::eOk);
            EXPECT_EQ(imp->setArcRadius(30), Zkad::eOk);
            EXPECT_EQ(imp->setArcAngle(1.0), Zkad::eOk);
        } else {
            EXPECT_EQ(imp->setLineLength(40), Zkad::eOk);
        }
        for (const Edit& e : edits)
            e(*imp);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(drawing->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }

    Seen seen(const ZkDbObjectId& id) {
        Seen out;
        for (int kind : viewKinds) {
            OneDraw draw(id.database(), DrawOptions().viewKind(kind));
            EXPECT_TRUE(draw.object(id));
            Points lines;
            for (const ZkGiPrimitive& p : draw.primitives())
                lines.push_back(p.worldPoints());
            out.drawn.push_back(lines);
        }
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        EXPECT_EQ(run->getGeomExtents(out.extents), Zkad::eOk);
        bool fromCache = false;
        TevbHaloedLines* lines =
            run->getDisplayHaloedLines(ZkGeVector3d::kZAxis, fromCache, ZkGeMatrix3d(), 1);
        if (lines) {
            for (int i = 0; i < lines->lineCount(); ++i)
                out.haloed.push_back(lines->lineAt(i)->points());
            if (!fromCache) delete lines;
        }
        return out;
    }

    // A fitting definition of one straight segment `length` long along +X from x = from, 20 x 10,
    // its style styleWidth wide (a takeoff definition's style wider than the fitting's main one
    // gives the fitting a takeoff gap of the difference),
    // as the drawing's definitions are built: what a run's end part is made from. It builds its
    // bodies with a duct fitting style of the drawing named like it, as a fitting placed on it
    // would give it: a definition without a style builds no body, and a run on it no end part.
    ZkDbObjectId addEndDefinition(const std::string& name, double length, double from = 0.0,
                                  double styleWidth = 20.0) {
        ZkDbObjectId style;
        EXPECT_EQ(tevbCreateDuctFittingStyle(db.get(), style, name, 1, {}, 0.0, styleWidth, 10.0,
                                             0.0, 0.0),
                  Zkad::eOk);
        TevbDictFittingDef dict(db.get());
        auto* def = new TevbDbFittingDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        EXPECT_EQ(def->setFittingStyleId(style), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeLineSeg3d>(
            ZkGePoint3d(from, 0, 0), ZkGePoint3d(from + length, 0, 0));
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        EXPECT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeRectangle(20, 10), Zkad::eOk);
        EXPECT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
        EXPECT_EQ(def->addSegment(sweep.release()), Zkad::eOk);
        def->close();
        return id;
    }

    // Gives both ends of the run a connection that takes the whole length of an end part (type
    // 2), so that the run builds the end parts of its end definitions: a run whose ends take
    // none of it builds none.
    static void takeEndPartsAtBothEnds(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        for (int32_t connector : {1, 2}) {
            auto end = std::make_unique<TevbConnectionComponentMember>();
            ASSERT_EQ(end->setKey(connector), Zkad::eOk);
            ASSERT_EQ(end->setConnectorIndex(connector), Zkad::eOk);
            end->setConnectionType(2);
            ASSERT_EQ(run->addConnectionComponent(end.get()), Zkad::eOk);
            end.release();
        }
    }

    // The run has its end parts: a facet body, and the solid the views draw, along x over `span`
    // (the run runs 40 along x: parts at both of its ends span its length, a part at one end the
    // part's length).
    static void expectEndPartsBuilt(const ZkDbObjectId& id, double span = 40.0) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        Facetmodeler::Body ends;
        ASSERT_EQ(run->getEndFittingBody(ends), Zkad::eOk);
        ASSERT_FALSE(ends.isEmpty()) << "the reference run builds no end part";
        EXPECT_GT(ends.volume(), 0.0);
        TevbAcisBody solid;
        ASSERT_EQ(run->getEndFittingSolid(&solid), Zkad::eOk);
        ASSERT_TRUE(solid.isSolid()) << "the reference run builds no end part's solid";
        EXPECT_GT(solid.getVolume(), 0.0);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(solid.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMaxPoint().x - box.getMinPoint().x, span, 1e-6)
            << "the end parts lie elsewhere";
    }

    // Each view kind draws the run otherwise in `shown` than in `other`.
    static void expectEveryViewDiffers(const Seen& shown, const Seen& other, const char* what) {
        for (size_t k = 0; k < shown.drawn.size(); ++k)
            EXPECT_FALSE(samePoints(shown.drawn[k], other.drawn[k])) << "view " << k << " " << what;
    }

    ZkDbObjectId pipeStyle, conduitStyle;
    // The view kinds seen draws: the plan (2-line), 2-line and haloed-line views.
    std::vector<int> viewKinds{1, 12, 13};

    void expectSame(const Seen& got, const Seen& fresh) {
        ASSERT_EQ(got.drawn.size(), fresh.drawn.size());
        for (size_t k = 0; k < got.drawn.size(); ++k) {
            EXPECT_FALSE(fresh.drawn[k].empty());
            EXPECT_TRUE(samePoints(got.drawn[k], fresh.drawn[k]))
                << "view " << k << ": " << boxText(got.drawn[k]) << " where a new run draws "
                << boxText(fresh.drawn[k]);
        }
        EXPECT_TRUE(got.extents.minPoint.isEqualTo(fresh.extents.minPoint) &&
                    got.extents.maxPoint.isEqualTo(fresh.extents.maxPoint))
            << "extents x " << got.extents.minPoint.x << ".." << got.extents.maxPoint.x << ", y "
            << got.extents.minPoint.y << ".." << got.extents.maxPoint.y
            << " where a new run's are x " << fresh.extents.minPoint.x << ".."
            << fresh.extents.maxPoint.x << ", y " << fresh.extents.minPoint.y << ".."
            << fresh.extents.maxPoint.y;
        EXPECT_FALSE(fresh.haloed.empty());
        EXPECT_TRUE(samePoints(got.haloed, fresh.haloed))
            << "haloed lines " << boxText(got.haloed) << " where a new run's are "
            << boxText(fresh.haloed);
    }
};

// Every path setter, of every run family: a run drawn and queried, then edited, shows and
// answers what a run made with the edit does.
TEST_F(RunFreshnessTest, APathEditLeavesNothingBuiltFromTheOldPath) {
    struct Case {
        const char* name;
        bool arc;
        Edit edit;
    } cases[] = {
        {"direction", false,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.setPathDirection({0, 1, 0}), Zkad::eOk);
         }},
        {"line start", false,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.setLineStartPoint({5, 7, 0}), Zkad::eOk);
         }},
        {"path normal", false,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.setPathNormal({0, -1, 0}), Zkad::eOk);
         }},
        {"arc centre", true,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.setArcCenter({10, 30, 0}), Zkad::eOk);
         }},
        {"arc reversed", true,
         [](TevbImpSegment& r) { EXPECT_EQ(r.setArcReversed(true), Zkad::eOk); }},
        {"path type", false,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.setPathType(2), Zkad::eOk);
             EXPECT_EQ(r.setArcCenter({0, 30, 0}), Zkad::eOk);
             EXPECT_EQ(r.setArcRadius(30), Zkad::eOk);
             EXPECT_EQ(r.setArcAngle(1.0), Zkad::eOk);
         }},
        {"length", false, [](TevbImpSegment& r) { EXPECT_EQ(r.setLineLength(25), Zkad::eOk); }},
        {"profile size", false,
         [](TevbImpSegment& r) {
             EXPECT_EQ(r.resizeProfile({30, 12, 50}, 0), Zkad::eOk);
         }},
        {"start rotation", false,
         [](TevbImpSegment& r) { EXPECT_EQ(r.setStartRotation(0.5), Zkad::eOk); }},
    };
    double y = 0;
    for (int family = 0; family < 4; ++family)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", family " + std::to_string(family));
            y += 200;
            const ZkDbObjectId fresh = addRun({0, y, 0}, c.arc, {c.edit}, family);
            const Seen expected = seen(fresh);
            {
                ZkDbObjectPointer<ZkDbEntity> made(fresh, ZkDb::kForWrite);
                made->erase();
            }
            const ZkDbObjectId id = addRun({0, y, 0}, c.arc, {}, family);
            seen(id);
            {
                ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
                c.edit(*run->getImpForWrite());
            }
            expectSame(seen(id), expected);
        }
}

// An edit undone: the run shows and answers what it did before the edit, with a draw between
// the edit and the undo.
TEST_F(RunFreshnessTest, AnUndoneEditShowsTheRunAsItWas) {
    const ZkDbObjectId id = addRun({0, 0, 0}, false);
    const Seen before = seen(id);
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setLineLength(25), Zkad::eOk);
        ASSERT_EQ(run->getImpForWrite()->setPathDirection({0, 1, 0}), Zkad::eOk);
    }
    seen(id);
    ASSERT_EQ(db->undo(), Zkad::eOk);
    expectSame(seen(id), before);
    db->setUndoRecording(false);
}

// The flags that choose what a run is drawn with (its own profile, its alternative end
// definitions): a drawn run whose flag is set shows and answers what a run made with the flag
// does.
TEST_F(RunFreshnessTest, AFlagSetDropsWhatTheRunBuiltWithoutIt) {
    const ZkDbObjectId shortDef = addEndDefinition("SHORT", 4.0);
    const ZkDbObjectId longDef = addEndDefinition("LONG", 12.0);
    struct Case {
        const char* name;
        Edit setup, edit;
        bool endPart = true;
    } cases[] = {
        {"own profile",
         [](TevbImpSegment& r) {
             auto own = std::make_unique<TevProfile>();
             EXPECT_EQ(own->makeRectangle(32, 32), Zkad::eOk);
             EXPECT_EQ(r.replaceOwnProfile(std::move(own)), Zkad::eOk);
         },
         [](TevbImpSegment& r) { EXPECT_EQ(r.setUsesOwnProfile(true), Zkad::eOk); }, false},
        {"alternative start definition",
         [&](TevbImpSegment& r) {
             EXPECT_EQ(r.setStartFittingDefId(shortDef), Zkad::eOk);
             EXPECT_EQ(r.setStartAltFittingDefId(longDef), Zkad::eOk);
         },
         [](TevbImpSegment& r) { EXPECT_EQ(r.setUsesStartAltFittingDef(true), Zkad::eOk); }},
        {"alternative end definition",
         [&](TevbImpSegment& r) {
             EXPECT_EQ(r.setEndFittingDefId(shortDef), Zkad::eOk);
             EXPECT_EQ(r.setEndAltFittingDefId(longDef), Zkad::eOk);
         },
         [](TevbImpSegment& r) { EXPECT_EQ(r.setUsesEndAltFittingDef(true), Zkad::eOk); }},
    };
    double y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        y += 200;
        const ZkDbObjectId fresh = addRun({0, y, 0}, false, {c.setup, c.edit});
        takeEndPartsAtBothEnds(fresh);
        const Seen expected = seen(fresh);
        // A run on an alternative definition builds its end part, 12 long.
        if (c.endPart) expectEndPartsBuilt(fresh, 12.0);
        {
            ZkDbObjectPointer<ZkDbEntity> made(fresh, ZkDb::kForWrite);
            made->erase();
        }
        const ZkDbObjectId id = addRun({0, y, 0}, false, {c.setup});
        takeEndPartsAtBothEnds(id);
        const Seen before = seen(id);
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
            c.edit(*run->getImpForWrite());
        }
        // What the row compares is there: the run made with the flag draws otherwise in every
        // view kind.
        expectEveryViewDiffers(expected, before, "does not show the flag");
        expectSame(seen(id), expected);
    }
}

// The definitions at a run's ends, each edited in its own object (a leg lengthened, a flange
// made wider and taller): the run draws its haloed, 2-line and model views and answers its
// extents and haloed lines as a run made on the edited definition does, also in a drawing saved
// with its cached graphics and opened again, edited before anything asks the run and after one
// ask.
class RunEndDefinitionEditTest : public RunFreshnessTest {
protected:
    // The model view besides the others: the end parts' bodies as they are drawn.
    void SetUp() override {
        RunFreshnessTest::SetUp();
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        ASSERT_TRUE(config);
        config->configForWrite()->setRepresentation(kTevViewKindModel, "TevbDbDuct",
                                                    "TevbDbDispRepDuctModel");
        viewKinds.push_back(kTevViewKindModel);
    }
    using DefEdit = std::function<void(TevbDbFittingDef&)>;
    struct Case {
        const char* name;
        DefEdit edit;
    };
    static std::vector<Case> cases() {
        return {
            {"leg lengthened",
             [](TevbDbFittingDef& def) {
                 std::unique_ptr<ZkGeCurve3d> leg =
                     std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(12, 0, 0));
                 EXPECT_EQ(def.setSegmentFromCurve(leg, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
             }},
            {"flange enlarged",
             [](TevbDbFittingDef& def) {
                 auto flange = std::make_unique<TevProfile>();
                 EXPECT_EQ(flange->makeRectangle(30, 16), Zkad::eOk);
                 EXPECT_EQ(def.getImpForWrite()->setSegmentStartProfile(flange.release(), 0),
                           Zkad::eOk);
             }},
        };
    }
    static void editDefinition(const ZkDbObjectId& id, const DefEdit& edit) {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        edit(*def.object());
    }
    // A run 40 long with the definition at both ends, in the drawing given. With endParts set
    // each end's connection takes the whole length of its end part (type 2), so that the part
    // is built; without it the ends take none of it and the run draws no end part.
    ZkDbObjectId addEndedRun(ZkDbDatabase* drawing, const ZkGePoint3d& at, const ZkDbObjectId& def,
                             bool endParts = true) {
        const ZkDbObjectId defThere = drawing->getObjectId(def.handle());
        const ZkDbObjectId id = addRunTo(drawing, at, false, {[&](TevbImpSegment& r) {
                                             EXPECT_EQ(r.setStartFittingDefId(defThere), Zkad::eOk);
                                             EXPECT_EQ(r.setEndFittingDefId(defThere), Zkad::eOk);
                                         }});
        if (endParts) takeEndPartsAtBothEnds(id);
        return id;
    }
    static void erase(const ZkDbObjectId& id, bool erasing = true) {
        ZkDbObjectPointer<ZkDbEntity> gone(id, ZkDb::kForWrite, !erasing);
        ASSERT_TRUE(gone);
        ASSERT_EQ(gone->erase(erasing), Zkad::eOk);
    }
    // A run whose ends take none of its end parts' length builds none of them.
    static void expectNoEndParts(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        Facetmodeler::Body ends;
        run->getEndFittingBody(ends);
        EXPECT_TRUE(ends.isEmpty());
    }
    // What a row compares is there. The reference run (shown as it draws) has its end parts: a
    // body at each of its ends; and the edit reached them: every view kind draws otherwise than
    // the run did on the definition before the edit. With bareAt given (the reference's place,
    // where the drawing holds nothing else), every view kind draws the end parts: the run drawn
    // there without them draws otherwise.
    void expectEndPartsShown(const ZkDbObjectId& reference, const Seen& shown,
                             const Seen& beforeEdit, const ZkDbObjectId& def = ZkDbObjectId(),
                             const ZkGePoint3d* bareAt = nullptr) {
        expectEndPartsBuilt(reference);
        expectEveryViewDiffers(shown, beforeEdit, "does not show the edit");
        if (!bareAt) return;
        erase(reference);
        const ZkDbObjectId bare = addEndedRun(reference.database(), *bareAt, def, false);
        const Seen without = seen(bare);
        erase(bare);
        erase(reference, false);
        expectEveryViewDiffers(shown, without, "draws no end part");
    }
    // A run saved with its cached graphics and opened again, its definition edited in both
    // drawings, against a run made on the edited definition in the drawing it was saved from.
    // The runs of the earlier cases stay in both drawings at the same place: the run's haloed
    // lines are split where their outlines cross it.
    void expectReopenedRunFollowsItsEditedEndDefinition(bool endParts) {
        ASSERT_EQ(tevbSetSaveCachedGraphics(db.get(), true, false), Zkad::eOk);
        for (bool askedFirst : {false, true})
            for (const Case& c : cases()) {
                SCOPED_TRACE(std::string(c.name) + (askedFirst ? ", asked once first" : ""));
                const ZkDbObjectId def =
                    addEndDefinition(std::string(c.name) + (askedFirst ? " 1" : " 0"), 4.0);
                const ZkDbObjectId id = addEndedRun(db.get(), {0, 0, 0}, def, endParts);
                const Seen before = seen(id);
                // Opened by the host, as no drawing's reference: the filed plan lines are read. The
                // host's notice that the open is complete enters the drawing's members in its
                // member index, where the haloed lines find the runs the earlier cases left.
                ReopenedDrawing reopened = saveAndReopenAsTheHostOpens(*db);
                ASSERT_EQ(reopened.status, Zkad::eOk);
                ZkDbDatabase* opened = reopened.db.get();
                zkrxEvent()->notify(
                    [&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(opened); });
                // The run made fresh on the edited definition, in the drawing it was saved from.
                editDefinition(def, c.edit);
                erase(id);
                const ZkDbObjectId fresh = addEndedRun(db.get(), {0, 0, 0}, def, endParts);
                const Seen expected = seen(fresh);
                if (endParts)
                    expectEndPartsShown(fresh, expected, before);
                else
                    expectNoEndParts(fresh);

                const ZkDbObjectId back = reopened.idOf(id);
                if (askedFirst) seen(back);
                editDefinition(reopened.idOf(def), c.edit);
                expectSame(seen(back), expected);
            }
    }
};

TEST_F(RunEndDefinitionEditTest, ARunFollowsItsEditedEndDefinition) {
    double y = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        y += 200;
        const ZkDbObjectId def = addEndDefinition(std::string("END") + std::to_string(y), 4.0);
        const ZkDbObjectId id = addEndedRun(db.get(), {0, y, 0}, def);
        const Seen before = seen(id);
        editDefinition(def, c.edit);
        const Seen got = seen(id);
        erase(id);
        const ZkDbObjectId fresh = addEndedRun(db.get(), {0, y, 0}, def);
        const Seen expected = seen(fresh);
        const ZkGePoint3d at(0, y, 0);
        expectEndPartsShown(fresh, expected, before, def, &at);
        expectSame(got, expected);
    }
}

TEST_F(RunEndDefinitionEditTest, AReopenedRunWithFiledGraphicsFollowsItsEditedEndDefinition) {
    expectReopenedRunFollowsItsEditedEndDefinition(false);
}

// The same with the end parts built, whose outlines split the haloed lines of the runs beside
// them.
TEST_F(RunEndDefinitionEditTest, AReopenedRunWithFiledGraphicsDrawsItsEditedEndParts) {
    expectReopenedRunFollowsItsEditedEndDefinition(true);
}

// An end on its alternative definition, in the views drawn from the run's facet bodies (the model
// view) and in the clash check that meets them with other members: the run shows the part its
// solid shows, the alternative definition's, where the solid has it, and its own body along the
// solid's path. Main definitions 4 long at both ends, the alternative 12 long at one: the solid
// keeps the whole path (0 to 40) with the alternative part outside it and the main one outside
// the other end.
class RunAlternativeEndTest : public RunEndDefinitionEditTest {
protected:
    struct Box {
        ZkGePoint3d low, high;
    };
    static Box solidBox(const TevbAcisBody& solid) {
        ZkGeBoundBlock3d box;
        EXPECT_EQ(solid.getBoundingBox(box), Zkad::eOk);
        return {box.getMinPoint(), box.getMaxPoint()};
    }
    static Box facetBox(const Facetmodeler::Body& body) {
        Box box;
        EXPECT_TRUE(body.extents(box.low, box.high)) << "no facet body";
        return box;
    }
    static std::string text(const Box& b) {
        return "x " + std::to_string(b.low.x) + ".." + std::to_string(b.high.x) + ", y " +
               std::to_string(b.low.y) + ".." + std::to_string(b.high.y);
    }
    // The boxes agree to a millionth of the reference's size.
    static void expectSameBox(const Box& got, const Box& reference, const char* what) {
        const double tol = 1e-6 * reference.low.distanceTo(reference.high);
        EXPECT_TRUE(got.low.isEqualTo(reference.low, ZkGeTol(tol, tol)) &&
                    got.high.isEqualTo(reference.high, ZkGeTol(tol, tol)))
            << what << ": " << text(got) << " where the solid's is " << text(reference);
    }
    // The box of what the model view draws of the member (nothing drawn fails).
    Box modelViewBox(const ZkDbObjectId& id) {
        OneDraw draw(db.get(), DrawOptions().viewKind(kTevViewKindModel));
        EXPECT_TRUE(draw.object(id));
        EXPECT_FALSE(draw.primitives().empty()) << "the model view draws nothing";
        Box drawn{ZkGePoint3d(1e300, 1e300, 1e300), ZkGePoint3d(-1e300, -1e300, -1e300)};
        for (const ZkGiPrimitive& p : draw.primitives())
            for (const ZkGePoint3d& q : p.worldPoints()) {
                drawn.low = {std::min(drawn.low.x, q.x), std::min(drawn.low.y, q.y),
                             std::min(drawn.low.z, q.z)};
                drawn.high = {std::max(drawn.high.x, q.x), std::max(drawn.high.y, q.y),
                              std::max(drawn.high.z, q.z)};
            }
        return drawn;
    }
    // The arc run with main definitions 4 long at both ends, each end taking its part.
    ZkDbObjectId addArcRunWithShortEnds() {
        shortDef = addEndDefinition("SHORT", 4.0);
        const ZkDbObjectId id = addRun({0, 0, 0}, true, {[&](TevbImpSegment& r) {
                                           EXPECT_EQ(r.setStartFittingDefId(shortDef), Zkad::eOk);
                                           EXPECT_EQ(r.setEndFittingDefId(shortDef), Zkad::eOk);
                                       }});
        takeEndPartsAtBothEnds(id);
        return id;
    }
    ZkDbObjectId addAlternativeEndRun(const ZkGePoint3d& at, bool atEnd) {
        const ZkDbObjectId id =
            addRun(at, false, {[&](TevbImpSegment& r) {
                       EXPECT_EQ(r.setStartFittingDefId(shortDef), Zkad::eOk);
                       EXPECT_EQ(r.setEndFittingDefId(shortDef), Zkad::eOk);
                       if (atEnd) {
                           EXPECT_EQ(r.setEndAltFittingDefId(longDef), Zkad::eOk);
                           EXPECT_EQ(r.setUsesEndAltFittingDef(true), Zkad::eOk);
                       } else {
                           EXPECT_EQ(r.setStartAltFittingDefId(longDef), Zkad::eOk);
                           EXPECT_EQ(r.setUsesStartAltFittingDef(true), Zkad::eOk);
                       }
                   }});
        takeEndPartsAtBothEnds(id);
        return id;
    }
    ZkDbObjectId shortDef, longDef;
    // A millionth of the run's length.
    static constexpr double kTol = 1e-6 * 40.0;
};

TEST_F(RunAlternativeEndTest, TheFacetBodiesShowTheEndPartsTheSolidShows) {
    shortDef = addEndDefinition("SHORT", 4.0);
    longDef = addEndDefinition("LONG", 12.0);
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "alternative at the end" : "alternative at the start");
        const double y = atEnd ? 200.0 : 0.0;
        const ZkDbObjectId id = addAlternativeEndRun({0, y, 0}, atEnd);
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        // The reference: the solid's end parts, 12 outside the alternative end and 4 outside
        // the other.
        TevbAcisBody endSolid, runSolid;
        ASSERT_EQ(run->getEndFittingSolid(&endSolid), Zkad::eOk);
        ASSERT_TRUE(endSolid.isSolid());
        const Box ends = solidBox(endSolid);
        EXPECT_NEAR(ends.low.x, atEnd ? -4.0 : -12.0, kTol);
        EXPECT_NEAR(ends.high.x, atEnd ? 52.0 : 44.0, kTol);
        ASSERT_EQ(run->getRunSolid(&runSolid), Zkad::eOk);
        ASSERT_TRUE(runSolid.isSolid());

        Facetmodeler::Body endBody, runBody, whole;
        ASSERT_EQ(run->getEndFittingBody(endBody), Zkad::eOk);
        expectSameBox(facetBox(endBody), ends, "end parts");
        ASSERT_EQ(run->getRunBody(runBody), Zkad::eOk);
        expectSameBox(facetBox(runBody), solidBox(runSolid), "own body");
        TevbAcisBody wholeSolid;
        ASSERT_EQ(run->getSolid(&wholeSolid), Zkad::eOk);
        ASSERT_EQ(run->getBody(whole), Zkad::eOk);
        expectSameBox(facetBox(whole), solidBox(wholeSolid), "whole body");
        EXPECT_NEAR(whole.volume(), wholeSolid.getVolume(), 1e-6 * wholeSolid.getVolume());
    }
}

// What a user sees of it: the model view draws the facet bodies over the solid's length, and a
// member standing only in the alternative part meets the run in the clash check.
TEST_F(RunAlternativeEndTest, TheModelViewAndTheClashCheckMeetTheAlternativePart) {
    shortDef = addEndDefinition("SHORT", 4.0);
    longDef = addEndDefinition("LONG", 12.0);
    const ZkDbObjectId id = addAlternativeEndRun({0, 0, 0}, false);
    {
        const Box drawn = modelViewBox(id);
        EXPECT_NEAR(drawn.low.x, -12.0, kTol) << "the model view draws " << text(drawn);
        EXPECT_NEAR(drawn.high.x, 44.0, kTol) << "the model view draws " << text(drawn);
    }
    // A run without definitions from x -46 to -6, on the same profile: it meets the run's
    // alternative part (x -12 to 0) over 6 of its length, 20 x 10 across, and nothing else.
    const ZkDbObjectId other = addRun({-46, 0, 0}, false);
    struct Kept : TevbFacetBodyReceiver {
        Facetmodeler::Body body;
        void takeBody(Facetmodeler::Body& b) override { body = std::move(b); }
    } kept;
    const ZkGeMatrix3d identity;
    const Zkad::ErrorStatus es =
        tevbIntersectMemberBodies({other}, {identity}, {id}, {identity}, &kept, db.get());
    const double volume = es == Zkad::eOk ? kept.body.volume() : 0.0;
    EXPECT_NEAR(volume, 6.0 * 20.0 * 10.0, 1e-6 * 6.0 * 20.0 * 10.0) << "status " << es;
}

// On an arc the end parts stand at the ends of the arc's path shortened by the fitting lengths, in
// the facet bodies and the model view as in the solid, not along the run's X axis from its
// origin (which lies off the arc). Main definitions 4 long at both ends of an arc 30 long.
TEST_F(RunAlternativeEndTest, OnAnArcTheModelViewShowsTheEndPartsWhereTheSolidHasThem) {
    const ZkDbObjectId id = addArcRunWithShortEnds();
    Box whole;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        // The reference: the solid's two end parts, 4 x 20 x 10 each, standing on the arc
        // (which runs through x 30 and beyond), away from the run's origin.
        TevbAcisBody endSolid, wholeSolid;
        ASSERT_EQ(run->getEndFittingSolid(&endSolid), Zkad::eOk);
        ASSERT_TRUE(endSolid.isSolid());
        const double partsVolume = 2 * 4.0 * 20.0 * 10.0;
        ASSERT_NEAR(endSolid.getVolume(), partsVolume, 1e-6 * partsVolume);
        const Box ends = solidBox(endSolid);
        ASSERT_GT(ends.low.x, 5.0) << "the solid's end parts stand at " << text(ends);
        ASSERT_EQ(run->getSolid(&wholeSolid), Zkad::eOk);
        whole = solidBox(wholeSolid);

        Facetmodeler::Body endBody;
        ASSERT_EQ(run->getEndFittingBody(endBody), Zkad::eOk);
        expectSameBox(facetBox(endBody), ends, "end parts");
        EXPECT_NEAR(endBody.volume(), partsVolume, 1e-6 * partsVolume);
    }
    // The model view draws the run's own body and its end parts: over the solid's box.
    expectSameBox(modelViewBox(id), whole, "the model view");
}

// On an arc each end part runs along the path at its end: its axis is the path's direction
// where the run's own body ends, its faces stand square to the path there, and the run's up
// stays its up. Seen in the path's frame at that point (the direction, the run's up made square
// to it, the side between them), the part is its own 4 x 20 x 10 box just beyond the path's end,
// in the solid and in the facet body alike. A part turned off the path shows a wider box.
TEST_F(RunAlternativeEndTest, OnAnArcEachEndPartRunsAlongThePathAtItsEnd) {
    shortDef = addEndDefinition("SHORT", 4.0);
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "the part at the end" : "the part at the start");
        const ZkDbObjectId id = addRun({0, atEnd ? 100.0 : 0.0, 0}, true, {[&](TevbImpSegment& r) {
                                           EXPECT_EQ(atEnd ? r.setEndFittingDefId(shortDef)
                                                           : r.setStartFittingDefId(shortDef),
                                                     Zkad::eOk);
                                       }});
        takeEndPartsAtBothEnds(id);
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        const TevbImpSegment& imp = *run->getImpForRead();
        // The path's frame where the run's own body ends.
        const std::unique_ptr<ZkGeCurve3d> path = imp.getTrimmedCurve(false);
        ASSERT_TRUE(path);
        ZkGeInterval interval;
        path->getInterval(interval);
        const double at = atEnd ? interval.upperBound() : interval.lowerBound();
        const ZkGeMatrix3d placement = imp.placement();
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        placement.getCoordSystem(o, x, y, z);
        const ZkGeVector3d along = (placement * path->firstDeriv(at)).normal();
        const ZkGeVector3d up = (z - along * z.dotProduct(along)).normal();
        // The row is about a part whose path turns away from the run's X axis.
        ASSERT_GT(along.angleTo(x), 0.1);
        ZkGeMatrix3d frame;
        frame.setCoordSystem(placement * path->evalPoint(at), along, up.crossProduct(along), up);
        const ZkGeMatrix3d into = frame.inverse();

        // The reference: the run's own solid ends square to the path at that point, and the
        // run builds its one end part, 4 x 20 x 10.
        TevbAcisBody own, partSolid;
        ASSERT_EQ(run->getRunSolid(&own), Zkad::eOk);
        ASSERT_TRUE(own.isSolid());
        ASSERT_EQ(own.transformBy(into), Zkad::eOk);
        const Box ownBox = solidBox(own);
        const double partVolume = 4.0 * 20.0 * 10.0;
        const double tol = 1e-6 * std::sqrt(4.0 * 4.0 + 20.0 * 20.0 + 10.0 * 10.0);
        ASSERT_NEAR(atEnd ? ownBox.high.x : ownBox.low.x, 0.0, tol)
            << "the own solid runs " << ownBox.low.x << ".." << ownBox.high.x << " along the path";
        ASSERT_EQ(run->getEndFittingSolid(&partSolid), Zkad::eOk);
        ASSERT_TRUE(partSolid.isSolid());
        ASSERT_NEAR(partSolid.getVolume(), partVolume, 1e-6 * partVolume);

        Facetmodeler::Body partBody;
        ASSERT_EQ(run->getEndFittingBody(partBody), Zkad::eOk);
        ASSERT_NEAR(partBody.volume(), partVolume, 1e-6 * partVolume);
        ASSERT_EQ(partSolid.transformBy(into), Zkad::eOk);
        ASSERT_TRUE(partBody.transform(Facetmodeler::Transf3d(into)));
        const Box expected{ZkGePoint3d(atEnd ? 0.0 : -4.0, -10.0, -5.0),
                           ZkGePoint3d(atEnd ? 4.0 : 0.0, 10.0, 5.0)};
        for (const Box& got : {solidBox(partSolid), facetBox(partBody)}) {
            EXPECT_TRUE(got.low.isEqualTo(expected.low, ZkGeTol(tol, tol)) &&
                        got.high.isEqualTo(expected.high, ZkGeTol(tol, tol)))
                << "in the path's frame the part spans (" << got.low.x << ", " << got.low.y << ", "
                << got.low.z << ").."
                << "(" << got.high.x << ", " << got.high.y << ", " << got.high.z << ") where ("
                << expected.low.x << ", -10, -5)..(" << expected.high.x << ", 10, 5)";
        }
    }
}

// Seen from above, the haloed-line view draws an arc's end parts where the solid has them: its
// lines cover the plan of the whole solid and nothing beyond it. Parts placed along the run's X
// axis from its start would stand off the arc.
TEST_F(RunAlternativeEndTest, OnAnArcTheHaloedViewFromAboveDrawsTheEndPartsWhereTheSolidHasThem) {
    const ZkDbObjectId id = addArcRunWithShortEnds();
    Box whole, own;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        // The reference: the solid's two parts, 4 x 20 x 10 each, widen its plan beyond the
        // run's own body.
        TevbAcisBody endSolid, wholeSolid, ownSolid;
        ASSERT_EQ(run->getEndFittingSolid(&endSolid), Zkad::eOk);
        const double partsVolume = 2 * 4.0 * 20.0 * 10.0;
        ASSERT_NEAR(endSolid.getVolume(), partsVolume, 1e-6 * partsVolume);
        ASSERT_EQ(run->getSolid(&wholeSolid), Zkad::eOk);
        ASSERT_EQ(run->getRunSolid(&ownSolid), Zkad::eOk);
        whole = solidBox(wholeSolid);
        own = solidBox(ownSolid);
        ASSERT_FALSE(own.low.isEqualTo(whole.low) && own.high.isEqualTo(whole.high));
    }
    OneDraw draw(db.get(), DrawOptions().view(ZkGeVector3d::kZAxis).viewKind(13));
    ASSERT_TRUE(draw.object(id));
    Box drawn{ZkGePoint3d(1e300, 1e300, 0), ZkGePoint3d(-1e300, -1e300, 0)};
    for (const ZkGiPrimitive& p : draw.primitives())
        for (const ZkGePoint3d& q : p.worldPoints()) {
            drawn.low = {std::min(drawn.low.x, q.x), std::min(drawn.low.y, q.y), 0.0};
            drawn.high = {std::max(drawn.high.x, q.x), std::max(drawn.high.y, q.y), 0.0};
        }
    ASSERT_LT(drawn.low.x, drawn.high.x) << "the haloed-line view draws nothing";
    // The plan of the solid, its box flattened.
    const Box plan{ZkGePoint3d(whole.low.x, whole.low.y, 0.0),
                   ZkGePoint3d(whole.high.x, whole.high.y, 0.0)};
    expectSameBox(drawn, plan, "the haloed-line view from above");
}

// An end on its alternative definition without a main one draws as the end whose main definition
// is that same one: its part in every view kind that draws the end parts, the plan (2-line),
// 2-line, haloed-line and model views, seen from above and obliquely.
TEST_F(RunAlternativeEndTest, AnEndOnlyOnItsAlternativeDefinitionDrawsItsPart) {
    longDef = addEndDefinition("LONG", 12.0);
    const std::vector<ZkGeVector3d> views{ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)};
    // The drawings of the run at the origin, by view and view kind; the run is erased after.
    const auto drawings = [&](const Edit& edit) {
        const ZkDbObjectId id = addRun({0, 0, 0}, false, {edit});
        takeEndPartsAtBothEnds(id);
        std::vector<Points> out;
        for (const ZkGeVector3d& view : views)
            for (const int kind : viewKinds) {
                OneDraw draw(db.get(), DrawOptions().view(view).viewKind(kind));
                EXPECT_TRUE(draw.object(id));
                Points lines;
                for (const ZkGiPrimitive& p : draw.primitives())
                    lines.push_back(p.worldPoints());
                out.push_back(lines);
            }
        erase(id);
        return out;
    };
    const auto onAlternative = [&](bool withMain) {
        return [&, withMain](TevbImpSegment& r) {
            if (withMain) EXPECT_EQ(r.setStartFittingDefId(longDef), Zkad::eOk);
            EXPECT_EQ(r.setStartAltFittingDefId(longDef), Zkad::eOk);
            EXPECT_EQ(r.setUsesStartAltFittingDef(true), Zkad::eOk);
        };
    };
    {
        // The reference builds the part: 12 x 20 x 10 outside the start.
        const ZkDbObjectId reference = addRun({0, 0, 0}, false, {onAlternative(true)});
        takeEndPartsAtBothEnds(reference);
        expectEndPartsBuilt(reference, 12.0);
        erase(reference);
    }
    const std::vector<Points> expected = drawings(onAlternative(true));
    const std::vector<Points> bare = drawings([](TevbImpSegment&) {});
    const std::vector<Points> got = drawings(onAlternative(false));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const ZkGeVector3d& view = views[k / viewKinds.size()];
        SCOPED_TRACE("view kind " + std::to_string(viewKinds[k % viewKinds.size()]) + " along " +
                     std::to_string(view.x) + ", " + std::to_string(view.y) + ", " +
                     std::to_string(view.z));
        // What the row compares is there: the reference draws otherwise than a run without
        // the definition.
        EXPECT_FALSE(samePoints(expected[k], bare[k])) << "the reference draws no part";
        EXPECT_TRUE(samePoints(got[k], expected[k]))
            << got[k].size() << " lines where " << expected[k].size() << ", " << boxText(got[k])
            << " where " << boxText(expected[k]);
    }
}

// The interference solid meets a run with the bodies its solid has. A duct along x from 0 to 40
// joined at its end to a duct fitting on its takeoff definition (which reaches 2 back from the
// joint): the run's solid stops 2 short of the joint, where the fitting's body begins, so the two
// meet face to face and make no interference solid; a duct crossing the run still makes one.
TEST_F(RunAlternativeEndTest, ARunAndItsTakeoffFittingMeetFaceToFaceInTheInterferenceSolid) {
    const ZkDbObjectId mainDef = addEndDefinition("MAIN", 20.0);
    const ZkDbObjectId takeoffDef = addEndDefinition("TAKEOFF", 22.0, -2.0, 22.0);
    auto* fitting = new TevbDbDuctFitting;
    fitting->setDatabaseDefaults(db.get());
    tevSetDefaultsIfWritable(fitting, db.get());
    ASSERT_EQ(fitting->setFittingDefId(mainDef), Zkad::eOk);
    fitting->getImpForWrite()->setLocation({40, 0, 0});
    fitting->syncConnectionComponents(styleId, 0);
    ZkDbObjectId fid;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(fid, fitting), Zkad::eOk);
        fitting->close();
    }
    {
        ZkDbObjectPointer<TevbDbFitting> opened(fid, ZkDb::kForWrite);
        ASSERT_EQ(opened->getImpForWrite()->setTakeoffDefinitionId(takeoffDef), Zkad::eOk);
    }
    ZkDbObjectId rid;
    {
        auto* duct = new TevbDbDuct;
        TevbImpSegment* imp = duct->getImpForWrite();
        imp->setStyleId(ductStyle);
        EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(40), Zkad::eOk);
        duct->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(rid, duct), Zkad::eOk);
        duct->close();
    }
    // A duct along y through the run at x 20: it crosses the run over its 20 x 20 x 10.
    const ZkDbObjectId cross = addRun(
        {20, -20, 0}, false, {[](TevbImpSegment& r) { r.setPathDirection(ZkGeVector3d::kYAxis); }});
    auto solids = [&] {
        std::vector<ZkDbObjectId> found;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        for (const ZkDbObjectId& id : space->entityIds())
            if (ZkDbObjectPointer<ZkDb3dSolid>(id, ZkDb::kForRead)) found.push_back(id);
        return found;
    };
    auto volumeOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDb3dSolid> solid(id, ZkDb::kForRead);
        TevbAcisBody copy;
        EXPECT_EQ(copy.setBodyCopy(static_cast<const BODY*>(solid->body())), Zkad::eOk);
        return copy.isNull() ? 0.0 : copy.getVolume();
    };
    // The reference: the fitting's body reaches 2 back from the joint, into the run's path, and
    // the run's solid stops where it begins.
    TevbAcisBody fittingBody;
    ASSERT_EQ(tevbAddMemberListBodies(fittingBody, kTevbOuterThicknessMode, {fid}, db.get()),
              Zkad::eOk);
    ASSERT_TRUE(fittingBody.isSolid());
    ASSERT_NEAR(solidBox(fittingBody).low.x, 38.0, kTol);
    {
        ZkDbObjectPointer<TevbDbSegment> run(rid, ZkDb::kForWrite);
        TevbAcisBody solid;
        ASSERT_EQ(run->getSolid(&solid), Zkad::eOk);
        ASSERT_NEAR(solidBox(solid).high.x, 38.0, kTol);
    }
    // The crossing duct clashes with the run: the check finds the run's body.
    const double crossing = 20.0 * 20.0 * 10.0;
    std::vector<ZkDbObjectId> before = solids();
    ASSERT_EQ(tevbDrawInterferenceSolid({rid}, {cross}, true, db.get()), Zkad::eOk);
    std::vector<ZkDbObjectId> after = solids();
    ASSERT_EQ(after.size(), before.size() + 1);
    ASSERT_NEAR(volumeOf(after.back()), crossing, 1e-6 * crossing);

    before = after;
    ASSERT_EQ(tevbDrawInterferenceSolid({rid}, {fid}, true, db.get()), Zkad::eOk);
    after = solids();
    EXPECT_EQ(after.size(), before.size())
        << "the run and its fitting make a solid of volume "
        << (after.size() > before.size() ? volumeOf(after.back()) : 0.0);
}

// The clash bodies of an arc run are its solid's: with end filter 0 the walk gives the whole
// solid, with 1 its own body; the end parts stand at the ends of the solid's path along it, not
// along the run's X axis from its origin.
TEST_F(RunAlternativeEndTest, OnAnArcTheClashBodiesAreTheSolids) {
    shortDef = addEndDefinition("SHORT", 4.0);
    const ZkDbObjectId id = addRun({0, 0, 0}, true, {[&](TevbImpSegment& r) {
                                       EXPECT_EQ(r.setStartFittingDefId(shortDef), Zkad::eOk);
                                       EXPECT_EQ(r.setEndFittingDefId(shortDef), Zkad::eOk);
                                   }});
    takeEndPartsAtBothEnds(id);
    // The reference: the solid's two end parts, 4 x 20 x 10 each, standing on the arc.
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        TevbAcisBody ends;
        ASSERT_EQ(run->getEndFittingSolid(&ends), Zkad::eOk);
        ASSERT_TRUE(ends.isSolid());
        ASSERT_NEAR(ends.getVolume(), 1600.0, 1e-6 * 1600.0);
        ASSERT_GT(solidBox(ends).low.x, 5.0)
            << "the solid's end parts stand at " << text(solidBox(ends));
    }
    // The end filter 2 takes only a definition's end pieces, which these definitions have not.
    struct Row {
        int filter;
        const char* what;
        Zkad::ErrorStatus (TevbDbSegment::*solid)(TevbAcisBody*);
    } rows[] = {
        {0, "the whole solid", &TevbDbSegment::getSolid},
        {1, "the own body", &TevbDbSegment::getRunSolid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TevbAcisBody reference;
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
            ASSERT_EQ((run.object()->*row.solid)(&reference), Zkad::eOk);
        }
        ASSERT_TRUE(reference.isSolid());
        const Box expected = solidBox(reference);
        TevbAcisBody walked;
        ASSERT_EQ(tevbAddMemberListBodies(walked, row.filter, {id}, db.get()), Zkad::eOk);
        ASSERT_TRUE(walked.isSolid());
        expectSameBox(solidBox(walked), expected, row.what);
        EXPECT_NEAR(walked.getVolume(), reference.getVolume(), 1e-6 * reference.getVolume());
    }
}

} // namespace

} // namespace run_runfreshness_test
