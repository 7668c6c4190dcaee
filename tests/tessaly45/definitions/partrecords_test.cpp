/*
 * Tests the records of a part definition one at a time: view definitions, connectors and
 * annotation blocks. Most are plain local objects, and a drawing is made only where a block, a
 * profile or a part style is needed. The tests cover flag bits, answers derived from other fields,
 * audit repairs, streams of older versions written by hand and copies through DXF. Those that
 * depend on the annotation scale share one global value, served by a query that a fixture
 * installs. They set it before each call that reads it, so the order of those steps matters.
 */
#include "tessaly45/definitions/partrecords.h"

#include "samples/samples.h"
#include "support/drawing.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/frame/profiles.h"
#include "tevbase/dbobject.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace definitions_partrecords_test {

namespace {

// The annotation scale every drawing answers while a test runs.
double gAnnotationScale = 1.0;
// Ignores which drawing is asked about, so records that belong to no drawing get the test's scale
// as well.
double annotationScale(const ZkDbDatabase*) {
    return gAnnotationScale;
}

// Installs the query for the length of one test. Both the query and the value outlive a test, so
// both are put back afterwards; otherwise a later test that expects the drawing's own scale would
// get the value left here.
class AnnotationScaleTest : public ::testing::Test {
protected:
    void SetUp() override { tevbSetAnnotationScaleQuery(&annotationScale); }
    void TearDown() override {
        tevbSetAnnotationScaleQuery(nullptr);
        gAnnotationScale = 1.0;
    }
};

} // namespace

// One flag word holds several independent groups, and a setter may change only its own. Shape 0 is
// 0x40, shape 1 is 0x80 and shape -1 is 0x200; view kinds 0, 1 and 2 are 0x400, 0x800 and 0x1000.
// Setting shape -1 on 0x43 drops 0x40, keeps 0x3 and adds 0x200, which gives 0x203. An unknown
// shape clears the group and answers eOk, whereas an unknown view kind is refused and changes
// nothing.
TEST(TevbMvPartViewDef, DirectionsShapesAndViewKindsKeepToTheirBits) {
    struct Case {
        const char* what;
        uint32_t flags; // the flags the definition starts with
        std::function<Zkad::ErrorStatus(TevbMvPartViewDef&)> act;
        Zkad::ErrorStatus status;
        uint32_t wantFlags;
    } cases[] = {
        {"shape 1 over shape 0", 0x40, [](auto& d) { return d.setKind(1); }, Zkad::eOk, 0x80},
        {"shape -1 keeps other flags", 0x43, [](auto& d) { return d.setKind(-1); }, Zkad::eOk,
         0x203},
        {"an unknown shape clears them", 0x100, [](auto& d) { return d.setKind(5); }, Zkad::eOk,
         0x0},
        {"view kind 1 beside flag 0x1", 0x1, [](auto& d) { return d.setViewKind(1); }, Zkad::eOk,
         0x801},
        {"view kind 2 replaces kind 0", 0x400, [](auto& d) { return d.setViewKind(2); }, Zkad::eOk,
         0x1000},
        {"view kind 3 is refused", 0x400, [](auto& d) { return d.setViewKind(3); },
         Zkad::eInvalidInput, 0x400},
        {"clearing the view kind", 0x802, [](auto& d) { return d.clearViewKind(); }, Zkad::eOk,
         0x2},
        {"flag 0x2 takes 1 only", 0x0, [](auto& d) { return d.setUsesAnnotationScale(2); },
         Zkad::eOk, 0x0},
        {"flag 0x20 on", 0x0, [](auto& d) { return d.setIsAnnotation(1); }, Zkad::eOk, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbMvPartViewDef def;
        // Flags are stored as read from DXF: the way to start from a given word.
        ZkDbDxfFiler filer(ZkDb::kCopyFiler);
        def.dxfOutFields(&filer);
        ZkDbDxfFiler seeded(ZkDb::kCopyFiler);
        // Copies a freshly written record item by item and replaces only the flag word, which this
        // record keeps under group code 91. The other items must stay, so that the reader gets a
        // complete record.
        for (ZkDbDxfItem item : filer.items()) {
            if (item.groupCode == 91) item.integer = c.flags;
            seeded.writeItem(item);
        }
        seeded.rewind();
        ASSERT_EQ(def.dxfInFields(&seeded), Zkad::eOk);
        // Confirms that the starting word was taken over, so that a failure further down can only
        // come from the setter.
        ASSERT_EQ(def.flagWord(), c.flags);
        EXPECT_EQ(c.act(def), c.status);
        EXPECT_EQ(def.flagWord(), c.wantFlags);
    }
}

TEST(TevbMvPartViewDef, ShapeAndViewKindQueriesReadTheFirstBitSet) {
    TevbMvPartViewDef def;
    // -3 means that no shape bit is set. It differs from -1, which is a shape with a bit of its
    // own.
    EXPECT_EQ(def.getKind(), -3);
    EXPECT_FALSE(def.isKind(0));
    int32_t kind = 99;
    EXPECT_EQ(def.getViewKind(kind), Zkad::eNotApplicable);
    // The output keeps its value when there is no view kind, so callers have to look at the status
    // first.
    EXPECT_EQ(kind, 99);
    EXPECT_FALSE(def.hasViewKind());
    ASSERT_EQ(def.setKind(2), Zkad::eOk);
    EXPECT_EQ(def.getKind(), 2);
    EXPECT_TRUE(def.isKind(2));
    EXPECT_FALSE(def.isKind(-1));
    ASSERT_EQ(def.setViewKind(0), Zkad::eOk);
    EXPECT_EQ(def.getViewKind(kind), Zkad::eOk);
    EXPECT_EQ(kind, 0);
}

// View indices do not follow the order of the mask bits: 0, 1, 2, 3, 4, 5 and 6 stand for 0x01,
// 0x02, 0x10, 0x20, 0x04, 0x08 and 0x40. Mask 0x10 therefore has view 2 and not view 4. Indices
// outside 0 to 6 are absent even from the full mask.
TEST(TevbMvPartViewDef, ViewIndicesMapToTheirMaskBits) {
    struct Case {
        uint32_t mask;
        int32_t index;
        bool has;
    } cases[] = {
        {0x10, 2, true}, {0x10, 4, false}, {0x01, 0, true}, {0x02, 1, true},  {0x20, 3, true},
        {0x04, 4, true}, {0x08, 5, true},  {0x40, 6, true}, {0x7f, 7, false}, {0x7f, -1, false},
    };
    for (const Case& c : cases) {
        TevbMvPartViewDef def;
        for (int32_t i = 0; i < 7; ++i)
            if (c.mask & (1u << i)) {
                // Set through the index whose bit this is.
                const int32_t indexOfBit[7] = {0, 1, 4, 5, 2, 3, 6};
                ASSERT_EQ(def.setViewDirection(indexOfBit[i], true), Zkad::eOk);
            }
        ASSERT_EQ(def.getViewDirectionMask(), c.mask);
        EXPECT_EQ(def.hasViewDirection(c.index), c.has) << c.mask << " " << c.index;
    }
    TevbMvPartViewDef def;
    EXPECT_EQ(def.setViewDirection(7, true), Zkad::eInvalidInput);
    // The range is checked before the on or off value matters, so clearing a view that does not
    // exist is refused too.
    EXPECT_EQ(def.setViewDirection(-1, false), Zkad::eInvalidInput);
    EXPECT_EQ(def.setAllViewDirections(true), Zkad::eOk);
    EXPECT_EQ(def.getViewDirectionMask(), 0x7fu);
    EXPECT_EQ(def.setViewDirection(2, false), Zkad::eOk);
    // View 2 is bit 0x10, and 0x7f without it is 0x6f.
    EXPECT_EQ(def.getViewDirectionMask(), 0x6fu);
}

// A name set on the definition wins over the block's, and the block's is used only while the own
// name is empty. With neither, getName fails and leaves the output alone.
TEST(TevbMvPartViewDef, TheBlockStandsInForAnEmptyNameAndExternalBlocksAreRefused) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("PUMP_TOP");
    const ZkDbObjectId external = drawing.addBlock("XREF_SITE");
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(external, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        // The path name is what makes this block an external one. The scope closes the record
        // again before the definition has to look at it.
        record.object()->setPathName("site.vdw");
    }
    TevbMvPartViewDef def;
    std::string name = "untouched";
    EXPECT_EQ(def.getName(name), Zkad::eInvalidInput);
    EXPECT_EQ(name, "untouched");

    EXPECT_EQ(def.setBlockId(block), Zkad::eOk);
    EXPECT_EQ(def.getName(name), Zkad::eOk);
    EXPECT_EQ(name, "PUMP_TOP");
    EXPECT_EQ(def.setName("Pump"), Zkad::eOk);
    EXPECT_EQ(def.getName(name), Zkad::eOk);
    EXPECT_EQ(name, "Pump");

    EXPECT_EQ(def.setBlockId(external), Zkad::eWrongDatabase);
    // A refused block leaves the earlier one in place, so a failed call does not lose the
    // reference.
    EXPECT_EQ(def.getBlockId(), block);
    const ZkDbObjectId overlay = drawing.addBlock("OVERLAY_SITE");
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(overlay, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        // The second way for a block to count as external: this one has no path name, only the
        // overlay mark, and is refused with the same status.
        ASSERT_EQ(record.object()->setIsFromOverlayReference(true), Zkad::eOk);
    }
    EXPECT_EQ(def.setBlockId(overlay), Zkad::eWrongDatabase);
    EXPECT_EQ(def.getBlockId(), block);
    // A null id is no error. It is the way to take the block away from a definition.
    EXPECT_EQ(def.setBlockId(ZkDbObjectId()), Zkad::eOk);
    EXPECT_TRUE(def.getBlockId().isNull());
}

// The view definition keeps no origin of its own. Both calls open the block and work on its base
// point, so a change is seen by everything that uses the block, and without a block both fail.
TEST(TevbMvPartViewDef, TheBlockOriginIsTheBlocksBasePoint) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("PUMP_FRONT");
    TevbMvPartViewDef def;
    ZkGePoint3d origin(9, 9, 9);
    EXPECT_EQ(def.getBlockOrigin(origin), Zkad::eInvalidInput); // no block
    EXPECT_EQ(def.setBlockOrigin(ZkGePoint3d(1, 2, 3)), Zkad::eInvalidInput);
    EXPECT_EQ(origin, ZkGePoint3d(9, 9, 9));

    ASSERT_EQ(def.setBlockId(block), Zkad::eOk);
    EXPECT_EQ(def.setBlockOrigin(ZkGePoint3d(1, 2, 3)), Zkad::eOk);
    EXPECT_EQ(def.getBlockOrigin(origin), Zkad::eOk);
    EXPECT_EQ(origin, ZkGePoint3d(1, 2, 3));
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForRead);
        ASSERT_TRUE(record);
        EXPECT_EQ(record.object()->origin(), ZkGePoint3d(1, 2, 3));
        // Held open for read elsewhere: the block still reads, but cannot be written.
        EXPECT_EQ(def.getBlockOrigin(origin), Zkad::eOk);
    }
    {
        // While the block is held open for write here, the definition cannot open it a second
        // time, and the setter reports that as eInvalidInput.
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        EXPECT_EQ(def.setBlockOrigin(ZkGePoint3d(4, 5, 6)), Zkad::eInvalidInput);
    }
}

// An up vector must not be parallel to the direction. The setter refuses such a vector, but a
// later change of direction can still make a stored one parallel, and then the connector answers
// with a vector perpendicular to the new direction. An unset vector stays zero and is not
// replaced.
TEST(TevbMvPartConnector, TheUpVectorIsUnsetOrKeptOffTheDirection) {
    struct Case {
        const char* what;
        ZkGeVector3d direction, stored;
        ZkGeVector3d want;
    } cases[] = {
        {"unset", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"own", {1, 0, 0}, {0, 0, 2}, {0, 0, 2}},
        {"equal to the direction", {0, 0, 1}, {0, 0, 1}, ZkGeVector3d(0, 0, 1).perpVector()},
        {"opposite the direction", {0, 1, 0}, {0, -3, 0}, ZkGeVector3d(0, 1, 0).perpVector()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbMvPartConnector connector;
        // A stored up vector parallel to the direction only comes from a direction set after it.
        ASSERT_EQ(
            connector.setDirection(c.stored.isZeroLength() ? c.direction : ZkGeVector3d(1, 1, 1)),
            Zkad::eOk);
        ASSERT_EQ(connector.setUpVector(c.stored), Zkad::eOk);
        ASSERT_EQ(connector.setDirection(c.direction), Zkad::eOk);
        EXPECT_TRUE(connector.getUpVector().isEqualTo(c.want));
        EXPECT_FALSE(connector.getUpVector().isZeroLength() && !c.want.isZeroLength());
    }
    TevbMvPartConnector connector;
    // A new connector points along +X, so a vector along -X is refused although it has the
    // opposite sense and another length. The stored vector stays unset.
    EXPECT_EQ(connector.setUpVector(ZkGeVector3d(-2, 0, 0)), Zkad::eInvalidInput);
    EXPECT_TRUE(connector.getUpVector().isZeroLength());
}

// Unlike the profile setter, this one checks the class of the object behind the id. A block is
// refused and not stored, while a null id is accepted and clears the field.
TEST(TevbMvPartConnector, AFittingDefinitionMustBeOne) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("NOT_A_FITTING");
    TevbMvPartConnector connector;
    EXPECT_EQ(connector.setFittingDefId(block), Zkad::eNotABodyWrapper);
    EXPECT_TRUE(connector.getFittingDefId().isNull());
    EXPECT_EQ(connector.setFittingDefId(ZkDbObjectId()), Zkad::eOk);
}

// A connector without a profile or a fitting definition is the common case: the audit passes
// over it (only a set profile is checked), while the quick validation still counts it as
// incomplete.
TEST(TevbMvPartConnector, TheAuditPassesOverAConnectorWithoutFittingDefinition) {
    TestDrawing drawing;
    TevbDictProfileDef dict(drawing.get());
    auto* def = new TevbDbProfileDef;
    ZkDbObjectId profile;
    ASSERT_EQ(dict.add("Round", def, profile), Zkad::eOk);
    // The definition is still open after it was added. It is closed here so that the audit can
    // open it to check its class.
    def->close();
    struct Case {
        const char* what;
        ZkDbObjectId profile;
        int errors;
    } cases[] = {
        {"a profile, no fitting definition", profile, 0},
        {"neither", ZkDbObjectId(), 0},
        {"a block as its profile", drawing.addBlock("NOT_A_PROFILE"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbMvPartConnector connector;
        ASSERT_EQ(connector.setProfileId(c.profile), Zkad::eOk);
        // Built with false, so the audit counts errors and changes nothing.
        TevAuditInfo info(false);
        EXPECT_EQ(connector.audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), c.errors);
        // Holds for all three rows, even the one with a proper profile, because none of them has a
        // fitting definition.
        EXPECT_EQ(connector.validate(false), Zkad::eReferenceInvalid);
    }
}

// An audit that fixes leaves nothing for the next one: a profile that is no profile definition
// is cleared once, and the connector without a profile is then passed over.
TEST(TevbMvPartConnector, ASecondAuditFindsNothingTheFirstFixed) {
    TestDrawing drawing;
    TevbMvPartConnector connector;
    ASSERT_EQ(connector.setProfileId(drawing.addBlock("NOT_A_PROFILE")), Zkad::eOk);
    TevAuditInfo first(true);
    EXPECT_EQ(connector.audit(&first), Zkad::eOk);
    EXPECT_EQ(first.numErrors(), 1);
    EXPECT_EQ(first.numFixes(), 1);
    // The fix clears the wrong id and does not look for a replacement. That is why the next audit
    // has no profile left to check.
    EXPECT_TRUE(connector.getProfileId().isNull());
    // A second info object keeps the counts of the two audits apart.
    TevAuditInfo second(true);
    EXPECT_EQ(connector.audit(&second), Zkad::eOk);
    EXPECT_EQ(second.numErrors(), 0);
    EXPECT_EQ(second.numFixes(), 0);
}

// The part styles of the parts sample, as a user's styles whose connectors have no profile: an
// audit that fixes finds nothing wrong in them, pass after pass.
TEST(TevbMvPartConnector, TheSamplePartStylesAuditClean) {
    TestDrawing drawing;
    sampleBuildParts(drawing.get());
    int styles = 0;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        TevAuditInfo info(true);
        for (const ZkDbObjectId& id : drawing.db().objectIds()) {
            // The drawing holds objects of many kinds. The typed pointer stays empty for those
            // that are no part definition, and they are skipped. Write access is needed because
            // this audit may fix.
            ZkDbObjectPointer<TevbDbMvPartBaseDef> style(id, ZkDb::kForWrite);
            if (!style) continue;
            // Counts in the first pass only, since the second visits the same styles again.
            styles += pass == 0;
            style->getImpForWrite()->audit(&info);
        }
        EXPECT_EQ(info.numErrors(), 0);
        EXPECT_EQ(info.numFixes(), 0);
        // Runs only when something was reported, and names each object and message, which the bare
        // counts above do not.
        for (const TevAuditReport& r : info.reports())
            ADD_FAILURE() << r.objectId.handle() << " " << r.message << " " << r.name;
    }
    // Without this check the test would also pass if no style were found and nothing had been
    // audited.
    EXPECT_EQ(styles, 3);
}

// A connector lists its name and position, then the size of its profile: a diameter for a
// round one, a width and a height otherwise; nothing more without a profile.
TEST(TevbMvPartConnector, ListsTheSizeOfItsProfile) {
    TestDrawing drawing;
    TevbDictProfileDef dict(drawing.get());
    // Adds the definition first and gives it its shape while it is still open, then closes it so
    // that the connector can read it. The size is the same for both kinds, 6 by 3, so the lines
    // differ only by kind: the round one lists 6 alone, the other 6 and then 3.
    auto addDef = [&](const char* name, int kind) {
        auto* def = new TevbDbProfileDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(6, 3, kind);
        EXPECT_EQ(def->setProfile(shape.get()), Zkad::eOk);
        def->close();
        return id;
    };
    // Takes the labels from the same resource strings, so the test does not depend on their
    // wording.
    auto text = [](int id) { return tevLoadString(tevbResourceModule(), id); };
    struct Case {
        ZkDbObjectId profile;
        std::vector<std::string> sizeLines;
    } cases[] = {
        {addDef("Round", 1), {text(509) + ": 6.0000"}},
        {addDef("Rectangular", 0), {text(510) + ": 6.0000", text(508) + ": 3.0000"}},
        {ZkDbObjectId(), {}},
    };
    for (const Case& c : cases) {
        TevbMvPartConnector connector;
        ASSERT_EQ(connector.setProfileId(c.profile), Zkad::eOk);
        TevListWriter plain;
        // Lists a connector without a profile to learn how many lines come before the size, and
        // compares only what follows them. Adding a line to the common part therefore does not
        // break this test.
        TevbMvPartConnector().list(plain);
        TevListWriter out;
        connector.list(out);
        std::vector<std::string> extra(out.lines().begin() + plain.lines().size(),
                                       out.lines().end());
        EXPECT_EQ(extra, c.sizeLines);
    }
}

// Writes each record as a given version would have filed it and checks what the fields added later
// fall back to. Streams carry no field names, so each writer has to put out exactly the fields of
// its version, in the order in which the record reads them.
TEST(TevbMvPartRecords, OlderVersionsReadWithoutTheirLaterFields) {
    struct Case {
        const char* what;
        int16_t version;
        bool legacyBoolean;
        std::function<void(ZkDbDwgFiler&, int16_t)> write;
        std::function<TevImpObj*()> make;
        std::function<void(const TevImpObj&)> check;
        Zkad::ErrorStatus want;
    };
    // The description came with version 31 and the reference scale with version 32. A version 31
    // stream thus ends after "text", and the scale reads as 1.0.
    auto writeViewDef = [](ZkDbDwgFiler& f, int16_t v) {
        f.writeHardPointerId(ZkDbObjectId());
        f.writeUInt32(0x10);
        f.writeString("Top");
        f.writeString("2 Line");
        f.writeUInt32(0x4);
        f.writeScale3d(ZkGeScale3d(2, 2, 2));
        if (v >= 31) f.writeString("text");
        if (v >= 32) f.writeDouble(48.0);
    };
    // The up vector and the system type both came with version 33. Read from version 32, the first
    // is the zero vector, which means unset, and the second is 0.
    auto writeConnector = [](ZkDbDwgFiler& f, int16_t v) {
        f.writeHardPointerId(ZkDbObjectId());
        f.writeDouble(0.5);
        f.writePoint3d(ZkGePoint3d(1, 2, 3));
        f.writeVector3d(ZkGeVector3d(0, 1, 0));
        f.writeHardPointerId(ZkDbObjectId());
        f.writeString("In");
        f.writeUInt16(2);
        if (v >= 33) {
            f.writeVector3d(ZkGeVector3d(0, 0, 1));
            f.writeUInt16(9);
        }
    };
    // Both scales came with version 31. An older block gets the reference scale 1.0 and the stored
    // annotation scale 0.0, and the latter keeps its position from being scaled.
    auto writeAnnotation = [](ZkDbDwgFiler& f, int16_t v) {
        f.writeHardPointerId(ZkDbObjectId());
        f.writePoint3d(ZkGePoint3d(4, 5, 6));
        f.writeVector3d(ZkGeVector3d(0, 0, 1));
        f.writeDouble(0.25);
        f.writeUInt32(0x21);
        if (v >= 31) {
            f.writeDouble(96.0);
            f.writeDouble(48.0);
        }
    };
    auto viewDef = [] { return new TevbMvPartViewDef; };
    auto connector = [] { return new TevbMvPartConnector; };
    auto annotation = [] { return new TevbMvPartAnnotationBlock; };
    // The casts are dereferenced unchecked, so a row has to pair its check with the factory of the
    // same record class.
    auto asViewDef = [](const TevImpObj& o) -> const TevbMvPartViewDef& {
        return *TevbMvPartViewDef::cast(&o);
    };
    auto asConnector = [](const TevImpObj& o) -> const TevbMvPartConnector& {
        return *TevbMvPartConnector::cast(&o);
    };
    auto asAnnotation = [](const TevImpObj& o) -> const TevbMvPartAnnotationBlock& {
        return *TevbMvPartAnnotationBlock::cast(&o);
    };
    const Case cases[] = {
        {"view definition 45", 45, false, writeViewDef, viewDef,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asViewDef(o).getDescription(), "text");
             EXPECT_EQ(asViewDef(o).getReferenceScale(), 48.0);
         },
         Zkad::eOk},
        {"view definition 31", 31, false, writeViewDef, viewDef,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asViewDef(o).getDescription(), "text");
             EXPECT_EQ(asViewDef(o).getReferenceScale(), 1.0);
             EXPECT_EQ(asViewDef(o).getDisplayRepName(), "2 Line");
         },
         Zkad::eOk},
        {"view definition 25", 25, true, writeViewDef, viewDef,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asViewDef(o).getDescription(), "");
             EXPECT_TRUE(asViewDef(o).usesOwnScale());
         },
         Zkad::eOk},
        {"view definition 46", 46, false, writeViewDef, viewDef, [](const TevImpObj&) {},
         Zkad::eMakeMeProxy},
        {"connector 33", 33, false, writeConnector, connector,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asConnector(o).getSystemType(), 9);
             EXPECT_TRUE(asConnector(o).getUpVector().isEqualTo(ZkGeVector3d(0, 0, 1)));
         },
         Zkad::eOk},
        {"connector 32", 32, false, writeConnector, connector,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asConnector(o).getSystemType(), 0);
             EXPECT_TRUE(asConnector(o).getUpVector().isZeroLength());
             EXPECT_EQ(asConnector(o).getDomain(), 2);
         },
         Zkad::eOk},
        {"annotation block 31", 31, false, writeAnnotation, annotation,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asAnnotation(o).getReferenceScale(), 96.0);
             EXPECT_EQ(asAnnotation(o).getStoredAnnotationScale(), 48.0);
         },
         Zkad::eOk},
        {"annotation block 30", 30, false, writeAnnotation, annotation,
         [&](const TevImpObj& o) {
             EXPECT_EQ(asAnnotation(o).getReferenceScale(), 1.0);
             EXPECT_EQ(asAnnotation(o).getStoredAnnotationScale(), 0.0);
             EXPECT_EQ(asAnnotation(o).getRotation(), 0.25);
         },
         Zkad::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbDwgFiler filer(ZkDb::kFileFiler);
        filer.writeInt16(c.version);
        // The boolean of version 25 sits between the version number and the first field. It has to
        // be skipped on reading, or the fields after it would be read from the wrong place.
        if (c.legacyBoolean) filer.writeBoolean(true);
        c.write(filer, c.version);
        filer.rewind();
        std::unique_ptr<TevImpObj> record(c.make());
        ASSERT_EQ(record->dwgInFields(&filer), c.want);
        if (c.want != Zkad::eOk) continue;
        // A reader that took too few fields for the version would leave bytes behind, even if the
        // values checked below happened to be right.
        EXPECT_TRUE(filer.atEnd());
        EXPECT_EQ(record->objectVersion(), c.version);
        c.check(*record);
    }
}

// Gives the records values that differ from those of a new one, so that a field lost on the way
// through DXF shows as a difference.
TEST(TevbMvPartRecords, DxfCopiesKeepEveryFieldAndFileFilersAreRefused) {
    TevbMvPartViewDef view;
    view.setName("Front");
    view.setDisplayRepName("1 Line");
    view.setViewDirection(2, true);
    view.setKind(1);
    view.setScale(ZkGeScale3d(1, 2, 3));
    view.setDescription("front view");
    view.setReferenceScale(24.0);
    TevbMvPartConnector connector;
    connector.setPosition(ZkGePoint3d(1, 2, 3));
    connector.setDirection(ZkGeVector3d(0, 1, 0));
    connector.setUpVector(ZkGeVector3d(0, 0, 1));
    connector.setRotation(0.75);
    connector.setName("Out");
    connector.setDomain(4);
    connector.setSystemType(5);
    TevbMvPartAnnotationBlock annotation;
    annotation.setPosition(ZkGePoint3d(7, 8, 9));
    annotation.setNormal(ZkGeVector3d(0, 0, 3));
    annotation.setRotation(1.25);
    annotation.setShown(1);
    annotation.setReferenceScale(12.0);
    for (const TevImpObj* record :
         std::initializer_list<const TevImpObj*>{&view, &connector, &annotation}) {
        SCOPED_TRACE(record->isA()->name());
        ZkDbDxfFiler file(ZkDb::kFileFiler);
        EXPECT_EQ(record->dxfOutFields(&file), Zkad::eNotImplementedYet);
        EXPECT_TRUE(file.items().empty());

        ZkDbDxfFiler copy(ZkDb::kCopyFiler);
        ASSERT_EQ(record->dxfOutFields(&copy), Zkad::eOk);
        copy.rewind();
        // Asks the record's class for its constructor function and calls it, which gives an empty
        // object of the same class without naming the class here.
        std::unique_ptr<TevImpObj> back(static_cast<TevImpObj*>(record->isA()->constructor()()));
        ASSERT_EQ(back->dxfInFields(&copy), Zkad::eOk);
        // Compares the two objects by the bytes they file and not getter by getter, so a field
        // that is added to the filing later is covered without a change to this test.
        ZkDbDwgFiler want(ZkDb::kCopyFiler), got(ZkDb::kCopyFiler);
        record->dwgOutFields(&want);
        back->dwgOutFields(&got);
        EXPECT_EQ(want.bytes(), got.bytes());
    }
}

// The position answered is the stored one times the current scale divided by the stored scale:
// with 48 stored and 96 current the factor is 2, and (1, 2, 3) becomes (2, 4, 6). A zero on either
// side switches the scaling off, which also avoids a division by zero.
TEST_F(AnnotationScaleTest, APositionFollowingTheAnnotationScaleScalesFromTheStoredOne) {
    struct Case {
        const char* what;
        double storedScale, currentScale;
        ZkGePoint3d want;
    } cases[] = {
        {"stored 48, current 96: doubled", 48.0, 96.0, {2, 4, 6}},
        {"stored 96, current 48: halved", 96.0, 48.0, {0.5, 1, 1.5}},
        {"current 0: as stored", 48.0, 0.0, {1, 2, 3}},
        {"stored 0: as stored", 0.0, 96.0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbMvPartAnnotationBlock block;
        // Set before the block follows the scale, so the point is stored as given.
        ASSERT_EQ(block.setPosition(ZkGePoint3d(1, 2, 3)), Zkad::eOk);
        // Has to come before the next call, because turning the following on records the scale
        // that is current at that moment.
        gAnnotationScale = c.storedScale;
        ASSERT_EQ(block.setFollowsAnnotationScale(1), Zkad::eOk);
        EXPECT_EQ(block.getStoredAnnotationScale(), c.storedScale);
        gAnnotationScale = c.currentScale;
        EXPECT_TRUE(block.getPosition().isEqualTo(c.want));
        // Reading does not write the scaled point back. If it did, each read would scale it again.
        EXPECT_TRUE(block.getStoredPosition().isEqualTo(ZkGePoint3d(1, 2, 3)));
    }
}

TEST_F(AnnotationScaleTest, ANewBlockHasNoStoredScaleSoItsPositionStaysPut) {
    TevbMvPartAnnotationBlock block;
    EXPECT_EQ(block.getStoredAnnotationScale(), 0.0);
    // The flag word read from DXF before the stored scale was ever set.
    ZkDbDxfFiler out(ZkDb::kCopyFiler);
    block.dxfOutFields(&out);
    ZkDbDxfFiler in(ZkDb::kCopyFiler);
    // Rebuilds the record without group 41, which holds the stored scale, and with the flag for
    // following the scale under group 90. The result follows the scale but has 0 as its stored
    // one.
    for (ZkDbDxfItem item : out.items()) {
        if (item.groupCode == 41) continue;
        if (item.groupCode == 90) item.integer = 0x20;
        in.writeItem(item);
    }
    in.rewind();
    TevbMvPartAnnotationBlock read;
    ASSERT_EQ(read.dxfInFields(&in), Zkad::eOk);
    ASSERT_TRUE(read.followsAnnotationScale());
    gAnnotationScale = 96.0;
    ASSERT_EQ(read.setPosition(ZkGePoint3d(3, 0, 0)), Zkad::eOk);
    // With a stored scale of 0 the point is neither divided on the way in nor multiplied on the
    // way out, although the current scale is 96.
    EXPECT_TRUE(read.getStoredPosition().isEqualTo(ZkGePoint3d(3, 0, 0)));
    EXPECT_TRUE(read.getPosition().isEqualTo(ZkGePoint3d(3, 0, 0)));
}

// Setting undoes the scaling that reading applies. With 48 stored and 96 current the factor is 2,
// so (4, 2, 0) is stored as (2, 1, 0) and read back as (4, 2, 0).
TEST_F(AnnotationScaleTest, SetPositionGivesThePointBackWhileTheScaleStays) {
    TevbMvPartAnnotationBlock block;
    gAnnotationScale = 48.0;
    ASSERT_EQ(block.setFollowsAnnotationScale(1), Zkad::eOk);
    gAnnotationScale = 96.0;
    ASSERT_EQ(block.setPosition(ZkGePoint3d(4, 2, 0)), Zkad::eOk);
    EXPECT_TRUE(block.getStoredPosition().isEqualTo(ZkGePoint3d(2, 1, 0)));
    EXPECT_TRUE(block.getPosition().isEqualTo(ZkGePoint3d(4, 2, 0)));
    // Clearing the flags also ends the following, so the stored point is now answered unscaled and
    // the block appears to move.
    EXPECT_EQ(block.clearFlags(), Zkad::eOk);
    EXPECT_EQ(block.flagWord(), 0u);
    EXPECT_TRUE(block.getPosition().isEqualTo(ZkGePoint3d(2, 1, 0)));
}

// A new block has a zero normal, which stands for not set. Once a normal is given, its length is
// dropped.
TEST(TevbMvPartAnnotationBlock, TheNormalIsStoredNormalised) {
    TevbMvPartAnnotationBlock block;
    EXPECT_TRUE(block.getNormal().isZeroLength());
    ASSERT_EQ(block.setNormal(ZkGeVector3d(0, 0, 5)), Zkad::eOk);
    EXPECT_TRUE(block.getNormal().isEqualTo(ZkGeVector3d(0, 0, 1)));
}

// Uses no fixture, because an installed query would answer in place of the drawing. Without a
// drawing the scale is 1.0, which leaves sizes unchanged.
TEST(TevbMvPartAnnotationBlock, TheDrawingsOwnAnnotationScaleAnswersWithoutAQuery) {
    ZkDbDatabase drawing;
    ASSERT_EQ(drawing.setAnnotationScale(48.0), Zkad::eOk);
    EXPECT_EQ(tevbAnnotationScaleOf(&drawing), 48.0);
    EXPECT_EQ(tevbAnnotationScaleOf(nullptr), 1.0);
}

// A conversion that carries a scale scales the reference scales of view definitions and
// annotation blocks and gives the annotation block the drawing's annotation scale; one without
// a scale moves only the block's position.
TEST_F(AnnotationScaleTest, UnitConversionScalesReferenceScalesOnlyWithTheScale) {
    struct Case {
        const char* what;
        bool hasScale;
        double wantReference, wantStoredScale;
    } cases[] = {
        {"with the scale", true, 5.0, 96.0},
        {"without a scale", false, 2.0, 48.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the factor 2.5 a reference scale of 2.0 becomes 5.0 and the position (1, 2, 0)
        // becomes (2.5, 5, 0). The flag set next decides whether the reference scale takes part;
        // the position is converted either way.
        TevScaleData data(2.5);
        data.hasScale = c.hasScale;
        TevbMvPartViewDef view;
        ASSERT_EQ(view.setReferenceScale(2.0), Zkad::eOk);
        ASSERT_EQ(view.convertUnits(data), Zkad::eOk);
        EXPECT_EQ(view.getReferenceScale(), c.wantReference);

        gAnnotationScale = 48.0;
        TevbMvPartAnnotationBlock block;
        ASSERT_EQ(block.setPosition(ZkGePoint3d(1, 2, 0)), Zkad::eOk);
        ASSERT_EQ(block.setReferenceScale(2.0), Zkad::eOk);
        ASSERT_EQ(block.setFollowsAnnotationScale(1), Zkad::eOk);
        // Raised after 48 has been recorded, so the stored scale afterwards tells the two cases
        // apart: 96 if the conversion took over the current scale, 48 if it left the record's own.
        gAnnotationScale = 96.0;
        ASSERT_EQ(block.convertUnits(data), Zkad::eOk);
        EXPECT_TRUE(block.getStoredPosition().isEqualTo(ZkGePoint3d(2.5, 5, 0)));
        EXPECT_EQ(block.getReferenceScale(), c.wantReference);
        EXPECT_EQ(block.getStoredAnnotationScale(), c.wantStoredScale);
    }
}

} // namespace definitions_partrecords_test
