/*
 * Checks that display properties, their hatch components and the display configuration survive
 * being filed, and that unusable input is refused. An object's DWG bytes serve as the reference,
 * and trips through file, copy, DXF and the saved drawing have to give the same bytes back.
 * Streams put together by hand cover older and newer version words and values out of range. Tests
 * that work on a drawing call tevInitDisplayClasses before they make it; those on loose components
 * or bare filers do not.
 */
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevbase/objectcheck.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace dispprops_test {

namespace {

// Properties with two entity components and a hatch component, none at its defaults.
void fill(TevImpDispProps& props) {
    // Values away from the defaults make a lost field visible: a colour that was not filed would
    // read back as 0 and a linetype scale as 1.0.
    auto* body = new TevDispCompEnt;
    body->setName("Body");
    body->setColor(3);
    body->setLayer("PIPE");
    body->setLinetype("DASHED");
    body->setLinetypeScale(2.5);
    body->setLineWeight(35);
    auto* centre = new TevDispCompEnt;
    centre->setName("Centre line");
    centre->setVisible(false);
    auto* hatch = new TevDispCompHatch;
    hatch->setName("Hatch");
    hatch->setPatternName("ANSI31");
    hatch->setPatternScale(4.0);
    hatch->setPatternAngle(0.5);
    // The pattern's name has to survive this choice: expectFilled asks for ANSI31 and the solid
    // fill together.
    hatch->setKind(kTevHatchSolidFill);
    // The lists take over the raw pointers. Hatches have a list of their own, counted from 0, so
    // the hatch is found at hatchComponent(0) and not at component(2).
    props.getDisplayComponents().append(body);
    props.getDisplayComponents().append(centre);
    props.getHatchComponents().append(hatch);
}

// The counterpart of fill. A failed ASSERT leaves only this helper and the calling test goes on,
// so the null and count checks come first to protect the accesses after them.
void expectFilled(const TevImpDispProps* props) {
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->getDisplayComponents().count(), 2);
    ASSERT_EQ(props->getHatchComponents().count(), 1);
    const TevDispComp* body = props->component(0);
    ASSERT_NE(body, nullptr);
    // The cast looks at the runtime class, so a component that came back as a plain TevDispComp
    // would fail here even with all its values right.
    EXPECT_TRUE(TevDispCompEnt::cast(body));
    EXPECT_EQ(body->name(), "Body");
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(body->color(), 3);
    EXPECT_EQ(body->layer(), "PIPE");
    EXPECT_EQ(body->linetype(), "DASHED");
    EXPECT_EQ(body->linetypeScale(), 2.5);
    EXPECT_EQ(body->lineWeight(), 35);
    EXPECT_FALSE(props->component(1)->isVisible());
    const TevDispCompHatch* hatch = props->hatchComponent(0);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->patternName(), "ANSI31");
    EXPECT_EQ(hatch->patternScale(), 4.0);
    EXPECT_EQ(hatch->patternAngle(), 0.5);
    EXPECT_EQ(hatch->kind(), kTevHatchSolidFill);
}

} // namespace

TEST(TevDispProps, RoundTripsThroughDwgFileCopyDxfAndTheDrawingFile) {
    tevInitDisplayClasses();
    TestDrawing drawing;
    auto* props = new TevDbDispProps;
    fill(*props->propsForWrite());
    ZkDbObjectId id = drawing.addToNamedObjects("PROPS", props);
    // These bytes are the reference for all the trips below. An empty result would make the
    // comparisons worthless, hence the ASSERT.
    std::vector<uint8_t> bytes = dwgBytesOf(id);
    ASSERT_FALSE(bytes.empty());
    ZkDbObjectPointer<TevDbDispProps> open(id, ZkDb::kForRead);
    expectFilled(open->propsForRead());

    struct Case {
        const char* name;
        RoundTrip trip;
    };
    // The three trips run while the object is open and keep their results, which are compared only
    // after it has been closed.
    Case cases[] = {{"file", dwgRoundTrip(*open.object(), ZkDb::kFileFiler)},
                    {"copy", dwgRoundTrip(*open.object(), ZkDb::kCopyFiler)},
                    {"dxf", dxfCopyRoundTrip(*open.object())}};
    open.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(givesBack(c.trip, bytes));
    }
    RoundTrip file = drawingFileRoundTrip(id);
    EXPECT_TRUE(givesBack(file, bytes));

    // The drawing file reads the components back as their own classes.
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    // Equal bytes alone do not show that each value landed in its proper field, so the reopened
    // object is checked field by field as well.
    ZkDbObjectPointer<TevDbDispProps> back(reopened.idOf(id), ZkDb::kForRead);
    ASSERT_TRUE(back);
    expectFilled(back->propsForRead());
}

TEST(TevDispProps, ComponentSettersRefuseBadValues) {
    // The refused values lie right at the edge: colours -1 and 257 just outside 0 to 256, and
    // kinds -1 and 4 just outside the four kinds.
    TevDispComp comp;
    TevDispCompHatch hatch;
    EXPECT_EQ(comp.setColor(-1), Zkad::eInvalidInput);
    EXPECT_EQ(comp.setColor(257), Zkad::eInvalidInput);
    EXPECT_EQ(comp.setLinetypeScale(0.0), Zkad::eInvalidInput);
    // NaN makes every ordered comparison false, so a test such as scale <= 0 would let it through;
    // it needs a check of its own.
    EXPECT_EQ(comp.setLinetypeScale(std::nan("")), Zkad::eInvalidInput);
    EXPECT_EQ(hatch.setPatternScale(-2.0), Zkad::eInvalidInput);
    EXPECT_EQ(hatch.setPatternAngle(INFINITY), Zkad::eInvalidInput);
    EXPECT_EQ(hatch.setKind(4), Zkad::eInvalidInput);
    EXPECT_EQ(hatch.setKind(-1), Zkad::eInvalidInput);
    // A refused setter leaves its field alone, so after all these calls the components still hold
    // their defaults.
    EXPECT_EQ(hatch.kind(), kTevHatchPredefined);
    EXPECT_EQ(comp.color(), 0);
    EXPECT_EQ(comp.linetypeScale(), 1.0);
    EXPECT_EQ(hatch.patternScale(), 1.0);
}

// A hatch's pattern scale follows a unit conversion only when the conversion carries a scale.
TEST(TevDispProps, HatchPatternScaleFollowsOnlyAConversionThatCarriesAScale) {
    // With a scale of 2 the pattern scale goes from 1.5 to 3.0. Without one it stays at 1.5
    // whatever the factor; multiplying by the 0 of the last case would wipe it out.
    struct Case {
        const char* name;
        double factor;
        bool hasScale;
        double want;
    } cases[] = {
        {"a scale of 2", 2.0, true, 3.0},
        {"a factor of 2 that carries no scale", 2.0, false, 1.5},
        {"a factor of 0 that carries no scale", 0.0, false, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevDispCompHatch hatch;
        ASSERT_EQ(hatch.setPatternScale(1.5), Zkad::eOk);
        TevScaleData data(c.factor);
        // Set after construction so that the flag and the factor vary independently of each other.
        data.hasScale = c.hasScale;
        EXPECT_EQ(hatch.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(hatch.patternScale(), c.want);
    }
}

// A hatch component written before it filed its kind (level version 45: pattern, scale, angle,
// orientation choice) reads with the default kind; from version 46 on the kind follows, and a
// kind outside the four fails the read, in DWG and in DXF.
TEST(TevDispProps, HatchKindIsReadFromVersionFortySixOnAndBounded) {
    auto hatchStream = [](int16_t version, const int16_t* kind) {
        auto filer = std::make_unique<ZkDbDwgFiler>();
        // The real writer files the base level, so only the hatch level is made by hand. Its items
        // have to be in the order the reader takes them: version word, name, scale, angle,
        // orientation choice and, if given, the kind. A null pointer leaves the kind out, as in
        // version 45.
        TevDispComp base;
        base.setName("Hatch");
        EXPECT_EQ(base.dwgOutFields(filer.get()), Zkad::eOk);
        filer->writeInt16(version);
        filer->writeString("ANSI31");
        filer->writeDouble(2.0);
        filer->writeDouble(0.25);
        filer->writeBool(false);
        if (kind) filer->writeInt16(*kind);
        // Writing leaves the position at the end of the stream; without the rewind the reader
        // would find nothing.
        filer->rewind();
        return filer;
    };
    // The kind is checked after failed reads too. Kinds 4 and -1 give eFilerError and version 47,
    // newer than this class knows, gives eMakeMeProxy; in all three cases the component keeps
    // kTevHatchPredefined.
    struct Case {
        int16_t version;
        bool withKind;
        int16_t kind;
        Zkad::ErrorStatus status;
        int16_t kindRead;
    } cases[] = {
        {45, false, 0, Zkad::eOk, kTevHatchPredefined},
        {46, true, kTevHatchSolidFill, Zkad::eOk, kTevHatchSolidFill},
        {46, true, kTevHatchUserLines, Zkad::eOk, kTevHatchUserLines},
        {46, true, 4, Zkad::eFilerError, kTevHatchPredefined},
        {46, true, -1, Zkad::eFilerError, kTevHatchPredefined},
        {47, true, 0, Zkad::eMakeMeProxy, kTevHatchPredefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", kind " << c.kind);
        auto filer = hatchStream(c.version, c.withKind ? &c.kind : nullptr);
        TevDispCompHatch read;
        EXPECT_EQ(read.dwgInFields(filer.get()), c.status);
        EXPECT_EQ(read.kind(), c.kindRead);
        // After a failed read only the kind is guaranteed, so the other fields are checked for
        // good reads alone.
        if (c.status != Zkad::eOk) continue;
        EXPECT_EQ(read.name(), "Hatch");
        EXPECT_EQ(read.patternName(), "ANSI31");
        EXPECT_EQ(read.patternScale(), 2.0);
        EXPECT_EQ(read.patternAngle(), 0.25);
    }

    // DXF: group 70 carries the kind; a value outside the kinds fails the read.
    TevDispCompHatch written;
    ASSERT_EQ(written.setKind(kTevHatchCustom), Zkad::eOk);
    ZkDbDxfFiler out;
    ASSERT_EQ(written.dxfOutFields(&out), Zkad::eOk);
    // The first value repeats what was written and shows that the copied stream is readable; only
    // then does the failure with 9 say something about the kind.
    for (const int16_t kind : {int16_t(kTevHatchCustom), int16_t(9)}) {
        SCOPED_TRACE(kind);
        ZkDbDxfFiler in;
        bool found = false;
        // Each item is a copy, so changing group 70 leaves the written stream intact for the
        // second pass. All the other items go over as they are, so the kind is the only possible
        // cause of a failure.
        for (ZkDbDxfItem item : out.items()) {
            if (item.groupCode == 70) {
                item.integer = kind;
                found = true;
            }
            ASSERT_EQ(in.writeItem(item), Zkad::eOk);
        }
        // If no group 70 had been filed, the 9 would never have reached the reader and the case
        // would prove nothing.
        ASSERT_TRUE(found);
        in.rewind();
        TevDispCompHatch read;
        EXPECT_EQ(read.dxfInFields(&in) == Zkad::eOk, kind == kTevHatchCustom);
        EXPECT_EQ(read.kind(), kind == kTevHatchCustom ? kTevHatchCustom : kTevHatchPredefined);
    }
}

TEST(TevDispProps, ComponentTraitsKeepTheEntitysWhereByBlock) {
    ZkGiTraits entity;
    entity.color = 5;
    entity.layer = "WALLS";
    entity.linetype = "CENTER";
    TevDispComp byBlock; // colour 0, layer "0", linetype ByBlock
    EXPECT_EQ(byBlock.traitsOver(entity), entity);
    TevDispComp own;
    // Each value set here wins over the entity's: colour 1 over 5, layer HIDDEN over WALLS and
    // linetype DOT over CENTER.
    own.setColor(1);
    own.setLayer("HIDDEN");
    own.setLinetype("DOT");
    own.setLinetypeScale(3.0);
    ZkGiTraits t = own.traitsOver(entity);
    EXPECT_EQ(t.color, 1);
    EXPECT_EQ(t.layer, "HIDDEN");
    EXPECT_EQ(t.linetype, "DOT");
    EXPECT_EQ(t.linetypeScale, 3.0);
}

TEST(TevDisplayConfig, RoundTripsAndBoundsItsCounts) {
    tevInitDisplayClasses();
    TestDrawing drawing;
    auto* config = new TevDbDisplayConfig;
    TevImpDisplayConfig* imp = config->configForWrite();
    // One class is entered under two kinds, and kind 2 gets two classes, so both levels of the
    // table, kinds and the entries within a kind, are filed with more than one member.
    ASSERT_EQ(imp->setRepresentation(1, "Duct", "DuctPlan"), Zkad::eOk);
    ASSERT_EQ(imp->setRepresentation(2, "Duct", "DuctModel"), Zkad::eOk);
    ASSERT_EQ(imp->setRepresentation(2, "Pipe", "PipeModel"), Zkad::eOk);
    ASSERT_EQ(imp->setDisplayState(false), Zkad::eOk);
    ASSERT_EQ(imp->setDrawingScale(48.0), Zkad::eOk);
    ZkDbObjectId id = drawing.addToNamedObjects("CONFIG", config);
    std::vector<uint8_t> bytes = dwgBytesOf(id);
    {
        // The block closes the configuration before the last trip takes it through the drawing
        // file by its id.
        ZkDbObjectPointer<TevDbDisplayConfig> open(id, ZkDb::kForRead);
        EXPECT_TRUE(givesBack(dwgRoundTrip(*open.object(), ZkDb::kFileFiler), bytes));
        EXPECT_TRUE(givesBack(dwgRoundTrip(*open.object(), ZkDb::kCopyFiler), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*open.object()), bytes));
    }
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));

    // Counts beyond their bounds (or negative) fail the read and leave the entries as they were.
    struct Case {
        int32_t kinds, entries;
    };
    for (Case c : {Case{TevImpDisplayConfig::kMaxKinds + 1, 0}, Case{-1, 0},
                   Case{1, TevImpDisplayConfig::kMaxEntries + 1}, Case{1, -5}}) {
        SCOPED_TRACE(testing::Message() << c.kinds << " kinds, " << c.entries << " entries");
        // Follows the reader's order: the dictionary record's fields, version word 45, a flag and
        // a scale, the number of kinds, then kind 7 with its number of entries. Everything ahead
        // of the tested count is valid, so the read gets as far as that count.
        ZkDbDwgFiler filer;
        TevImpDictRecord prefix;
        ASSERT_EQ(prefix.dwgOutFields(&filer), Zkad::eOk);
        filer.writeInt16(45);
        filer.writeBool(true);
        filer.writeDouble(1.0);
        filer.writeInt32(c.kinds);
        filer.writeInt32(7);
        filer.writeInt32(c.entries);
        filer.rewind();
        TevImpDisplayConfig read;
        // Put in before the read so that a loss would show: a reader that cleared or filled its
        // table before it had accepted the counts would drop this entry.
        read.setRepresentation(3, "Kept", "KeptRep");
        EXPECT_NE(read.dwgInFields(&filer), Zkad::eOk);
        EXPECT_EQ(read.representationOf(3, "Kept"), "KeptRep");
    }
}

TEST(TevDisplayConfig, DrawingScaleIsKeptWithTheDrawing) {
    tevInitDisplayClasses();
    TestDrawing drawing;
    EXPECT_EQ(tevDrawingScale(drawing.get()), 1.0); // nothing set: no configuration made
    // Asked after the scale was read: reading gives 1.0 without adding a configuration, so merely
    // looking at a drawing does not change it.
    EXPECT_TRUE(tevDisplayConfigId(drawing.get(), false).isNull());
    EXPECT_EQ(tevSetDrawingScale(drawing.get(), -4.0), Zkad::eInvalidInput);
    // The first accepted value has to bring the configuration into being, since none existed up to
    // here; the check after reopening shows that it is filed.
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 48.0), Zkad::eOk);
    EXPECT_EQ(tevDrawingScale(drawing.get()), 48.0);
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    EXPECT_EQ(tevDrawingScale(reopened.db.get()), 48.0);
}

namespace {

// One display class as the drawing keeps it: a default object and a change of its own data.
struct DisplayClassCase {
    const char* name;
    // The object comes back without an owner: the test either gives it to a drawing or puts it in
    // a unique_ptr.
    ZkDbObject* (*make)();
    // Has to alter something that is filed, because the undo test compares DWG bytes before and
    // after it.
    void (*change)(ZkDbObject*);
};

// The lambdas capture nothing and so convert to plain function pointers. That needs the exact
// return type, which is why each make casts to ZkDbObject*.
const DisplayClassCase kDisplayClasses[] = {
    {"TevDbDispProps", [] { return static_cast<ZkDbObject*>(new TevDbDispProps); },
     [](ZkDbObject* obj) {
         auto* comp = new TevDispCompHatch;
         comp->setPatternName("NET");
         TevDbDispProps::cast(obj)->propsForWrite()->getHatchComponents().append(comp);
     }},
    {"TevDbDispRep", [] { return static_cast<ZkDbObject*>(new TevDbDispRep); },
     [](ZkDbObject* obj) {
         TevDbDispRep::cast(obj)->getImpForWrite()->setCompatibleReps({"A", "B"});
     }},
    {"TevDbDisplayConfig", [] { return static_cast<ZkDbObject*>(new TevDbDisplayConfig); },
     [](ZkDbObject* obj) {
         TevDbDisplayConfig::cast(obj)->configForWrite()->setRepresentation(1, "X", "XPlan");
     }},
};

} // namespace

TEST(TevDisplayClasses, UndoRestoresAndANewerVersionWordIsRefused) {
    tevInitDisplayClasses();
    for (const DisplayClassCase& c : kDisplayClasses) {
        SCOPED_TRACE(c.name);
        // Each class gets a drawing of its own, so undo steps and objects of one cannot influence
        // the next.
        TestDrawing drawing;
        ZkDbObjectId id = drawing.addToNamedObjects(c.name, c.make());
        UndoRoundTrip trip = undoRoundTrip(id, c.change);
        ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
        // Guards the check after it: if the change did not show in the bytes, finding them equal
        // after the undo would mean nothing.
        EXPECT_FALSE(sameDwgBytes(trip.before, trip.changed));
        EXPECT_TRUE(sameDwgBytes(trip.before, trip.after));

        // Every level's version word: 46 is a newer class, read as nothing of this one.
        std::vector<uint8_t> bytes = dwgBytesOf(id, ZkDb::kFileFiler);
        // The version words are found by their value, so a default object must not hold 45 in any
        // other 16-bit item; such an item would be altered as well, and the read would not end in
        // eMakeMeProxy.
        std::vector<size_t> words = int16ItemsHolding(bytes, 45);
        // Without a lower limit an empty list would skip the loop and the test would pass without
        // having checked a version word.
        EXPECT_GE(words.size(), 3u);
        for (size_t word : words) {
            SCOPED_TRACE(word);
            // A new object for each word, since a read that stopped halfway may have filled part
            // of it. Only one word is raised to 46 at a time, so each level has to refuse on its
            // own.
            std::unique_ptr<ZkDbObject> fresh(c.make());
            EXPECT_EQ(readDwgBytes(*fresh, withInt16Item(bytes, word, 46), ZkDb::kFileFiler,
                                   drawing.get()),
                      Zkad::eMakeMeProxy);
        }
    }
}

// Properties without a hatch list file none, but still read one written after their components
// (by the class while it had one), in DWG and DXF; what follows the list stays unread. Without a
// list there, the next level's version word is left alone.
TEST(TevDispProps, WithoutAHatchListOneWrittenBeforeIsStillRead) {
    TevImpDispProps written;
    fill(written);
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(written.dwgOutFields(&dwg), Zkad::eOk);
    // Stands for whatever follows this level in a real object. The reader has to stop in front of
    // it, with or without a hatch list.
    dwg.writeInt16(45); // a derived level's version word
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(written.dxfOutFields(&dxf), Zkad::eOk);
    dxf.writeString(100, "Derived");

    // The hatch component is still in memory; the flag only keeps the list from being filed, so
    // the same object can write both streams.
    written.setHasHatchList(false);
    ZkDbDwgFiler without(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(written.dwgOutFields(&without), Zkad::eOk);
    without.writeInt16(45);
    // The shorter stream shows that the list was really left out, and so that the two passes below
    // read different data.
    EXPECT_LT(without.bytes().size(), dwg.bytes().size());

    for (ZkDbDwgFiler* f : {&dwg, &without}) {
        SCOPED_TRACE(f == &dwg ? "written with the list" : "written without");
        f->rewind();
        TevImpDispProps read;
        // Set before the read: both streams go to an object that files no hatch list itself, and
        // it has to tell from the data whether one is there.
        read.setHasHatchList(false);
        ASSERT_EQ(read.dwgInFields(f), Zkad::eOk);
        EXPECT_EQ(read.getDisplayComponents().count(), 2);
        EXPECT_EQ(read.getHatchComponents().count(), f == &dwg ? 1 : 0);
        int16_t next = 0;
        // Shows where the reader stopped. Had it taken the 45 for the start of a hatch list, or
        // left part of the list unread, this would fail or give another value.
        ASSERT_EQ(f->readInt16(&next), Zkad::eOk);
        EXPECT_EQ(next, 45);
        EXPECT_TRUE(f->atEnd());
    }
    dxf.rewind();
    TevImpDispProps read;
    read.setHasHatchList(false);
    ASSERT_EQ(read.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(read.getDisplayComponents().count(), 2);
    EXPECT_EQ(read.getHatchComponents().count(), 1);
    // In DXF the next item has to be the marker written after the properties. Its text shows that
    // the reader took the hatch list and nothing beyond it.
    ZkDbDxfItem item;
    ASSERT_EQ(dxf.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.text, "Derived");
}

} // namespace dispprops_test
