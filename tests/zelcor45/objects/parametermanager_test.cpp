/*
 * Exercises the parameter manager of a drawing: registering, unregistering, building from the
 * dictionary, sorting by dependencies and rebuilding on load. A stub access installed for each
 * test supplies the dependencies from a plain map, so a test sets the graph by hand without
 * writing equations. Parameters are added to the drawing's dictionary first and registered
 * separately, which lets the tests tell the dictionary's contents from the manager's list. The
 * checks then compare that list, order included.
 */
#include "zelcor45/objects/parametermanager.h"

#include "objects_support.h"
#include "zelcor45/frame/app.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <map>

namespace objects_parametermanager_test {

namespace {

using Ids = std::vector<ZkDbObjectId>;

// The dependencies of each parameter, as its equation would give them.
class DependencyAccess : public ZelcorParameterAccess {
public:
    std::map<ZkDbObjectId, Ids> uses;
    Zkad::ErrorStatus lookUpName(ZkDbDatabase*, const std::string&, ZkDbObjectId&) const override {
        return Zkad::eKeyNotFound;
    }
    bool parameterValue(const ZkDbObjectId&, bool, double&) const override { return false; }
    // Appends to ids and leaves what the caller already has there. A parameter mapped to an empty
    // list answers true, while an id with no entry answers false and adds nothing.
    bool parameterDependencies(const ZkDbObjectId& id, Ids& ids) const override {
        auto it = uses.find(id);
        if (it == uses.end()) return false;
        ids.insert(ids.end(), it->second.begin(), it->second.end());
        return true;
    }
};

struct Parameters : ::testing::Test, ParametricDrawing {
    DependencyAccess access;
    // The access in place before the test. TearDown puts it back because the global pointer would
    // otherwise outlive the fixture's own access.
    const ZelcorParameterAccess* installed = nullptr;
    ZelcorParameterManager* manager = nullptr;

    void SetUp() override {
        installed = zelcorParameterAccess();
        zelcorSetParameterAccess(&access);
        manager = data()->parameterManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { zelcorSetParameterAccess(installed); }
    // A parameter in the drawing's parameters dictionary under name.
    ZkDbObjectId parameter(const std::string& name) {
        TevbDictColParameters dict(drawing.get());
        auto* p = new TevbDbColParameter;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, p, id), Zkad::eOk);
        // The new object is still open after being added; closing it lets the manager and the
        // tests open it by id.
        p->close();
        return id;
    }
};

} // namespace

TEST_F(Parameters, RegistrationTakesParametersOnlyAndEachOnce) {
    ZkDbObjectId a = parameter("a");
    EXPECT_EQ(manager->registerParameterId(a, false), Zkad::eOk);
    EXPECT_EQ(manager->registerParameterId(a, false), Zkad::eOk);
    EXPECT_EQ(manager->registeredIds(), Ids{a});
    EXPECT_TRUE(manager->isRegistered(a));
    EXPECT_EQ(manager->registerParameterId(drawing.db().modelSpaceId(), false),
              Zkad::eWrongObjectType);
    EXPECT_EQ(manager->registerParameterId(ZkDbObjectId(), false), Zkad::eNullObjectId);
    EXPECT_EQ(manager->unregisterParameterId(a), Zkad::eOk);
    EXPECT_EQ(manager->unregisterParameterId(a), Zkad::eOk);
    EXPECT_FALSE(manager->isRegistered(a));
    // The free functions act on the same list as the manager, as the checks on both sides show.
    tevbAddParameterById(a);
    Ids ids;
    tevbGetParameters(drawing.get(), ids, false);
    EXPECT_EQ(ids, Ids{a});
    tevbRemoveParameterById(a);
    EXPECT_FALSE(manager->isRegistered(a));
}

// A parameter that cannot be opened to unregister it stays registered with its solver node;
// once it opens it leaves the list and the system together.
TEST_F(Parameters, AParameterThatDoesNotOpenStaysRegisteredWithItsNodes) {
    ZkDbObjectId a = parameter("a");
    ASSERT_EQ(manager->registerParameterId(a, true), Zkad::eOk);
    {
        // Holding the parameter open for write keeps the manager from opening it. Unregistering
        // still answers eOk, so the status alone does not tell that the parameter has left the
        // list.
        ZkDbObjectPointer<TevbDbColParameter> held(a, ZkDb::kForWrite);
        ASSERT_TRUE(held);
        ASSERT_NE(held->variableNode(), nullptr);
        EXPECT_EQ(manager->unregisterParameterId(a), Zkad::eOk);
        EXPECT_TRUE(manager->isRegistered(a));
        EXPECT_NE(held->variableNode(), nullptr);
    }
    EXPECT_EQ(manager->unregisterParameterId(a), Zkad::eOk);
    EXPECT_FALSE(manager->isRegistered(a));
    ZkDbObjectPointer<TevbDbColParameter> p(a, ZkDb::kForRead);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->variableNode(), nullptr);
}

TEST_F(Parameters, TheBuildRegistersTheDictionarysRecords) {
    ZkDbObjectId a = parameter("a");
    ZkDbObjectId b = parameter("b");
    EXPECT_EQ(manager->build(), Zkad::eOk);
    EXPECT_EQ(manager->registeredIds(), (Ids{a, b}));
}

TEST_F(Parameters, TheSortPutsAParameterAfterWhatItUsesAndEndsOnCycles) {
    ZkDbObjectId a = parameter("a"), b = parameter("b"), c = parameter("c");
    ZkDbObjectId driven = add(); // a dimension b drives: not a parameter
    struct Case {
        const char* what;
        std::map<ZkDbObjectId, Ids> uses;
        Ids registered, sorted;
    } cases[] = {
        {"b uses a", {{a, {}}, {b, {a, driven}}}, {b, a}, {a, b}},
        {"c uses b uses a", {{a, {}}, {b, {a}}, {c, {b}}}, {c, b, a}, {a, b, c}},
        {"a and b use each other", {{a, {b}}, {b, {a}}}, {a, b}, {b, a}},
        {"a uses itself", {{a, {a}}}, {a}, {a}},
    };
    for (Case& k : cases) {
        access.uses = k.uses;
        // Walks a copy, since unregistering changes the list being read.
        for (const ZkDbObjectId& id : Ids(manager->registeredIds()))
            manager->unregisterParameterId(id);
        for (const ZkDbObjectId& id : k.registered)
            manager->registerParameterId(id, false);
        // For "b uses a" the list goes in as b, a and comes out as a, b, with the driven dimension
        // left out. In the cycle, a needs b first and b's need for a is already under way, so b
        // lands before a.
        tevbSortParameters(drawing.get());
        EXPECT_EQ(manager->registeredIds(), k.sorted) << k.what;
    }
    // An id that stopped being a parameter leaves the list.
    manager->registerParameterId(b, false);
    {
        ZkDbObjectPointer<ZkDbObject> obj(a, ZkDb::kForWrite);
        obj->erase();
    }
    // The last case left a registered, so the list was a, b before the erase. b still names the
    // erased a, and the sort must not bring it back.
    access.uses = {{b, {a}}};
    Ids ids;
    tevbGetParameters(drawing.get(), ids, true);
    EXPECT_EQ(ids, Ids{b});
}

TEST_F(Parameters, ALongChainSortsWithoutDeepRecursion) {
    Ids chain;
    for (int i = 0; i < 2000; ++i) {
        chain.push_back(parameter("p" + std::to_string(i)));
        // Each parameter uses the one before it: p2 uses p1, and p0 uses nothing.
        access.uses[chain.back()] = i ? Ids{chain[chain.size() - 2]} : Ids{};
    }
    // Registered last to first, so the first parameter met depends on the whole chain and a
    // recursive walk would go 2000 levels deep.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        manager->registerParameterId(*it, false);
    manager->sortByDependencies();
    EXPECT_EQ(manager->registeredIds(), chain);
}

TEST_F(Parameters, ParametersReadFromAFileAreRegisteredWhenTheDrawingIsSetUp) {
    ZkDbObjectId a = parameter("a");
    // onDatabaseLoaded takes no database argument, so the test first makes sure the working
    // database is this drawing.
    ASSERT_EQ(zkdbWorkingDatabase(), drawing.get());
    EXPECT_EQ(zelcorLoadedApp()->onDatabaseLoaded(), Zkad::eOk);
    // Without the rebuild flag, loading leaves the list empty although a is in the dictionary.
    // With the flag set, the next call registers a and clears the flag.
    EXPECT_TRUE(manager->registeredIds().empty());
    manager->setNeedsRebuild(true);
    EXPECT_EQ(zelcorLoadedApp()->onDatabaseLoaded(), Zkad::eOk);
    EXPECT_EQ(manager->registeredIds(), Ids{a});
    EXPECT_FALSE(manager->needsRebuild());
}

} // namespace objects_parametermanager_test
