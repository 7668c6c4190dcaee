#pragma once

#include "zk/errorstatus.h"
#include "zk/rx/appmsg.h"
#include "zk/rx/service.h"

#include <cstdint>
#include <string>
#include <vector>

class TevResourceModule;
class ZkDbDatabase;
class ZkDbObjectId;
class ZkRegKey;

// The class library's record of an extension library: filled by the extension-module
// initialisation when a module attaches, emptied when it detaches.
struct TevExtensionModule {
    bool initialized = false;
    void* instanceHandle = nullptr;
};

// Initialises the record for a module; false (and the module load fails) for a null handle or
// a record that is initialised already.
bool tevInitExtensionModule(TevExtensionModule& ext, void* instanceHandle);
void tevTermExtensionModule(TevExtensionModule& ext);
// The dynamic-link-library record: the extension library joins the class library's list.
void tevAddExtensionLibrary(TevExtensionModule* ext);
size_t tevExtensionLibraryCount();

// The product's registry key text; each module's key is <root>\TEV\4.5\<module name>, holding
// "Preferences" and "DisplayRepresentations". kTevProductRegistryRoot is the full path of the
// product's key under HKEY_LOCAL_MACHINE.
extern const char* const kTevProductRegistryKey;
extern const char* const kTevProductRegistryRoot;

// The base application class of every module. The dispatcher turns the host's messages into
// calls of its virtual operations; a module overrides what it needs.
class TevAppZor : public ZkRxService {
    ZK_RX_DECLARE_MEMBERS(TevAppZor);

public:
    // The module name comes twice, as the host's applications pass it: as characters and as a
    // string object. The instance handle is read through its address, so an application made
    // before the handle is known still sees it.
    TevAppZor(const char* moduleName, const std::string& moduleNameString,
              void* const* instanceHandle, TevExtensionModule* extension);
    ~TevAppZor() override;

    const std::string& moduleName() const { return moduleName_; }
    void* instanceHandle() const { return instanceHandle_ ? *instanceHandle_ : nullptr; }
    void* const* instanceHandleAddress() const { return instanceHandle_; }
    TevExtensionModule* extensionModule() const { return extension_; }
    // The handle the application registers with the host's dynamic linker.
    void* appPackage() { return this; }

    const TevResourceModule* resourceModule() const { return resources_; }
    void setResourceModule(const TevResourceModule* module) { resources_ = module; }

    // The application's registry key below the registry root ("SOFTWARE\...\Tessaly45"), its
    // full path under HKEY_LOCAL_MACHINE, and the key itself (null when it does not exist).
    std::string registryKeyText() const;
    std::string registryKeyPath() const;
    ZkRegKey* registryKey() const;

    virtual Zkad::ErrorStatus onInitialize() { return Zkad::eOk; }
    virtual Zkad::ErrorStatus onUnload() { return Zkad::eOk; }
    virtual Zkad::ErrorStatus setUpWorkingDrawing() { return Zkad::eOk; }
    virtual Zkad::ErrorStatus discardPendingUpdates() { return Zkad::eOk; }
    // A drawing is about to close: db is the drawing that closes (null when the host named
    // none), which need not be the working drawing. Runs discardPendingUpdates unless a module
    // overrides it.
    virtual Zkad::ErrorStatus drawingClosing(ZkDbDatabase* /*db*/) {
        return discardPendingUpdates();
    }
    virtual void getDependencyNames(std::vector<std::string>& /*names*/) {}
    virtual std::string& getDisplayName(std::string& name) {
        name = moduleName_;
        return name;
    }
    virtual Zkad::ErrorStatus initScheduleData();
    virtual Zkad::ErrorStatus uninitScheduleData();
    virtual void loadDisplayRepresentations() {}
    virtual void unloadDisplayRepresentations() {}

    // Objects moving between drawings and external-reference changes, as the dispatcher maps
    // the host's notices onto them (see tevAppDispatch). Every one does nothing by default.
    virtual void processCopiedDrawings(ZkDbDatabase* /*db*/,
                                       const std::vector<ZkDbDatabase*>& /*databases*/,
                                       bool /*keepPending*/, void* /*unusedA*/, void* /*unusedB*/) {
    }
    virtual void collectCopyIds(ZkDbDatabase* /*db*/, void* /*unused*/,
                                std::vector<ZkDbObjectId>& /*ids*/, bool /*includeA*/,
                                bool /*includeB*/) {}
    virtual void excludeSettingsId(ZkDbDatabase* /*db*/, std::vector<ZkDbObjectId>& /*ids*/) {}
    virtual void mergeDuplicateDefinitions(ZkDbDatabase* /*db*/) {}
    virtual void reregisterXrefReferences(ZkDbDatabase* /*db*/, int /*activity*/,
                                          const ZkDbObjectId& /*blockId*/, void* /*unused*/) {}
    virtual void flagWorkingDrawingXrefChange(int /*activity*/, void* /*unusedA*/,
                                              void* /*unusedB*/, void* /*unusedC*/) {}
    virtual void flagDrawingXrefChange(ZkDbDatabase* /*db*/, int /*activity*/, void* /*unused*/) {}
    virtual void onXrefItemNotice(ZkDbDatabase* /*db*/, int /*activity*/,
                                  const ZkDbObjectId& /*blockId*/) {}
    virtual void relinkCopiedMembers(ZkDbDatabase* /*first*/, ZkDbDatabase* /*second*/,
                                     const std::vector<ZkDbObjectId>& /*ids*/) {}
    virtual void beginDefinitionMarking(void* /*unusedA*/, void* /*unusedB*/) {}
    virtual void markCopiedDefinitions(ZkDbDatabase* /*first*/, ZkDbDatabase* /*second*/) {}
    virtual void processCopyPair(ZkDbDatabase* /*first*/, ZkDbDatabase* /*second*/) {}

protected:
    // The base application's own part of the schedule-data set-up.
    Zkad::ErrorStatus baseInitScheduleData();
    Zkad::ErrorStatus baseUninitScheduleData();

private:
    std::string moduleName_;
    void* const* instanceHandle_;
    TevExtensionModule* extension_;
    const TevResourceModule* resources_ = nullptr;
};

// The base library's application mode word; bit value kTevAppModeCommandLine is set while the
// product runs without dialogs (messages go to the command line).
constexpr uint32_t kTevAppModeCommandLine = 4;
uint32_t tevAppModeWord();
void tevSetAppModeWord(uint32_t value);

// Tests only: the base library's schedule initialisation of the module of that name (the name
// its application was created with) fails with status, as a host whose services fail while a
// module loads; the module's set-up then stops there and its load fails. 0 clears it.
void tevSetScheduleInitFailure(const std::string& moduleName, Zkad::ErrorStatus status);

// The application dispatcher. Initialisation creates every recorded class of the module, then
// runs onInitialize, initScheduleData (whose failure undoes onInitialize and fails the load) and
// loadDisplayRepresentations, and starts listening to the host's copy and external-reference
// notices for the application; the dependency-names message appends getDependencyNames to the
// list the packet points to; unload stops listening and runs unloadDisplayRepresentations,
// uninitScheduleData and onUnload. A drawing that becomes the working drawing gets
// setUpWorkingDrawing; one that closes gets drawingClosing with that drawing.
//
// The host's notices, for a clone between two drawings (source, target), whatever started it
// (copy, insert, write-block):
// - beginDeepClone: markCopiedDefinitions (source, target): the source's definitions carry the
//   "*" marker while the clone copies them, so that copies arriving in the target can be told
//   from the target's own;
// - beginDeepCloneXlation: a target without a drawing setup takes the source's
//   (tevCarryDrawingSetup, tevbase/drawingsetup.h); then relinkCopiedMembers (source, target,
//   the clones in the target, in source order): takes the clones out of the graphs before they
//   are announced, and takes the marker off the source's names again;
// - abortDeepClone: relinkCopiedMembers (source, target, no ids), which takes the marker off,
//   and the setup the target was given is taken out again;
// - endDeepClone: mergeDuplicateDefinitions (target), then processCopiedDrawings (target,
//   {source}, false) and processCopyPair (source, target).
// A clone within one drawing sends nothing: the drawing's own notices follow its clones.
// External references: every item notice gives onXrefItemNotice (host, activity, block),
// flagDrawingXrefChange (host, activity) and flagWorkingDrawingXrefChange (activity).
// collectCopyIds, excludeSettingsId, reregisterXrefReferences and beginDefinitionMarking have
// no host notice: commands that copy call them through the application.
ZkRx::AppRetCode tevAppDispatch(ZkRx::AppMsgCode msg, void* packet, TevAppZor* app);
