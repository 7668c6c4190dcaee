/*
 * Exercises a building service member from registration through filing, copying, auditing, editing
 * and redrawing, both through its database object and through the implementation object behind it.
 * A typical test builds a member in memory, appends it to a fresh database, opens it again by id
 * and compares what comes back with the values the builder put in. The builder and the expectation
 * helpers form a pair: the numbers set in one are the numbers checked in the other, so they have
 * to change together. Two tests also touch state that outlives them, the installed connectivity
 * object and the services singleton with its regeneration queue, and put back or clear what they
 * set there.
 */
#include "tessaly45/member/member.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

// The host's regeneration queue as the services record it (the graph's, declared here outside
// this file's namespace).
std::vector<ZkDbObjectId>& tevbRegenerationRequests();

namespace member_member_test {

namespace {

// Makes a plain dictionary record that stands in wherever a test needs a valid id for a style or a
// system. The record is closed before returning, because an object left open for write would
// refuse the later opens.
ZkDbObjectId addRecord(ZkDbDatabase& db) {
    auto* record = new TevbDbDictRecord;
    ZkDbObjectId id;
    db.addZkDbObject(id, record);
    record->close();
    return id;
}

// Hands the member over to the database's model space and closes it, so from here on tests reach
// it by opening the returned id. A test that still needs the implementation object must have kept
// its own pointer to it beforehand.
ZkDbObjectId append(ZkDbDatabase& db, TevbDbBuildingServiceMember* member) {
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    space->appendZkDbEntity(id, member);
    member->close();
    return id;
}

// One row of the table from which the three components are built: the connector a component sits
// on, its domain and its name.
struct ComponentSpec {
    int32_t connectorIndex;
    int32_t domain;
    const char* name;
};

// A member at (10, 0, 0) with connectors 1, 2, 3 and a component of its own domain on each.
TevbDbBuildingServiceMember* threeDomainMember(const ZkDbObjectId& style) {
    // The member is in no database yet, so the caller owns it until it is appended. The connector
    // points below are offsets from the location: connector 1 at (-1, 0, 0) ends up at (9, 0, 0)
    // in the drawing, and connector 2 at (11, 0, 0).
    auto* member = new TevbDbBuildingServiceMember;
    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    imp->setLocation(ZkGePoint3d(10, 0, 0));
    imp->addConnector(1, ZkGePoint3d(-1, 0, 0));
    imp->addConnector(2, ZkGePoint3d(1, 0, 0));
    imp->addConnector(3, ZkGePoint3d(0, 1, 0));
    member->setStyleId(style);
    member->setFlag(true);
    // The flag and this record (code 601, index 1, value 2.5) are the two things DXF leaves out,
    // which is why they have an expectation helper of their own.
    member->setMaxSize(601, 1, 2.5);
    member->getPartCatalogData()->setPartType(4);
    const ComponentSpec specs[] = {{1, 1, "Duct"}, {2, 2, "Pipe"}, {3, 3, "Wire"}};
    for (const ComponentSpec& s : specs) {
        auto* c = new TevbConnectionComponentMember;
        // The next key is asked for only after the previous component was added, so the loop
        // yields 1, 2 and 3. Asking for all the keys up front would give the same key each time.
        c->setKey(imp->getNextComponentKey());
        c->setConnectorIndex(s.connectorIndex);
        c->setDomain(s.domain);
        c->setName(s.name);
        c->setStyleId(style);
        // The vector's length varies with the domain on purpose: (0, 0, 3) goes in for the third
        // component and (0, 0, 1) is expected back, which shows that the component stores a unit
        // direction.
        c->setDirection(ZkGeVector3d(0, 0, s.domain));
        EXPECT_EQ(member->addConnectionComponent(c), Zkad::eOk);
    }
    return member;
}

// Key, connector index and domain of the component at position i are all i + 1, as the builder's
// table lays them out. The style is a parameter because a reopened drawing gives the same record
// another id. A failed ASSERT here leaves only this helper; the calling test goes on.
void expectThreeDomains(const TevbImpBuildingServiceMember& m, const ZkDbObjectId& style) {
    ASSERT_EQ(m.getConnectionComponentCount(), 3);
    const char* names[] = {"Duct", "Pipe", "Wire"};
    for (int32_t i = 0; i < 3; ++i) {
        const TevbConnectionComponentMember* c = m.getConnectionComponent(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getKey(), i + 1);
        EXPECT_EQ(c->getConnectorIndex(), i + 1);
        EXPECT_EQ(c->getDomain(), i + 1);
        EXPECT_EQ(c->getName(), names[i]);
        EXPECT_EQ(c->getStyleId(), style);
        EXPECT_EQ(c->getDirection(), ZkGeVector3d(0, 0, 1));
    }
    EXPECT_EQ(m.getStyleId(), style);
    EXPECT_EQ(m.location(), ZkGePoint3d(10, 0, 0));
    EXPECT_EQ(m.connectors().size(), 3u);
    // The part data is asserted to exist before it is read, since a member can also hold none.
    ASSERT_NE(m.partCatalogData(), nullptr);
    EXPECT_EQ(m.partCatalogData()->getPartType(), 4);
}

// The maximum-size records and flag travel only through DWG.
void expectDwgOnlyFields(const TevbImpBuildingServiceMember& m) {
    // The value starts at 0, so reading 2.5 proves that the call wrote it. The code and index must
    // be the pair the builder used, because a record is found by both.
    EXPECT_TRUE(m.isFlagSet());
    double v = 0;
    EXPECT_EQ(m.getMaxSize(601, 1, v), Zkad::eOk);
    EXPECT_EQ(v, 2.5);
}

// A member whose geometry follows one line from (0, 0, 0) to (4, 0, 0), with probes for the
// plan-cache hooks.
class LineMember : public TevbImpBuildingServiceMember {
public:
    int32_t getBoundCurveCount() const override { return 1; }
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t) const override {
        return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    }
    // Notes each call instead of drawing anything, so that a test can tell which path was updated,
    // how many times and with which view direction.
    void updatePlanCache(const ZkGeVector3d& view, TevObjectPath path, int) override {
        updates.push_back(path);
        lastView = view;
    }
    void resetPlanCache(const ZkGeVector3d&) override { ++resets; }

    std::vector<TevObjectPath> updates;
    ZkGeVector3d lastView;
    int resets = 0;
};

// The constructor argument 1 yields a member without an implementation, which leaves room to
// attach the probe class. The probe is also handed back through the reference, so a test can read
// its counters after the member has been appended and closed. The location stays at the origin, so
// connector offsets and drawing coordinates agree: 1 and 2 fall on the line's two ends.
TevbDbBuildingServiceMember* lineMember(LineMember*& imp) {
    auto* member = new TevbDbBuildingServiceMember(1);
    imp = new LineMember;
    member->attachImp(imp);
    imp->addConnector(1, ZkGePoint3d(0, 0, 0));
    imp->addConnector(2, ZkGePoint3d(4, 0, 0));
    imp->addConnector(3, ZkGePoint3d(2, 5, 0)); // off the line
    return member;
}

// Pins the values that filed drawings depend on: class names, parents, proxy flags, the persistent
// id and the version range. A change to one of them alters how existing drawings are read, so a
// failure here calls for a look at compatibility and not just at the expected number.
TEST(BuildingServiceMember, ClassesAreRegisteredAsTheirRecordsSay) {
    ZkRxClass* db = TevbDbBuildingServiceMember::desc();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->myParent(), TevDbLayoutTool::desc());
    EXPECT_EQ(db->proxyFlags(), 893);
    EXPECT_EQ(db->dxfName(), "TEVB_BUILDING_SYSTEMS_MEMBER");
    ZkRxClass* imp = TevbImpBuildingServiceMember::desc();
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->myParent(), TevImpLayoutTool::desc());
    EXPECT_EQ(tevPersistentIdOf(imp), 10000);
    TevbDbBuildingServiceMember member;
    EXPECT_EQ(member.getFirstVersion(), 30);
    EXPECT_EQ(member.getCurrentVersion(), 45);
    EXPECT_EQ(member.getImpForRead()->getFirstVersion(), 30);
    // The same constructor form that lineMember relies on: no implementation is made until one is
    // attached.
    TevbDbBuildingServiceMember bare(1);
    EXPECT_EQ(bare.imp(), nullptr);
    TevClassId id{};
    ASSERT_EQ(member.getClassID(id), Zkad::eOk);
    EXPECT_EQ(id[0], 0x6F);
    EXPECT_EQ(id[15], 0x93);
}

// Covers the ways an open by id can fail, and what has to be true afterwards: the output pointer
// is null and the object that was refused is not left open.
TEST(BuildingServiceMember, OpenAndCastRefusesOtherClasses) {
    ZkDbDatabase db;
    const ZkDbObjectId record = addRecord(db);
    const ZkDbObjectId id = append(db, new TevbDbBuildingServiceMember);
    TevbDbBuildingServiceMember* member = nullptr;
    EXPECT_EQ(TevbDbBuildingServiceMember::openAndCast(member, record, ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(member, nullptr);
    // Opening for write succeeds only if the refused cast closed the record again; a leftover read
    // open would block it.
    ZkDbObjectPointer<TevbDbDictRecord> stillClosed(record, ZkDb::kForWrite);
    EXPECT_TRUE(stillClosed);
    ASSERT_EQ(TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead), Zkad::eOk);
    member->close();
    EXPECT_EQ(TevbDbBuildingServiceMember::openAndCast(member, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    EXPECT_EQ(TevbDbBuildingServiceMember::openAndCastInTransaction(member, ZkDbObjectId(),
                                                                    ZkDb::kForRead),
              Zkad::eNullObjectId);
    // The id is good and the class matches, but no transaction was started in this test, so the
    // status is about the missing transaction and not about the object.
    EXPECT_EQ(TevbDbBuildingServiceMember::openAndCastInTransaction(member, id, ZkDb::kForRead),
              Zkad::eInvalidInput);
}

// Writes one member through three kinds of DWG filer and reads each stream into a new member.
// Being at the end of the stream afterwards matters as much as the values: it shows that the
// reader takes exactly what the writer put out, without which everything filed after the member
// would be read from the wrong place.
TEST(BuildingServiceMember, RoundTripsThroughFileCopyAndUndoFilers) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler}) {
        ZkDbDwgFiler filer(type, &db);
        ASSERT_EQ(member->dwgOutFields(&filer), Zkad::eOk);
        // The filer keeps a single position for writing and reading, so it has to go back to the
        // start before the read.
        filer.rewind();
        TevbDbBuildingServiceMember back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk) << type;
        EXPECT_TRUE(filer.atEnd()) << type;
        expectThreeDomains(*back.getImpForRead(), style);
        expectDwgOnlyFields(*back.getImpForRead());
        EXPECT_EQ(back.objectVersion(), 45);
    }
}

TEST(BuildingServiceMember, DxfCarriesComponentsStyleAndPartDataButNotFlagOrRecords) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(member->dxfOutFields(&dxf), Zkad::eOk);
    // The member's levels in order, and the components' groups in theirs.
    std::vector<std::string> markers;
    // Collects the group codes of the first component only. The counter rises at each 102 group
    // naming the component class and drops to 0 at a closing brace; codes are taken while it
    // stands at 1, so once a second class marker has raised it to 2 the following codes are passed
    // over.
    std::vector<int> componentGroups;
    int component = 0; // which component's groups are being read
    for (const ZkDbDxfItem& item : dxf.items()) {
        if (item.groupCode == 100) markers.push_back(item.text);
        if (item.groupCode == 102) {
            component += item.text == "TevbConnectionComponentMember" ? 1 : 0;
            if (item.text == "}") component = 0;
        } else if (component == 1) {
            componentGroups.push_back(item.groupCode);
        }
    }
    // The components write 100 groups too, and these land in the same list. That is why the
    // database class's own marker is looked for at the back and not at a fixed position.
    ASSERT_GE(markers.size(), 5u);
    EXPECT_EQ(markers[1], "TevImpLayoutTool");
    EXPECT_EQ(markers[2], "TevbImpBuildingServiceMember");
    EXPECT_EQ(markers[3], "TevbPartCatalogData");
    EXPECT_EQ(markers.back(), "TevbDbBuildingServiceMember");
    // The order is part of the format: a reader that takes groups in sequence would misplace the
    // values if two codes were swapped.
    EXPECT_EQ(componentGroups,
              (std::vector<int>{100, 170, 1, 342, 341, 10, 90, 91, 92, 93, 94, 95, 63, 96}));

    TevbDbBuildingServiceMember back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_TRUE(dxf.atEndOfObject());
    expectThreeDomains(*back.getImpForRead(), style);
    // The source member has both the flag and the 601 record, so their absence here comes from the
    // DXF route and not from the data.
    EXPECT_FALSE(back.isFlagSet());
    double v = 0;
    EXPECT_EQ(back.getMaxSize(601, 1, v), Zkad::eNoMaxSizeRecord);

    // The copy filer above is accepted, while a file filer given to the implementation is turned
    // down with a status.
    ZkDbDxfFiler file(ZkDb::kFileFiler, &db);
    EXPECT_EQ(member->getImpForRead()->dxfOutFields(&file), Zkad::eNotImplementedYet);
}

// A hand-made implementation stream of a version: the layout data, the version word, no
// components, the style, then what the version carries.
void writeMemberStream(ZkDbDwgFiler& f, int16_t version, const ZkDbObjectId& style) {
    // The layout data comes first in each version. The point (1, 2, 3) serves as a mark: it is
    // expected back even from a stream whose version is then refused.
    f.writePoint3d(ZkGePoint3d(1, 2, 3));
    f.writeDouble(0.0);
    f.writeScale3d(ZkGeScale3d(1, 1, 1));
    f.writeVector3d(ZkGeVector3d(0, 0, 1));
    f.writeInt32(0);
    f.writeInt16(version);
    // Only versions 20 to 29 carry this extra value. A reader that failed to skip it in the
    // version 25 stream would take the component count and the style from the wrong position.
    if (version >= 20 && version <= 29) f.writeBoolean(false);
    f.writeInt32(0);
    f.writeHardPointerId(style);
    // Part data starts with version 33, so of the versions tried 25 and 30 go without it, and 44
    // and later have it.
    if (version > 32) {
        TevbPartCatalogData data;
        data.setPartType(9);
        tevDwgOutEmbedded(&f, data);
    }
    if (version > 44) {
        // From version 45 on: the flag, the number of records, then one record as code 602, index
        // 2 and value 7.5.
        f.writeBool(true);
        f.writeInt32(1);
        f.writeUInt16(602);
        f.writeInt16(2);
        f.writeDouble(7.5);
    }
}

// Versions 44 and 45 sit on either side of the step at which the flag and the records were added
// to the stream, and 46 is one above the current version. An older stream must be read to its
// exact end, with defaults for what it does not carry.
TEST(BuildingServiceMember, HandMadeStreamsOfVersions25And30And44And46) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    struct Case {
        int16_t version;
        Zkad::ErrorStatus want;
        int32_t partType; // 0: none read
        bool records;
    };
    const Case cases[] = {{25, Zkad::eOk, 0, false},
                          {30, Zkad::eOk, 0, false},
                          {44, Zkad::eOk, 9, false},
                          {45, Zkad::eOk, 9, true},
                          {46, Zkad::eMakeMeProxy, 0, false}};
    for (const Case& k : cases) {
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        writeMemberStream(f, k.version, style);
        f.rewind();
        TevbImpBuildingServiceMember m;
        EXPECT_EQ(m.dwgInFields(&f), k.want) << k.version;
        EXPECT_EQ(m.location(), ZkGePoint3d(1, 2, 3));
        if (k.want != Zkad::eOk) {
            // Version 46 ends as a proxy: the location was read before the version word, the style
            // comes after it and must still be null.
            EXPECT_TRUE(m.getStyleId().isNull()) << "nothing read beyond the version";
            continue;
        }
        EXPECT_TRUE(f.atEnd()) << k.version;
        EXPECT_EQ(m.objectVersion(), k.version);
        EXPECT_EQ(m.getStyleId(), style);
        // For versions 25 and 30 the part data object still exists, with part type 0, so it can be
        // read without a null check.
        EXPECT_EQ(m.partCatalogData()->getPartType(), k.partType);
        EXPECT_EQ(m.isFlagSet(), k.records);
        EXPECT_EQ(m.maxSizeRecordCount(), k.records ? 1u : 0u);
    }
}

// An undo reads a member's fields over the live object while graph nodes refer to its components.
// The read must leave each node on the component with the same key, or the graph would keep
// pointers to components that are gone.
TEST(BuildingServiceMember, ReadingInPlaceKeepsGraphNodesOnTheComponentsOfTheSameKeys) {
    struct Links : TevbMemberConnectivity {
        // The previous connectivity is taken in the initializer, before the body installs this
        // object; the other way round the destructor would put back the object being destroyed.
        // Because the graph is declared before the database and the open member, it is destroyed
        // after them and is still installed while they go.
        Links() : previous_(&tevbMemberConnectivity()) { tevbSetMemberConnectivity(this); }
        ~Links() override { tevbSetMemberConnectivity(previous_); }
        TevbMemberConnectivity* previous_;
        // Links both ways: the map holds the node's component, and the component lists the node. A
        // null component only clears the map entry's pointer.
        void setNodeComponent(TevbRgNode* node, TevbConnectionComponentMember* c) override {
            links[node] = c;
            if (c) c->addNode(node);
        }
        std::map<TevbRgNode*, TevbConnectionComponentMember*> links;
    } graph;
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    int storage[2] = {};
    // The nodes are mere addresses used as identities. Nothing in this test reads through them, so
    // they must not be given to code that does.
    auto* node0 = reinterpret_cast<TevbRgNode*>(&storage[0]);
    auto* node1 = reinterpret_cast<TevbRgNode*>(&storage[1]);
    graph.setNodeComponent(node0, member->getConnectionComponent(1));
    graph.setNodeComponent(node1, member->getConnectionComponent(2));
    ZkDbDwgFiler undo(ZkDb::kUndoFiler, &db);
    ASSERT_EQ(member->dwgOutFields(&undo), Zkad::eOk);
    // The undo stream was written before this change, so it holds one record while the member now
    // has two. Reading it back has to bring the count down to one again.
    member->setMaxSize(603, 1, 1.0);
    undo.rewind();
    ASSERT_EQ(member->dwgInFields(&undo), Zkad::eOk);
    // The expected component is fetched anew after the read, so the check holds whether the read
    // kept the component object or made another one and moved the node to it.
    EXPECT_EQ(graph.links[node0], member->getConnectionComponent(1));
    EXPECT_EQ(graph.links[node1], member->getConnectionComponent(2));
    std::vector<TevbRgNode*> nodes;
    member->getConnectionComponent(1)->getNodes(nodes);
    EXPECT_EQ(nodes, (std::vector<TevbRgNode*>{node0}));
    // The read replaced the records rather than adding to them.
    EXPECT_EQ(member->getImpForRead()->maxSizeRecordCount(), 1u);
}

// Keys identify components across removals, so a new key is derived from the largest one in use
// and not from the count.
TEST(BuildingServiceMember, ANewComponentKeyIsOneMoreThanTheLargestInUse) {
    TevbImpBuildingServiceMember m;
    EXPECT_EQ(m.getNextComponentKey(), 1);
    std::vector<TevbConnectionComponentMember*> made;
    for (int i = 0; i < 3; ++i) {
        auto* c = new TevbConnectionComponentMember;
        c->setKey(m.getNextComponentKey());
        ASSERT_EQ(m.addConnectionComponent(c), Zkad::eOk);
        made.push_back(c);
    }
    EXPECT_EQ(m.getNextComponentKey(), 4); // the count + 1 while nothing was removed
    ASSERT_EQ(m.removeConnectionComponent(made[0]), Zkad::eOk);
    EXPECT_EQ(m.getConnectionComponentCount(), 2);
    // With key 1 removed, keys 2 and 3 remain. The count plus one would give 3, which is taken;
    // the largest key plus one gives 4.
    const int32_t key = m.getNextComponentKey();
    EXPECT_EQ(key, 4);
    auto* c = new TevbConnectionComponentMember;
    c->setKey(key);
    EXPECT_EQ(m.addConnectionComponent(c), Zkad::eOk);
    EXPECT_EQ(m.getConnectionComponentCount(), 3);

    // A refused component remains the caller's, which is what allows this one to live on the
    // stack.
    TevbConnectionComponentMember duplicate;
    duplicate.setKey(2);
    EXPECT_EQ(m.addConnectionComponent(&duplicate), Zkad::eDuplicateKey);
    EXPECT_EQ(m.addConnectionComponent(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(m.removeConnectionComponent(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(m.findConnectionComponentByKey(2), made[1]);
}

// Follows a sync through three states: from nothing, repeated without a change, and after one
// connector was swapped for another. Three connectors and one bound curve make four components,
// with the connectors' components first.
TEST(BuildingServiceMember, SyncMakesOneComponentPerConnectorAndOneBoundAndLinksThem) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    LineMember* imp = nullptr;
    const ZkDbObjectId id = append(db, lineMember(imp));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    ASSERT_EQ(member->syncConnectionComponents(style, 2), Zkad::eOk);
    ASSERT_EQ(member->getConnectionComponentCount(), 4);
    for (int32_t i = 0; i < 3; ++i) {
        const TevbConnectionComponentMember* c = member->getConnectionComponent(i);
        EXPECT_EQ(c->getKey(), i + 1);
        EXPECT_EQ(c->getConnectorIndex(), i + 1);
        EXPECT_EQ(c->getStyleId(), style);
        EXPECT_EQ(c->getDomain(), 2);
        EXPECT_FALSE(c->isBoundToGeometry());
    }
    const TevbConnectionComponentMember* bound = member->getConnectionComponent(3);
    EXPECT_TRUE(bound->isBoundToGeometry());
    EXPECT_EQ(bound->getKey(), 4);
    // The component of the line belongs to no single connector, so its index is -1 and its key, 4,
    // follows those of the three connectors.
    EXPECT_EQ(bound->getConnectorIndex(), -1);
    // Connectors 1 and 2 lie at the line's ends, 3 off it.
    std::vector<int32_t> keys;
    bound->getInternalConnections(keys);
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 2}));
    // The link is held on both sides and is expressed in keys: component 1 names key 4, just as
    // the line's component names keys 1 and 2.
    EXPECT_TRUE(member->getConnectionComponent(0)->isInternallyConnectedTo(4));
    EXPECT_FALSE(member->getConnectionComponent(2)->isInternallyConnectedTo(4));
    // A second sync with nothing changed must find the existing components and add none.
    ASSERT_EQ(member->syncConnectionComponents(style, 2), Zkad::eOk);
    EXPECT_EQ(member->getConnectionComponentCount(), 4);

    // A connector that goes takes its component with it; the next new key stays above all.
    imp->removeConnector(1);
    // Connector 1's component goes and connector 5 gets one, so the count stays 4. The new key is
    // 5 because the line's component still holds 4; that it equals the connector's number is a
    // coincidence.
    imp->addConnector(5, ZkGePoint3d(1, 0, 0));
    ASSERT_EQ(member->syncConnectionComponents(style, 2), Zkad::eOk);
    ASSERT_EQ(member->getConnectionComponentCount(), 4);
    EXPECT_EQ(member->findConnectionComponent(1), nullptr);
    ASSERT_NE(member->findConnectionComponent(5), nullptr);
    EXPECT_EQ(member->findConnectionComponent(5)->getKey(), 5);
    ZkDbExtents box;
    // The pointer was taken before the last two syncs, so the line's component must have been kept
    // and not made anew.
    ASSERT_EQ(bound->getGeomExtents(box), Zkad::eOk);
    EXPECT_EQ(box.minPoint, ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(box.maxPoint, ZkGePoint3d(4, 0, 0));
}

// The connector queries change nothing: a member open for read, as it is while it draws,
// answers them as one open for write does.
TEST(BuildingServiceMember, ConnectorQueriesAnswerOnAReadOpen) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    ASSERT_TRUE(member);
    std::vector<ZkDbObjectId> ids;
    // The member has three connectors, so layout index 5 lies outside the range and is reported as
    // such, without any need to open the member for write.
    EXPECT_EQ(member->getObjectsConnectedAtLayoutIndex(5, ids), Zkad::eInvalidIndex);
    ZkGePoint3d point;
    int32_t index = -1;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction, second;
    // Finding no connector is not an error: the status is eOk and the index of -1 carries the
    // answer.
    EXPECT_EQ(member->getNearestConnector(ZkGePoint3d::kOrigin, point, index, systemId, profileId,
                                          direction, second),
              Zkad::eOk);
    EXPECT_EQ(member->getNearestConnector(ZkGePoint3d::kOrigin, point, index, systemId, profileId,
                                          direction),
              Zkad::eOk);
    EXPECT_EQ(index, -1); // the member itself finds none
}

// Walks through the queries on a member that nothing is connected to, and separates three
// outcomes: an input that can never name a connector, a connector number the member lacks, and a
// valid question whose answer is empty.
TEST(BuildingServiceMember, SystemAndConnectorQueries) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db), system = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    EXPECT_EQ(member->setSystemId(ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(member->setStyleId(ZkDbObjectId()), Zkad::eNullObjectId);
    ASSERT_EQ(member->setSystemId(system), Zkad::eOk);
    EXPECT_EQ(member->getSystemId(), system);
    // Starts from a non-null id so that the null check below proves that a failed lookup clears
    // the output.
    ZkDbObjectId out = style;
    // Index 0 is refused as input, whereas 9 is a possible number that no connector here has; the
    // two statuses let a caller tell them apart.
    EXPECT_EQ(member->getSystemIdAt(0, out), Zkad::eInvalidInput);
    EXPECT_EQ(member->getSystemIdAt(9, out), Zkad::eKeyNotFound);
    EXPECT_TRUE(out.isNull());
    EXPECT_EQ(member->getSystemIdAt(2, out), Zkad::eOk);
    EXPECT_EQ(out, system);
    int32_t type = -1;
    EXPECT_EQ(member->getConnectionTypeAt(9, type), Zkad::eKeyNotFound);
    EXPECT_EQ(member->getConnectionTypeAt(1, type), Zkad::eOk);
    EXPECT_EQ(type, 0);
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(member->getObjectsConnectedAtIndex(0, ids), Zkad::eInvalidInput);
    EXPECT_EQ(member->getObjectsConnectedAtIndex(9, ids), Zkad::eKeyNotFound);
    EXPECT_EQ(member->getObjectsConnectedAtIndex(1, ids), Zkad::eOk);
    // The point is in drawing coordinates: location (10, 0, 0) plus connector 2's offset (1, 0,
    // 0).
    EXPECT_EQ(member->getObjectsConnectedAtPoint(ZkGePoint3d(11, 0, 0), ids), Zkad::eOk);
    EXPECT_EQ(member->getObjectsConnectedAtLayoutIndex(5, ids), Zkad::eInvalidIndex);
    EXPECT_TRUE(ids.empty()); // no graph yet: nothing is connected
    EXPECT_EQ(member->getObjectsConnectedAtComponent(nullptr, ids), Zkad::eNullObjectPointer);
    std::vector<std::string> names;
    EXPECT_EQ(member->getConnectorRuleSetNames(names), Zkad::eOk);
    EXPECT_TRUE(names.empty()); // no connector style opens yet
    EXPECT_FALSE(member->canConnectTo(nullptr, TevbDbDictRecord::desc(), "Standard"));
    EXPECT_FALSE(member->isConnectedTo(member.object(), "Standard"));
    std::vector<ZkGePoint3d> points;
    EXPECT_EQ(member->getEndPoints(points), Zkad::eNotApplicable);
    ZkGeVector3d dir;
    EXPECT_EQ(member->getConnectorProfile(1, out, dir), Zkad::eNotImplementedYet);
    EXPECT_TRUE(member->getConnectionComponent(0)->getProfileId().isNull());
    // Components are fetched by position from 0, so with three of them position 3 is past the end
    // and gives null.
    EXPECT_EQ(member->getConnectionComponent(3), nullptr);
    EXPECT_EQ(member->getPathCurve(), nullptr);
    ZkDbExtents box;
    ASSERT_EQ(member->getGeomExtents(box), Zkad::eOk);
    // The box spans the location and the connectors: x runs from 10 - 1 = 9 to 10 + 1 = 11, and y
    // from 0 to connector 3's offset of 1.
    EXPECT_EQ(box.minPoint, ZkGePoint3d(9, 0, 0));
    EXPECT_EQ(box.maxPoint, ZkGePoint3d(11, 1, 0));
    ASSERT_EQ(member->setConnectorStyleAndDomain(system, 5), Zkad::eOk);
    EXPECT_EQ(member->getConnectionComponent(2)->getDomain(), 5);
    ASSERT_EQ(member->removeAllConnectionComponents(), Zkad::eOk);
    EXPECT_EQ(member->getConnectionComponentCount(), 0);
    // The system is held by the components, so a member without components has none to report,
    // even though one was set earlier.
    EXPECT_TRUE(member->getSystemId().isNull());
}

// Tries both edges of the accepted codes, 600 and 606, with their neighbours 599 and 607, and an
// index of 0. The member counts as modified even when the record is refused.
TEST(BuildingServiceMember, MaxSizeRecordsFollowTheirCodesAndAlwaysMarkTheMember) {
    ZkDbDatabase db;
    const ZkDbObjectId id = append(db, new TevbDbBuildingServiceMember);
    struct Case {
        uint32_t code;
        int16_t index;
        Zkad::ErrorStatus want;
    };
    const Case cases[] = {{600, 1, Zkad::eOk},
                          {599, 1, Zkad::eInvalidInput},
                          {600, 0, Zkad::eInvalidInput},
                          {607, 3, Zkad::eInvalidInput},
                          {606, 3, Zkad::eOk}};
    for (const Case& k : cases) {
        // Marks left by the previous case would make the modified check pass by themselves, so
        // they are cleared before each open.
        db.clearModifiedMarks();
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
        EXPECT_EQ(m->setMaxSize(k.code, k.index, 2.5), k.want) << k.code;
        EXPECT_TRUE(m->isModified()) << k.code;
    }
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
    double v = 0;
    EXPECT_EQ(m->getMaxSize(600, 1, v), Zkad::eOk);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(m->getMaxSize(600, 2, v), Zkad::eNoMaxSizeRecord);
    // A lookup that finds nothing overwrites the output with -1, so callers must go by the status
    // and not expect their old value to survive.
    EXPECT_EQ(v, -1.0);
    EXPECT_EQ(m->setMaxSize(600, 1, 3.0), Zkad::eOk);
    // Setting 600/1 again replaced its value; the two records are 600/1 and 606/3.
    EXPECT_EQ(m->getImpForRead()->maxSizeRecordCount(), 2u);
    EXPECT_EQ(m->removeMaxSize(600, 1), Zkad::eOk);
    EXPECT_EQ(m->removeMaxSize(600, 1), Zkad::eInvalidInput);
    EXPECT_TRUE(m->setFlag(true));
    EXPECT_TRUE(m->isFlagSet());
    EXPECT_EQ(m->setPartCatalogData(nullptr), Zkad::eOk);
    EXPECT_EQ(m->getPartCatalogData(), nullptr);
    auto* data = new TevbPartCatalogData;
    EXPECT_EQ(m->setPartCatalogData(data), Zkad::eOk);
    // The member keeps the very object it was given, so the caller must not delete it afterwards.
    EXPECT_EQ(m->getPartCatalogData(), data);
}

// A copy replaces the target's contents and does not merge with them. The target starts with a
// 601/1 record of 9.0 and must end with the source's single 2.5.
TEST(BuildingServiceMember, CopyFromTakesEverythingAndRefusesOtherClasses) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    TevbImpBuildingServiceMember copy;
    copy.setMaxSize(601, 1, 9.0);
    ASSERT_EQ(copy.copyFrom(member->getImpForRead()), Zkad::eOk);
    expectThreeDomains(copy, style);
    expectDwgOnlyFields(copy);
    EXPECT_EQ(copy.maxSizeRecordCount(), 1u);
    // The components must be separate objects, since two members sharing them would change each
    // other.
    EXPECT_NE(copy.getConnectionComponent(0), member->getConnectionComponent(0));
    TevbImpDictRecord other;
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);
}

// Covers how a member judges its references: a missing style and a style of another class are both
// invalid, an audit can report or repair, and the referenced ids are listed in a fixed order.
TEST(BuildingServiceMember, ValidateAuditListAndReferences) {
    ZkDbDatabase db;
    const ZkDbObjectId record = addRecord(db);
    const ZkDbObjectId notARecord = append(db, new TevbDbBuildingServiceMember);
    const ZkDbObjectId id = append(db, new TevbDbBuildingServiceMember);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    EXPECT_EQ(member->validate(false), Zkad::eReferenceInvalid);
    member->setStyleId(record);
    EXPECT_EQ(member->validate(false), Zkad::eOk);
    EXPECT_EQ(member->validate(true), Zkad::eOk);
    member->setStyleId(notARecord);
    EXPECT_EQ(member->validate(true), Zkad::eReferenceInvalid);

    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    // Appending goes past the checks made by setMaxSize, which is the way to plant bad records.
    // The default-made one and the one with index -1 are bad; the middle one, 600/1, must survive
    // the repair.
    imp->appendMaxSizeRecord(std::make_unique<TevbImpBuildingServiceMember::MaxSizeInfo>());
    imp->appendMaxSizeRecord(
        std::make_unique<TevbImpBuildingServiceMember::MaxSizeInfo>(600, 1, 1.0));
    imp->appendMaxSizeRecord(
        std::make_unique<TevbImpBuildingServiceMember::MaxSizeInfo>(601, -1, 1.0));
    // Without the fixing argument the audit only counts: three errors are reported and all three
    // records are still there.
    TevAuditInfo look;
    EXPECT_EQ(member->audit(&look), Zkad::eOk);
    EXPECT_EQ(look.numErrors(), 3); // the style and two records
    EXPECT_EQ(imp->maxSizeRecordCount(), 3u);
    TevAuditInfo fix(true);
    EXPECT_EQ(member->audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numFixes(), 3);
    // The repair clears the invalid style to null and does not pick a replacement, then drops the
    // two bad records.
    EXPECT_TRUE(member->getStyleId().isNull());
    ASSERT_EQ(imp->maxSizeRecordCount(), 1u);
    EXPECT_EQ(imp->maxSizeRecordAt(0)->code, 600u);

    member->setStyleId(record);
    auto* c = new TevbConnectionComponentMember;
    c->setStyleId(notARecord);
    member->addConnectionComponent(c);
    TevReferenceCollector ids;
    member->collectReferences(ids);
    ASSERT_GE(ids.size(), 3u);
    // The member's own style comes first, and its component's style follows.
    EXPECT_EQ(ids[0], record);
    EXPECT_EQ(ids[1], notARecord);
    // The listing is the layout tool's alone: neither the style, the connectors nor the
    // maximum-size records add a line.
    TevListWriter out, layoutTool;
    member->list(out);
    // The qualified call bypasses any override, so the comparison shows that the member adds
    // nothing to the inherited listing.
    member->getImpForRead()->TevImpLayoutTool::list(layoutTool);
    EXPECT_EQ(out.lines().front(), "Location: (0, 0, 0)");
    EXPECT_EQ(out.lines(), layoutTool.lines());
}

// Each step works on the result of the one before, so the expected numbers build up: connector 2
// goes from y = 11 to 12, and the location from z = 2 to 4.
TEST(BuildingServiceMember, LayoutToolPlacementMovesWithTransformsGripsAndStretch) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId id = append(db, threeDomainMember(style));
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    // A quarter turn about the z axis takes connector 2 from (11, 0, 0) to (0, 11, 0).
    ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d(0, 0, 1));
    ASSERT_EQ(member->transformBy(turn), Zkad::eOk);
    ZkGePoint3d p;
    ASSERT_EQ(member->getImpForRead()->getConnectorPoint(2, p), Zkad::eOk);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 11, 1e-9);
    // A mirroring is refused with a status, and the steps below still count from the turned
    // position.
    EXPECT_EQ(member->transformBy(ZkGeMatrix3d::mirroring(ZkGePoint3d(0, 0, 0))),
              Zkad::eTransformRefused);
    std::vector<ZkGePoint3d> grips;
    ASSERT_EQ(member->getGripPoints(grips), Zkad::eOk);
    // The location and the three connectors give four grips. Grip 2 moves connector 2, and 9 is
    // outside the list.
    EXPECT_EQ(grips.size(), 4u);
    ASSERT_EQ(member->moveGripPointsAt({2}, ZkGeVector3d(0, 1, 0), 0), Zkad::eOk);
    ASSERT_EQ(member->getImpForRead()->getConnectorPoint(2, p), Zkad::eOk);
    EXPECT_NEAR(p.y, 12, 1e-9);
    EXPECT_EQ(member->moveGripPointsAt({9}, ZkGeVector3d(0, 1, 0), 0), Zkad::eInvalidIndex);
    ASSERT_EQ(member->moveStretchPointsAt({0, 1, 2}, ZkGeVector3d(0, 0, 2)), Zkad::eOk);
    EXPECT_NEAR(member->getImpForRead()->location().z, 2, 1e-9);
    ASSERT_EQ(member->convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_NEAR(member->getImpForRead()->location().z, 4, 1e-9);
    // The components' directions follow the scale as they are.
    EXPECT_NEAR(member->getConnectionComponent(2)->getDirection().length(), 2.0, 1e-12);
}

// Saves a whole drawing and reads it into another database. Ids belong to one database, so each id
// has to be translated before it can be used on the reopened side, the style included.
TEST(BuildingServiceMember, ADrawingOfMembersSavesAndReopensWithEveryComponent) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db);
    const ZkDbObjectId first = append(db, threeDomainMember(style));
    const ZkDbObjectId second = append(db, threeDomainMember(style));
    ReopenedDrawing reopened = saveAndReopen(db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    const ZkDbObjectId reopenedStyle = reopened.idOf(style);
    for (const ZkDbObjectId& id : {first, second}) {
        TevbDbBuildingServiceMember* member = nullptr;
        ASSERT_EQ(
            TevbDbBuildingServiceMember::openAndCast(member, reopened.idOf(id), ZkDb::kForRead),
            Zkad::eOk);
        expectThreeDomains(*member->getImpForRead(), reopenedStyle);
        expectDwgOnlyFields(*member->getImpForRead());
        EXPECT_EQ(member->validate(true), Zkad::eReferenceInvalid); // plain records as styles
        member->close();
    }
}

// Queues one member and one plain record in both pending sets, then ends deferral and checks that
// the member's plan cache was updated once and reset once, and that the sets are left empty.
TEST(BuildingServiceMember, AppliedPendingSetsUpdateAndResetPlanCaches) {
    TestDrawing drawing; // the working drawing for the test
    ZkDbDatabase& db = drawing.db();
    LineMember* imp = nullptr;
    const ZkDbObjectId id = drawing.appendToModelSpace(lineMember(imp));
    const ZkDbObjectId record = drawing.add(new TevbDbDictRecord);
    TessalyServices* services = TessalyServices::instance();
    ASSERT_NE(services, nullptr);
    // The queue is shared by the whole process and may hold requests from earlier work, such as
    // appending the member above, so it is emptied before the part under test.
    tevbRegenerationRequests().clear();
    services->setCurrentDatabase(&db);
    const TevObjectPath path(id);
    services->addPendingObject(path);
    services->addPendingObject(TevObjectPath(record)); // not a member: skipped
    ASSERT_EQ(services->addPendingPaths({path, TevObjectPath(record)}), Zkad::eOk);
    services->setDeferredUpdates(false, true);
    ASSERT_EQ(imp->updates.size(), 1u);
    EXPECT_EQ(imp->updates[0], path);
    EXPECT_EQ(imp->lastView, ZkGeVector3d(0, 0, 1));
    EXPECT_EQ(imp->resets, 1);
    // A single request, for the member alone: being in both sets does not queue it twice, and the
    // record causes none.
    EXPECT_EQ(tevbRegenerationRequests(), (std::vector<ZkDbObjectId>{id}));
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&db);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->pendingObjects.empty());
    EXPECT_TRUE(data->pendingPaths.empty());
    // The services object outlives this test, so it must let go of the database before the drawing
    // is destroyed at the end of the scope.
    services->setCurrentDatabase(nullptr);
}

} // namespace

} // namespace member_member_test
