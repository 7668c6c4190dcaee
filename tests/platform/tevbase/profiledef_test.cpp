#include "tevbase/profiledef.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace profiledef_test {

TEST(TevProfileDef, TheProfileIsACopyPlacedAtTheInsertionPoint) {
    TevProfile shape(ZkGePoint2d(1, 1));
    shape.makeRectangle(4, 2);
    TevImpProfileDef def;
    ASSERT_EQ(def.setProfile(&shape, ZkGePoint2d(0, 0)), Zkad::eOk);
    ASSERT_NE(def.getProfile(), nullptr);
    EXPECT_NE(def.getProfile(), &shape);
    EXPECT_EQ(def.getProfile()->insertionPoint(), ZkGePoint2d(0, 0));
    ZkGePoint2d lo, hi;
    def.getProfile()->getExtents(lo, hi);
    EXPECT_TRUE(lo.isEqualTo({-2, -1}));
    shape.move({5, 5});
    def.getProfile()->getExtents(lo, hi);
    EXPECT_TRUE(lo.isEqualTo({-2, -1}));
    ASSERT_EQ(def.setProfile(nullptr), Zkad::eOk);
    EXPECT_EQ(def.getProfile(), nullptr);
}

TEST(TevProfileDef, ChangesNeedTheRecordOpenForWrite) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        auto* def = new TevDbProfileDef;
        ASSERT_EQ(nod->setAt("P", def, id), Zkad::eOk);
        def->close();
    }
    TevProfile shape;
    shape.makeCircle(1.0);
    {
        ZkDbObjectPointer<TevDbProfileDef> def(id, ZkDb::kForRead);
        EXPECT_EQ(def->setProfile(&shape), Zkad::eWasNotOpen);
        EXPECT_EQ(def->getProfile(), nullptr);
    }
    ZkDbObjectPointer<TevDbProfileDef> def(id, ZkDb::kForWrite);
    def->clearModified();
    ASSERT_EQ(def->setProfile(&shape), Zkad::eOk);
    EXPECT_TRUE(def->isModified());
    EXPECT_EQ(def->getProfile()->numCurves(), 1u);
    std::string name;
    def->getName(name);
    EXPECT_EQ(name, "P");
}

TEST(TevProfileDef, FilingCarriesDescriptionAndProfile) {
    TevImpProfileDef source;
    TevProfile shape;
    shape.makeRoundedRectangle(3, 2, 0.5);
    source.setProfile(&shape);
    source.setDescription("rounded");
    TevImpProfileDef empty;
    for (const TevImpProfileDef* def : {&source, &empty}) {
        ZkDbDwgFiler dwg;
        ASSERT_EQ(def->dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevImpProfileDef fromDwg;
        fromDwg.setProfile(&shape); // replaced by what was filed
        ASSERT_EQ(fromDwg.dwgInFields(&dwg), Zkad::eOk);
        ZkDbDxfFiler dxf;
        ASSERT_EQ(def->dxfOutFields(&dxf), Zkad::eOk);
        TevImpProfileDef fromDxf;
        fromDxf.setProfile(&shape);
        ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
        for (const TevImpProfileDef* read : {&fromDwg, &fromDxf}) {
            EXPECT_EQ(read->description(), def->description());
            ASSERT_EQ(read->getProfile() != nullptr, def->getProfile() != nullptr);
            if (def->getProfile()) {
                EXPECT_EQ(read->getProfile()->numCurves(), def->getProfile()->numCurves());
            }
        }
    }
}

// A plain profile definition in the named-objects dictionary: the drawing file opens again,
// with the definition and the object filed after it as they were.
TEST(TevProfileDef, ADrawingHoldingOneSavesAndOpensAgain) {
    TestDrawing drawing;
    auto* def = new TevDbProfileDef;
    TevProfile shape;
    shape.makeRoundedRectangle(3, 2, 0.5);
    ASSERT_EQ(def->setProfile(&shape), Zkad::eOk);
    TevImpProfileDef::cast(def->imp())->setDescription("rounded");
    const ZkDbObjectId id = drawing.addToNamedObjects("Rounded", def);
    const ZkDbObjectId empty = drawing.addToNamedObjects("Empty", new TevDbProfileDef);
    const ZkDbObjectId after = drawing.addToNamedObjects("After", new ZkDbDictionary);
    for (const ZkDbObjectId& each : {id, empty, after}) {
        SCOPED_TRACE(each.handle());
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(each), dwgBytesOf(each)));
    }
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    ZkDbObjectPointer<TevDbProfileDef> back(reopened.idOf(id), ZkDb::kForRead);
    ASSERT_TRUE(back);
    ASSERT_NE(back->getProfile(), nullptr);
    EXPECT_EQ(back->getProfile()->numCurves(), shape.numCurves());
    EXPECT_EQ(TevImpProfileDef::cast(back->imp())->description(), "rounded");
}

} // namespace profiledef_test
