// Setters that store an object id take objects of their own drawing only: an id of another open
// drawing would be filed by its handle, which in this drawing names another object or none.

#include "support/drawing.h"
#include "support/ducts.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tevbase/classification.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <functional>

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
    for (const Case& c : cases) {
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
