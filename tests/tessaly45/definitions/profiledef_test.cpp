/*
 * Tests the profile definition from its registration and setters up to a saved and reopened
 * drawing. Most tests put a definition in the fixture's drawing through addDef and open it by id;
 * the filing tests work mainly on a bare implementation object, write it to a filer and read it
 * into a fresh one. The nominal sizes, the shape type and the profile geometry are stored apart
 * from one another, so the tests check them separately. A DWG filer has to be rewound between
 * writing and reading, and a definition has to be closed before it is opened again in another
 * mode.
 */
#include "tessaly45/definitions/profiledef.h"

#include "support/filing.h"
#include "tessaly45/frame/profiles.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_profiledef_test {

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with its own empty drawing and
// no profile dictionary until it calls addDef.
class TevbProfileDefTest : public ::testing::Test {
protected:
    // A definition in the drawing's dictionary: a 4 x 2 rectangle, nominal 4 x 2, kind 0.
    ZkDbObjectId addDef(const std::string& name, int kind = 0) {
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 2, kind);
        ZkDbObjectId id;
        // The kind is passed twice, once to build the geometry and once as the stored shape type,
        // so the two agree at the start. A failure here is not fatal and the caller still gets the
        // id.
        EXPECT_EQ(tevbAddProfileDef(id, name, shape.get(), &db, kind, 0, 0), Zkad::eOk);
        return id;
    }

    ZkDbDatabase db;
};

// Nominal sizes must match exactly, while the geometry is compared with the small tolerance of
// EXPECT_DOUBLE_EQ. The fatal check inside ends this helper only; the calling test goes on.
void expectSameDef(const TevbImpProfileDef& a, const TevbImpProfileDef& b) {
    EXPECT_EQ(a.getWidth(), b.getWidth());
    EXPECT_EQ(a.getHeight(), b.getHeight());
    EXPECT_EQ(a.getShapeType(), b.getShapeType());
    EXPECT_EQ(a.description(), b.description());
    ASSERT_EQ(a.getProfile() != nullptr, b.getProfile() != nullptr);
    // Both profiles are null or both are set by now, so testing one is enough before they are
    // dereferenced.
    if (!a.getProfile()) return;
    EXPECT_EQ(a.getProfile()->numCurves(), b.getProfile()->numCurves());
    EXPECT_DOUBLE_EQ(a.getProfile()->width(), b.getProfile()->width());
    EXPECT_DOUBLE_EQ(a.getProfile()->height(), b.getProfile()->height());
}

} // namespace

// The null checks are fatal because the lines after them dereference the descriptors.
TEST_F(TevbProfileDefTest, TheClassesAreRegisteredWithTheirPersistentId) {
    ASSERT_NE(TevbDbProfileDef::desc(), nullptr);
    EXPECT_EQ(TevbDbProfileDef::desc()->myParent(), TevDbProfileDef::desc());
    EXPECT_EQ(TevbDbProfileDef::desc()->dxfName(), "TEVB_PROFILE_DEF");
    EXPECT_EQ(TevbDbProfileDef::desc()->proxyFlags(), 129);
    ASSERT_NE(TevbImpProfileDef::desc(), nullptr);
    EXPECT_EQ(TevbImpProfileDef::desc()->myParent(), TevImpProfileDef::desc());
    EXPECT_EQ(tevPersistentIdOf(TevbImpProfileDef::desc()), 10013);
    ASSERT_NE(TevbDictProfileDef::desc(), nullptr);
    TevbDbProfileDef def;
    EXPECT_EQ(def.getFirstVersion(), 30);
    EXPECT_EQ(def.getCurrentVersion(), 45);
    EXPECT_FALSE(TevbImpProfileDef().queryOption());
}

TEST_F(TevbProfileDefTest, SizeSettersRefuseNegativesAndMarkOnlyChanges) {
    ZkDbObjectId id = addDef("R");
    TevbDbProfileDef* def = nullptr;
    ASSERT_EQ(TevbDbProfileDef::openAndCast(def, id, ZkDb::kForWrite), Zkad::eOk);
    // Creating the definition may have marked it, so the flag is cleared to make the next checks
    // show the effect of the setters alone.
    def->clearModified();
    EXPECT_EQ(def->setWidth(4.0), Zkad::eOk); // the stored value
    EXPECT_FALSE(def->isModified());
    EXPECT_EQ(def->setWidth(5.0), Zkad::eOk);
    EXPECT_TRUE(def->isModified());
    def->clearModified();
    EXPECT_EQ(def->setWidth(5.0), Zkad::eOk);
    EXPECT_FALSE(def->isModified());
    // A refused size has to leave two things alone: the stored height of 2 and the flag, which is
    // still clear from the repeated setWidth(5.0).
    EXPECT_EQ(def->setHeight(-0.5), Zkad::eInvalidInput);
    EXPECT_EQ(def->getHeight(), 2.0);
    EXPECT_FALSE(def->isModified());
    EXPECT_EQ(def->setShapeType(17), Zkad::eOk); // no range test
    EXPECT_EQ(def->getShapeType(), 17);
    def->close();

    // The same object is opened for reading this time, and the setter reports the wrong open mode
    // instead of changing the width.
    ASSERT_EQ(TevbDbProfileDef::openAndCast(def, id, ZkDb::kForRead), Zkad::eOk);
    EXPECT_EQ(def->setWidth(1.0), Zkad::eWasNotOpen);
    def->close();
    // The model space exists but is of another class. def still holds the pointer just closed, so
    // the null check proves that a failed open resets it.
    EXPECT_EQ(TevbDbProfileDef::openAndCast(def, db.modelSpaceId(), ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(TevbDbProfileDef::openAndCastInTransaction(def, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
}

// The shape kinds 0 to 3 read as stored; 4 and above read as the stored number minus 65536.
TEST_F(TevbProfileDefTest, StoredShapeTypesFromFourUpReadNegative) {
    struct Case {
        uint16_t stored;
        int32_t want;
    } cases[] = {{0, 0},          {3, 3},          {4, 4 - 65536}, {5, 5 - 65536},
                 {32767, -32769}, {32768, -32768}, {65535, -1}};
    // Each pass files a default definition, copies its items one by one into a second filer with
    // the shape type replaced, and reads that copy. For a stored 4 the result must be 4 - 65536 =
    // -65532; for 65535 it is -1; a stored 3 stays 3.
    for (const Case& c : cases) {
        TevbImpProfileDef source;
        ZkDbDwgFiler filer(ZkDb::kFileFiler);
        ASSERT_EQ(source.dwgOutFields(&filer), Zkad::eOk);
        // The last item written is the shape type: put the stored number there.
        ZkDbDwgFiler crafted(ZkDb::kFileFiler);
        filer.rewind();
        ZkDb::DwgItemType type;
        // Peeking does not move the filer on, so every branch must read the item it handles or the
        // loop would not advance.
        while (filer.peekItemType(&type)) {
            // The item is recognised by its kind and not by its position, so a second unsigned
            // 16-bit item in the record would be replaced too.
            if (type == ZkDb::kDwgUInt16) {
                uint16_t ignored;
                // The old number is read just to step past it.
                filer.readUInt16(&ignored);
                crafted.writeUInt16(c.stored);
                continue;
            }
            // Copy every other item through its kind.
            switch (type) {
            case ZkDb::kDwgInt16: {
                int16_t v;
                filer.readInt16(&v);
                crafted.writeInt16(v);
                break;
            }
            case ZkDb::kDwgInt32: {
                int32_t v;
                filer.readInt32(&v);
                crafted.writeInt32(v);
                break;
            }
            case ZkDb::kDwgUInt32: {
                uint32_t v;
                filer.readUInt32(&v);
                crafted.writeUInt32(v);
                break;
            }
            case ZkDb::kDwgBool: {
                bool v;
                filer.readBool(&v);
                crafted.writeBool(v);
                break;
            }
            case ZkDb::kDwgDouble: {
                double v;
                filer.readDouble(&v);
                crafted.writeDouble(v);
                break;
            }
            case ZkDb::kDwgString: {
                std::string v;
                filer.readString(&v);
                crafted.writeString(v);
                break;
            }
            default:
                // FAIL leaves the test at once, which also stops the loop from peeking at the same
                // unread item forever. An item kind added to the filing needs its own case above.
                FAIL() << "unexpected item " << ZkDb::dwgItemTypeName(type);
            }
        }
        crafted.rewind();
        TevbImpProfileDef read;
        ASSERT_EQ(read.dwgInFields(&crafted), Zkad::eOk) << c.stored;
        EXPECT_EQ(read.getShapeType(), c.want) << c.stored;
    }
    // And the other way: -1 is stored as 65535 and comes back as -1.
    TevbImpProfileDef minusOne;
    minusOne.setShapeType(-1);
    ZkDbDwgFiler filer;
    minusOne.dwgOutFields(&filer);
    filer.rewind();
    TevbImpProfileDef read;
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    EXPECT_EQ(read.getShapeType(), -1);
}

TEST_F(TevbProfileDefTest, DwgFilingRoundTripsThroughFileAndCopyFilers) {
    TevbImpProfileDef source;
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(6, 3, 3);
    source.setProfile(shape.get());
    source.setDescription("rounded");
    // The nominal 6.5 x 3.5 differs from the 6 x 3 geometry on purpose: a reader that derived one
    // from the other would fail the comparison.
    source.setWidth(6.5);
    source.setHeight(3.5);
    source.setShapeType(3);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type, &db);
        ASSERT_EQ(source.dwgOutFields(&filer), Zkad::eOk);
        filer.rewind();
        TevbImpProfileDef read;
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        expectSameDef(source, read);
        // Reading must use up exactly what was written; an item left over would be taken for the
        // start of whatever is filed next.
        EXPECT_TRUE(filer.atEnd());
    }
    // Through the database object: the implementation is remade from its persistent id.
    ZkDbObjectId id = addDef("R");
    ZkDbDwgFiler filer(ZkDb::kCopyFiler, &db);
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(id, ZkDb::kForRead);
        ASSERT_EQ(def->dwgOutFields(&filer), Zkad::eOk);
    }
    filer.rewind();
    // The receiving object is told nothing about the implementation class. The cast below succeeds
    // only if reading created the right one.
    TevbDbProfileDef shell(0);
    ASSERT_EQ(shell.dwgInFields(&filer), Zkad::eOk);
    ASSERT_NE(TevbImpProfileDef::cast(shell.imp()), nullptr);
    EXPECT_EQ(TevbImpProfileDef::cast(shell.imp())->getWidth(), 4.0);
}

// First a full round trip, then streams put together by hand to fix how order, repeats and bad
// sizes are treated. The DXF filer is read without a rewind.
TEST_F(TevbProfileDefTest, DxfReadsTheSizesInAnyOrderThroughTheSetters) {
    TevbImpProfileDef source;
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 10, 2);
    source.setProfile(shape.get());
    source.setWidth(4);
    source.setHeight(10);
    source.setShapeType(2);
    ZkDbDxfFiler out;
    ASSERT_EQ(source.dxfOutFields(&out), Zkad::eOk);
    TevbImpProfileDef read;
    ASSERT_EQ(read.dxfInFields(&out), Zkad::eOk);
    expectSameDef(source, read);

    // The module's level, after the base levels of an empty definition.
    auto moduleLevel = [](std::initializer_list<std::pair<int, double>> groups) {
        auto filer = std::make_unique<ZkDbDxfFiler>();
        filer->writeString(100, "TevbImpProfileDef");
        filer->writeInt16(170, 45);
        for (const auto& g : groups) {
            // The list holds doubles for convenience, but group 63, the shape type, is filed as a
            // 16-bit integer, so -1.0 goes out as -1.
            if (g.first == 63)
                filer->writeInt16(63, static_cast<int16_t>(g.second));
            else
                filer->writeDouble(g.first, g.second);
        }
        filer->writeInt16(70, 1); // someone else's group
        return filer;
    };
    // In the third row -2.0 is refused by the width setter, so the 1.0 set before reading stays;
    // 7.0 is accepted, and with no group 63 the type remains 0.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, double>> groups;
        double w, h;
        int32_t type;
    } cases[] = {
        {"40 before 41", {{40, 3.0}, {41, 7.0}, {63, 1}}, 3.0, 7.0, 1},
        {"41 before 40", {{63, 1}, {41, 7.0}, {40, 3.0}}, 3.0, 7.0, 1},
        {"a negative size keeps the stored one", {{40, -2.0}, {41, 7.0}}, 1.0, 7.0, 0},
        {"repeated groups, the last one wins", {{40, 2.0}, {40, 5.0}, {63, -1}}, 5.0, 1.0, -1},
    };
    for (const Case& c : cases) {
        TevbImpProfileDef def;
        // Starting from 1.0 makes a size that the stream leaves out, or that is refused,
        // recognisable in the result.
        def.setWidth(1.0);
        def.setHeight(1.0);
        auto filer = moduleLevel(c.groups);
        // The reader expects the base class levels first, so they are written from an empty base
        // object and the module's items are appended behind them.
        ZkDbDxfFiler full;
        TevImpProfileDef base;
        base.TevImpProfileDef::dxfOutFields(&full);
        for (const ZkDbDxfItem& item : filer->items())
            full.writeItem(item);
        ASSERT_EQ(def.dxfInFields(&full), Zkad::eOk) << c.name;
        EXPECT_EQ(def.getWidth(), c.w) << c.name;
        EXPECT_EQ(def.getHeight(), c.h) << c.name;
        EXPECT_EQ(def.getShapeType(), c.type) << c.name;
        ZkDbDxfItem next;
        // The reader has to stop at the first group it does not know and leave it in the filer, or
        // the next reader would miss it.
        ASSERT_EQ(full.readItem(&next), Zkad::eOk);
        EXPECT_EQ(next.groupCode, 70) << c.name;
    }
}

TEST_F(TevbProfileDefTest, CopyAndUnitConversion) {
    ZkDbObjectId a = addDef("A", 0), b = addDef("B", 1);
    {
        ZkDbObjectPointer<TevbDbProfileDef> src(a, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbProfileDef> dst(b, ZkDb::kForWrite);
        ASSERT_EQ(dst->copyFrom(src.object()), Zkad::eOk);
        // B was made with kind 1, so reading 0 and four curves shows that both the type and the
        // geometry came from A.
        EXPECT_EQ(dst->getShapeType(), 0);
        EXPECT_EQ(dst->getProfile()->numCurves(), 4u);
        // From another class: 3 (the base library's copy refuses it already).
        TevImpProfileDef other;
        EXPECT_EQ(dst->getImpForWrite()->copyFrom(&other), Zkad::eInvalidInput);
        EXPECT_EQ(dst->getShapeType(), 0);
    }
    struct Case {
        double factor;
        double w, h, shapeW;
    } cases[] = {{1.0, 4, 2, 4}, {2.0, 8, 4, 8}, {-0.5, 4, 2, 4}};
    for (const Case& c : cases) {
        // The cases work on one definition in turn, so the start sizes are read again in each
        // pass. The width goes 4 x 1 = 4, 4 x 2 = 8, then 8 x 0.5 = 4, because a negative factor
        // counts by its absolute value.
        ZkDbObjectPointer<TevbDbProfileDef> def(a, ZkDb::kForWrite);
        double w0 = def->getWidth(), shape0 = def->getProfile()->width();
        ASSERT_EQ(def->convertUnits(TevScaleData(c.factor)), Zkad::eOk);
        double f = c.factor == 1.0 ? 1.0 : std::abs(c.factor);
        EXPECT_DOUBLE_EQ(def->getWidth(), w0 * f) << c.factor;
        EXPECT_DOUBLE_EQ(def->getProfile()->width(), shape0 * f) << c.factor;
    }
    // A conversion that carries no scale leaves the nominal sizes as they are, and the shape
    // they name with them.
    ZkDbObjectPointer<TevbDbProfileDef> def(a, ZkDb::kForWrite);
    const double w0 = def->getWidth(), h0 = def->getHeight();
    const double shapeW0 = def->getProfile()->width(), shapeH0 = def->getProfile()->height();
    // The factor of 3 is present but switched off by the flag; a conversion that ignored the flag
    // would turn the width of 4 into 12.
    TevScaleData plain(3.0);
    plain.hasScale = false;
    ASSERT_EQ(def->convertUnits(plain), Zkad::eOk);
    EXPECT_EQ(def->getWidth(), w0);
    EXPECT_EQ(def->getHeight(), h0);
    EXPECT_EQ(def->getProfile()->width(), shapeW0);
    EXPECT_EQ(def->getProfile()->height(), shapeH0);
}

TEST_F(TevbProfileDefTest, TheStandardEntryIsMadeOnlyInAnExistingDictionary) {
    // Asking for the standard entry must not create the dictionary as a side effect, which the
    // second check confirms. After addDef has made the dictionary, the same call creates the
    // entry, and a repeat returns that same id.
    EXPECT_TRUE(TevbDictProfileDef::getStandardId(&db).isNull());
    EXPECT_TRUE(TevbDictProfileDef(&db).dictionaryId().isNull());
    addDef("R");
    ZkDbObjectId standard = TevbDictProfileDef::getStandardId(&db);
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(TevbDictProfileDef::getStandardId(&db), standard);
    ZkDbObjectPointer<TevbDbProfileDef> def(standard, ZkDb::kForRead);
    ASSERT_TRUE(def);
    // The standard entry comes without geometry, so callers have to test getProfile for null.
    EXPECT_EQ(def->getProfile(), nullptr);
    std::string name;
    def->getName(name);
    EXPECT_EQ(name, TevDict::standardName());
}

TEST_F(TevbProfileDefTest, ADrawingKeepsItsProfileDefinitions) {
    ZkDbObjectId id = addDef("Oval", 2);
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(id, ZkDb::kForWrite);
        // The type is set apart from the geometry, which stays that of kind 2. After reopening,
        // the type must be -1 while the first curve is still an elliptical arc.
        def->setShapeType(-1);
        def->setDescription("kept");
    }
    ReopenedDrawing read = saveAndReopen(db);
    ASSERT_EQ(read.status, Zkad::eOk);
    TevbDictProfileDef dict(read.db.get());
    ZkDbObjectId readId;
    // Stored as "Oval" and looked up as "oval": names are found ignoring case.
    ASSERT_EQ(dict.getAt("oval", readId), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(readId, ZkDb::kForRead);
        ASSERT_TRUE(def) << def.openStatus();
        EXPECT_EQ(def->getShapeType(), -1);
        EXPECT_EQ(def->description(), "kept");
        EXPECT_DOUBLE_EQ(def->getWidth(), 4);
        ASSERT_NE(def->getProfile(), nullptr);
        EXPECT_EQ(def->getProfile()->getLoop()->curveAt(0)->type(), ZkGe::kEllipArc2d);
    }
}

} // namespace definitions_profiledef_test
