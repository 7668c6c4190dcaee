#include "../graph/graphfixture.h"
#include "hostopen.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/frame/app.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/lifecycle.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "zk/ge/line3d.h"
#include "support/filing.h"
#include "zk/db/symboltable.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/rules.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/app.h"
#include "tevbase/dbrecord.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/rx/event.h"
#include "tevresmgr/strings.h"
#include "zk/ui/output.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace frame_lifecycle_test {

namespace fs = std::filesystem;

namespace {

// Stands for the settings reading of a drawing written by another version: records the version
// as soon as the host reports the file read, before the after-open processing runs.
class StoredVersionSetter : public ZkRxEventReactor {
public:
    explicit StoredVersionSetter(int version) : version_(version) { zkrxEvent()->addReactor(this); }
    ~StoredVersionSetter() override { zkrxEvent()->removeReactor(this); }
    void dwgFileOpened(ZkDbDatabase* db, const std::string&) override {
        TessalyServices::instance()->getDatabaseData(db)->settings()->storedVersion = version_;
    }

private:
    int version_;
};

ZkDbObjectId addVoltage(ZkDbDatabase* db, const std::string& name) {
    TevbDictVoltageDefinition dict(db);
    auto* def = new TevbDbVoltageDefinition;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    def->close();
    return id;
}

std::vector<std::string> voltageNames(ZkDbDatabase* db) {
    return TevbDictVoltageDefinition(db).names();
}

} // namespace

class DrawingLifecycle : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        zkuiOutput()->clear();
        // One folder per test: ctest runs the tests side by side, and each removes its own.
        dir = fs::path(::testing::TempDir()) /
              (std::string("lifecycle_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        services->setCopyOperationActive(false);
        zkuiOutput()->clear();
        tevSetAppModeWord(0);
        other.reset();
        GraphDrawingTest::TearDown();
        fs::remove_all(dir);
    }

    // Saves the test drawing and opens it again the way the host opens a drawing: the file
    // notices, then the drawing becomes the working drawing and the modules hear so. toRead
    // opens it as for a command that only reads it.
    std::unique_ptr<ZkDbDatabase> saveAndOpen(bool toRead = false) {
        const std::string file = (dir / "drawing.zdw").string();
        EXPECT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
        return openAsTheHost(file, toRead);
    }

    fs::path dir;
    std::unique_ptr<ZkDbDatabase> other;
};

TEST_F(DrawingLifecycle, AnOpenedDrawingIsProcessedOnceWithTrackingOnAndEveryMemberJoined) {
    addPipe(0, 10);
    addPipe(10, 20);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 2u);
    StoredVersionSetter older(30);

    std::unique_ptr<ZkDbDatabase> opened = saveAndOpen();
    TevbDatabaseDataTessaly* d = data(opened.get());
    EXPECT_TRUE(d->openProcessed);
    EXPECT_TRUE(d->getMessageObject()->getGraphTracking());
    EXPECT_EQ(connectorEdges(opened.get()), before);
    EXPECT_EQ(d->getMemberIndex()->size(), 2u);
    EXPECT_FALSE(services->isOpeningDrawing());
    // The reactor processed the drawing; the working-drawing set-up did not again.
    EXPECT_EQ(zkuiOutput()->messages().size(), 1u);
    zkdbSetWorkingDatabase(db.get());
}

TEST_F(DrawingLifecycle, OlderAndNewerSettingsVersionsTellTheirMessage) {
    struct Case {
        int stored;
        bool settings;
        ZkUi::MessageKind kind;
        int stringId;
    } cases[] = {
        {30, false, ZkUi::kMessageDisplay, 427},
        {44, true, ZkUi::kMessageBox, 761},
        {9999, true, ZkUi::kMessageDisplay, 428},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        zkuiOutput()->clear();
        auto fresh = std::make_unique<ZkDbDatabase>();
        ZkDbObjectId settingsId;
        if (c.settings) TevbDbVarsTessaly::findId(settingsId, fresh.get(), true);
        data(fresh.get())->settings()->storedVersion = c.stored;
        // Only a drawing read from a file is asked about.
        ASSERT_NE(tevDbRecordOf(fresh.get()), nullptr);
        tevDbRecordOf(fresh.get())->setOpenState(kTevDbOpened);
        zkuiOutput()->pushAnswer(ZkUi::kAnswerNo);
        processOpenedDrawing(fresh.get());
        ASSERT_EQ(zkuiOutput()->messages().size(), 1u);
        EXPECT_EQ(zkuiOutput()->messages()[0].kind, c.kind);
        EXPECT_EQ(zkuiOutput()->messages()[0].text,
                  tevLoadString(tevbResourceModule(), c.stringId));
        EXPECT_TRUE(data(fresh.get())->openProcessed);
        services->setCurrentDatabase(nullptr);
    }
}

TEST_F(DrawingLifecycle, VersionsWithinFourAboveAndTheCurrentOneTellNothing) {
    for (int stored : {45, 46, 49}) {
        zkuiOutput()->clear();
        auto fresh = std::make_unique<ZkDbDatabase>();
        data(fresh.get())->settings()->storedVersion = stored;
        processOpenedDrawing(fresh.get());
        EXPECT_TRUE(zkuiOutput()->messages().empty()) << stored;
        services->setCurrentDatabase(nullptr);
    }
}

TEST_F(DrawingLifecycle, InCommandLineModeTheMessageIsPrinted) {
    tevSetAppModeWord(kTevAppModeCommandLine);
    showNonCurrentVersionMessage(db.get(), 30, 45);
    EXPECT_EQ(zkuiOutput()->commandLine(), tevLoadString(tevbResourceModule(), 762) + "\n");
    EXPECT_TRUE(zkuiOutput()->messages().empty());
}

TEST_F(DrawingLifecycle, InsertingADrawingKeepsItsConnectionsAndMarksTheCopiedDefinitions) {
    services->setCopyOperationActive(true);
    other = std::make_unique<ZkDbDatabase>();
    prepare(other.get());
    addVoltage(db.get(), "Main");
    addVoltage(db.get(), "*Done");
    addPipe(0, 10);
    addPipe(10, 20);

    ZkDbIdMapping mapping;
    ASSERT_EQ(other->insert(db.get(), mapping), Zkad::eOk);

    // The copies arrived marked; the source's names lose one leading "*" each, so a name
    // that carried one before the copy comes back without it.
    EXPECT_EQ(voltageNames(db.get()), (std::vector<std::string>{"Done", "Main"}));
    EXPECT_EQ(voltageNames(other.get()), (std::vector<std::string>{"*Done", "*Main"}));
    EXPECT_EQ(connectorEdges(other.get()).size(), 2u);
    EXPECT_EQ(data(other.get())->getMemberIndex()->size(), 2u);
    EXPECT_FALSE(services->isDeferringUpdates());
}

TEST_F(DrawingLifecycle, CopyingMembersIntoAnotherDrawingKeepsTheirConnectionInsideTheCopy) {
    services->setCopyOperationActive(true);
    other = std::make_unique<ZkDbDatabase>();
    prepare(other.get());
    addVoltage(db.get(), "Main");
    ZkDbObjectId first = addPipe(0, 10);
    ZkDbObjectId second = addPipe(10, 20);
    addPipe(30, 40); // not copied

    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects({first, second}, other->modelSpaceId(), mapping), Zkad::eOk);

    // The two copies are joined to each other in the target, and nothing else came along.
    EXPECT_EQ(connectorEdges(other.get()).size(), 2u);
    EXPECT_EQ(data(other.get())->getMemberIndex()->size(), 2u);
    // The source keeps its own network and its names unmarked.
    EXPECT_EQ(connectorEdges(db.get()).size(), 2u);
    EXPECT_EQ(voltageNames(db.get()), (std::vector<std::string>{"Main"}));
    EXPECT_FALSE(services->isDeferringUpdates());
}

TEST_F(DrawingLifecycle, MarkingSkipsEmptyAndMarkedNamesAndUnmarkingTakesOneLeadingStar) {
    services->setCopyOperationActive(true);
    addVoltage(db.get(), "A");
    addVoltage(db.get(), "*B");
    addVoltage(db.get(), "c*d");
    tevbApp()->markCopiedDefinitions(db.get(), db.get());
    EXPECT_EQ(voltageNames(db.get()), (std::vector<std::string>{"*A", "*B", "*c*d"}));
    tevbApp()->relinkCopiedMembers(db.get(), db.get(), {});
    EXPECT_EQ(voltageNames(db.get()), (std::vector<std::string>{"A", "B", "c*d"}));
    EXPECT_FALSE(data()->getMessageObject()->getGraphTracking());
    data()->getMessageObject()->setGraphTracking(true);
}

TEST_F(DrawingLifecycle, CopyIdsTakeTheSettingsOnceAndExcludeRemovesOnlyTheFirst) {
    std::vector<ZkDbObjectId> ids;
    tevbApp()->collectCopyIds(db.get(), nullptr, ids, false, false);
    EXPECT_TRUE(ids.empty());
    ZkDbObjectId voltage = addVoltage(db.get(), "Main");
    tevbApp()->collectCopyIds(db.get(), nullptr, ids, true, false);
    tevbApp()->collectCopyIds(db.get(), nullptr, ids, false, true);
    ZkDbObjectId settingsId;
    TevbDbVarsTessaly::findId(settingsId, db.get(), false);
    ASSERT_FALSE(settingsId.isNull());
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{settingsId, voltage, voltage}));

    ids = {settingsId, voltage, settingsId};
    tevbApp()->excludeSettingsId(db.get(), ids);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{voltage, settingsId}));
}

TEST_F(DrawingLifecycle, ACopyPairOfOneDrawingDoesNothing) {
    services->setCopyOperationActive(true);
    data()->getMessageObject()->setGraphTracking(false);
    tevbApp()->processCopyPair(db.get(), db.get());
    EXPECT_FALSE(data()->getMessageObject()->getGraphTracking());
    data()->getMessageObject()->setGraphTracking(true);
}

TEST_F(DrawingLifecycle, ElectricDefinitionsUpgradeTheElectricConnectorStyle) {
    ZkDbObjectId styleId;
    tevbDefaultElectricConnectorStyle(styleId, db.get());
    {
        TevbDbConnectorStyle* style = nullptr;
        ASSERT_EQ(TevbDbConnectorStyle::openAndCast(style, styleId, ZkDb::kForWrite), Zkad::eOk);
        style->addRule(TevDict::standardName(), new TevbRlSystem);
        style->removeRule(TevDict::standardName(), TevbRlSystemType::desc());
        style->close();
    }
    auto hasRule = [&](ZkRxClass* cls) {
        TevbDbConnectorStyle* style = nullptr;
        EXPECT_EQ(TevbDbConnectorStyle::openAndCast(style, styleId, ZkDb::kForRead), Zkad::eOk);
        int32_t index = -1;
        bool has = style->hasRule(TevDict::standardName(), cls, index);
        style->close();
        return has;
    };
    upgradeElectricalObjects(db.get());
    EXPECT_TRUE(hasRule(TevbRlSystem::desc())) << "no definition: the style is left alone";

    TevbDictElecSystemDef dict(db.get());
    ASSERT_FALSE(dict.getDefaultId().isNull());
    upgradeElectricalObjects(db.get());
    EXPECT_FALSE(hasRule(TevbRlSystem::desc()));
    EXPECT_TRUE(hasRule(TevbRlSystemType::desc()));
}

// The upgrade edits the style a drawing has; a drawing with electrical definitions but no electric
// connector style (one built and saved by this version) is opened without gaining one, nor the
// connector-style dictionary: the drawing opened is the drawing saved.
TEST_F(DrawingLifecycle, ElectricDefinitionsMakeNoElectricConnectorStyle) {
    TevbDictElecSystemDef dict(db.get());
    ASSERT_FALSE(dict.getDefaultId().isNull());
    ASSERT_FALSE(TevbDictConnectorStyle(db.get()).has("Electric Connector Style"));
    const bool hadDictionary = !TevbDictConnectorStyle(db.get()).dictionaryId().isNull();
    upgradeElectricalObjects(db.get());
    EXPECT_FALSE(TevbDictConnectorStyle(db.get()).has("Electric Connector Style"));
    EXPECT_EQ(!TevbDictConnectorStyle(db.get()).dictionaryId().isNull(), hadDictionary);
}

TEST_F(DrawingLifecycle, ASchematicSystemNameFindsItsDefinitionOrTheDefault) {
    TevbDictSchematicSystemDef dict(db.get());
    ZkDbObjectId standard = dict.getDefaultId();
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(resolveSchematicSystemId(db.get(), ""), standard);
    ZkDbObjectId made = resolveSchematicSystemId(db.get(), "Chilled");
    EXPECT_FALSE(made.isNull());
    EXPECT_NE(made, standard);
    EXPECT_EQ(resolveSchematicSystemId(db.get(), "Chilled"), made);
}

// After open, a schematic line without a system definition gets the one its system text
// names (made when missing), or the default one for an empty text; a set one is kept.
TEST_F(DrawingLifecycle, AfterOpenASchematicLineGetsTheSystemItsTextNames) {
    TevbDictSchematicSystemDef dict(db.get());
    const ZkDbObjectId standard = dict.getDefaultId();
    ASSERT_FALSE(standard.isNull());
    const ZkDbObjectId heating = resolveSchematicSystemId(db.get(), "Heating");
    struct Case {
        const char* text;
        ZkDbObjectId set;
        ZkDbObjectId id;
    } cases[] = {{"Chilled", {}, {}}, {"", {}, {}}, {"Chilled", heating, {}}};
    for (Case& c : cases) {
        auto* line = new TevbDbSchematic;
        // The system is kept on the connection points: the line needs its ends.
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        ASSERT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
        line->updateEndMarks();
        line->setSystemName(c.text);
        if (!c.set.isNull()) line->setSystemId(c.set);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(c.id, line), Zkad::eOk);
        line->close();
    }
    upgradeSchematicSystems(db.get());
    ZkDbObjectId chilled;
    ASSERT_EQ(dict.getAt("Chilled", chilled), Zkad::eOk);
    const ZkDbObjectId want[] = {chilled, standard, heating};
    for (size_t k = 0; k < 3; ++k) {
        ZkDbObjectPointer<TevbDbSchematic> line(cases[k].id, ZkDb::kForRead);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->getSystemId(), want[k]) << k;
    }
}

// Without the schematic system dictionary a symbol is not opened by the upgrade, so the
// default schematic connector style keeps its rules; with it, the style is brought up to date.
TEST_F(DrawingLifecycle, SymbolsAreUpgradedOnlyWhenTheSchematicSystemDictionaryExists) {
    TevbDictSchematicSystemDef dict(db.get());
    const ZkDbObjectId dictId = dict.dictionaryId();
    if (!dictId.isNull()) {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_TRUE(nod);
        ASSERT_EQ(nod->remove(dict.dictionaryName()), Zkad::eOk);
    }
    ASSERT_TRUE(dict.dictionaryId().isNull());
    ZkDbObjectId symbolId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* symbol = new TevbDbSchematicSymbol;
        ASSERT_EQ(space->appendZkDbEntity(symbolId, symbol), Zkad::eOk);
        symbol->close();
    }
    ZkDbObjectId styleId;
    tevbDefaultSchematicConnectorStyle(styleId, db.get());
    ASSERT_FALSE(styleId.isNull());
    {
        TevbDbConnectorStyle* style = nullptr;
        ASSERT_EQ(TevbDbConnectorStyle::openAndCast(style, styleId, ZkDb::kForWrite), Zkad::eOk);
        style->addRule(TevDict::standardName(), new TevbRlIntersectGeometry);
        style->close();
    }
    auto hasIntersect = [&] {
        TevbDbConnectorStyle* style = nullptr;
        EXPECT_EQ(TevbDbConnectorStyle::openAndCast(style, styleId, ZkDb::kForRead), Zkad::eOk);
        int32_t index = -1;
        const bool has =
            style->hasRule(TevDict::standardName(), TevbRlIntersectGeometry::desc(), index);
        style->close();
        return has;
    };
    ASSERT_TRUE(hasIntersect());
    upgradeSchematicSystems(db.get());
    EXPECT_TRUE(hasIntersect()) << "no dictionary: the symbol is not upgraded";

    ASSERT_FALSE(dict.dictionaryId(true).isNull());
    upgradeSchematicSystems(db.get());
    EXPECT_FALSE(hasIntersect());
}

// The upgrade pass takes a generic part of an older file out of its upgrade state, and the
// entity-to-member anchor holding it forgets that a mirroring recomputed its rotation; a
// current part's anchor keeps the flag.
TEST_F(DrawingLifecycle, TheUpgradePassClearsAnOlderPartsAnchorRotationFlag) {
    struct Case {
        const char* name;
        bool older;
        bool flagAfter;
    } cases[] = {{"older file", true, false}, {"current part", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* part = new TevbDbMvPart;
        if (c.older) {
            // Read back from a file with the generic part's version word at 44.
            TevbDbMvPart source;
            const std::vector<uint8_t> bytes = dwgBytes(source, ZkDb::kFileFiler);
            bool pending = false;
            for (size_t w : int16ItemsHolding(bytes, 45)) {
                auto* read = new TevbDbMvPart;
                if (readDwgBytes(*read, withInt16Item(bytes, w, 44), ZkDb::kFileFiler, db.get()) ==
                        Zkad::eOk &&
                    read->getImpForRead()->isUpgradePending()) {
                    delete part;
                    part = read;
                    pending = true;
                    break;
                }
                delete read;
            }
            ASSERT_TRUE(pending);
        }
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            ASSERT_EQ(space->appendZkDbEntity(id, part), Zkad::eOk);
        }
        ASSERT_EQ(part->setAnchor(new TevbDbAnchorEntToBSMember), Zkad::eOk);
        part->close();
        ZkDbObjectId anchorId;
        {
            ZkDbObjectPointer<TevbDbMvPart> open(id, ZkDb::kForRead);
            anchorId = open->getAnchorId();
        }
        ASSERT_FALSE(anchorId.isNull());
        {
            ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(anchorId, ZkDb::kForWrite);
            ASSERT_TRUE(anchor);
            anchor->getImpForWrite()->setFlagBit(kTevbAnchorRotationChanged, true);
        }
        tevbUpgradeMvPartObjects(db.get());
        ZkDbObjectPointer<TevbDbMvPart> open(id, ZkDb::kForRead);
        EXPECT_FALSE(open->getImpForRead()->isUpgradePending());
        ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(anchorId, ZkDb::kForRead);
        EXPECT_EQ(anchor->getImpForRead()->hasFlag(kTevbAnchorRotationChanged), c.flagAfter);
    }
}

namespace {

// The handles of the members the member index of a drawing finds in a box, in order.
std::vector<uint64_t> indexedIn(TevbDatabaseDataTessaly* d, const ZkGePoint3d& low,
                                const ZkGePoint3d& high) {
    std::vector<TevObjectPath> paths;
    d->getMemberIndex()->queryBox(low, high, paths);
    std::vector<uint64_t> handles;
    for (const TevObjectPath& path : paths)
        handles.push_back(path.leaf.handle());
    std::sort(handles.begin(), handles.end());
    return handles;
}

} // namespace

// A drawing opened to be read puts its members' registration off, with everything else of the
// open done (tracking on, the drawing processed, the opening mark cleared); the first question
// to the graph, an index or the message object, whoever asks it, registers them, and the
// answer is that of a plain open: the same connections, the same members in the index.
TEST_F(DrawingLifecycle, ADrawingOpenedToReadRegistersItsMembersAtTheFirstQuestion) {
    addPipe(0, 10);
    addPipe(10, 20);
    addPipe(30, 40);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 2u);
    struct Case {
        const char* asker;
        std::function<void(ZkDbDatabase*, TessalyServices*)> ask;
    } cases[] = {
        {"graph manager",
         [](ZkDbDatabase* d, TessalyServices* s) { s->getDatabaseData(d)->graphManager(); }},
        {"member index",
         [](ZkDbDatabase* d, TessalyServices* s) { s->getDatabaseData(d)->getMemberIndex(); }},
        {"foreign member index",
         [](ZkDbDatabase* d, TessalyServices* s) {
             s->getDatabaseData(d)->getForeignMemberIndex();
         }},
        {"message object",
         [](ZkDbDatabase* d, TessalyServices* s) { s->getDatabaseData(d)->getMessageObject(); }},
        {"database reactor",
         [](ZkDbDatabase* d, TessalyServices* s) { s->getDatabaseData(d)->getDatabaseReactor(); }},
        {"the lower folders' member indexes",
         [](ZkDbDatabase* d, TessalyServices*) {
             TevSpatialIndex* first = nullptr;
             TevSpatialIndex* second = nullptr;
             tevbFrameAccess().memberIndexes(d, first, second);
         }},
        {"the lower folders' graph manager",
         [](ZkDbDatabase* d, TessalyServices*) { tevbGraphManagerOf(d, false); }},
        {"an update of nested members",
         [](ZkDbDatabase* d, TessalyServices* s) { s->processMemberUpdates(d, 1); }},
    };
    std::unique_ptr<ZkDbDatabase> plain = saveAndOpen();
    const std::vector<uint64_t> plainFound =
        indexedIn(data(plain.get()), ZkGePoint3d(5, -1, -1), ZkGePoint3d(35, 1, 1));
    ASSERT_EQ(plainFound.size(), 3u);
    zkdbSetWorkingDatabase(db.get());
    plain.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asker);
        std::unique_ptr<ZkDbDatabase> opened = saveAndOpen(true);
        TevbDatabaseDataTessaly* d = data(opened.get());
        ASSERT_TRUE(d->graph()->isRegistrationDeferred());
        EXPECT_TRUE(d->openProcessed);
        EXPECT_TRUE(d->messageObjectForFlags()->getGraphTracking());
        EXPECT_FALSE(d->graphManagerForFlags()->getSuspendFlag());
        EXPECT_FALSE(services->isOpeningDrawing());
        EXPECT_EQ(d->graphManagerForFlags()
                      ->findCollection(TevbRgGraphManager::defaultCollectionName())
                      ->getMemberGraph()
                      ->getNodeCount(),
                  0);
        c.ask(opened.get(), services);
        EXPECT_FALSE(d->graph()->isRegistrationDeferred());
        EXPECT_EQ(connectorEdges(opened.get()), before);
        EXPECT_EQ(indexedIn(d, ZkGePoint3d(5, -1, -1), ZkGePoint3d(35, 1, 1)), plainFound);
        EXPECT_TRUE(d->getMessageObject()->getGraphTracking());
        zkdbSetWorkingDatabase(db.get());
    }
}

// A drawing opened to be read and then changed meets the change as one opened plainly: the
// members are registered before the change, whatever its kind (a member moved, a read open
// upgraded to write, a member appended, one erased), so that the connections and the member
// index after it, and after its undo, are those of the plain open.
TEST_F(DrawingLifecycle, ADrawingOpenedToReadAndThenEditedBehavesAsOneOpenedPlainly) {
    const uint64_t a = addPipe(0, 10).handle();
    const uint64_t b = addPipe(10, 20).handle();
    const uint64_t c = addPipe(30, 40).handle();
    struct Change {
        const char* name;
        std::function<void(ZkDbDatabase*)> make;
    } changes[] = {
        {"a member moved",
         [this, c](ZkDbDatabase* d) { moveTo(d->getObjectId(c), ZkGePoint3d(20, 0, 0)); }},
        {"a read open upgraded",
         [c](ZkDbDatabase* d) {
             ZkDbObjectPointer<TevbDbBuildingServiceMember> m(d->getObjectId(c), ZkDb::kForRead);
             ASSERT_TRUE(m);
             ASSERT_EQ(m->upgradeOpen(), Zkad::eOk);
             m->getImpForWrite()->setLocation(ZkGePoint3d(20, 0, 0));
         }},
        {"a member appended",
         [this](ZkDbDatabase* d) {
             styleId = d->namedObjectsDictionaryId();
             addMember({ZkGePoint3d(40, 0, 0), ZkGePoint3d(50, 0, 0)}, ZkGePoint3d::kOrigin,
                       d->modelSpaceId());
         }},
        {"a member erased", [this, b](ZkDbDatabase* d) { erase(d->getObjectId(b)); }},
    };
    const ZkDbObjectId styleOfTest = styleId;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        struct Seen {
            std::set<GraphEdge> edges, undone;
            std::vector<uint64_t> found, foundUndone;
        };
        Seen seen[2];
        std::set<GraphEdge> plainBefore;
        for (bool toRead : {false, true}) {
            std::unique_ptr<ZkDbDatabase> opened = saveAndOpen(toRead);
            TevbDatabaseDataTessaly* d = data(opened.get());
            EXPECT_EQ(d->graph()->isRegistrationDeferred(), toRead);
            // The test's members are of the base class, which the module does not hear of by
            // itself: subscribed as the fixture subscribes its drawing (a subscription is no
            // question to the graph).
            d->messageObjectForFlags()->subscribeClasses({TevbDbBuildingServiceMember::desc()});
            EXPECT_EQ(d->graph()->isRegistrationDeferred(), toRead);
            // Asked of the plain open only: the question would register the other's members.
            if (!toRead) plainBefore = connectorEdges(opened.get());
            opened->setUndoRecording(true);
            change.make(opened.get());
            styleId = styleOfTest;
            EXPECT_FALSE(d->graph()->isRegistrationDeferred());
            Seen& s = seen[toRead];
            s.edges = connectorEdges(opened.get());
            s.found = indexedIn(d, ZkGePoint3d(-1, -1, -1), ZkGePoint3d(60, 1, 1));
            ASSERT_EQ(opened->undo(), Zkad::eOk);
            s.undone = connectorEdges(opened.get());
            s.foundUndone = indexedIn(d, ZkGePoint3d(-1, -1, -1), ZkGePoint3d(60, 1, 1));
            zkdbSetWorkingDatabase(db.get());
        }
        EXPECT_EQ(seen[1].edges, seen[0].edges);
        EXPECT_EQ(seen[1].found, seen[0].found);
        EXPECT_EQ(seen[1].undone, seen[0].undone);
        EXPECT_EQ(seen[1].foundUndone, seen[0].foundUndone);
        EXPECT_NE(seen[0].edges, plainBefore) << "the change changes the graph";
        EXPECT_EQ(seen[0].foundUndone, (std::vector<uint64_t>{a, b, c}));
    }
}

} // namespace frame_lifecycle_test
