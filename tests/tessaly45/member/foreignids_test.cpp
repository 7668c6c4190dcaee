// Setters that store an object id take objects of their own drawing only: an id of another open
// drawing would be filed by its handle, which in this drawing names another object or none.

#include "support/childprocess.h"
#include "support/drawing.h"
#include "support/drawone.h"
#include "support/ducts.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tevbase/classification.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace member_foreignids_test {

namespace {

// What a setter holds in a drawing, and the setter itself.
struct IdSetter {
    const char* name;
    std::function<ZkDbObjectId()> held;
    std::function<Zkad::ErrorStatus(const ZkDbObjectId&)> set;
};

ZkDbObjectId endConnectionOf(const ZkDbObjectId& duct) {
    ZkDbObjectPointer<TevbDbSegment> d(duct, ZkDb::kForRead);
    ZkDbObjectId id;
    uint32_t index = 0;
    if (d) d->getEndConnection(id, index);
    return id;
}

// The style of a member; null when it does not open.
ZkDbObjectId styleOf(const ZkDbObjectId& member) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(member, ZkDb::kForRead);
    return m ? m->getStyleId() : ZkDbObjectId();
}

// A duct of the drawing's defaults as a user makes one, not yet in the drawing.
TevbDbDuct* newDuctOf(TestDrawing& d) {
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    return duct;
}

// Appends entity to the model space of d: the append's status (the id out); entity stays the
// caller's unless it was appended.
Zkad::ErrorStatus appendToModelSpace(TestDrawing& d, ZkDbEntity* entity, ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(d.db().modelSpaceId(), ZkDb::kForWrite);
    if (!space) return space.openStatus();
    const Zkad::ErrorStatus es = space->appendZkDbEntity(id, entity);
    if (es == Zkad::eOk) entity->close();
    return es;
}

} // namespace

// Each setter, given the object of its kind that the other drawing holds, refuses it and keeps
// what it held; the object of its own drawing it takes.
TEST(ForeignIds, EverySetterThatStoresAnIdRefusesAnObjectOfAnotherDrawing) {
    TestDrawing here;
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, here.get()), ZkRx::kRetOK);
    TestDrawing there(false);
    const ZkDbObjectId duct = addDuct(here);
    const ZkDbObjectId neighbour = addDuct(here, ZkGePoint3d(10, 0, 0));
    const ZkDbObjectId foreignDuct = addDuct(there, ZkGePoint3d(10, 0, 0));
    const ZkDbObjectId block = here.addBlock("MARK");
    const ZkDbObjectId foreignBlock = there.addBlock("MARK");
    const ZkDbObjectId schematicStyle = here.addToNamedObjects("S", new TevbDbSchematicStyle);
    const ZkDbObjectId link = here.addToNamedObjects("L", new TevDbClassificationLink);

    auto memberIds = [](const ZkDbObjectId& member) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(member, ZkDb::kForRead);
        std::pair<ZkDbObjectId, ZkDbObjectId> ids;
        if (m) ids = {m->getStyleId(), m->getSystemId()};
        return ids;
    };
    struct Case {
        IdSetter setter;
        ZkDbObjectId own, foreign;
        // The setter's status for an object that is not one it takes.
        Zkad::ErrorStatus refused = Zkad::eInvalidInput;
    };
    const Case cases[] = {
        {{"a member's style", [&] { return memberIds(duct).first; },
          [&](const ZkDbObjectId& id) {
              ZkDbObjectPointer<TevbDbBuildingServiceMember> m(duct, ZkDb::kForWrite);
              return m->setStyleId(id);
          }},
         memberIds(neighbour).first,
         memberIds(foreignDuct).first},
        {{"a member's system", [&] { return memberIds(duct).second; },
          [&](const ZkDbObjectId& id) {
              ZkDbObjectPointer<TevbDbBuildingServiceMember> m(duct, ZkDb::kForWrite);
              return m->setSystemId(id);
          }},
         memberIds(neighbour).second,
         memberIds(foreignDuct).second},
        {{"a run's joint", [&] { return endConnectionOf(duct); },
          [&](const ZkDbObjectId& id) {
              ZkDbObjectPointer<TevbDbSegment> d(duct, ZkDb::kForWrite);
              return d->setEndConnection(id, 1);
          }},
         neighbour,
         foreignDuct},
        {{"a schematic style's marker block",
          [&] {
              ZkDbObjectPointer<TevbDbSchematicStyle> s(schematicStyle, ZkDb::kForRead);
              return s ? s->getStartMarkerBlockId() : ZkDbObjectId();
          },
          [&](const ZkDbObjectId& id) {
              ZkDbObjectPointer<TevbDbSchematicStyle> s(schematicStyle, ZkDb::kForWrite);
              return s->setStartMarkerBlockId(id);
          }},
         block,
         foreignBlock,
         Zkad::eNotABodyWrapper},
        {{"a classification link",
          [&] {
              ZkDbObjectPointer<TevDbClassificationLink> l(link, ZkDb::kForRead);
              return l ? l->classificationId() : ZkDbObjectId();
          },
          [&](const ZkDbObjectId& id) {
              ZkDbObjectPointer<TevDbClassificationLink> l(link, ZkDb::kForWrite);
              return l->setClassificationId(id);
          }},
         schematicStyle,
         memberIds(foreignDuct).first},
    };
    // The drawing settings' ids, through the settings object opened for each call: use answers
    // what it stored or read (15 without the object).
    auto withSettings = [&](ZkDb::OpenMode mode,
                            const std::function<Zkad::ErrorStatus(TevbDbVarsTessaly&)>& use) {
        TevbDbVarsTessaly* vars = TevbDbVarsTessaly::openOrCreate(mode, here.get(), false);
        if (!vars) return Zkad::eNullObjectPointer;
        const Zkad::ErrorStatus es = use(*vars);
        vars->close();
        return es;
    };
    auto settingsSetter =
        [&](const char* name, std::function<void(TevbDbVarsTessaly&, ZkDbObjectId&)> get,
            std::function<Zkad::ErrorStatus(TevbDbVarsTessaly&, const ZkDbObjectId&)> set) {
            return IdSetter{name,
                            [=] {
                                ZkDbObjectId id;
                                withSettings(ZkDb::kForRead, [&](TevbDbVarsTessaly& v) {
                                    get(v, id);
                                    return Zkad::eOk;
                                });
                                return id;
                            },
                            [=](const ZkDbObjectId& id) {
                                return withSettings(ZkDb::kForWrite, [&](TevbDbVarsTessaly& v) {
                                    return set(v, id);
                                });
                            }};
        };
    const Case settingsCases[] = {
        {settingsSetter(
             "the drawing settings' duct connection object",
             [](TevbDbVarsTessaly& v, ZkDbObjectId& id) { v.getDuctConnectionObjectId(id); },
             [](TevbDbVarsTessaly& v, const ZkDbObjectId& id) {
                 return v.setDuctConnectionObjectId(id);
             }),
         neighbour, foreignDuct},
        {settingsSetter(
             "the drawing settings' conduit reference",
             [](TevbDbVarsTessaly& v, ZkDbObjectId& id) { v.getConduitReferenceId(id); },
             [](TevbDbVarsTessaly& v, const ZkDbObjectId& id) {
                 return v.setConduitReferenceId(id);
             }),
         neighbour, foreignDuct},
        {settingsSetter(
             "the drawing settings' slot object",
             [](TevbDbVarsTessaly& v, ZkDbObjectId& id) { v.getSlotObjectId(2, id); },
             [](TevbDbVarsTessaly& v, const ZkDbObjectId& id) { return v.setSlotObjectId(2, id); }),
         neighbour, foreignDuct},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(settingsCases), std::end(settingsCases));
    for (const Case& c : all) {
        SCOPED_TRACE(c.setter.name);
        // The objects are there, each of its drawing.
        ASSERT_FALSE(c.own.isNull());
        ASSERT_FALSE(c.foreign.isNull());
        ASSERT_EQ(c.own.database(), here.get());
        ASSERT_EQ(c.foreign.database(), there.get());
        ASSERT_EQ(c.setter.set(c.own), Zkad::eOk);
        ASSERT_EQ(c.setter.held(), c.own);
        EXPECT_EQ(c.setter.set(c.foreign), c.refused);
        EXPECT_EQ(c.setter.held(), c.own);
    }
}

// A duct is made, given its properties and then appended: a style of another drawing given
// before the append (when the duct knows no drawing yet) is refused at the append (3) and the
// duct stays the caller's, so nothing of this drawing names the other drawing's style. Taken,
// the style's handle would be filed here, and the duct's next draw after the other drawing
// closed read freed memory. The same style given after the append is refused by the setter.
// In a child process with freed memory filled, so that a read of it fails the case.
TEST(ForeignIds, AStyleOfAnotherDrawingGivenBeforeTheAppendIsRefusedAtTheAppend) {
    const ChildEnd end = runInChildWithFilledFreedMemory([] {
        TestDrawing here;
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, here.get()), ZkRx::kRetOK);
        auto there = std::make_unique<TestDrawing>(false);
        const ZkDbObjectId foreignStyle = styleOf(addDuct(*there));
        const ZkDbObjectId ownStyle = styleOf(addDuct(here, ZkGePoint3d(0, 50, 0)));
        ASSERT_FALSE(foreignStyle.isNull());
        ASSERT_EQ(foreignStyle.database(), there->get());

        std::unique_ptr<TevbDbDuct> duct(newDuctOf(here));
        ASSERT_EQ(duct->setStyleId(foreignStyle), Zkad::eOk) << "in no drawing yet";
        ZkDbObjectId id;
        const Zkad::ErrorStatus appended = appendToModelSpace(here, duct.get(), id);
        if (appended == Zkad::eOk) duct.release();
        EXPECT_EQ(appended, Zkad::eInvalidInput);
        there.reset();
        if (appended == Zkad::eOk) {
            // What the refusal prevents: the draw after the other drawing went.
            bool drew = false;
            drawnPrimitives(here.get(), id, DrawOptions(), &drew);
            return;
        }
        EXPECT_TRUE(id.isNull());
        // The caller's duct, given a style of its drawing, joins it and draws.
        ASSERT_EQ(duct->setStyleId(ownStyle), Zkad::eOk);
        ASSERT_EQ(appendToModelSpace(here, duct.get(), id), Zkad::eOk);
        duct.release();
        bool drew = false;
        EXPECT_FALSE(drawnPrimitives(here.get(), id, DrawOptions(), &drew).empty());
        EXPECT_TRUE(drew);
    });
    EXPECT_TRUE(end.clean()) << "the child " << end;
}

// The other drawing closes between the setter and the append: the append finds the gone
// drawing's id without opening it (nothing freed is read) and refuses the duct.
TEST(ForeignIds, AnIdOfADrawingClosedBeforeTheAppendIsRefusedWithoutReadingIt) {
    const ChildEnd end = runInChildWithFilledFreedMemory([] {
        TestDrawing here;
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, here.get()), ZkRx::kRetOK);
        auto there = std::make_unique<TestDrawing>(false);
        const ZkDbObjectId foreignStyle = styleOf(addDuct(*there));
        ASSERT_FALSE(foreignStyle.isNull());
        std::unique_ptr<TevbDbDuct> duct(newDuctOf(here));
        ASSERT_EQ(duct->setStyleId(foreignStyle), Zkad::eOk);
        there.reset();
        ZkDbObjectId id;
        const Zkad::ErrorStatus appended = appendToModelSpace(here, duct.get(), id);
        if (appended == Zkad::eOk) duct.release();
        EXPECT_EQ(appended, Zkad::eInvalidInput);
        if (appended == Zkad::eOk) drawnPrimitives(here.get(), id);
    });
    EXPECT_TRUE(end.clean()) << "the child " << end;
}

// Two whole-object setters that store ids: connection components made for a style (the style
// goes into components that do not know the member yet), and a copy of another object, which
// takes that object's ids. Each refuses another drawing's objects (3) and changes nothing.
TEST(ForeignIds, ComponentsForAStyleAndACopyRefuseAnotherDrawingsObjects) {
    TestDrawing here;
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, here.get()), ZkRx::kRetOK);
    TestDrawing there(false);
    const ZkDbObjectId duct = addDuct(here);
    const ZkDbObjectId foreignDuct = addDuct(there);
    const ZkDbObjectId foreignStyle = styleOf(foreignDuct);
    ASSERT_EQ(foreignStyle.database(), there.get());

    ZkDbObjectPointer<TevbDbDuct> open(duct, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    TevbImpBuildingServiceMember* imp = open->getImpForWrite();
    auto componentStyles = [&] {
        std::vector<ZkDbObjectId> styles;
        for (int32_t i = 0; i < imp->getConnectionComponentCount(); ++i)
            styles.push_back(imp->getConnectionComponent(i)->getStyleId());
        return styles;
    };
    const std::vector<ZkDbObjectId> styles = componentStyles();
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(imp->syncConnectionComponents(foreignStyle, 0), Zkad::eInvalidInput);
    EXPECT_EQ(componentStyles(), styles);

    const ZkDbObjectId style = open->getStyleId();
    ZkDbObjectPointer<TevbDbDuct> source(foreignDuct, ZkDb::kForRead);
    ASSERT_TRUE(source);
    EXPECT_EQ(open->copyFrom(source.object()), Zkad::eInvalidInput);
    EXPECT_EQ(open->getStyleId(), style);
    // A duct in no drawing yet takes the copy; the append checks it.
    TevbDbDuct loose;
    EXPECT_EQ(loose.copyFrom(source.object()), Zkad::eOk);
    EXPECT_EQ(loose.getStyleId(), foreignStyle);
}

} // namespace member_foreignids_test
