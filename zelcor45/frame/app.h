#pragma once

#include "tevbase/app.h"
#include "tevbase/registries.h"
#include "tevbase/classrecord.h"
#include "zelcor45/objects/strings.h"
#include "zk/db/objectid.h"

#include <map>
#include <string>
#include <vector>

class TevResourceModule;
class ZkDbDatabase;

// The application object of Zelcor45: start-up and unload of the module, its services, and the
// display-representation lists read from the registry. The base application's slots call the
// operations of the same job under this module's names.
class ZelcorApp : public TevAppZor {
    TEV_RX_DECLARE_MEMBERS(ZelcorApp);

public:
    ZelcorApp(void* const* instanceHandle, TevExtensionModule* extension);
    ~ZelcorApp() override;

    // Registers the application with the host's dynamic linker and starts the solid modeller.
    Zkad::ErrorStatus initApp();
    // Ends the solid modeller.
    Zkad::ErrorStatus unloadApp();
    // Per-drawing set-up of the host's working drawing.
    Zkad::ErrorStatus onDatabaseLoaded();
    Zkad::ErrorStatus onDatabaseUnloaded();
    void addDependencies(std::vector<std::string>& names);
    std::string& displayName(std::string& name);
    // Appends the id of the drawing's variables object to ids when either flag is set, unless
    // the id is null or in the list already.
    void collectVarsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, bool firstFlag,
                       bool secondFlag);
    // The base application's part first (its failure is returned and nothing else happens),
    // then one more dependency on the services, which are made on first use.
    Zkad::ErrorStatus initServices();
    // Drops one dependency on the services, then runs the base application's part.
    Zkad::ErrorStatus releaseServices();
    // Reads the lists from the registry and hands every (class, names) pair to the base
    // library's display-representation system; each drawn class the registry gives no list
    // then gets the module's own (zelcor45/display/replists.h).
    void registerDisplayRepresentations();
    void unregisterDisplayRepresentations();
    // Fills the map from the module's "DisplayRepresentations" registry key; entries whose name
    // is not a registered class are skipped.
    void readDisplayRepresentations();

    const std::map<ZkRxClass*, std::vector<std::string>*>& displayRepresentations() const {
        return displayRepresentations_.entries();
    }

    Zkad::ErrorStatus onInitialize() override { return initApp(); }
    Zkad::ErrorStatus onUnload() override { return unloadApp(); }
    Zkad::ErrorStatus setUpWorkingDrawing() override { return onDatabaseLoaded(); }
    Zkad::ErrorStatus discardPendingUpdates() override { return onDatabaseUnloaded(); }
    void getDependencyNames(std::vector<std::string>& names) override { addDependencies(names); }
    std::string& getDisplayName(std::string& name) override { return displayName(name); }
    Zkad::ErrorStatus initScheduleData() override { return initServices(); }
    Zkad::ErrorStatus uninitScheduleData() override { return releaseServices(); }
    void loadDisplayRepresentations() override { registerDisplayRepresentations(); }
    void unloadDisplayRepresentations() override { unregisterDisplayRepresentations(); }

private:
    // The lists are the application's: unregistering frees them.
    TevDisplayRepresentationMap displayRepresentations_;
};

// The application object; null before the library entry and after detach.
ZelcorApp* zelcorApp();
// The module's table of localized texts, as the application keeps it; null without the
// application.
const TevResourceModule* tevbColResourceInstance();
