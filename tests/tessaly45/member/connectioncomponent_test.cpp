/*
 * Covers a single connector of a building service member: its setters, its DWG and DXF forms, its
 * audit, its extents and whether it may connect to another. The fill and expectFilled helpers
 * share one set of values, so a filing test writes with the first and checks with the second. The
 * writeStream helpers lay out DWG data by hand for versions and values that the current writer
 * would not give. FakeGraph replaces the process-wide connectivity service for as long as it
 * lives, and a test without one sees the service that is there by default. addMember returns its
 * member open for write, so the caller has to close it.
 */
#include "tessaly45/member/connectioncomponent.h"

#include "tessaly45/member/connectivity.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/member/member.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace member_connectioncomponent_test {

namespace {

// The graph as a test sets it up: neighbours per component, and the node links the member and
// its components ask for.
class FakeGraph : public TevbMemberConnectivity {
public:
    // The service in place is remembered in the initializer, before the body installs this one;
    // the other way round the fake would remember itself. Fakes must therefore be destroyed in the
    // reverse order of their making.
    FakeGraph() : previous_(&tevbMemberConnectivity()) { tevbSetMemberConnectivity(this); }
    ~FakeGraph() override { tevbSetMemberConnectivity(previous_); }
    TevbMemberConnectivity* previous_;

    // A null component clears the link and is recorded as such, so a test can see that a node was
    // let go. A real one is also told of the node, which keeps both sides in step.
    void setNodeComponent(TevbRgNode* node, TevbConnectionComponentMember* c) override {
        links[node] = c;
        if (c) c->addNode(node);
    }
    void getNeighbours(ZkDbDatabase*, const ZkDbObjectId&, const TevbConnectionComponentMember* c,
                       bool, std::vector<Neighbour>& out) const override {
        // Looks up by the component alone and ignores the database, the member id and the flag.
        // Without an entry the output is left as the caller passed it.
        auto it = neighbours.find(c);
        if (it != neighbours.end()) out = it->second;
    }
    bool styleMayConnect(const ZkDbObjectId&, const std::string&,
                         const TevbConnectionComponentMember&,
                         const TevbConnectionComponentMember&) const override {
        // One answer for each style and pair, so a refusal while this is true must come from the
        // component's own rules.
        return styleAnswer;
    }

    std::map<TevbRgNode*, TevbConnectionComponentMember*> links;
    // Keyed by the component's address; the order of the vector is the order in which the
    // component meets its neighbours.
    std::map<const TevbConnectionComponentMember*, std::vector<Neighbour>> neighbours;
    bool styleAnswer = true;
};

// Gives a node an identity and nothing more. The pointer leads to an int, so it may be compared
// and stored but not read through, and two nodes need two ints.
TevbRgNode* fakeNode(int& storage) {
    return reinterpret_cast<TevbRgNode*>(&storage);
}

// A component with every filed field set away from its default.
void fill(TevbConnectionComponentMember& c, const ZkDbObjectId& style, const ZkDbObjectId& system) {
    c.setName("Supply");
    c.setStyleId(style);
    c.setSystemId(system);
    c.addInternalConnection(2);
    c.addInternalConnection(3);
    // Given with length 3 on purpose: it is stored as (0, 1, 0), which expectFilled asks for.
    c.setDirection(ZkGeVector3d(0, 3, 0));
    c.setKey(7);
    c.setConnectorIndex(2);
    c.setDomain(4);
    c.setFlowDirection(1);
    c.setConnectionType(5);
    c.setEndPairing(2);
    c.setBoundToGeometry(true);
    c.setSystemType(100);
}

// The values are those of fill, written out again; a field added to one must be added to the
// other, or its filing goes untested.
void expectFilled(const TevbConnectionComponentMember& c, const ZkDbObjectId& style,
                  const ZkDbObjectId& system) {
    EXPECT_EQ(c.getName(), "Supply");
    EXPECT_EQ(c.getStyleId(), style);
    EXPECT_EQ(c.getSystemId(), system);
    std::vector<int32_t> keys;
    c.getInternalConnections(keys);
    EXPECT_EQ(keys, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(0, 1, 0));
    EXPECT_EQ(c.getKey(), 7);
    EXPECT_EQ(c.getConnectorIndex(), 2);
    EXPECT_EQ(c.getDomain(), 4);
    EXPECT_EQ(c.getFlowDirection(), 1);
    EXPECT_EQ(c.getConnectionType(), 5);
    EXPECT_EQ(c.getEndPairing(), 2);
    EXPECT_TRUE(c.isBoundToGeometry());
    EXPECT_EQ(c.getSystemType(), 100);
}

// The record opens but is neither a connector style, a system definition nor a member. That makes
// its id good enough for the filing tests and a finding for the audits.
ZkDbObjectId addRecord(ZkDbDatabase& db) {
    auto* record = new TevbDbDictRecord;
    ZkDbObjectId id;
    db.addZkDbObject(id, record);
    record->close();
    return id;
}

// A member in model space with connectors 1 at (1, 2, 3) and 2 at (5, 2, 3); left open for
// write.
TevbDbBuildingServiceMember* addMember(ZkDbDatabase& db, ZkDbObjectId& id) {
    auto* member = new TevbDbBuildingServiceMember;
    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    // The first argument is the number by which a component's connector index finds the point:
    // index 1 stands at (1, 2, 3).
    imp->addConnector(1, ZkGePoint3d(1, 2, 3));
    imp->addConnector(2, ZkGePoint3d(5, 2, 3));
    // The model space closes when this pointer goes out of scope, while the member itself stays
    // open for the caller.
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    space->appendZkDbEntity(id, member);
    return member;
}

TEST(ConnectionComponent, IsRegisteredAsAFiledClassWithItsPersistentId) {
    ZkRxClass* cls = TevbConnectionComponentMember::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->myParent(), TevConnectionComponent::desc());
    EXPECT_EQ(cls->proxyFlags(), 45);
    EXPECT_EQ(tevPersistentIdOf(cls), 10001);
    TevbConnectionComponentMember c;
    EXPECT_EQ(c.getFirstVersion(), 30);
    EXPECT_EQ(c.getCurrentVersion(), 45);
    // Other tests lean on these two defaults: -1 means no connector, and the x axis is what an
    // audit puts back for a bad direction.
    EXPECT_EQ(c.getConnectorIndex(), -1);
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(1, 0, 0));
}

TEST(ConnectionComponent, RoundTripsThroughFileCopyAndUndoFilers) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db), system = addRecord(db);
    TevbConnectionComponentMember c;
    fill(c, style, system);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler}) {
        ZkDbDwgFiler filer(type, &db);
        ASSERT_EQ(c.dwgOutFields(&filer), Zkad::eOk);
        // Reading goes on from where writing stopped, so without the rewind there would be nothing
        // to read.
        filer.rewind();
        TevbConnectionComponentMember back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk) << type;
        // The read must take exactly what the write gave; a field too many or too few would shift
        // whatever follows in a real file.
        EXPECT_TRUE(filer.atEnd()) << type;
        expectFilled(back, style, system);
        EXPECT_EQ(back.objectVersion(), 45);
    }
}

// A direction is made of unit length once; set again (as a save and an open do), a unit
// direction keeps its bits: normalising (1, 2, 0) / sqrt(5) again moved its last digits.
TEST(ConnectionComponent, AUnitDirectionSetAgainKeepsItsBits) {
    const ZkGeVector3d given[] = {{1, 2, 0}, {0.3, 0.4, 0.5}, {-7, 1e-3, 2}, {0, 3, 0}};
    for (const ZkGeVector3d& v : given) {
        TevbConnectionComponentMember c;
        ASSERT_EQ(c.setDirection(v), Zkad::eOk);
        const ZkGeVector3d once = c.getDirection();
        EXPECT_NEAR(once.length(), 1.0, 1e-15);
        c.setDirection(once);
        const ZkGeVector3d twice = c.getDirection();
        // The coordinates are compared bit for value with plain ==, since a comparison with a
        // tolerance would hide the very drift this test is about.
        EXPECT_TRUE(once.x == twice.x && once.y == twice.y && once.z == twice.z)
            << v.x << " " << v.y << " " << v.z;
    }
    // An infinite direction normalised to NaN; it is refused and the old one kept.
    TevbConnectionComponentMember c;
    // A direction other than the default comes first, so that keeping the old one can be told from
    // falling back to (1, 0, 0).
    ASSERT_EQ(c.setDirection({0, 1, 0}), Zkad::eOk);
    EXPECT_EQ(c.setDirection({std::numeric_limits<double>::infinity(), 0, 0}), Zkad::eInvalidInput);
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(0, 1, 0));
}

TEST(ConnectionComponent, DxfWritesTheGroupsInTheirOrderAndReadsThemBack) {
    ZkDbDatabase db;
    const ZkDbObjectId style = addRecord(db), system = addRecord(db);
    TevbConnectionComponentMember c;
    fill(c, style, system);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(c.dxfOutFields(&dxf), Zkad::eOk);
    std::vector<int> groups;
    for (const ZkDbDxfItem& item : dxf.items())
        groups.push_back(item.groupCode);
    // Group 61 stands twice because fill adds two internal connections; there is one such group
    // per key and no count before them.
    EXPECT_EQ(groups, (std::vector<int>{100, 170, 1, 342, 341, 61, 61, 10, 90, 91, 92, 93, 94, 95,
                                        63, 96}));
    EXPECT_EQ(dxf.items()[0].text, "TevbConnectionComponentMember");
    dxf.writeInt16(70, 1); // the next object's group
    TevbConnectionComponentMember back;
    back.addInternalConnection(9); // emptied by the read
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    expectFilled(back, style, system);
    ZkDbDxfItem next;
    ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
    // The read has to stop at the first group that is not its own and leave it in the filer, or
    // the next object would lose its first value.
    EXPECT_EQ(next.groupCode, 70);

    ZkDbDxfFiler bag(ZkDb::kBagFiler, &db);
    ASSERT_EQ(c.dxfOutFields(&bag), Zkad::eOk);
    EXPECT_EQ(bag.items()[1].groupCode, 1); // no group 170 for a bag filer
    ZkDbDxfFiler file(ZkDb::kFileFiler, &db);
    // A file filer is refused before anything is written, the subclass marker included, as the
    // empty item list shows.
    EXPECT_EQ(c.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());
}

TEST(ConnectionComponent, DxfKeysOfInternalConnectionsCarrySixteenBits) {
    TevbConnectionComponentMember c;
    c.addInternalConnection(1);
    // The key is 0x9c40, whose top bit is the sign in 16 bits, so it comes back as 40000 - 65536 =
    // -25536. Keys up to 32767 survive.
    c.addInternalConnection(40000);
    ZkDbDxfFiler dxf;
    ASSERT_EQ(c.dxfOutFields(&dxf), Zkad::eOk);
    TevbConnectionComponentMember back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    std::vector<int32_t> keys;
    back.getInternalConnections(keys);
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 40000 - 65536}));
}

TEST(ConnectionComponent, DxfVersionsAndMarkersFollowThePattern) {
    struct Case {
        bool marker;
        int version; // 0: no group 170
        Zkad::ErrorStatus want;
    };
    // A missing version group is accepted, 45 is the current version, and 46 is newer than the
    // class knows and asks for a proxy. Without the marker the read fails although the version is
    // good.
    const Case cases[] = {{true, 0, Zkad::eOk},
                          {true, 45, Zkad::eOk},
                          {true, 46, Zkad::eMakeMeProxy},
                          {false, 45, Zkad::eWrongSubclassMarker}};
    for (const Case& k : cases) {
        ZkDbDxfFiler dxf;
        if (k.marker) dxf.writeString(100, "TevbConnectionComponentMember");
        if (k.version) dxf.writeInt16(170, static_cast<int16_t>(k.version));
        dxf.writeString(1, "A");
        dxf.writeInt32(92, 3);
        TevbConnectionComponentMember c;
        EXPECT_EQ(c.dxfInFields(&dxf), k.want) << k.version;
        if (k.want == Zkad::eOk) {
            // Group 92 carries the domain. It is checked only where the read succeeded.
            EXPECT_EQ(c.getDomain(), 3);
        }
    }
    ZkDbDxfFiler file(ZkDb::kFileFiler);
    TevbConnectionComponentMember c;
    // Reading from a file filer ends in the marker error, not in the eNotImplementedYet that
    // writing to one gives; this one has no groups in it at all.
    EXPECT_EQ(c.dxfInFields(&file), Zkad::eWrongSubclassMarker);
}

// The fields a hand-made stream of a version carries, with the connections given.
void writeStream(ZkDbDwgFiler& f, int16_t version, const std::vector<ZkDbObjectId>& connected,
                 const std::vector<int32_t>& keys, uint32_t connectorIndex = 4294967295u) {
    f.writeInt16(version);
    // Streams of versions 20 to 29 have one more boolean right after the version; a reader that
    // did not skip it would take each later field from the wrong place.
    if (version >= 20 && version <= 29) f.writeBoolean(true);
    f.writeString("Return");
    f.writeHardPointerId(ZkDbObjectId());
    f.writeHardPointerId(ZkDbObjectId());
    f.writeInt32(1);
    f.writeInt32(4);
    f.writeVector3d(ZkGeVector3d(0, 0, 1));
    f.writeInt32(3);
    // Filed as unsigned: the default 4294967295 is 2^32 - 1, the bit pattern of -1, and reads back
    // as no connector.
    f.writeUInt32(connectorIndex);
    for (int32_t v : {6, 2, 1, 1})
        f.writeInt32(v);
    f.writeBool(false);
    // The system type and the connections came in after version 32, so a version 30 stream ends
    // before them and the fields keep 0 and no ids.
    if (version > 32) {
        f.writeInt32(100);
        // Ids and keys are two lists with a length each. They belong together by position, but a
        // stream can hold more of one than of the other.
        tevDwgOutIdList(&f, connected, TevIdKind::SoftPointer);
        tevDwgOutInt32List(&f, keys);
    }
}

void writeStream(ZkDbDwgFiler& f, int16_t version, const ZkDbObjectId& connectedId,
                 uint32_t connectorIndex = 4294967295u) {
    // Makes lists of one entry, with key 5. A null id is still an entry here and does not make the
    // list empty.
    writeStream(f, version, {connectedId}, {5}, connectorIndex);
}

TEST(ConnectionComponent, HandMadeStreamsOfVersions25And30And46) {
    ZkDbDatabase db;
    const ZkDbObjectId other = addRecord(db);
    struct Case {
        int16_t version;
        Zkad::ErrorStatus want;
        int32_t systemType;
    };
    // 25 has the extra boolean, 30 has neither that nor the connections, 45 has the full set, and
    // 46 must stop at the version number.
    for (const Case& k : {Case{25, Zkad::eOk, 0}, Case{30, Zkad::eOk, 0}, Case{45, Zkad::eOk, 100},
                          Case{46, Zkad::eMakeMeProxy, 0}}) {
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        writeStream(f, k.version, other);
        f.rewind();
        TevbConnectionComponentMember c;
        EXPECT_EQ(c.dwgInFields(&f), k.want) << k.version;
        if (k.want != Zkad::eOk) {
            EXPECT_EQ(c.getName(), "") << "nothing read beyond the version";
            continue;
        }
        EXPECT_TRUE(f.atEnd()) << k.version;
        // The object keeps the version its data was read in and is not raised to 45 by the read.
        EXPECT_EQ(c.objectVersion(), k.version);
        EXPECT_EQ(c.getName(), "Return");
        EXPECT_EQ(c.getKey(), 3);
        EXPECT_EQ(c.getConnectorIndex(), -1);
        EXPECT_EQ(c.getDomain(), 6);
        EXPECT_EQ(c.getSystemType(), k.systemType);
        std::vector<ZkDbObjectId> ids;
        c.getConnectedIds(ids);
        EXPECT_EQ(ids.size(), k.version > 32 ? 1u : 0u);
    }
}

// A connector index read from a file is bounded before anything counts with it: the smallest
// 32-bit integer, the largest and anything past the filed bound refuse the read, so a part's
// index - 1 never overflows; -1 ("none"), 0 and the bound itself read.
TEST(ConnectionComponent, AConnectorIndexOutOfRangeRefusesTheRead) {
    ZkDbDatabase db;
    struct Case {
        // The raw 32 bits as they stand in the stream; the sign appears only when they are read,
        // so 0xfffffffe is -2 and 0xffffffff is -1.
        uint32_t filed;
        Zkad::ErrorStatus want;
    };
    const Case cases[] = {
        {0x80000000u, Zkad::eFilerError},
        {0x7fffffffu, Zkad::eFilerError},
        {static_cast<uint32_t>(kTevMaxFiledIndex) + 1, Zkad::eFilerError},
        {0xfffffffeu, Zkad::eFilerError},
        {0xffffffffu, Zkad::eOk},
        {0u, Zkad::eOk},
        {static_cast<uint32_t>(kTevMaxFiledIndex), Zkad::eOk},
    };
    for (const Case& k : cases) {
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        // A version 45 stream that is sound but for the index, so the index alone decides whether
        // the read succeeds.
        writeStream(f, 45, ZkDbObjectId(), k.filed);
        f.rewind();
        TevbConnectionComponentMember c;
        EXPECT_EQ(c.dwgInFields(&f), k.want) << k.filed;
        if (k.want == Zkad::eOk)
            EXPECT_EQ(c.getConnectorIndex(), static_cast<int32_t>(k.filed));
        else
            EXPECT_EQ(c.getConnectorIndex(), -1) << "the field keeps what it held";
    }
    TevbConnectionComponentMember c;
    // The setter keeps the same lower limit as the read: -1 is the smallest index it takes, and a
    // refused value leaves the old one.
    EXPECT_EQ(c.setConnectorIndex(INT32_MIN), Zkad::eInvalidInput);
    EXPECT_EQ(c.setConnectorIndex(-2), Zkad::eInvalidInput);
    EXPECT_EQ(c.getConnectorIndex(), -1);
}

TEST(ConnectionComponent, OnlyFileFilersCarryTheGraphsConnections) {
    // Declared before the database and so destroyed after it: a component lets its nodes go
    // through the graph when it dies, and the graph must still be there.
    FakeGraph graph;
    ZkDbDatabase db;
    ZkDbObjectId memberId, otherId, thirdId;
    TevbDbBuildingServiceMember* member = addMember(db, memberId);
    member->close();
    addMember(db, otherId)->close();
    addMember(db, thirdId)->close();
    TevbConnectionComponentMember theirs, theirsToo, same;
    theirs.setKey(4);
    theirsToo.setKey(6);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> open(memberId, ZkDb::kForWrite);
    auto* c = new TevbConnectionComponentMember;
    c->setKey(1);
    ASSERT_EQ(open->addConnectionComponent(c), Zkad::eOk);
    int storage = 0;
    c->addNode(fakeNode(storage));
    // Successors in order: the member itself, another member twice, one without component,
    // a third member: only the first sight of each other member with a component counts.
    graph.neighbours[c] = {{memberId, &same},
                           {otherId, &theirs},
                           {otherId, &theirsToo},
                           {thirdId, nullptr},
                           {thirdId, &theirsToo}};

    ZkDbDwgFiler file(ZkDb::kFileFiler, &db);
    ASSERT_EQ(c->dwgOutFields(&file), Zkad::eOk);
    file.rewind();
    TevbConnectionComponentMember back;
    ASSERT_EQ(back.dwgInFields(&file), Zkad::eOk);
    std::vector<ZkDbObjectId> ids;
    std::vector<int32_t> keys;
    back.getConnectedIds(ids);
    back.getConnectedKeys(keys);
    // Traced: the member's own entry is passed over, otherId is taken with key 4 and its second
    // entry ignored. thirdId without a component does not count as seen, so its next entry is
    // taken with key 6.
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{otherId, thirdId}));
    EXPECT_EQ(keys, (std::vector<int32_t>{4, 6}));

    // Copy and undo data carry no connections and leave the stored ones alone.
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kUndoFiler}) {
        ZkDbDwgFiler copy(type, &db);
        ASSERT_EQ(c->dwgOutFields(&copy), Zkad::eOk);
        ZkDbDwgFiler bare(type, &db);
        TevbConnectionComponentMember plain;
        // Key 1 is the only filed field set on c, so a plain component with that key must give the
        // same bytes if the graph's connections are left out.
        plain.setKey(1);
        plain.dwgOutFields(&bare);
        EXPECT_EQ(copy.bytes(), bare.bytes()) << type;
        copy.rewind();
        ASSERT_EQ(back.dwgInFields(&copy), Zkad::eOk);
        ids.clear();
        back.getConnectedIds(ids);
        // The component read its two connections from the file data before; copy and undo data
        // have none to offer and must not empty the list.
        EXPECT_EQ(ids.size(), 2u) << type;
    }
    // A copy does not take the connections or the nodes.
    TevbConnectionComponentMember copied;
    ASSERT_EQ(copied.copyFrom(&back), Zkad::eOk);
    ids.clear();
    copied.getConnectedIds(ids);
    EXPECT_TRUE(ids.empty());
    std::vector<TevbRgNode*> nodes;
    copied.getNodes(nodes);
    EXPECT_TRUE(nodes.empty());
    // The member's implementation object is of another class, and copyFrom refuses it.
    EXPECT_EQ(copied.copyFrom(open->getImpForRead()), Zkad::eInvalidInput);
}

// The connections a file kept are audited: an id that names no member, and a key without its
// id, are reported; repairing drops them and keeps the good pair.
TEST(ConnectionComponent, TheFiledConnectionsAreAudited) {
    ZkDbDatabase db;
    ZkDbObjectId otherId, id;
    addMember(db, otherId)->close();
    const ZkDbObjectId notAMember = addRecord(db);
    TevbDbBuildingServiceMember* member = addMember(db, id);
    auto* c = new TevbConnectionComponentMember;
    {
        ZkDbDwgFiler f(ZkDb::kFileFiler, &db);
        // By position this is notAMember with 7, otherId with 8, and a 9 that has no id: two
        // findings and one good pair.
        writeStream(f, 45, {notAMember, otherId}, {7, 8, 9});
        f.rewind();
        ASSERT_EQ(c->dwgInFields(&f), Zkad::eOk);
    }
    member->addConnectionComponent(c);
    TevAuditInfo look;
    c->audit(&look);
    EXPECT_EQ(look.numErrors(), 2);
    std::vector<ZkDbObjectId> ids;
    c->getConnectedIds(ids);
    EXPECT_EQ(ids.size(), 2u) << "a look changes nothing";

    TevAuditInfo fix(true);
    c->audit(&fix);
    EXPECT_EQ(fix.numFixes(), 2);
    ids.clear();
    std::vector<int32_t> keys;
    c->getConnectedIds(ids);
    c->getConnectedKeys(keys);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{otherId}));
    // Dropping the first id must drop the 7 beside it. Otherwise otherId would move up and be
    // paired with the wrong key.
    EXPECT_EQ(keys, (std::vector<int32_t>{8}));
    TevAuditInfo again;
    c->audit(&again);
    EXPECT_EQ(again.numErrors(), 0);
    member->close();
}

TEST(ConnectionComponent, ExtentsAreTheCubeAboutTheOwnersConnectorPoint) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    TevbDbBuildingServiceMember* member = addMember(db, id);
    auto* c = new TevbConnectionComponentMember;
    c->setConnectorIndex(1);
    c->setKey(1);
    member->addConnectionComponent(c);
    ZkDbExtents box;
    ASSERT_EQ(c->getGeomExtents(box), Zkad::eOk);
    // Connector 1 is at (1, 2, 3) and the cube reaches 1 to each side, from (0, 1, 2) to (2, 3,
    // 4).
    EXPECT_EQ(box.minPoint, ZkGePoint3d(0, 1, 2));
    EXPECT_EQ(box.maxPoint, ZkGePoint3d(2, 3, 4));
    EXPECT_EQ(c->flags(), 0);
    c->setConnectorIndex(9); // no such connector: the position query fails
    c->getGeomExtents(box);
    // A failed position lookup is remembered as a flag on the component, which mayConnect later
    // takes into account.
    EXPECT_EQ(c->flags(), TevbConnectionComponentMember::kPositionFailed);
    member->close();

    TevbConnectionComponentMember alone; // no owner: the origin, flags untouched
    ASSERT_EQ(alone.getGeomExtents(box), Zkad::eOk);
    EXPECT_EQ(box.minPoint, ZkGePoint3d(-1, -1, -1));
    EXPECT_EQ(alone.flags(), 0);
    alone.setBoundToGeometry(true); // bound, no member, no curve: extents stay
    ASSERT_EQ(alone.getGeomExtents(box), Zkad::eOk);
    EXPECT_EQ(box.minPoint, ZkGePoint3d(-1, -1, -1));
    EXPECT_EQ(alone.getBoundCurveCount(), 0);
}

TEST(ConnectionComponent, MayConnectInsideAMemberOnlyThroughInternalConnections) {
    FakeGraph graph;
    ZkDbDatabase db;
    ZkDbObjectId id, otherId;
    TevbDbBuildingServiceMember* member = addMember(db, id);
    auto* a = new TevbConnectionComponentMember;
    auto* b = new TevbConnectionComponentMember;
    a->setKey(1);
    b->setKey(2);
    a->setConnectorIndex(1);
    b->setConnectorIndex(2);
    member->addConnectionComponent(a);
    member->addConnectionComponent(b);
    EXPECT_FALSE(a->mayConnect("Standard", b)); // the style would say yes
    a->addInternalConnection(2);
    // Key 2 is b's key, so a now accepts b. The two points lie 4 apart, so inside a member
    // closeness is not asked for.
    EXPECT_TRUE(a->mayConnect("Standard", b));
    // An internal connection runs one way: b does not list key 1, so it refuses a.
    EXPECT_FALSE(b->mayConnect("Standard", a));
    EXPECT_FALSE(a->mayConnect("", b));
    EXPECT_FALSE(a->mayConnect("Standard", nullptr));

    TevbDbBuildingServiceMember* other = addMember(db, otherId);
    auto* c = new TevbConnectionComponentMember;
    c->setKey(1);
    c->setConnectorIndex(1);
    other->addConnectionComponent(c);
    // Between two members the internal connections play no part: c has key 1, which a does not
    // list, and the style alone decides.
    EXPECT_TRUE(a->mayConnect("Standard", c)); // through the style
    graph.styleAnswer = false;
    EXPECT_FALSE(a->mayConnect("Standard", c));
    graph.styleAnswer = true;
    // The member has no connector 7, so the lookup in the next line fails and leaves its mark, and
    // the style's yes no longer helps.
    c->setConnectorIndex(7);
    c->getPosition(); // fails: a flagged component never connects
    EXPECT_FALSE(a->mayConnect("Standard", c));
    other->close();
    member->close();
}

TEST(ConnectionComponent, WithoutTheGraphNoStyleConnectsComponentsOfTwoMembers) {
    ZkDbDatabase db;
    ZkDbObjectId id, otherId;
    TevbDbBuildingServiceMember* member = addMember(db, id);
    TevbDbBuildingServiceMember* other = addMember(db, otherId);
    auto* a = new TevbConnectionComponentMember;
    auto* c = new TevbConnectionComponentMember;
    a->setConnectorIndex(1);
    c->setConnectorIndex(1);
    member->addConnectionComponent(a);
    other->addConnectionComponent(c);
    // No FakeGraph is installed here. The same question between two members was answered with yes
    // under the fake, so the no comes from the default service.
    EXPECT_FALSE(a->mayConnect("Standard", c));
    other->close();
    member->close();
}

TEST(ConnectionComponent, SettersMarkOnlyRealChanges) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    TevbDbBuildingServiceMember* member = addMember(db, id);
    auto* c = new TevbConnectionComponentMember;
    c->setName("Supply");
    member->addConnectionComponent(c);
    member->close();
    // Building the member has marked it as modified; the marks are cleared after it is closed so
    // that only the calls below can set them again.
    db.clearModifiedMarks();
    ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForWrite);
    TevbConnectionComponentMember* comp = open->getConnectionComponent(0);
    ASSERT_NE(comp, nullptr);
    // Names are compared without regard to case, so this is no change and the old spelling stays.
    EXPECT_EQ(comp->setName("SUPPLY"), Zkad::eOk);
    // Brought to unit length this is (1, 0, 0), the default the component already has, so nothing
    // changes.
    EXPECT_EQ(comp->setDirection(ZkGeVector3d(5, 0, 0)), Zkad::eOk);
    EXPECT_EQ(comp->setConnectorIndex(-1), Zkad::eOk);
    EXPECT_FALSE(open->isModified());
    EXPECT_EQ(comp->getName(), "Supply");
    const unsigned graphics = open->graphicsChangeCount();
    comp->setStyleId(addRecord(db));
    EXPECT_TRUE(open->isModified());
    // A new style changes how the member is drawn, so it counts as exactly one change of graphics
    // besides marking the member.
    EXPECT_EQ(open->graphicsChangeCount(), graphics + 1);
}

TEST(ConnectionComponent, ConvertUnitsMultipliesTheDirectionByTheScale) {
    TevbConnectionComponentMember c;
    c.setDirection(ZkGeVector3d(1, 1, 0));
    ASSERT_EQ(c.convertUnits(TevScaleData(2.0)), Zkad::eOk);
    // (1, 1, 0) is stored as about (0.707, 0.707, 0) and doubled to length 2. The conversion does
    // not bring the result back to unit length as setDirection does.
    EXPECT_NEAR(c.getDirection().length(), 2.0, 1e-12);
    EXPECT_NEAR(c.getDirection().x, 2 * std::sqrt(0.5), 1e-12);
    TevScaleData stretch;
    stretch.scale = ZkGeScale3d(3.0, 1.0, 1.0);
    ASSERT_EQ(c.convertUnits(stretch), Zkad::eOk);
    // The second scale works on the result of the first: x goes from about 1.414 to 4.243, while y
    // has the factor 1 and stays.
    EXPECT_NEAR(c.getDirection().x, 6 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(c.getDirection().y, 2 * std::sqrt(0.5), 1e-12);
}

TEST(ConnectionComponent, ValidateAuditAndReferences) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    TevbDbBuildingServiceMember* member = addMember(db, id);
    auto* c = new TevbConnectionComponentMember;
    member->addConnectionComponent(c);
    EXPECT_EQ(c->validate(false), Zkad::eReferenceInvalid); // no style
    const ZkDbObjectId notAStyle = addRecord(db);
    c->setStyleId(notAStyle);
    // Without the deep check a plain record is accepted as the style.
    EXPECT_EQ(c->validate(false), Zkad::eOk);
    // Deep: the style must be a connector style, which a plain record is not.
    EXPECT_EQ(c->validate(true), Zkad::eReferenceInvalid);
    c->setSystemId(notAStyle);

    TevAuditInfo look;
    // The audit goes on after a finding, so the style and the system are both reported, and the
    // status returned is that of the failed check.
    EXPECT_EQ(c->audit(&look), Zkad::eWrongObjectType); // the system-definition check
    EXPECT_EQ(look.numErrors(), 2);
    EXPECT_EQ(look.numFixes(), 0);
    ASSERT_EQ(look.reports().size(), 2u);
    // The reports name the member that owns the connector.
    EXPECT_EQ(look.reports()[0].objectId, id);
    EXPECT_FALSE(look.reports()[0].message.empty());
    EXPECT_EQ(c->getStyleId(), notAStyle);

    TevAuditInfo fix(true);
    c->audit(&fix);
    EXPECT_EQ(fix.numFixes(), 2);
    EXPECT_TRUE(c->getStyleId().isNull());
    EXPECT_TRUE(c->getSystemId().isNull());
    TevAuditInfo again;
    // Null ids pass the audit although validate asks for a style, so a repaired connector audits
    // clean but is not yet valid.
    EXPECT_EQ(c->audit(&again), Zkad::eOk);
    EXPECT_EQ(again.numErrors(), 0);

    c->setStyleId(notAStyle);
    TevReferenceCollector ids;
    c->collectReferences(ids);
    // The style comes first, then the system, and a null system is still listed.
    EXPECT_EQ(ids, (TevReferenceCollector{notAStyle, ZkDbObjectId()}));
    // A connector lists nothing of its own: its member's listing names none of them.
    TevListWriter out;
    c->list(out);
    EXPECT_TRUE(out.lines().empty());
    member->close();
}

TEST(ConnectionComponent, ADestroyedComponentLetsItsNodesGo) {
    FakeGraph graph;
    int a = 0, b = 0;
    {
        TevbConnectionComponentMember c;
        // Goes through the graph, which records the link and tells the component; the node added
        // below is known to the component alone.
        graph.setNodeComponent(fakeNode(a), &c);
        c.addNode(fakeNode(b));
        c.addNode(fakeNode(b)); // once only
        std::vector<TevbRgNode*> nodes;
        c.getNodes(nodes);
        // Nodes a and b; the second adding of b made no new entry.
        EXPECT_EQ(nodes.size(), 2u);
        EXPECT_TRUE(c.removeNode(fakeNode(b)));
        EXPECT_FALSE(c.removeNode(fakeNode(b)));
    }
    // The component is gone at this point. Its link was set to its address above, so a null here
    // can only come from its destructor telling the graph.
    EXPECT_EQ(graph.links[fakeNode(a)], nullptr);
}

} // namespace

} // namespace member_connectioncomponent_test
