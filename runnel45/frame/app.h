#pragma once

#include "tevbase/app.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"
#include "zk/db/objectid.h"

#include <map>
#include <string>
#include <vector>

class ZkDbDatabase;
class ZkRxClass;

// The application object of Runnel45: start-up and unload of the module (its persistent class
// ids, its services and Tessaly45's, which it is built on), the per-drawing set-up that lets
// Tessaly45's connectivity graph hear the plumbing members, and the display-representation
// lists read from the registry. The base application's slots call the operations of the same
// job under this module's names.
class RunnelApp : public TevAppZor {
    TEV_RX_DECLARE_MEMBERS(RunnelApp);

public:
    RunnelApp(void* const* instanceHandle, TevExtensionModule* extension);
    ~RunnelApp() override;

    // Registers the application with the host's dynamic linker and gives the implementation
    // classes their persistent ids.
    Zkad::ErrorStatus initApp();
    Zkad::ErrorStatus unloadApp();
    // Per-drawing set-up of the host's working drawing: the connectivity graph of Tessaly45
    // hears the plumbing member classes; a drawing read from a file whose fittings were not
    // anchored again yet is, once.
    Zkad::ErrorStatus onDatabaseLoaded();
    // Teardown of a drawing that closes (the working drawing when db is null): its graph no
    // longer hears the plumbing member classes. Another drawing's graph, the working one's
    // included, keeps hearing them.
    Zkad::ErrorStatus onDatabaseUnloaded(ZkDbDatabase* db = nullptr);
    // Tessaly45 must be loaded first.
    void addDependencies(std::vector<std::string>& names);
    std::string& displayName(std::string& name);
    // Appends the id of the drawing's variables when either flag is set, unless the list holds
    // it already.
    void collectVarsId(ZkDbDatabase* db, void* request, std::vector<ZkDbObjectId>& ids,
                       bool flagA, bool flagB);
    // Removes the id of the drawing's variables from the list.
    void dropVarsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids);
    // In order, stopping at the first failure: the base library's schedule set-up, the
    // schedule-data library's, Tessaly45's services and this module's.
    Zkad::ErrorStatus initScheduleDataOfModule();
    // The reverse.
    void uninitScheduleDataOfModule();
    void registerDisplayRepresentations();
    void unregisterDisplayRepresentations();
    void readDisplayRepresentations();

    const std::map<ZkRxClass*, std::vector<std::string>*>& displayRepresentations() const {
        return displayRepresentations_.entries();
    }
    // The plumbing member classes the connectivity graph hears (those registered).
    static std::vector<ZkRxClass*> graphMemberClasses();

    Zkad::ErrorStatus onInitialize() override { return initApp(); }
    Zkad::ErrorStatus onUnload() override { return unloadApp(); }
    Zkad::ErrorStatus setUpWorkingDrawing() override { return onDatabaseLoaded(); }
    Zkad::ErrorStatus discardPendingUpdates() override { return onDatabaseUnloaded(); }
    Zkad::ErrorStatus drawingClosing(ZkDbDatabase* db) override { return onDatabaseUnloaded(db); }
    void getDependencyNames(std::vector<std::string>& names) override { addDependencies(names); }
    std::string& getDisplayName(std::string& name) override { return displayName(name); }
    Zkad::ErrorStatus initScheduleData() override { return initScheduleDataOfModule(); }
    Zkad::ErrorStatus uninitScheduleData() override {
        uninitScheduleDataOfModule();
        return Zkad::eOk;
    }
    void loadDisplayRepresentations() override { registerDisplayRepresentations(); }
    void unloadDisplayRepresentations() override { unregisterDisplayRepresentations(); }
    void collectCopyIds(ZkDbDatabase* db, void* request, std::vector<ZkDbObjectId>& ids,
                        bool includeA, bool includeB) override {
        collectVarsId(db, request, ids, includeA, includeB);
    }
    void excludeSettingsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) override {
        dropVarsId(db, ids);
    }

private:
    TevDisplayRepresentationMap displayRepresentations_;
};

// The application object; null before the library entry and after detach.
RunnelApp* runnelApp();
RunnelApp* tevbRunnelApp();
// The module name the application was made with, under which the module's strings are kept.
const char* tevbRunnelResourceModule();
