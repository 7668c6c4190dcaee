#include "tessaly45/schedule/spacequeries.h"

#include "support/hostdrawing.h"
#include "tessaly45/schedule/querytesting.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/clone.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace schedule_copiedunits_test {

using hostdrawing::HostDrawing;

namespace {

// A drawing made as the host makes one, set up in the units given, holding a 10 x 20 space 3
// high changed 4 times an hour, in a zone.
struct SetUpDrawing {
    HostDrawing drawing;
    ZkDbObjectId space, zone;

    explicit SetUpDrawing(int unitCode) {
        ZkDbDatabase* db = drawing.db.get();
        {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true),
                                                       ZkDb::kForWrite);
            EXPECT_TRUE(setup);
            if (setup) EXPECT_EQ(setup->setUnitCode(unitCode), Zkad::eOk);
        }
        auto* made = new TevbDbESpace;
        TevSegmentProfile profile;
        EXPECT_EQ(profile.addRing(TevSegmentRing::fromPoints({{0, 0}, {10, 0}, {10, 20}, {0, 20}})),
                  Zkad::eOk);
        EXPECT_EQ(made->getImpForWrite()->setProfile(profile, 3.0), Zkad::eOk);
        EXPECT_EQ(made->getImpForWrite()->setChangeRate(4.0), Zkad::eOk);
        space = append(made);
        zone = append(new TevbDbEZone);
        ZkDbObjectPointer<TevbDbEZone> open(zone, ZkDb::kForWrite);
        EXPECT_TRUE(open);
        if (open) EXPECT_EQ(open->addMember(space), Zkad::eOk);
    }
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> model(drawing.db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(model->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }
};

// What a schedule lists of a space and its zone: the space's volume, flow and surface area, its
// five unit texts, the zone's area, volume and flow; each with the query's status.
struct Listed {
    std::vector<Zkad::ErrorStatus> statuses;
    std::vector<std::string> values;
    bool operator==(const Listed& other) const {
        return statuses == other.statuses && values == other.values;
    }
};

Listed listed(const ZkDbObjectId& space, const ZkDbObjectId& zone) {
    TevbQueryTevbDbESpace spaces;
    TevbQueryTevbDbEZone zones;
    Listed out;
    auto ask = [&](TevQuery& query, const ZkDbObjectId& id, int32_t property) {
        TevScheduleValue v;
        out.statuses.push_back(askQuery(query, id, property, v));
        out.values.push_back(v.display());
    };
    for (int32_t property : {602, 604, 619, 614, 615, 616, 617, 618})
        ask(spaces, space, property);
    for (int32_t property : {501, 502, 506})
        ask(zones, zone, property);
    return out;
}

std::ostream& operator<<(std::ostream& os, const Listed& l) {
    for (size_t i = 0; i < l.values.size(); ++i)
        os << (i ? ", " : "") << l.values[i] << " (" << static_cast<int>(l.statuses[i]) << ")";
    return os;
}

ZkDbObjectId copyOf(ZkDbIdMapping& mapping, const ZkDbObjectId& id) {
    ZkDbIdPair pair(id, ZkDbObjectId(), false);
    return mapping.compute(pair) ? pair.value() : ZkDbObjectId();
}

enum class Copy { kWriteBlock, kDeepClone };

Zkad::ErrorStatus copyInto(Copy how, SetUpDrawing& from, ZkDbDatabase* to, ZkDbIdMapping& mapping) {
    const std::vector<ZkDbObjectId> ids = {from.space, from.zone};
    return how == Copy::kWriteBlock
               ? from.drawing.db->wblockCloneObjects(ids, to->modelSpaceId(), mapping)
               : from.drawing.db->deepCloneObjects(ids, to->modelSpaceId(), mapping);
}

int unitCodeOf(ZkDbDatabase* db) {
    int code = -1;
    return tevDrawingUnitCode(db, code) ? code : -1;
}

} // namespace

// Spaces and a zone written out to a new drawing, or copied into another drawing never set up,
// list what they listed where they were made: the drawing they go to takes the setup of the
// drawing they come from (a new drawing has none), so their volumes, areas and flows read in the
// units they were drawn in and their unit cells name those units.
TEST(CopiedUnits, ADrawingWithoutSetupTakesTheSetupOfTheDrawingCopiedFrom) {
    struct Case {
        const char* name;
        int unitCode;
        Copy how;
    } cases[] = {
        {"feet, write-block", kTevUnitFeet, Copy::kWriteBlock},
        {"metres, write-block", kTevUnitMeters, Copy::kWriteBlock},
        {"inches, write-block", kTevUnitInches, Copy::kWriteBlock},
        {"feet, deep clone", kTevUnitFeet, Copy::kDeepClone},
        {"metres, deep clone", kTevUnitMeters, Copy::kDeepClone},
        {"inches, deep clone", kTevUnitInches, Copy::kDeepClone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpDrawing source(c.unitCode);
        const Listed made = listed(source.space, source.zone);
        // The drawing made in names its units: every cell answers.
        for (Zkad::ErrorStatus es : made.statuses)
            ASSERT_EQ(es, Zkad::eOk) << made;
        HostDrawing target;
        ASSERT_EQ(unitCodeOf(target.db.get()), -1) << "a new drawing has no setup";
        ZkDbIdMapping mapping;
        ASSERT_EQ(copyInto(c.how, source, target.db.get(), mapping), Zkad::eOk);
        EXPECT_EQ(unitCodeOf(target.db.get()), c.unitCode);
        const ZkDbObjectId space = copyOf(mapping, source.space);
        const ZkDbObjectId zone = copyOf(mapping, source.zone);
        ASSERT_FALSE(space.isNull());
        ASSERT_FALSE(zone.isNull());
        EXPECT_EQ(listed(space, zone), made);
        // The source keeps its own setup.
        EXPECT_EQ(unitCodeOf(source.drawing.db.get()), c.unitCode);
    }
}

// A drawing set up keeps its own setup whatever is copied into it; a copy that fails leaves a
// drawing without setup as it was, and a copy within one drawing makes no setup.
TEST(CopiedUnits, ADrawingsOwnSetupWinsAndAFailedCopyLeavesNone) {
    for (Copy how : {Copy::kWriteBlock, Copy::kDeepClone}) {
        SCOPED_TRACE(how == Copy::kWriteBlock ? "write-block" : "deep clone");
        SetUpDrawing source(kTevUnitFeet);
        {
            SetUpDrawing target(kTevUnitMillimeters);
            ZkDbIdMapping mapping;
            ASSERT_EQ(copyInto(how, source, target.drawing.db.get(), mapping), Zkad::eOk);
            EXPECT_EQ(unitCodeOf(target.drawing.db.get()), kTevUnitMillimeters);
        }
        HostDrawing target;
        ZkDbDatabase* db = target.db.get();
        const size_t objects = db->numObjects();
        ZkDbIdMapping mapping;
        zkdbFailCloneAt(2);
        EXPECT_NE(copyInto(how, source, db, mapping), Zkad::eOk);
        zkdbFailCloneAt(0);
        EXPECT_EQ(unitCodeOf(db), -1);
        EXPECT_TRUE(tevDrawingSetupId(db, false).isNull());
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForRead);
        ASSERT_TRUE(nod);
        ZkDbObjectId id;
        EXPECT_NE(nod->getAt("TEV_DRAWINGSETUP", id), Zkad::eOk);
        nod.close();
        EXPECT_LE(db->numObjects(), objects + 1) << "at most the setup taken out again";
    }
    HostDrawing drawing;
    ZkDbDatabase* db = drawing.db.get();
    auto* space = new TevbDbESpace;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> model(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(model->appendZkDbEntity(id, space), Zkad::eOk);
        space->close();
    }
    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects({id}, db->modelSpaceId(), mapping), Zkad::eOk);
    EXPECT_EQ(unitCodeOf(db), -1);
}

} // namespace schedule_copiedunits_test
