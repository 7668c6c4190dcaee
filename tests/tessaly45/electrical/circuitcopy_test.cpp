// A circuit copied in one command: its panel, devices and wires deep-cloned into model space
// together. The copied devices and wires keep the circuit their originals name (a circuit is a
// record of the drawing, not copied with them); the circuit follows the copied panel only in a
// copy of objects (context 8) or an explode, while the host's copy (context 0) leaves it fed by
// the source panel.

#include "support/drawing.h"

#include "samples/samples.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schedule/flexqueries.h"
#include "tessaly45/schedule/mvpartqueries.h"
#include "tevscheduledata/value.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace electrical_circuitcopy_test {

namespace {

// The circuit values a schedule lists of a wire (circuits, circuit run length, traced wire
// length, device circuits) and of a device (panel, circuit phase, circuit, circuit length).
const int32_t kWireValues[] = {8000, 8018, 8017, 8015};
const int32_t kDeviceValues[] = {7004, 7008, 7010, 7011};

// One listed value as a schedule writes it, its status when the query refuses it.
std::string listed(const ZkDbObjectId& id, int32_t property) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    if (!obj) return "does not open";
    TevScheduleValue value;
    const Zkad::ErrorStatus es =
        property >= 8000 ? TevbQueryTevbDbWire().getPropertyValue(obj.object(), property, value)
                         : TevbQueryTevbDbDevice().getPropertyValue(obj.object(), property, value);
    if (es != Zkad::eOk) return "<status " + std::to_string(es) + ">";
    return value.display();
}

using Listing = std::map<int32_t, std::string>;

// The sample circuit in a new drawing as the host makes one, its panel named "LP-1".
class CopiedCircuit {
public:
    CopiedCircuit() {
        db = drawing.get();
        EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        sample = sampleBuildWiring(db);
        name(sample.panel, "LP-1");
        tevbFinishPendingUpdates();
        // Its members: the wires that join its devices, and the devices.
        for (const ZkDbObjectId& w :
             {sample.home, sample.between, sample.feed, sample.up, sample.on})
            members.push_back({w, true});
        for (const ZkDbObjectId& d : sample.devices)
            members.push_back({d, false});
    }

    static void name(const ZkDbObjectId& panel, const std::string& text) {
        ZkDbObjectPointer<TevbDbPanel> p(panel, ZkDb::kForWrite);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->setPanelName(text), Zkad::eOk);
    }

    Listing listing(size_t member, const ZkDbObjectId& id) const {
        Listing out;
        if (members[member].wire)
            for (int32_t p : kWireValues)
                out[p] = listed(id, p);
        else
            for (int32_t p : kDeviceValues)
                out[p] = listed(id, p);
        return out;
    }

    // What each member lists now.
    std::vector<Listing> listings() const {
        std::vector<Listing> out;
        for (size_t i = 0; i < members.size(); ++i)
            out.push_back(listing(i, members[i].id));
        return out;
    }

    // Everything of model space copied in one command (last first when asked), each copy
    // moved by `by`; the originals erased when asked.
    void copy(ZkDb::DeepCloneType context, bool lastFirst, const ZkGeVector3d& by, bool erase) {
        std::vector<ZkDbObjectId> ids;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
            ids = space->entityIds();
        }
        if (lastFirst) std::reverse(ids.begin(), ids.end());
        ASSERT_EQ(db->deepCloneObjects(ids, db->modelSpaceId(), mapping, context), Zkad::eOk);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> c(copyOf(id), ZkDb::kForWrite);
            ASSERT_TRUE(c);
            if (!by.isZeroLength())
                EXPECT_EQ(c->transformBy(ZkGeMatrix3d::translation(by)), Zkad::eOk);
        }
        if (erase)
            for (const ZkDbObjectId& id : ids) {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
                ASSERT_TRUE(e);
                EXPECT_EQ(e->erase(), Zkad::eOk);
            }
        tevbFinishPendingUpdates();
    }

    ZkDbObjectId copyOf(const ZkDbObjectId& id) const {
        ZkDbIdPair pair(id, ZkDbObjectId(), false);
        EXPECT_TRUE(mapping.compute(pair)) << id.asString();
        return pair.value();
    }

    struct Member {
        ZkDbObjectId id;
        bool wire;
    };
    TestDrawing drawing;
    ZkDbDatabase* db = nullptr;
    SampleWiring sample;
    std::vector<Member> members;
    ZkDbIdMapping mapping;
};

// The originals list their circuit: the wires name it, measure it and name the devices' panel,
// the devices name the circuit and its panel.
void expectTheCircuitListed(const CopiedCircuit& c, const std::vector<Listing>& listings) {
    ASSERT_EQ(listings.size(), c.members.size());
    for (size_t i = 0; i < listings.size(); ++i) {
        const Listing& l = listings[i];
        if (c.members[i].wire) {
            EXPECT_EQ(l.at(8000), "C1") << i;
            EXPECT_GT(std::stod(l.at(8017)), 0.0) << i;
        } else {
            EXPECT_EQ(l.at(7004), "LP-1") << i;
            EXPECT_EQ(l.at(7010), "C1") << i;
            EXPECT_GT(std::stod(l.at(7011)), 0.0) << i;
        }
    }
    // The home run joins one device, the wire between two.
    EXPECT_EQ(listings[0].at(8015), "LP-1");
    EXPECT_EQ(listings[1].at(8015), "LP-1, LP-1");
    EXPECT_GT(std::stod(listings[0].at(8018)), std::stod(listings[0].at(8017)));
}

} // namespace

// Copied as objects with its panel, in order or last first, and the originals erased: the
// circuit follows the copied panel, and every copy lists what its original listed.
TEST(CircuitCopy, ACircuitCopiedAsObjectsListsAsTheOriginalsOnceTheyAreErased) {
    for (bool lastFirst : {false, true}) {
        SCOPED_TRACE(lastFirst ? "last first" : "in order");
        CopiedCircuit c;
        const std::vector<Listing> before = c.listings();
        expectTheCircuitListed(c, before);
        c.copy(ZkDb::kDcObjects, lastFirst, ZkGeVector3d(), true);
        for (size_t i = 0; i < c.members.size(); ++i)
            EXPECT_EQ(c.listing(i, c.copyOf(c.members[i].id)), before[i])
                << "the copy of " << c.members[i].id.asString();
    }
}

// The host's copy beside the originals: the copied devices stay on the circuit, which the
// source panel still feeds (not the copied panel, named "LP-2" here), and the originals still
// name it. With the originals erased the circuit has no panel left: the devices' panel values
// are refused and the wires name the devices' circuits unassigned.
TEST(CircuitCopy, TheHostsCopyLeavesTheCircuitFedByTheSourcePanel) {
    {
        SCOPED_TRACE("beside");
        CopiedCircuit c;
        expectTheCircuitListed(c, c.listings());
        c.copy(ZkDb::kDcCopy, false, ZkGeVector3d(0, 60, 0), false);
        CopiedCircuit::name(c.copyOf(c.sample.panel), "LP-2");
        std::vector<Listing> copies;
        for (size_t i = 0; i < c.members.size(); ++i)
            copies.push_back(c.listing(i, c.copyOf(c.members[i].id)));
        expectTheCircuitListed(c, copies);
        expectTheCircuitListed(c, c.listings());
    }
    {
        SCOPED_TRACE("the originals erased");
        CopiedCircuit c;
        expectTheCircuitListed(c, c.listings());
        c.copy(ZkDb::kDcCopy, false, ZkGeVector3d(), true);
        for (size_t i = 0; i < c.members.size(); ++i) {
            const Listing l = c.listing(i, c.copyOf(c.members[i].id));
            if (c.members[i].wire) {
                EXPECT_EQ(l.at(8000), "C1") << i;
                continue;
            }
            EXPECT_EQ(l.at(7010), "C1") << i;
            EXPECT_EQ(l.at(7004), "<status " + std::to_string(Zkad::eNotApplicable) + ">") << i;
        }
        EXPECT_EQ(c.listing(1, c.copyOf(c.sample.between)).at(8015), "<Unassigned>, <Unassigned>");
    }
}

} // namespace electrical_circuitcopy_test
