/*
 * Checks demand-factor styles and circuits: reading old and new streams, typed properties,
 * creation that fails without traces, link identity, and the merging of duplicate circuits and
 * voltage definitions. The merge tests share one path: circuits are made, connectors of a member
 * are pointed at them through dynamic properties, the merge runs, and the connectors are read back
 * to see which circuit they name. The helpers close what they open, because a member still held
 * for write keeps the merge from repointing its connectors. CircuitTest supplies a drawing whose
 * circuit dictionary already exists, which creating a circuit requires.
 */
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/family/circuitproperties.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/registries.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace electrical_circuit_test {

namespace {

// The stream without its last `drop` items.
std::vector<uint8_t> withoutLastItems(const std::vector<uint8_t>& bytes, size_t drop) {
    // Each kept item is read and written again as its own kind, since the bytes alone do not show
    // here where an item ends.
    ZkDbDwgFiler in;
    EXPECT_EQ(in.setBytes(bytes), Zkad::eOk);
    std::vector<ZkDb::DwgItemType> kinds;
    ZkDbDwgFiler out;
    size_t total = dwgItemTexts(bytes).size();
    // Written as a sum because total - drop would wrap around for a drop larger than total; this
    // way such a call copies nothing.
    for (size_t i = 0; i + drop < total; ++i) {
        ZkDb::DwgItemType type;
        EXPECT_TRUE(in.peekItemType(&type));
        switch (type) {
        case ZkDb::kDwgInt16: { int16_t v; in.readInt16(&v); out.writeInt16(v); break; }
        case ZkDb::kDwgInt32: { int32_t v; in.readInt32(&v); out.writeInt32(v); break; }
        case ZkDb::kDwgUInt16: { uint16_t v; in.readUInt16(&v); out.writeUInt16(v); break; }
        case ZkDb::kDwgUInt32: { uint32_t v; in.readUInt32(&v); out.writeUInt32(v); break; }
        case ZkDb::kDwgBool: { bool v; in.readBool(&v); out.writeBool(v); break; }
        case ZkDb::kDwgBoolean: { bool v; in.readBoolean(&v); out.writeBoolean(v); break; }
        case ZkDb::kDwgDouble: { double v; in.readDouble(&v); out.writeDouble(v); break; }
        case ZkDb::kDwgString: { std::string v; in.readString(&v); out.writeString(v); break; }
        case ZkDb::kDwgHardPointerId: { ZkDbObjectId v; in.readHardPointerId(&v); out.writeHardPointerId(v); break; }
        case ZkDb::kDwgSoftPointerId: { ZkDbObjectId v; in.readSoftPointerId(&v); out.writeSoftPointerId(v); break; }
        case ZkDb::kDwgHardOwnershipId: { ZkDbObjectId v; in.readHardOwnershipId(&v); out.writeHardOwnershipId(v); break; }
        case ZkDb::kDwgSoftOwnershipId: { ZkDbObjectId v; in.readSoftOwnershipId(&v); out.writeSoftOwnershipId(v); break; }
        // An unlisted kind ends the copy with an empty stream, since the reader would otherwise
        // stay on the same item and the result would lack it without notice.
        default: ADD_FAILURE() << "item kind " << int(type); return {};
        }
    }
    return out.bytes();
}

// A member in model space with `connectors` connectors and a style that holds no property
// (so that its own properties count).
ZkDbObjectId addMember(ZkDbDatabase& db, int connectors) {
    auto* style = new TevbDbDictRecord;
    ZkDbObjectId styleId;
    EXPECT_EQ(db.addZkDbObject(styleId, style), Zkad::eOk);
    // Closed once it is in the database; the member needs just its id.
    style->close();
    auto* member = new TevbDbBuildingServiceMember;
    member->setStyleId(styleId);
    // Connectors are numbered from 1, with index and key equal, so a later
    // setConnectorCircuit(member, 3, id) addresses the third one.
    for (int n = 1; n <= connectors; ++n) {
        auto* c = new TevbConnectionComponentMember;
        c->setConnectorIndex(n);
        c->setKey(n);
        member->addConnectionComponent(c);
    }
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    EXPECT_EQ(space->appendZkDbEntity(id, member), Zkad::eOk);
    // Must be closed before the id is handed out, because the callers open the member again, for
    // write in setConnectorCircuit.
    member->close();
    return id;
}

// The member is open just for the length of the call, which leaves it free for a merge that
// follows. A failed ASSERT ends this helper, not the test that called it.
void setConnectorCircuit(const ZkDbObjectId& member, int n, const ZkDbObjectId& circuit) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> open(member, ZkDb::kForWrite);
    TevbDynamicProperties props(open.object());
    ASSERT_EQ(props.setObjectIdValue(kTevbCircuitProperty, n, circuit), Zkad::eOk);
}

// Opens the member anew on each call, so the answer is what is stored after a merge and not a
// value kept from before.
ZkDbObjectId connectorCircuit(const ZkDbObjectId& member, int n) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> open(member, ZkDb::kForRead);
    TevbDynamicProperties props(open.object());
    ZkDbObjectId id;
    EXPECT_EQ(props.getObjectIdValue(kTevbCircuitProperty, n, id), Zkad::eOk);
    return id;
}

// A drawing with a circuit dictionary.
class CircuitTest : public ::testing::Test {
protected:
    // Runs before each test body, because tevbCreateCircuit answers eInvalidInput for a drawing
    // that has no circuit dictionary.
    void SetUp() override { TevbDictCircuit(drawing.get()).dictionaryId(true); }

    // The defaults give a local circuit, with state 0. A linked one needs a nonzero state,
    // together with the project and handle that identify its source. The circuit is closed on
    // return, so tests can open it in the mode they need.
    ZkDbObjectId circuit(const std::string& name, int state = 0, const std::string& project = "",
                         ZkDbHandle handle = 0) {
        ZkDbObjectId id;
        EXPECT_EQ(tevbCreateCircuit(name, "", ZkDbObjectId(), ZkDbObjectId(), 0, {}, id),
                  Zkad::eOk);
        ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForWrite);
        open->setState(state);
        open->setSecondText(project);
        open->setStoredHandle(handle);
        return id;
    }
    bool erased(const ZkDbObjectId& id) { return id.isErased(); }

    TestDrawing drawing;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Demand-factor styles

TEST(DemandFactorStyle, StartsAndResetsAtOneAndKeepsTheLastDxfFactor) {
    EXPECT_EQ(tevPersistentIdOf(TevbImpDemandFactorStyle::desc()), 10090);
    EXPECT_EQ(TevbDbDemandFactorStyle::desc()->dxfName(), "TEVB_DEMANDFACTOR_STYLE");
    ZkDbDatabase db;
    TevbImpDemandFactorStyle style;
    EXPECT_EQ(style.getFactor(), 1.0);
    style.setFactor(-3.5); // nothing bounds the factor
    EXPECT_EQ(style.getFactor(), -3.5);
    EXPECT_EQ(style.setDatabaseDefaults(&db), Zkad::eOk);
    EXPECT_EQ(style.getFactor(), 1.0);

    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    dxf.writeString(100, "TevImpDictRecord");
    dxf.writeString(100, "TevbImpDictRecord");
    dxf.writeString(100, "TevbImpDemandFactorStyle");
    // Two values in the same group: the second replaces the first, so 0.6 is kept and 0.8 is lost.
    dxf.writeDouble(140, 0.8);
    dxf.writeDouble(140, 0.6);
    ASSERT_EQ(style.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(style.getFactor(), 0.6);
}

TEST(DemandFactorStyle, TheDefaultIdNeedsTheDictionary) {
    TestDrawing drawing;
    // Asking for the default does not create the dictionary, so the id stays null until
    // dictionaryId(true) has made it. After that, repeated calls give the same id.
    EXPECT_TRUE(TevbDictDemandFactorStyle::getDefaultId(drawing.get()).isNull());
    TevbDictDemandFactorStyle(drawing.get()).dictionaryId(true);
    const ZkDbObjectId id = TevbDictDemandFactorStyle::getDefaultId(drawing.get());
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(TevbDictDemandFactorStyle::getDefaultId(drawing.get()), id);
}

// ---------------------------------------------------------------------------------------------
// Circuits

TEST(Circuit, AnOldCircuitReadsWithEmptyLinkFields) {
    EXPECT_EQ(tevPersistentIdOf(TevbImpCircuit::desc()), 10086);
    ZkDbDatabase db;
    TevbImpCircuit written;
    written.setFirstText("home run");
    written.setSystemType(102);
    std::vector<uint8_t> bytes;
    {
        ZkDbDwgFiler dwg(ZkDb::kCopyFiler, &db);
        ASSERT_EQ(written.dwgOutFields(&dwg), Zkad::eOk);
        bytes = dwg.bytes();
    }
    const std::vector<std::string> items = dwgItemTexts(bytes);
    size_t panel = 0;
    // rfind with position 0 tests for a prefix. The loop stops at the first soft pointer, and the
    // item just before it is the version number that gets replaced below.
    while (panel < items.size() && items[panel].rfind("SoftPointerId", 0) != 0)
        ++panel;
    // Without a match panel would equal the item count, and panel - 1 would name some unrelated
    // last item.
    ASSERT_LT(panel, items.size());
    // Version 39: the second, third, handle and state items are not there.
    bytes = withoutLastItems(withInt16Item(bytes, panel - 1, 39), 4);
    TevbImpCircuit read;
    // Old values are planted so that the read can show whether it resets fields the stream does
    // not hold.
    read.setSecondText("stale");
    read.setState(3);
    ZkDbDwgFiler in(ZkDb::kFileFiler, &db);
    ASSERT_EQ(in.setBytes(bytes), Zkad::eOk);
    ASSERT_EQ(read.dwgInFields(&in), Zkad::eOk);
    // Shows that the reader took exactly the items present and did not reach for the four that
    // were cut off.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read.getFirstText(), "home run");
    EXPECT_EQ(read.getSystemType(), 102);
    EXPECT_EQ(read.getSecondText(), "stale"); // left as it was: defaults on a new circuit
    // The same bytes read into a new circuit give empty link fields, because these keep the values
    // a new object starts with.
    TevbImpCircuit fresh;
    ZkDbDwgFiler again(ZkDb::kFileFiler, &db);
    ASSERT_EQ(again.setBytes(bytes), Zkad::eOk);
    ASSERT_EQ(fresh.dwgInFields(&again), Zkad::eOk);
    EXPECT_EQ(fresh.getSecondText(), "");
    EXPECT_EQ(fresh.getThirdText(), "");
    EXPECT_EQ(fresh.getStoredHandle(), 0u);
    EXPECT_EQ(fresh.getState(), 0);
}

TEST(Circuit, LinkFieldsRoundTripThroughDxf) {
    ZkDbDatabase db;
    TevbImpCircuit circuit;
    circuit.setSecondText("Project");
    circuit.setThirdText("LP-1");
    circuit.setStoredHandle(0x1A2Bu);
    circuit.setState(4);
    // A typed property travels along too, so the round trip covers the property record as well as
    // the plain fields.
    circuit.setRealProperty(681, 20.0);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(circuit.dxfOutFields(&dxf), Zkad::eOk);
    TevbImpCircuit back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(back.getSecondText(), "Project");
    EXPECT_EQ(back.getThirdText(), "LP-1");
    EXPECT_EQ(back.getStoredHandle(), 0x1A2Bu);
    EXPECT_EQ(back.getState(), 4);
    double value = 0;
    EXPECT_EQ(back.getRealProperty(681, value), Zkad::eOk);
    EXPECT_EQ(value, 20.0);
    // The same circuit that a copy filer accepts is refused by a DXF file filer.
    ZkDbDxfFiler file(ZkDb::kFileFiler, &db);
    EXPECT_EQ(circuit.dxfOutFields(&file), Zkad::eNotImplementedYet);
}

TEST(Circuit, PropertiesAnswerAbsentAndWrongTypeAndAlwaysHoldARecord) {
    TevbImpCircuit circuit;
    double real = 0;
    int32_t integer = 0;
    std::string text;
    ZkDbObjectId id;
    // The two failures differ: eKeyNotFound while no field has this id, and eInvalidInput below,
    // once the field exists but holds an integer.
    EXPECT_EQ(circuit.getRealProperty(681, real), Zkad::eKeyNotFound);
    EXPECT_EQ(circuit.setIntegerProperty(681, 7), Zkad::eOk);
    EXPECT_EQ(circuit.getRealProperty(681, real), Zkad::eInvalidInput);
    EXPECT_EQ(circuit.getIntegerProperty(681, integer), Zkad::eOk);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(circuit.setIntegerProperty(681, 9), Zkad::eOk); // the field is reused
    EXPECT_EQ(circuit.partCatalogData()->getFieldCount(), 1);
    EXPECT_EQ(circuit.setTextProperty(953, "1F"), Zkad::eOk);
    EXPECT_EQ(circuit.getTextProperty(953, text), Zkad::eOk);
    EXPECT_EQ(text, "1F");
    EXPECT_EQ(circuit.getObjectIdProperty(953, id), Zkad::eInvalidInput);
    // A null record is refused and the present one stays, still with its two fields, 681 and 953.
    EXPECT_EQ(circuit.setPartCatalogData(nullptr), Zkad::eNullObjectId);
    ASSERT_NE(circuit.partCatalogData(), nullptr);
    EXPECT_EQ(circuit.partCatalogData()->getFieldCount(), 2);
}

TEST_F(CircuitTest, CreationLeavesNothingBehindOnFailure) {
    std::vector<TevbCircuitPropertyValue> values = {
        TevbCircuitPropertyValue(680, int32_t(1)), TevbCircuitPropertyValue(681, 20.0),
        TevbCircuitPropertyValue(954, std::string("secondary"))};
    ZkDbObjectId id;
    ASSERT_EQ(tevbCreateCircuit("1", "text", ZkDbObjectId(), ZkDbObjectId(), 102, values, id),
              Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForRead);
        EXPECT_EQ(open->getCircuitName(), "1");
        EXPECT_EQ(open->getSystemType(), 102);
        double real = 0;
        EXPECT_EQ(open->getRealProperty(681, real), Zkad::eOk);
        EXPECT_EQ(real, 20.0);
    }
    // Taken after the first circuit was made, so the later comparison shows that the failed
    // creation added no entry and removed none.
    std::vector<ZkDbObjectId> before;
    tevbListCircuitIds(drawing.get(), before);
    TevbCircuitPropertyValue odd;
    odd.propertyId = 700;
    odd.valueType = 3;
    // Placed behind the three values that were accepted above, so that good values alone do not
    // save the call.
    values.push_back(odd);
    // Starts as a valid id, so the null seen afterwards must have been set by the failing call.
    ZkDbObjectId failed = id;
    EXPECT_EQ(tevbCreateCircuit("2", "", ZkDbObjectId(), ZkDbObjectId(), 0, values, failed),
              Zkad::eInvalidInput);
    EXPECT_TRUE(failed.isNull());
    std::vector<ZkDbObjectId> after;
    tevbListCircuitIds(drawing.get(), after);
    EXPECT_EQ(after, before);

    TestDrawing bare; // no circuit dictionary
    EXPECT_EQ(tevbCreateCircuit("3", "", ZkDbObjectId(), ZkDbObjectId(), 0, {}, failed),
              Zkad::eInvalidInput);
    // Without a dictionary the listing itself reports false, which differs from an empty list in a
    // drawing that has one.
    EXPECT_FALSE(tevbListCircuitIds(bare.get(), after = {}));
}

TEST_F(CircuitTest, APanelOutsideModelSpaceIsNoPanel) {
    const ZkDbObjectId inModel = drawing.appendToModelSpace(new TevbDbPanel);
    const ZkDbObjectId member = addMember(drawing.db(), 0);
    auto* elsewhere = new TevbDbPanel;
    const ZkDbObjectId block = drawing.addBlock("B");
    const ZkDbObjectId inBlock = drawing.appendToBlock(block, elsewhere);
    const ZkDbObjectId id = circuit("1");
    ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForWrite);
    open->setPanelId(inModel);
    EXPECT_EQ(open->getPanelId(), inModel);
    // This one is a real panel, but it lies in block B, so getPanelId answers null for it.
    open->setPanelId(inBlock);
    EXPECT_TRUE(open->getPanelId().isNull());
    open->setPanelId(member); // in model space, but no panel
    EXPECT_TRUE(open->getPanelId().isNull());
}

TEST_F(CircuitTest, LocalCircuitsAreNeverTheSameAndLinkedOnesCompareTheirIdentity) {
    const ZkDbObjectId a = circuit("1");
    const ZkDbObjectId b = circuit("1", 1, "Project", 0x20);
    // Differs from the circuit above in its own name and in the case of its project, while the
    // handle is equal.
    const ZkDbObjectId c = circuit("2", 1, "PROJECT", 0x20);
    ZkDbObjectPointer<TevbDbCircuit> ca(a, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbCircuit> cb(b, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbCircuit> cc(c, ZkDb::kForRead);
    // Even compared with itself a local circuit is not the same, since it has no link to compare.
    EXPECT_FALSE(ca->isSameCircuit("1", ca.object(), "1"));
    // Names 1 and 2 do not matter here, nor does Project against PROJECT. The merge is stricter: a
    // case table below keeps circuits apart when their project names differ in case.
    EXPECT_TRUE(cb->isSameCircuit("1", cc.object(), "2"));
    EXPECT_FALSE(ca->isSameCircuit("1", cb.object(), "1"));
    std::string panel, project;
    ZkDbHandle handle = 0;
    // For a local circuit the name passed in becomes the project and the circuit's own handle
    // becomes the handle, not the stored one, which is 0 here.
    EXPECT_TRUE(ca->getLinkIdentity("name", panel, project, handle));
    EXPECT_EQ(project, "name");
    EXPECT_EQ(handle, a.handle());
}

// ---------------------------------------------------------------------------------------------
// Merging

TEST_F(CircuitTest, TheReferrerQuerySeesAConnectorProperty) {
    const ZkDbObjectId id = circuit("1");
    const ZkDbObjectId member = addMember(drawing.db(), 2);
    // The reference sits in the property of one connector, and the query must still report the
    // member that holds it.
    setConnectorCircuit(member, 2, id);
    std::vector<ZkDbObjectId> referrers;
    ASSERT_EQ(zkdbFindReferringObjects(id, referrers), Zkad::eOk);
    EXPECT_NE(std::find(referrers.begin(), referrers.end(), member), referrers.end());
    EXPECT_EQ(zkdbFindReferringObjects(ZkDbObjectId(), referrers), Zkad::eNullObjectId);
}

TEST_F(CircuitTest, LinkedDuplicatesFoldIntoTheEarlierAndConnectorsFollow) {
    struct Case {
        const char* what;
        int firstState;
        const char* firstProject;
        int secondState;
        const char* secondProject;
        bool merges;
    };
    // The first row has states 1 and 3: the states may differ as long as both are nonzero. The
    // last row differs from a merging pair just by the 0 of its first circuit, which is enough to
    // keep both.
    const Case cases[] = {
        {"linked, equal project and handle", 1, "Project", 3, "Project", true},
        {"local circuits", 0, "", 0, "", false},
        {"project names differ in case", 1, "Project", 1, "PROJECT", false},
        {"one local", 0, "Project", 1, "Project", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new drawing for each row, so that circuits left by one case cannot merge with those of
        // the next.
        TestDrawing local;
        TevbDictCircuit(local.get()).dictionaryId(true);
        ZkDbObjectId first, second;
        ASSERT_EQ(tevbCreateCircuitIn(local.get(), "1", "", {}, {}, 0, {}, first), Zkad::eOk);
        ASSERT_EQ(tevbCreateCircuitIn(local.get(), "1", "", {}, {}, 0, {}, second), Zkad::eOk);
        for (auto [id, state, project] : {std::tuple(first, c.firstState, c.firstProject),
                                          std::tuple(second, c.secondState, c.secondProject)}) {
            ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForWrite);
            open->setState(state);
            open->setSecondText(project);
            // Both circuits get the same handle in each row, which leaves state and project to
            // decide the outcome.
            open->setStoredHandle(0x42);
        }
        const ZkDbObjectId member = addMember(local.db(), 3);
        // Connectors 1 and 3 name the later circuit and connector 2 names none, so the merge has
        // to repoint more than one connector and pass over a gap.
        setConnectorCircuit(member, 1, second);
        setConnectorCircuit(member, 3, second);
        tevbMergeDuplicateCircuits(local.get());
        EXPECT_EQ(second.isErased(), c.merges);
        EXPECT_FALSE(first.isErased());
        // If the second circuit is folded away, its connectors must name the first; otherwise they
        // keep what they had.
        const ZkDbObjectId expected = c.merges ? first : second;
        EXPECT_EQ(connectorCircuit(member, 1), expected);
        EXPECT_EQ(connectorCircuit(member, 3), expected);
    }
}

// Circuits of several links, interleaved with local ones: every later circuit of a link folds
// into the first of that link, however many there are and wherever they lie, and its connectors
// follow; the first of each link and the local circuits stay.
TEST_F(CircuitTest, EveryLaterCircuitOfALinkFoldsIntoTheFirstOfThatLink) {
    struct Made {
        const char* project;
        ZkDbHandle handle;
        int firstOfLink; // index of the circuit it folds into; -1 when it stays
    };
    // Traced by index: 2 and 6 fold into 0 (A, 1), 5 folds into 1 (B, 1), and 8 folds into 4 (A,
    // 2). Index 9 (B, 2) is alone in its link, and 3 and 7 are local, so these three stay. Project
    // or handle alone is therefore not enough for a match.
    const Made made[] = {
        {"A", 1, -1}, {"B", 1, -1}, {"A", 1, 0}, {"", 0, -1}, {"A", 2, -1},
        {"B", 1, 1},  {"A", 1, 0},  {"", 0, -1}, {"A", 2, 4}, {"B", 2, -1},
    };
    std::vector<ZkDbObjectId> ids;
    for (const Made& m : made)
        ids.push_back(m.project[0] ? circuit("1", 1, m.project, m.handle) : circuit("1"));
    // One connector for each circuit; connector i + 1 names circuit i, so the result can be read
    // back for each circuit on its own.
    const ZkDbObjectId member = addMember(drawing.db(), static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        setConnectorCircuit(member, static_cast<int32_t>(i) + 1, ids[i]);
    tevbMergeDuplicateCircuits(drawing.get());
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const bool folds = made[i].firstOfLink >= 0;
        EXPECT_EQ(erased(ids[i]), folds);
        // For example, connector 9 named circuit 8 and must now name circuit 4, the first of its
        // link, not circuit 0 of the other A link.
        EXPECT_EQ(connectorCircuit(member, static_cast<int32_t>(i) + 1),
                  folds ? ids[static_cast<size_t>(made[i].firstOfLink)] : ids[i]);
    }
}

TEST_F(CircuitTest, ADuplicateANonRepointedConnectorStillNamesSurvives) {
    const ZkDbObjectId first = circuit("1", 1, "Project", 0x42);
    const ZkDbObjectId second = circuit("1", 1, "Project", 0x42);
    const ZkDbObjectId member = addMember(drawing.db(), 1);
    setConnectorCircuit(member, 1, second);
    {
        // Held open for write elsewhere: the merge can neither read nor change it.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> busy(member, ZkDb::kForWrite);
        // Runs while busy still holds the member, so the connector cannot be repointed. Erasing
        // the duplicate now would leave the connector naming an erased circuit.
        tevbMergeDuplicateCircuits(drawing.get());
    }
    EXPECT_FALSE(second.isErased());
    // Read after the block has ended, because busy must release the member before it can be opened
    // again.
    EXPECT_EQ(connectorCircuit(member, 1), second);
    // Once the member is free, the next merge folds them.
    tevbMergeDuplicateCircuits(drawing.get());
    EXPECT_TRUE(second.isErased());
    EXPECT_EQ(connectorCircuit(member, 1), first);
}

TEST(VoltageDefinitionMerge, EqualDefinitionsLeaveTheEarliest) {
    TestDrawing drawing;
    TevbDictVoltageDefinition dict(drawing.get());
    // Phase count and second voltage are fixed, so the first voltage alone decides which
    // definitions are equal. The entry names differ and do not count.
    auto add = [&](const std::string& name, double v) {
        auto* def = new TevbDbVoltageDefinition;
        def->setPhaseCount(3);
        def->setVoltage(v);
        def->setSecondVoltage(120);
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        def->close();
        return id;
    };
    const ZkDbObjectId a = add("A", 208);
    // Off by 1e-9, which the merge takes as equal to 208, so B folds into A; the 480 of C is far
    // outside and stays.
    const ZkDbObjectId b = add("B", 208 + 1e-9);
    const ZkDbObjectId c = add("C", 480);
    tevbMergeDuplicateVoltageDefinitions(drawing.get());
    EXPECT_FALSE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_FALSE(c.isErased());
}

TEST_F(CircuitTest, APanelCopiedAsObjectsTakesItsCircuits) {
    const ZkDbObjectId panel = drawing.appendToModelSpace(new TevbDbPanel);
    const ZkDbObjectId fed = circuit("1");
    const ZkDbObjectId other = circuit("2");
    {
        // Opened in a block of its own so that the circuit is closed again before cloning, which
        // may have to change its panel.
        ZkDbObjectPointer<TevbDbCircuit> open(fed, ZkDb::kForWrite);
        open->setPanelId(panel);
    }
    // The order matters: kDcObjects moves the circuit to the new panel, so a kDcCopy run after it
    // would no longer find the original panel there.
    for (ZkDb::DeepCloneType context : {ZkDb::kDcCopy, ZkDb::kDcObjects}) {
        ZkDbIdMapping mapping;
        ASSERT_EQ(drawing.db().deepCloneObjects({panel}, drawing.db().modelSpaceId(), mapping,
                                                context),
                  Zkad::eOk);
        // The pair goes in with the source id as key, and compute() fills in the id of the clone.
        ZkDbIdPair pair(panel, ZkDbObjectId(), false);
        ASSERT_TRUE(mapping.compute(pair));
        ZkDbObjectPointer<TevbDbCircuit> open(fed, ZkDb::kForRead);
        if (context == ZkDb::kDcCopy)
            EXPECT_EQ(open->getPanelId(), panel);
        else
            EXPECT_EQ(open->getPanelId(), pair.value());
    }
    // This circuit never had a panel, and neither kind of clone may give it one.
    ZkDbObjectPointer<TevbDbCircuit> open(other, ZkDb::kForRead);
    EXPECT_TRUE(open->getPanelId().isNull());
}

// A power circuit made outside any drawing takes the default demand-factor style of the drawing
// its defaults are set for; with no drawing given it takes none.
TEST(Circuit, ACircuitInNoDrawingTakesTheDemandFactorStyleOfTheDrawingGiven) {
    TestDrawing d;
    ZkDbObjectId lighting;
    auto* style = new TevbDbDemandFactorStyle;
    // Adding an entry also brings the dictionary into being, without which getDefaultId below
    // would give a null id.
    ASSERT_EQ(TevbDictDemandFactorStyle(d.get()).add("Lighting", style, lighting), Zkad::eOk);
    style->close();
    const ZkDbObjectId standard = TevbDictDemandFactorStyle::getDefaultId(d.get());
    ASSERT_FALSE(standard.isNull());
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        // The circuit never enters a database, so the unique_ptr is its owner and deletes it after
        // each pass.
        auto circuit = std::make_unique<TevbDbCircuit>();
        // Set before the defaults are asked for, since they are applied to a circuit that is
        // already a power circuit.
        ASSERT_EQ(circuit->setSystemType(kTevbPowerSystemType), Zkad::eOk);
        ASSERT_EQ(tevSetDefaultsIfWritable(circuit.get(), given ? d.get() : nullptr), Zkad::eOk);
        ZkDbObjectId style;
        const Zkad::ErrorStatus es =
            circuit->getObjectIdProperty(kTevbDemandFactorStyleProperty, style);
        if (given) {
            ASSERT_EQ(es, Zkad::eOk);
            EXPECT_EQ(style, standard);
        } else {
            // Two outcomes count as having no style: the property is absent, or it is present with
            // a null id.
            EXPECT_TRUE(es != Zkad::eOk || style.isNull());
        }
    }
}

} // namespace electrical_circuit_test
