#include "host/host.h"

#include "tevbase/classrecord.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/linetype.h"
#include "zk/db/symboltable.h"
#include "zk/gi/recorder.h"
#include "zk/gi/svg.h"
#include "zk/gi/viewport.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <strings.h>
#include <dlfcn.h>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// The colour of each of db's layers, which by-layer graphics on it are drawn in.
ZkGiLayerColors layerColors(ZkDbDatabase* db) {
    ZkGiLayerColors out;
    ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForRead);
    if (!table) return out;
    for (const ZkDbObjectId& id : table->recordIds()) {
        ZkDbObjectPointer<ZkDbLayerTableRecord> record(id, ZkDb::kForRead);
        if (record) out.emplace(record->getName(), record->colorIndex());
    }
    return out;
}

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
    tevInitDisplayClasses();
}

VhHost::~VhHost() {
    unloadAll();
}

Zkad::ErrorStatus VhHost::loadModule(const std::string& path) {
    std::vector<std::string> loading;
    const Zkad::ErrorStatus es = loadModule(path, loading);
    if (es == Zkad::eModuleInitFailed) failed_.push_back(moduleNameOf(path));
    return es;
}

// loading holds the names of the modules whose load is under way, so that two modules naming
// each other end in an error rather than in an endless descent.
Zkad::ErrorStatus VhHost::loadModule(const std::string& path, std::vector<std::string>& loading) {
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
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
        lastError_ = name + ": the modules it needs need it in turn";
        return Zkad::eModuleInitFailed;
    }

    void* handle = dlopen(fs::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lastError_ = path + ": not a module (" + (why ? why : "unknown reason") + ")";
        return Zkad::eNotAModule;
    }
    auto entry = reinterpret_cast<ZkRxEntryPointFn>(dlsym(handle, "zkrxEntryPoint"));
    if (!entry) {
        unload(handle);
        lastError_ = path + ": the library has no zkrxEntryPoint";
        return Zkad::eNoEntryPoint;
    }

    // The modules it needs come first.
    std::vector<std::string> needed;
    entry(ZkRx::kDependencyNamesMsg, &needed);
    std::vector<std::string> dependencies;
    // The modules it names that have no file beside it: a likely reason its initialisation fails.
    std::string missingNote;
    loading.push_back(name);
    for (const std::string& dependency : needed) {
        std::string stem = dependency;
        std::transform(stem.begin(), stem.end(), stem.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (stem.empty() || stem.find_first_of("/\\.") != std::string::npos) continue;
        if (!findModule(stem)) {
            fs::path file = fs::absolute(path).parent_path() / (stem + ".qmx");
            if (!fs::is_regular_file(file, ec)) {
                missingNote += " (it needs " + dependency + ", and there is no " +
                               file.filename().string() + " beside it)";
                continue;
            }
            Zkad::ErrorStatus es = loadModule(file.string(), loading);
            if (es != Zkad::eOk) {
                loading.pop_back();
                unload(handle);
                lastError_ = name + ": " + stem + " it needs did not load (" + lastError_ + ")";
                return Zkad::eModuleInitFailed;
            }
        }
        if (std::find(dependencies.begin(), dependencies.end(), stem) == dependencies.end())
            dependencies.push_back(stem);
    }
    loading.pop_back();

    std::set<std::string> servicesBefore = keysOf(zkrxServiceDictionary());
    if (entry(ZkRx::kInitAppMsg, nullptr) != ZkRx::kRetOK) {
        unload(handle);
        lastError_ = name + ": initialisation failed" + missingNote;
        return Zkad::eModuleInitFailed;
    }
    VhModule module;
    module.name = name;
    module.path = fs::absolute(path).string();
    module.handle = handle;
    module.entryPoint = entry;
    module.dependencies = std::move(dependencies);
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
    if (!findModule(name)) return Zkad::eNotLoaded;
    // The modules that need it go first, the last loaded first.
    for (;;) {
        auto dependent = std::find_if(modules_.rbegin(), modules_.rend(), [&](const VhModule& m) {
            return std::find(m.dependencies.begin(), m.dependencies.end(), name) !=
                   m.dependencies.end();
        });
        if (dependent == modules_.rend()) break;
        unloadModule(dependent->name);
    }
    auto it = std::find_if(modules_.begin(), modules_.end(),
                           [&](const VhModule& m) { return m.name == name; });
    if (it == modules_.end()) return Zkad::eNotLoaded;
    it->entryPoint(ZkRx::kUnloadAppMsg, nullptr);
    void* handle = it->handle;
    modules_.erase(it);
    unload(handle);
    return Zkad::eOk;
}

void VhHost::unload(void* handle) {
    dlclose(handle);
    // The libraries that came in with the module may have entered classes of their own, which
    // go with their code.
    zkrxRemoveClassesOfUnloadedCode();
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

namespace {
// What the user is told of a drawing that does not open: the cause in words.
std::string openFailureWords(Zkad::ErrorStatus es) {
    const std::string& failure = zkdbDrawingFileFailure();
    switch (es) {
    case Zkad::eFileNotFound:
        return "no such file";
    case Zkad::eNotADrawingFile:
        return failure.empty() ? "not a drawing file" : failure;
    case Zkad::eCorruptDrawingFile:
        return "a damaged drawing file";
    default:
        return failure.empty() ? "cannot be read" : failure;
    }
}
} // namespace

Zkad::ErrorStatus VhHost::openDrawing(const std::string& path, std::unique_ptr<ZkDbDatabase>& out,
                                      bool toRead) {
    out.reset();
    std::unique_ptr<ZkDbDatabase> db;
    Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, db);
    if (es != Zkad::eOk) {
        lastError_ = path + ": " + openFailureWords(es) + " (" + Zkad::errorStatusText(es) + ")";
        return es;
    }
    ZkDbDatabase* raw = db.get();
    raw->setOpenedToRead(toRead);
    // The drawing's reference index is not built here: the first question builds it from the
    // drawing as it stands then, and a command that never asks (a schedule) never pays for it.
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, path); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    zkdbSetWorkingDatabase(raw);
    broadcast(ZkRx::kLoadDwgMsg, raw);
    out = std::move(db);
    return Zkad::eOk;
}

namespace {
// What the user is told beside the status of a save the drawing file refuses.
std::string saveRefusalReason(Zkad::ErrorStatus es) {
    switch (es) {
    case Zkad::eFileReadOnly:
        return " (the drawing file is read-only: nothing was saved)";
    case Zkad::eFileHasHardLinks:
        return " (the drawing file has other names (hard links), which a save would part from it:"
               " nothing was saved; save it under a new name)";
    case Zkad::eSavedFileUnreadable:
        return " (the drawing did not read back from its new file: nothing was replaced)";
    case Zkad::eFileAccessError:
        return zkdbDrawingFileFailure().empty()
                   ? " (nothing was saved)"
                   : " (" + zkdbDrawingFileFailure() + ": nothing was saved)";
    default:
        // Any other refusal says the cause the drawing file gave.
        return zkdbDrawingFileFailure().empty()
                   ? ""
                   : " (" + zkdbDrawingFileFailure() + ": nothing was saved)";
    }
}
} // namespace

Zkad::ErrorStatus VhHost::saveDrawing(ZkDbDatabase* db, const std::string& path) {
    if (!db) return Zkad::eNullObjectPointer;
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->beginSave(db, path); });
    Zkad::ErrorStatus es = zkdbSaveDrawingFile(db, path);
    if (es != Zkad::eOk) {
        // An empty name is shown as given, so that the message does not begin with its colon.
        lastError_ = (path.empty() ? std::string("\"\"") : path) + ": " +
                     Zkad::errorStatusText(es) + saveRefusalReason(es);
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

bool vhParseViewKind(const std::string& text, int& kind) {
    const std::pair<const char*, int> names[] = {{"plan", kTevViewKindPlan},
                                                 {"model", kTevViewKindModel},
                                                 {"reflected", kTevViewKindReflected}};
    for (const auto& n : names)
        if (strcasecmp(text.c_str(), n.first) == 0) {
            kind = n.second;
            return true;
        }
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::atoi(text.c_str());
    if (value <= 0) return false;
    kind = value;
    return true;
}

bool vhParseDirection(const std::string& text, ZkGeVector3d& direction) {
    std::istringstream in(text);
    double v[3];
    for (int i = 0; i < 3; ++i) {
        std::string part;
        if (!std::getline(in, part, ',')) return false;
        char* end = nullptr;
        v[i] = std::strtod(part.c_str(), &end);
        if (part.empty() || end == part.c_str() || *end != '\0' || !std::isfinite(v[i]))
            return false;
    }
    std::string rest;
    if (std::getline(in, rest)) return false;
    ZkGeVector3d d(v[0], v[1], v[2]);
    // Only the direction counts: numbers whose length overflows (1e308) or underflows are
    // scaled by the largest of them.
    const double largest = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
    if (!(largest > 0.0)) return false;
    if (!(d.length() > 0.0) || !std::isfinite(d.length()))
        d = ZkGeVector3d(v[0] / largest, v[1] / largest, v[2] / largest);
    direction = d;
    return true;
}

ZkGeVector3d vhDefaultViewDirection(int kind) {
    switch (kind) {
    case kTevViewKindModel:
        return ZkGeVector3d(-1, -1, 1);
    case kTevViewKindReflected:
        return ZkGeVector3d(0, 0, -1);
    default:
        // The plan and the drawing kinds a configuration adds (1-line, 2-line, haloed-line,
        // schematic) are sheets drawn on the plan: read from above.
        return ZkGeVector3d(0, 0, 1);
    }
}

namespace {

// The viewport of a drawing seen along a view direction: the box of its primitives' points in the
// view's plane (axes as the SVG writer takes them), with the eye-to-model transform turning the
// view's axes back into the drawing's. Primitives are taken one at a time, as they are drawn.
class VhViewportMeasure {
public:
    explicit VhViewportMeasure(const ZkGeVector3d& direction) : view_(direction.normal()) {
        x_ = view_.isParallelTo(ZkGeVector3d::kZAxis)
                 ? ZkGeVector3d::kXAxis
                 : ZkGeVector3d::kZAxis.crossProduct(view_).normal();
        y_ = view_.crossProduct(x_);
    }

    void add(const ZkGiPrimitive& p) {
        for (const ZkGePoint3d& q : p.worldPoints())
            take(q);
        for (const ZkGePoint3d& q : p.worldSamples(8))
            take(q);
    }

    ZkGiViewport viewport() const {
        ZkGeMatrix3d eyeToModel;
        eyeToModel.setCoordSystem(ZkGePoint3d::kOrigin, x_, y_, view_);
        return ZkGiViewport(ZkGePoint2d(lowX_, lowY_), ZkGePoint2d(highX_, highY_), eyeToModel);
    }

private:
    void take(const ZkGePoint3d& p) {
        const ZkGeVector3d v = p - ZkGePoint3d::kOrigin;
        const double px = v.dotProduct(x_), py = v.dotProduct(y_);
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        if (!any_) {
            lowX_ = highX_ = px;
            lowY_ = highY_ = py;
            any_ = true;
        }
        lowX_ = std::min(lowX_, px);
        highX_ = std::max(highX_, px);
        lowY_ = std::min(lowY_, py);
        highY_ = std::max(highY_, py);
    }

    ZkGeVector3d view_, x_, y_;
    double lowX_ = 0, lowY_ = 0, highX_ = 0, highY_ = 0;
    bool any_ = false;
};

} // namespace

Zkad::ErrorStatus
vhRenderDrawing(ZkDbDatabase* db, int kind, const ZkGeVector3d& direction, std::ostream& out,
                std::size_t* primitives, bool reduced,
                const std::function<void(std::size_t done, std::size_t total)>& progress) {
    if (!db) return Zkad::eNoDatabase;
    if (!(direction.length() > 0.0) || !std::isfinite(direction.length()))
        return Zkad::eInvalidInput;
    tevInitDisplayClasses();
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (!space) return space.openStatus();
        ids = space->entityIds();
    }
    TevView previous = tevCurrentView();
    tevSetCurrentView(TevView{direction, kind});
    // The viewport is what the picture shows: the box of everything drawn without one, in the
    // view's plane (in drawing units, so the eye-to-model transform keeps lengths); the draw that
    // is written sizes what depends on the view (point markers) from it. Each entity is drawn
    // once with a stand-in viewport and written at once: what did not look at the viewport is
    // drawn alike with or without one, so it serves both the measure and the picture. Only the
    // entities that read the viewport are drawn again, without one to measure and then with the
    // measured one into the place they keep in the picture.
    ZkGiRecorder recording;
    // Lines take the dashes of the drawing's linetypes at its linetype scale and, by layer, the
    // colours of its layers; a reflected view is drawn mirrored, to line up with the plan.
    const ZkGiLinetypeDashes linetypes = zkdbLinetypeDashes(db);
    const ZkGiLayerColors colors = layerColors(db);
    ZkGiSvgOptions options;
    options.linetypes = &linetypes;
    options.linetypeScale = db->ltscale();
    options.layerColors = &colors;
    options.mirrored = kind == kTevViewKindReflected;
    options.mirrorText = db->mirrText() != 0;
    ZkGiSvgWriter svg(direction, options);
    VhViewportMeasure measure(direction);
    const ZkGiViewport standIn;
    std::size_t count = 0;
    std::size_t drawn = 0;
    std::vector<std::pair<std::size_t, std::size_t>> viewSized; // entity index, slot
    auto drawEach = [&](const ZkGiViewport* viewport, auto&& entities, auto&& take) {
        TevDrawContext ctx(&recording, db, direction, TevDrawContextClass::kViewportDraw);
        ctx.setViewKind(kind);
        ctx.setViewport(viewport);
        ctx.setReducedDetail(reduced);
        entities([&](std::size_t i) {
            if (viewport) viewport->resetRead();
            ctx.drawEntity(ids[i]);
            take(i, viewport && viewport->wasRead());
            recording.clear();
            // Progress counts the one draw every entity gets; the few drawn again are quick.
            if (progress && viewport == &standIn) progress(++drawn, ids.size());
        });
    };
    drawEach(
        &standIn,
        [&](auto&& draw) {
            for (std::size_t i = 0; i < ids.size(); ++i)
                draw(i);
        },
        [&](std::size_t i, bool readViewport) {
            if (readViewport) {
                viewSized.emplace_back(i, svg.reserveSlot());
                return;
            }
            for (const ZkGiPrimitive& p : recording.primitives()) {
                measure.add(p);
                svg.add(p);
            }
            count += recording.primitives().size();
        });
    if (!viewSized.empty()) {
        auto eachViewSized = [&](auto&& draw) {
            for (const auto& entry : viewSized)
                draw(entry.first);
        };
        drawEach(nullptr, eachViewSized, [&](std::size_t, bool) {
            for (const ZkGiPrimitive& p : recording.primitives())
                measure.add(p);
        });
        const ZkGiViewport viewport = measure.viewport();
        std::size_t next = 0;
        drawEach(&viewport, eachViewSized, [&](std::size_t, bool) {
            svg.beginSlot(viewSized[next++].second);
            for (const ZkGiPrimitive& p : recording.primitives())
                svg.add(p);
            svg.endSlot();
            count += recording.primitives().size();
        });
    }
    tevSetCurrentView(previous);
    if (primitives) *primitives = count;
    return svg.finish(out) ? Zkad::eOk : Zkad::eInvalidInput;
}

std::vector<int> vhViewKindsOf(ZkDbDatabase* db) {
    std::set<int> kinds{kTevViewKindPlan, kTevViewKindModel, kTevViewKindReflected};
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, false), ZkDb::kForRead);
    if (const TevImpDisplayConfig* imp = config ? config->configForRead() : nullptr)
        for (const auto& kind : imp->kinds())
            kinds.insert(kind.first);
    return std::vector<int>(kinds.begin(), kinds.end());
}

std::string vhViewKindsText(const std::vector<int>& kinds) {
    std::string text;
    for (int kind : kinds) {
        if (!text.empty()) text += ", ";
        std::string name = tevStandardDisplayName(kind);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        text += name.empty() ? std::to_string(kind) : name + " (" + std::to_string(kind) + ")";
    }
    return text;
}
