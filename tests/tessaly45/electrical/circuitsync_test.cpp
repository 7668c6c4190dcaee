/*
 * Checks how the circuits of a project drawing are mirrored into the drawing that names it. The
 * fixture saves a project file with one circuit, sync() runs the synchronisation, and the tests
 * then look at the circuits' states, the number of objects and the printed messages. In these
 * tests state 0 is a local circuit, 1 a linked one that is current, 2 one whose project was not
 * read, 3 one gone from the project but still used, and 4 one whose values changed. The project is
 * read from its file, so a change to it must be saved before the next sync().
 */
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/electrical/circuitsync.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/panel.h"

#include "support/drawing.h"
#include "tessaly45/base/strings.h"
#include "tevresmgr/strings.h"
#include "tevbase/app.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace electrical_circuitsync_test {

namespace fs = std::filesystem;

namespace {

// A project drawing with one power circuit fed by a three-phase panel, saved beside the
// drawing under test, and the drawing naming it by a relative path.
class ProjectSyncTest : public ::testing::Test {
protected:
    // Files come first and settings after: makeProject() saves into the folder, so the folder must
    // exist by then, and the output is cleared last so that tests see only what the
    // synchronisation prints.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id make the folder unique, so tests running at the same time do
        // not share files; what an earlier run left under the same name is removed first.
        folder = fs::temp_directory_path() /
                 ("circuitsync-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        drawingPath = (folder / "Drawing.vdw").string();
        projectPath = (folder / "Project.vdw").string();
        makeProject();
        TevbDictCircuit(drawing.get()).dictionaryId(true);
        // The name is relative and is looked up beside the path that sync() passes. The drawing
        // itself need not be saved for that, and only one test saves it.
        tevbSetElectricalProjectDatabaseName(drawing.get(), "Project.vdw", false);
        zkuiOutput()->clear();
        tevSetAppModeWord(kTevAppModeCommandLine);
    }
    void TearDown() override {
        // The mode word outlives the fixture, so it is put back for the tests that follow.
        tevSetAppModeWord(0);
        fs::remove_all(folder);
    }

    // An ASSERT here returns from this helper only, but GoogleTest then skips the test body, so no
    // test runs on a half-built project.
    void makeProject() {
        project = std::make_unique<ZkDbDatabase>();
        TevbDictCircuit(project.get()).dictionaryId(true);
        auto* system = new TevbDbElecSystemDef;
        ZkDbObjectId systemId;
        ASSERT_EQ(TevbDictElecSystemDef(project.get()).add("Power", system, systemId), Zkad::eOk);
        system->close();
        auto* style = new TevbDbDemandFactorStyle;
        style->setFactor(0.8);
        ZkDbObjectId styleId;
        ASSERT_EQ(TevbDictDemandFactorStyle(project.get()).add("Eighty", style, styleId),
                  Zkad::eOk);
        style->close();
        auto* panel = new TevbDbPanel;
        panel->setPanelName("LP-1");
        panel->setThreePhase(1);
        ZkDbObjectId panelId;
        {
            // The scope closes model space before the circuit is made and the project is saved.
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(project->modelSpaceId(),
                                                          ZkDb::kForWrite);
            ASSERT_EQ(space->appendZkDbEntity(panelId, panel), Zkad::eOk);
            panel->close();
        }
        // The panel, system and style ids belong to the project database and mean nothing in the
        // drawing. The mirrored circuit is therefore checked against the names "LP-1", "Power" and
        // "Eighty".
        ASSERT_EQ(tevbCreateCircuitIn(project.get(), "1", "first", panelId, systemId, 102,
                                      {TevbCircuitPropertyValue(680, int32_t(1)),
                                       TevbCircuitPropertyValue(681, 20.0),
                                       TevbCircuitPropertyValue(683, styleId)},
                                      projectCircuit),
                  Zkad::eOk);
        saveProject();
    }
    // Writes the project as it is in memory over its file; until then sync() sees the old values.
    void saveProject() { ASSERT_EQ(zkdbSaveDrawingFile(project.get(), projectPath), Zkad::eOk); }

    std::vector<ZkDbObjectId> circuits() {
        std::vector<ZkDbObjectId> ids;
        tevbListCircuitIds(drawing.get(), ids);
        std::vector<ZkDbObjectId> standing;
        // Erased circuits are left out, so the counts in the tests speak of standing circuits
        // only.
        for (const ZkDbObjectId& id : ids)
            if (!id.isErased()) standing.push_back(id);
        return standing;
    }
    int stateOf(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForRead);
        // The -1 stands for a circuit that does not open and equals none of the states the tests
        // expect.
        return open.openStatus() == Zkad::eOk ? open->getState() : -1;
    }
    Zkad::ErrorStatus sync() {
        return tevbSyncCircuitsWithProjectDatabase(drawing.get(), drawingPath);
    }
    // A linked circuit of the project under test with a handle the project does not have.
    ZkDbObjectId staleCircuit(const std::string& project = "Project", ZkDbHandle handle = 0xFFFF) {
        // Looks like the result of an earlier synchronisation: state 1, the project's file name
        // without its extension, and a handle. As the project has no such handle, reading it must
        // lead to the circuit being erased or, if used, marked.
        ZkDbObjectId id;
        EXPECT_EQ(tevbCreateCircuitIn(drawing.get(), "old", "", {}, {}, 0, {}, id), Zkad::eOk);
        ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForWrite);
        open->setState(1);
        open->setSecondText(project);
        open->setStoredHandle(handle);
        return id;
    }
    // A circuit without a link: its state stays as created, which the tests expect to be 0 before
    // and after a synchronisation.
    ZkDbObjectId circuit(const std::string& name) {
        ZkDbObjectId id;
        EXPECT_EQ(tevbCreateCircuitIn(drawing.get(), name, "", {}, {}, 0, {}, id), Zkad::eOk);
        return id;
    }
    // A member in model space whose connector names the circuit.
    void nameByConnector(const ZkDbObjectId& circuit) {
        auto* style = new TevbDbDictRecord;
        ZkDbObjectId styleId;
        drawing.db().addZkDbObject(styleId, style);
        style->close();
        auto* member = new TevbDbBuildingServiceMember;
        member->setStyleId(styleId);
        auto* c = new TevbConnectionComponentMember;
        // The connector number must be the one used for the circuit property below, or the circuit
        // would not be named by this connector.
        c->setConnectorIndex(1);
        c->setKey(1);
        member->addConnectionComponent(c);
        const ZkDbObjectId id = drawing.appendToModelSpace(member);
        // The member is opened again by id once it is in model space, and the circuit is then
        // written as a value of connector 1.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForWrite);
        TevbDynamicProperties props(open.object());
        ASSERT_EQ(props.setObjectIdValue(kTevbCircuitProperty, 1, circuit), Zkad::eOk);
    }
    // Searches the command line for the fixed start of a message. The text is loaded under id + 1
    // and cut at its first %s, since what follows is filled in when printed: "Missing %s here" is
    // searched as "Missing ". A message must have text before its first %s, as an empty start
    // would be found in any output.
    bool printed(int id) {
        std::string text = tevLoadString(tevbResourceModule(), id + 1);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text = text.substr(0, at);
        return zkuiOutput()->commandLine().find(text) != std::string::npos;
    }

    fs::path folder;
    std::string drawingPath, projectPath;
    std::unique_ptr<ZkDbDatabase> project;
    // Id of the circuit in the project database. The drawing's copy has an id of its own and is
    // tied to this one by the stored handle.
    ZkDbObjectId projectCircuit;
    TestDrawing drawing;
};

} // namespace

TEST_F(ProjectSyncTest, AProjectBesideTheDrawingIsMirroredOnceAndForAll) {
    ASSERT_EQ(sync(), Zkad::eOk);
    const std::vector<ZkDbObjectId> linked = circuits();
    ASSERT_EQ(linked.size(), 1u);
    {
        ZkDbObjectPointer<TevbDbCircuit> open(linked[0], ZkDb::kForRead);
        EXPECT_EQ(open->getState(), 1);
        EXPECT_EQ(open->getCircuitName(), "1");
        EXPECT_EQ(open->getFirstText(), "first");
        EXPECT_EQ(open->getSecondText(), "Project");
        EXPECT_EQ(open->getThirdText(), "LP-1");
        // The handle is the lasting link to the project's circuit, and a later synchronisation
        // needs it to recognise the same one.
        EXPECT_EQ(open->getStoredHandle(), projectCircuit.handle());
        EXPECT_EQ(open->getSystemType(), 102);
        int32_t phases = 0;
        EXPECT_EQ(open->getIntegerProperty(952, phases), Zkad::eOk);
        // The project's circuit was given no property 952; the 3 agrees with its panel, which was
        // set to three-phase.
        EXPECT_EQ(phases, 3);
        ZkDbObjectId system, style, expected;
        system = open->getSystemDefinitionId();
        // Looking the name up in the drawing's own dictionary shows that the definition now exists
        // there and that the circuit names it, not the id from the project.
        ASSERT_EQ(TevbDictElecSystemDef(drawing.get()).getAt("Power", expected), Zkad::eOk);
        EXPECT_EQ(system, expected);
        ASSERT_EQ(open->getObjectIdProperty(683, style), Zkad::eOk);
        ASSERT_EQ(TevbDictDemandFactorStyle(drawing.get()).getAt("Eighty", expected), Zkad::eOk);
        EXPECT_EQ(style, expected);
    }
    EXPECT_EQ(zkuiOutput()->commandLine(), "");
    // A second run changes nothing and adds no record.
    const size_t objects = drawing.db().numObjects();
    ASSERT_EQ(sync(), Zkad::eOk);
    // An equal object count shows that the circuit, its system definition and its factor style
    // were all recognised and not added a second time.
    EXPECT_EQ(drawing.db().numObjects(), objects);
    EXPECT_EQ(stateOf(linked[0]), 1);
    EXPECT_EQ(zkuiOutput()->commandLine(), "");
}

TEST_F(ProjectSyncTest, AChangedValueMarksTheCircuitChanged) {
    ASSERT_EQ(sync(), Zkad::eOk);
    {
        // The rating goes from 20 to 30 in memory; the scope closes the circuit before the project
        // is saved.
        ZkDbObjectPointer<TevbDbCircuit> open(projectCircuit, ZkDb::kForWrite);
        open->setRealProperty(681, 30.0);
    }
    saveProject();
    ASSERT_EQ(sync(), Zkad::eOk);
    const std::vector<ZkDbObjectId> linked = circuits();
    ASSERT_EQ(linked.size(), 1u);
    // Still one circuit: the change was matched to the existing mirror by its link and turned its
    // state from 1 to 4.
    EXPECT_EQ(stateOf(linked[0]), 4);
    EXPECT_TRUE(printed(486));
}

TEST_F(ProjectSyncTest, ACircuitGoneFromTheProjectGoesWhenUnused) {
    const ZkDbObjectId unused = staleCircuit();
    // A handle of its own keeps this circuit distinct from the unused one, though the project has
    // neither.
    const ZkDbObjectId used = staleCircuit("Project", 0xFFFE);
    nameByConnector(used);
    const ZkDbObjectId local = circuit("local");
    ASSERT_EQ(sync(), Zkad::eOk);
    // Three outcomes of one run: the unused circuit is erased, the one named by a connector is
    // kept in state 3 so that the connector does not lose its circuit, and the local one is not
    // touched.
    EXPECT_TRUE(unused.isErased());
    EXPECT_FALSE(used.isErased());
    EXPECT_EQ(stateOf(used), 3);
    EXPECT_EQ(stateOf(local), 0);
    EXPECT_TRUE(printed(490));
}

TEST_F(ProjectSyncTest, PathsNotTrustedChangeNothing) {
    const fs::path elsewhere =
        fs::temp_directory_path() / ("circuitsync-elsewhere-" + std::to_string(getpid()));
    fs::create_directories(elsewhere);
    // A complete, readable project is put there, so a refusal can only be due to where the file
    // lies.
    ASSERT_EQ(zkdbSaveDrawingFile(project.get(), (elsewhere / "Project.vdw").string()),
              Zkad::eOk);
    // This circuit would be erased if one of the projects were read, as none has its handle, so it
    // shows whether a refused path was read after all.
    const ZkDbObjectId stale = staleCircuit();
    struct Case {
        const char* what;
        std::string setting;
    };
    // Both folders lie directly in the temporary directory, so one step up from the drawing's
    // folder and down again does reach the other project.
    const Case cases[] = {
        {"an absolute path outside the drawing's folder", (elsewhere / "Project.vdw").string()},
        {"a relative path leaving the drawing's folder",
         "../" + elsewhere.filename().string() + "/Project.vdw"},
        {"the drawing itself", "Drawing.vdw"},
    };
    // Saved so that the case naming the drawing itself refers to a file that exists.
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), drawingPath), Zkad::eOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkuiOutput()->clear();
        tevbSetElectricalProjectDatabaseName(drawing.get(), c.setting, false);
        const size_t objects = drawing.db().numObjects();
        ASSERT_EQ(sync(), Zkad::eOk);
        EXPECT_EQ(drawing.db().numObjects(), objects);
        // The state stays 1 here, unlike for a project that is missing or unreadable, where linked
        // circuits go to state 2.
        EXPECT_EQ(stateOf(stale), 1);
        EXPECT_TRUE(printed(488));
    }
    fs::remove_all(elsewhere);
}

TEST_F(ProjectSyncTest, AnUnreadableProjectErasesNothing) {
    {
        // The scope closes the stream, so the text is on disk before the synchronisation opens the
        // file.
        std::ofstream garbage(folder / "sub" / "Broken.vdw");
        garbage << "not a drawing";
    }
    tevbSetElectricalProjectDatabaseName(drawing.get(), "sub/Broken.vdw", false);
    // The circuit is linked to "Broken" to match the file named above. A file that cannot be read
    // says nothing about which circuits still exist, so the circuit must wait and not be erased.
    const ZkDbObjectId stale = staleCircuit("Broken");
    ASSERT_EQ(sync(), Zkad::eOk);
    EXPECT_FALSE(stale.isErased());
    EXPECT_EQ(stateOf(stale), 2);
    EXPECT_TRUE(printed(488));
}

// A project that is not where the drawing names it is a project not read: the circuits linked
// to it wait in state 2 (they were left marked as current), none is erased, and the message says
// which file was missing.
TEST_F(ProjectSyncTest, AProjectGoneFromItsPlaceLeavesItsCircuitsWaitingInStateTwo) {
    ASSERT_EQ(sync(), Zkad::eOk);
    const std::vector<ZkDbObjectId> linked = circuits();
    ASSERT_EQ(linked.size(), 1u);
    ASSERT_EQ(stateOf(linked[0]), 1) << "the project was read and its circuit mirrored";
    struct Case {
        const char* what;
        std::string setting;
    };
    const Case cases[] = {
        {"the project moved away", "Project.vdw"},
        {"a project named where there is none", "sub/Missing.vdw"},
    };
    // The file is renamed, not deleted: it still lies in the folder, but the synchronisation has
    // to go by the name alone.
    fs::rename(projectPath, folder / "Moved.vdw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The pass before left the circuit in state 2, so it is set back to 1; otherwise the
            // second case would pass without the synchronisation doing anything.
            ZkDbObjectPointer<TevbDbCircuit> open(linked[0], ZkDb::kForWrite);
            open->setState(1);
        }
        zkuiOutput()->clear();
        tevbSetElectricalProjectDatabaseName(drawing.get(), c.setting, false);
        const size_t objects = drawing.db().numObjects();
        ASSERT_EQ(sync(), Zkad::eOk);
        EXPECT_EQ(drawing.db().numObjects(), objects);
        EXPECT_FALSE(linked[0].isErased());
        EXPECT_EQ(stateOf(linked[0]), 2);
        EXPECT_TRUE(printed(488));
    }
}

// With no project to compare against, a linked circuit is kept even though nothing uses it, and
// only its state tells that it waits. The local circuit keeps state 0.
TEST_F(ProjectSyncTest, WithoutAProjectLinkedCircuitsWaitInStateTwo) {
    tevbSetElectricalProjectDatabaseName(drawing.get(), "", false);
    const ZkDbObjectId stale = staleCircuit();
    const ZkDbObjectId local = circuit("local");
    ASSERT_EQ(sync(), Zkad::eOk);
    EXPECT_FALSE(stale.isErased());
    EXPECT_EQ(stateOf(stale), 2);
    EXPECT_EQ(stateOf(local), 0);
}

namespace {

// Calls the synchronisation again from inside the drawing's notices.
class NestedSync : public ZkDbDatabaseReactor {
public:
    NestedSync(ZkDbDatabase* db, std::string path) : db_(db), path_(std::move(path)) {}
    // Runs while the outer synchronisation is adding its records, so each call from here is a
    // nested one. The object count is taken around that call alone, and one difference is enough
    // to leave unchanged false.
    void objectAppended(const ZkDbDatabase*, const ZkDbObject*) override {
        const size_t before = db_->numObjects();
        statuses.push_back(tevbSyncCircuitsWithProjectDatabase(db_, path_));
        unchanged = unchanged && db_->numObjects() == before;
    }
    std::vector<Zkad::ErrorStatus> statuses;
    bool unchanged = true;

private:
    ZkDbDatabase* db_;
    std::string path_;
};

} // namespace

TEST_F(ProjectSyncTest, ANestedCallAnswersZeroAndDoesNothing) {
    NestedSync nested(drawing.get(), drawingPath);
    drawing.db().addReactor(&nested);
    const Zkad::ErrorStatus es = sync();
    // The reactor lives on the stack and is removed before the first ASSERT, which could leave the
    // test early and let the drawing keep a pointer to it.
    drawing.db().removeReactor(&nested);
    ASSERT_EQ(es, Zkad::eOk);
    // Without at least one nested call the checks below would pass without testing anything.
    ASSERT_FALSE(nested.statuses.empty());
    for (Zkad::ErrorStatus status : nested.statuses)
        EXPECT_EQ(status, Zkad::eOk);
    EXPECT_TRUE(nested.unchanged);
    EXPECT_EQ(circuits().size(), 1u);
}

namespace {
// What the swap hook does: the project's name becomes a link to a private project elsewhere.
std::string gSwapFrom, gSwapTo;
// The hook is a plain function without arguments, so the paths reach it through the two globals.
// The file is removed first because a link cannot be created under a name that is taken.
void swapProjectForLink() {
    fs::remove(gSwapFrom);
    fs::create_symlink(gSwapTo, gSwapFrom);
}
} // namespace

// The project is opened once and read through that open: a link put in place of the project
// between the check and the read reaches nothing, and a link already in the project's place is
// not followed even when it points into the drawing's folder.
TEST_F(ProjectSyncTest, ALinkInThePlaceOfTheProjectIsNeverFollowed) {
    const fs::path elsewhere =
        fs::temp_directory_path() / ("circuitsync-private-" + std::to_string(getpid()));
    fs::create_directories(elsewhere);
    {
        // The changed text is saved only to the private file, while the project beside the drawing
        // still says "first". The text of the mirrored circuit thus tells which file was read.
        ZkDbObjectPointer<TevbDbCircuit> open(projectCircuit, ZkDb::kForWrite);
        open->setFirstText("private");
    }
    const std::string privatePath = (elsewhere / "Private.vdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(project.get(), privatePath), Zkad::eOk);

    gSwapFrom = projectPath;
    gSwapTo = privatePath;
    tevbSetProjectOpenedHook(&swapProjectForLink);
    const Zkad::ErrorStatus es = sync();
    // The hook is cleared before any ASSERT can end the test, so it does not run in later
    // synchronisations.
    tevbSetProjectOpenedHook(nullptr);
    ASSERT_EQ(es, Zkad::eOk);
    std::vector<ZkDbObjectId> linked = circuits();
    ASSERT_EQ(linked.size(), 1u);
    {
        ZkDbObjectPointer<TevbDbCircuit> open(linked[0], ZkDb::kForRead);
        EXPECT_EQ(open->getFirstText(), "first") << "the file checked is the file read";
    }

    // The link is in place now: refused, however harmless its target.
    fs::remove(projectPath);
    // The target is a valid project inside the drawing's folder that says "private", so neither
    // its place nor its content gives a reason to refuse it; only the link does.
    fs::copy_file(privatePath, folder / "sub" / "Inside.vdw");
    fs::create_symlink(folder / "sub" / "Inside.vdw", projectPath);
    zkuiOutput()->clear();
    ASSERT_EQ(sync(), Zkad::eOk);
    EXPECT_TRUE(printed(488));
    linked = circuits();
    ASSERT_EQ(linked.size(), 1u);
    ZkDbObjectPointer<TevbDbCircuit> open(linked[0], ZkDb::kForRead);
    // The circuit mirrored before the swap is still there with its old text, so nothing was taken
    // from the link's target.
    EXPECT_EQ(open->getFirstText(), "first");
    fs::remove_all(elsewhere);
}

} // namespace electrical_circuitsync_test
