#include "host/host.h"

#include "tevbase/classrecord.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

std::set<std::string> keysOf(ZkRxDictionary* dict) {
    std::set<std::string> out;
    if (!dict) return out;
    for (const std::string& k : dict->keys())
        out.insert(k);
    return out;
}

std::vector<std::string> added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(out));
    return out;
}

std::string moduleNameOf(const std::string& path) {
    return fs::path(path).stem().string();
}

} // namespace

VhHost::VhHost() {
    tevInitPlatformClasses();
}

VhHost::~VhHost() {
    unloadAll();
}

Zkad::ErrorStatus VhHost::loadModule(const std::string& path) {
    lastError_.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        lastError_ = path + ": no such module file";
        return Zkad::eFileNotFound;
    }
    std::string name = moduleNameOf(path);
    if (findModule(name)) {
        lastError_ = name + " is loaded already";
        return Zkad::eAlreadyLoaded;
    }
    std::set<std::string> servicesBefore = keysOf(zkrxServiceDictionary());

    void* handle = dlopen(fs::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lastError_ = path + ": not a module (" + (why ? why : "unknown reason") + ")";
        return Zkad::eNotAModule;
    }
    auto entry = reinterpret_cast<ZkRxEntryPointFn>(dlsym(handle, "zkrxEntryPoint"));
    if (!entry) {
        dlclose(handle);
        lastError_ = path + ": the library has no zkrxEntryPoint";
        return Zkad::eNoEntryPoint;
    }
    if (entry(ZkRx::kInitAppMsg, nullptr) != ZkRx::kRetOK) {
        dlclose(handle);
        lastError_ = name + ": initialisation failed";
        return Zkad::eModuleInitFailed;
    }
    VhModule module;
    module.name = name;
    module.path = fs::absolute(path).string();
    module.handle = handle;
    module.entryPoint = entry;
    // The module's classes are those its registration records made, in the module's order.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(entry), &info) != 0)
        for (const TevClassRecord* r : tevClassRecordsOfInstance(info.dli_fbase))
            if (ZkRxClass* cls = r->info().desc()) module.classes.push_back(cls->name());
    module.services = added(servicesBefore, keysOf(zkrxServiceDictionary()));
    modules_.push_back(std::move(module));
    return Zkad::eOk;
}

Zkad::ErrorStatus VhHost::unloadModule(const std::string& name) {
    auto it = std::find_if(modules_.begin(), modules_.end(),
                           [&](const VhModule& m) { return m.name == name; });
    if (it == modules_.end()) return Zkad::eNotLoaded;
    it->entryPoint(ZkRx::kUnloadAppMsg, nullptr);
    void* handle = it->handle;
    modules_.erase(it);
    dlclose(handle);
    return Zkad::eOk;
}

void VhHost::unloadAll() {
    while (!modules_.empty())
        unloadModule(modules_.back().name);
}

const VhModule* VhHost::findModule(const std::string& name) const {
    for (const VhModule& m : modules_)
        if (m.name == name) return &m;
    return nullptr;
}

void VhHost::broadcast(ZkRx::AppMsgCode msg, void* packet) {
    for (const VhModule& m : modules_)
        m.entryPoint(msg, packet);
}

std::vector<std::string> vhFindModules(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".qmx")
            found.push_back(entry.path().string());
    auto rank = [](const std::string& path) {
        std::string stem = moduleNameOf(path);
        if (stem == "tessaly45") return 0;
        if (stem == "runnel45") return 1;
        return 2;
    };
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a < b;
    });
    return found;
}

std::string vhExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::unique_ptr<ZkDbDatabase> VhHost::newDrawing() {
    auto db = std::make_unique<ZkDbDatabase>();
    zkdbSetWorkingDatabase(db.get());
    broadcast(ZkRx::kLoadDwgMsg, db.get());
    return db;
}

Zkad::ErrorStatus VhHost::openDrawing(const std::string& path, std::unique_ptr<ZkDbDatabase>& out) {
    out.reset();
    std::unique_ptr<ZkDbDatabase> db;
    Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, db);
    if (es != Zkad::eOk) {
        lastError_ = path + ": " + Zkad::errorStatusText(es);
        return es;
    }
    ZkDbDatabase* raw = db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, path); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    zkdbSetWorkingDatabase(raw);
    broadcast(ZkRx::kLoadDwgMsg, raw);
    out = std::move(db);
    return Zkad::eOk;
}

Zkad::ErrorStatus VhHost::saveDrawing(ZkDbDatabase* db, const std::string& path) {
    if (!db) return Zkad::eNullObjectPointer;
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->beginSave(db, path); });
    Zkad::ErrorStatus es = zkdbSaveDrawingFile(db, path);
    if (es != Zkad::eOk) {
        lastError_ = path + ": " + Zkad::errorStatusText(es);
        return es;
    }
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->saveComplete(db, path); });
    return Zkad::eOk;
}

void VhHost::closeDrawing(std::unique_ptr<ZkDbDatabase>& db) {
    if (!db) return;
    broadcast(ZkRx::kUnloadDwgMsg, db.get());
    if (zkdbWorkingDatabase() == db.get()) zkdbSetWorkingDatabase(nullptr);
    db.reset();
}
