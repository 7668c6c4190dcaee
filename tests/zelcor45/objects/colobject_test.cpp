/*
 * Checks a parameter-carrying drawing object through its setters, copies and opens. Each test gets
 * a fresh fixture, whose drawing holds the objects that need a database; the others live on the
 * stack. Objects in the drawing are reached by id through scoped pointers, so a block's end closes
 * one before the next open.
 */
#include "zelcor45/objects/colobject.h"

#include "objects_support.h"
#include "zk/db/database.h"
#include "zk/db/transaction.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace objects_colobject_test {

namespace {
struct ColObject : ::testing::Test, ParametricDrawing {};
} // namespace

TEST_F(ColObject, ANewObjectCarriesNoParameter) {
    TevbDbColObject obj;
    EXPECT_EQ(obj.parameterType(), 0);
    EXPECT_EQ(obj.parameterSubtype(), -1);
    EXPECT_EQ(obj.parameterName(), "");
    EXPECT_EQ(TevbDbColObject::desc()->myParent()->name(), "TevDbGeo");
    EXPECT_EQ(TevbDbColObject::desc()->dxfName(), "TEVB_COL_OBJECT_2D");
    EXPECT_EQ(obj.getFirstVersion(), 33);
    EXPECT_EQ(obj.getCurrentVersion(), 45);
}

TEST_F(ColObject, EqualValuesAndANameDifferingInCaseMarkNothing) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColObject);
    {
        ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForWrite);
        obj->setParameterName("width");
        obj->setParameterType(7);
        obj->setParameterSubtype(3);
    }
    // The setters above ran on an object in the database, so old marks have to go first, or
    // isModified() below would say nothing about the repeated values.
    drawing.db().clearModifiedMarks();
    {
        ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForWrite);
        EXPECT_EQ(obj->setParameterName("Width"), Zkad::eOk);
        EXPECT_EQ(obj->setParameterType(7), Zkad::eOk);
        EXPECT_EQ(obj->setParameterSubtype(3), Zkad::eOk);
        EXPECT_FALSE(obj->isModified());
        // The name is compared without regard to case, so "Width" returns eOk yet the stored
        // spelling stays.
        EXPECT_EQ(obj->parameterName(), "width");
        EXPECT_EQ(obj->setParameterName("Height"), Zkad::eOk);
        EXPECT_TRUE(obj->isModified());
    }
    ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForRead);
    EXPECT_EQ(obj->parameterName(), "Height");
    // Not open for write: refused, nothing stored.
    EXPECT_EQ(obj->setParameterName("Depth"), Zkad::eWasNotOpen);
    EXPECT_EQ(obj->parameterName(), "Height");
}

TEST_F(ColObject, TheTypeIsFiledAsItsLow16BitsAndACopyCarriesAll) {
    struct Case {
        // The copy's type is the low 16 bits read as signed: 70000 - 65536 = 4464, and 40000 -
        // 65536 = -25536. Values that fit, such as -3 and 101, come back unchanged.
        int32_t type, readBack;
    } cases[] = {{70000, 4464}, {40000, -25536}, {-3, -3}, {101, 101}};
    for (const Case& c : cases) {
        TevbDbColObject obj;
        obj.setParameterType(c.type);
        obj.setParameterSubtype(-7);
        obj.setParameterName("Angle");
        std::unique_ptr<ZkDbObject> copy(obj.clone());
        auto* col = TevbDbColObject::cast(copy.get());
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->parameterType(), c.readBack) << c.type;
        EXPECT_EQ(col->parameterSubtype(), -7);
        EXPECT_EQ(col->parameterName(), "Angle");
    }
    TevbImpColObject imp;
    TevImpGeo other;
    // A plain base implementation lacks the parameter fields, so it is refused as a source.
    EXPECT_EQ(imp.copyFrom(&other), Zkad::eInvalidInput);
}

TEST_F(ColObject, TheHostsTransformIsRefused) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColObject);
    ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForWrite);
    EXPECT_EQ(obj->transformBy(ZkGeMatrix3d()), Zkad::eNotApplicable);
}

TEST_F(ColObject, OpensRefuseOtherClassesAndTheTransactionFormNeedsAManager) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColObject);
    TevbDbColObject* obj = nullptr;
    EXPECT_EQ(TevbDbColObject::openAndCast(obj, drawing.db().modelSpaceId(), ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(obj, nullptr);
    // Must run before createTransactionManager() below: with no manager yet, a null id is reported
    // as such, while the valid id on the next check gives eInvalidInput.
    EXPECT_EQ(TevbDbColObject::openInTransaction(obj, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    EXPECT_EQ(TevbDbColObject::openInTransaction(obj, id, ZkDb::kForRead), Zkad::eInvalidInput);
    ZkDbTransactionManager* tm = drawing.db().createTransactionManager();
    tm->startTransaction();
    ASSERT_EQ(TevbDbColObject::openInTransaction(obj, id, ZkDb::kForWrite), Zkad::eOk);
    EXPECT_TRUE(obj->isWriteEnabled());
    EXPECT_EQ(TevbDbColObject::openInTransaction(obj, drawing.db().modelSpaceId(), ZkDb::kForRead),
              Zkad::eWrongObjectType);
    // The failed open nulls the pointer that held the first object; the transaction still has that
    // object open for write until it ends.
    EXPECT_EQ(obj, nullptr);
    tm->endTransaction();
    // Everything the transaction held is closed.
    ZkDbObjectPointer<TevbDbColObject> again(id, ZkDb::kForWrite);
    EXPECT_TRUE(again);
}

} // namespace objects_colobject_test
