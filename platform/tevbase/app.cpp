/*
 * Runs the life of an application module: it turns the host's load, unload and drawing messages
 * into virtual calls on the module's application object, and deep-clone and external-reference
 * events into further calls on it. The dispatcher drives both halves, since a successful
 * initialisation registers one event reactor for the application and unload removes it.
 * Process-wide state sits in function-local statics: the extension library list, the injected
 * schedule failures and the map that owns the reactors. An application must stay alive from its
 * initialisation to its unload, because its reactor keeps a plain pointer to it.
 */
#include "tevbase/app.h"

#include "tevbase/classrecord.h"
#include "tevbase/drawingsetup.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/rx/event.h"
#include "zk/trace.h"
#include "zk/win/registry.h"

#include <algorithm>
#include <map>
#include <memory>

ZK_RX_DEFINE_MEMBERS(TevAppZor, ZkRxService)

const char* const kTevProductRegistryKey = "SOFTWARE\\Norvane\\Vellumbase\\R1.0";
const char* const kTevProductRegistryRoot =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vellumbase\\R1.0";

namespace {
std::vector<TevExtensionModule*>& extensionLibraries() {
    // Built on first use and not destroyed at exit, so modules can register during static
    // initialisation and detach during shutdown whatever order the statics run in.
    static auto* libs = new std::vector<TevExtensionModule*>;
    return *libs;
}
} // namespace

bool tevInitExtensionModule(TevExtensionModule& ext, void* instanceHandle) {
    // A refused call leaves the record untouched, so a second attach can't overwrite the handle of
    // the first.
    if (!instanceHandle || ext.initialized) return false;
    ext.initialized = true;
    ext.instanceHandle = instanceHandle;
    return true;
}

void tevTermExtensionModule(TevExtensionModule& ext) {
    auto& libs = extensionLibraries();
    // Entries are matched by address. A record that was not added to the list passes through
    // harmlessly, and the reset below still happens.
    libs.erase(std::remove(libs.begin(), libs.end(), &ext), libs.end());
    ext.initialized = false;
    ext.instanceHandle = nullptr;
}

void tevAddExtensionLibrary(TevExtensionModule* ext) {
    auto& libs = extensionLibraries();
    // Null is ignored and a repeated add keeps a single entry, so the count is one of distinct
    // records.
    if (ext && std::find(libs.begin(), libs.end(), ext) == libs.end()) libs.push_back(ext);
}

size_t tevExtensionLibraryCount() {
    return extensionLibraries().size();
}

TevAppZor::TevAppZor(const char* moduleName, const std::string& moduleNameString,
                     void* const* instanceHandle, TevExtensionModule* extension)
    : moduleName_(moduleName && *moduleName ? moduleName : moduleNameString),
      instanceHandle_(instanceHandle), extension_(extension) {}

TevAppZor::~TevAppZor() = default;

std::string TevAppZor::registryKeyText() const {
    // A module named Walls gets the product key followed by \TEV\4.5\Walls.
    return std::string(kTevProductRegistryKey) + "\\TEV\\4.5\\" + moduleName_;
}

std::string TevAppZor::registryKeyPath() const {
    return "HKEY_LOCAL_MACHINE\\" + registryKeyText();
}

ZkRegKey* TevAppZor::registryKey() const {
    return zkRegistry()->open(registryKeyPath());
}

namespace {

// The failures tests set for the schedule initialisation, by module name.
std::map<std::string, Zkad::ErrorStatus>& scheduleInitFailures() {
    static std::map<std::string, Zkad::ErrorStatus> failures;
    return failures;
}

} // namespace

void tevSetScheduleInitFailure(const std::string& moduleName, Zkad::ErrorStatus status) {
    // Success is stored as the absence of an entry, so the map holds real failures only and the
    // lookup in baseInitScheduleData can return whatever it finds.
    if (status == Zkad::eOk)
        scheduleInitFailures().erase(moduleName);
    else
        scheduleInitFailures()[moduleName] = status;
}

Zkad::ErrorStatus TevAppZor::baseInitScheduleData() {
    zkTrace("App.initScheduleData " + moduleName_);
    const auto failure = scheduleInitFailures().find(moduleName_);
    return failure == scheduleInitFailures().end() ? Zkad::eOk : failure->second;
}

Zkad::ErrorStatus TevAppZor::baseUninitScheduleData() {
    zkTrace("App.uninitScheduleData " + moduleName_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevAppZor::initScheduleData() {
    // The base part goes first, and its failure returns before the schedule registries hear of the
    // module. Uninitialisation runs the two steps the other way round.
    Zkad::ErrorStatus es = baseInitScheduleData();
    if (es != Zkad::eOk) return es;
    return tevScheduleDataInitApp(moduleName_);
}

Zkad::ErrorStatus TevAppZor::uninitScheduleData() {
    tevScheduleDataUninitApp(moduleName_);
    return baseUninitScheduleData();
}

namespace {

uint32_t gAppModeWord = 0;

// Turns the host's copy and external-reference notices into the application's operations.
class AppNoticeReactor : public ZkRxEventReactor {
public:
    explicit AppNoticeReactor(TevAppZor* app) : app_(app) {}

    void beginDeepClone(ZkDbDatabase* /*to*/, ZkDbIdMapping& mapping) override {
        ZkDbDatabase* from = nullptr;
        ZkDbDatabase* to = nullptr;
        // The drawings come from the mapping, as in the other clone notices, so all of them agree
        // on which pair is meant.
        if (!drawings(mapping, from, to)) return;
        app_->markCopiedDefinitions(from, to);
    }
    void beginDeepCloneXlation(ZkDbIdMapping& mapping, Zkad::ErrorStatus* /*status*/) override {
        ZkDbDatabase* from = nullptr;
        ZkDbDatabase* to = nullptr;
        if (!drawings(mapping, from, to)) return;
        // The clones are in the target, still open: before they are closed and announced (and
        // the members among them connected at the target's tolerances), a target never set up
        // takes the source's setup, so that they read in the units they were made in.
        carried_ = tevCarryDrawingSetup(from, to);
        std::vector<ZkDbObjectId> clones;
        // Pairs also exist for objects that were mapped without being cloned or that have no
        // counterpart yet; only real clones living in the target go to the relinking.
        for (const ZkDbIdPair& pair : mapping.pairs())
            if (pair.isCloned() && !pair.value().isNull() && pair.value().database() == to)
                clones.push_back(pair.value());
        app_->relinkCopiedMembers(from, to, clones);
    }
    void abortDeepClone(ZkDbIdMapping& mapping) override {
        ZkDbDatabase* from = nullptr;
        ZkDbDatabase* to = nullptr;
        if (!drawings(mapping, from, to)) return;
        app_->relinkCopiedMembers(from, to, {});
        // A failed copy leaves the target as it was: without the setup it was given.
        tevDropCarriedDrawingSetup(carried_);
        carried_ = ZkDbObjectId();
    }
    void endDeepClone(ZkDbIdMapping& mapping) override {
        // The clone succeeded, so the target keeps its setup. Forgetting the id before the early
        // return below means a later abort can't remove a setup that is now permanent.
        carried_ = ZkDbObjectId();
        ZkDbDatabase* from = nullptr;
        ZkDbDatabase* to = nullptr;
        if (!drawings(mapping, from, to)) return;
        // Duplicates are merged before the copy is processed, so the two calls below already see
        // the merged definitions.
        app_->mergeDuplicateDefinitions(to);
        app_->processCopiedDrawings(to, {from}, false, nullptr, nullptr);
        app_->processCopyPair(from, to);
    }

    void xrefSubcommandAttachItem(ZkDbDatabase* host, int activity,
                                  const ZkDbObjectId& blockId) override {
        xrefItem(host, activity, blockId);
    }
    void xrefSubcommandReloadItem(ZkDbDatabase* host, int activity,
                                  const ZkDbObjectId& blockId) override {
        xrefItem(host, activity, blockId);
    }
    void xrefSubcommandUnloadItem(ZkDbDatabase* host, int activity,
                                  const ZkDbObjectId& blockId) override {
        xrefItem(host, activity, blockId);
    }

private:
    // Both drawings of a clone between two drawings; false for a clone within one.
    static bool drawings(const ZkDbIdMapping& mapping, ZkDbDatabase*& from, ZkDbDatabase*& to) {
        if (mapping.origDb(from) != Zkad::eOk || mapping.destDb(to) != Zkad::eOk) return false;
        return from && to && from != to;
    }
    // Attach, reload and unload share this path; the activity code is passed on unchanged, and the
    // application tells them apart by it.
    void xrefItem(ZkDbDatabase* host, int activity, const ZkDbObjectId& blockId) {
        app_->onXrefItemNotice(host, activity, blockId);
        app_->flagDrawingXrefChange(host, activity, nullptr);
        app_->flagWorkingDrawingXrefChange(activity, nullptr, nullptr, nullptr);
    }

    TevAppZor* app_;
    // The setup this reactor gave the target of the clone under way; null when none.
    ZkDbObjectId carried_;
};

std::map<TevAppZor*, std::unique_ptr<AppNoticeReactor>>& noticeReactors() {
    static auto* reactors = new std::map<TevAppZor*, std::unique_ptr<AppNoticeReactor>>;
    return *reactors;
}

void startNotices(TevAppZor* app) {
    auto& reactors = noticeReactors();
    // Initialising the same application twice must not register two reactors, or each notice would
    // reach it twice.
    if (reactors.count(app)) return;
    auto reactor = std::make_unique<AppNoticeReactor>(app);
    // The event source gets a raw pointer. Moving the unique_ptr into the map leaves the reactor
    // at the same address, so the registration stays valid.
    zkrxEvent()->addReactor(reactor.get());
    reactors.emplace(app, std::move(reactor));
}

void stopNotices(TevAppZor* app) {
    auto& reactors = noticeReactors();
    auto it = reactors.find(app);
    if (it == reactors.end()) return;
    // Deregister before erasing: the erase destroys the reactor, and the event source would
    // otherwise hold a dangling pointer.
    zkrxEvent()->removeReactor(it->second.get());
    reactors.erase(it);
}

} // namespace

uint32_t tevAppModeWord() {
    return gAppModeWord;
}
void tevSetAppModeWord(uint32_t value) {
    // Replaces the whole word. To change one bit, combine it with the current value: a word of 1
    // with kTevAppModeCommandLine added is stored as 5.
    gAppModeWord = value;
}

ZkRx::AppRetCode tevAppDispatch(ZkRx::AppMsgCode msg, void* packet, TevAppZor* app) {
    if (!app) return ZkRx::kRetError;
    switch (msg) {
    case ZkRx::kDependencyNamesMsg:
        if (!packet) return ZkRx::kRetError;
        app->getDependencyNames(*static_cast<std::vector<std::string>*>(packet));
        return ZkRx::kRetOK;
    case ZkRx::kInitAppMsg: {
        // Every class must exist before onInitialize looks the classes up by name.
        if (tevCreateModuleClasses(app->instanceHandleAddress()) != 0) return ZkRx::kRetError;
        // A failure here returns without onUnload, so onInitialize has to clean up after itself
        // when it fails partway.
        if (app->onInitialize() != Zkad::eOk) return ZkRx::kRetError;
        if (app->initScheduleData() != Zkad::eOk) {
            app->onUnload();
            return ZkRx::kRetError;
        }
        app->loadDisplayRepresentations();
        // Listening starts last, so no notice reaches an application that is only partly set up.
        startNotices(app);
        return ZkRx::kRetOK;
    }
    case ZkRx::kUnloadAppMsg:
        // Teardown reverses the initialisation, with notices stopped first so that none arrives
        // while the module comes apart. The status results are ignored, so every step runs.
        stopNotices(app);
        app->unloadDisplayRepresentations();
        app->uninitScheduleData();
        app->onUnload();
        return ZkRx::kRetOK;
    case ZkRx::kLoadDwgMsg:
        app->setUpWorkingDrawing();
        return ZkRx::kRetOK;
    case ZkRx::kUnloadDwgMsg:
        // A null packet is passed on as a null drawing, which drawingClosing has to accept.
        app->drawingClosing(static_cast<ZkDbDatabase*>(packet));
        return ZkRx::kRetOK;
    default:
        return ZkRx::kRetOK;
    }
}
