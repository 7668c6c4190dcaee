#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"
#include "zk/rx/appmsg.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ZkDbDatabase;

// The stand-in host: loads modules with dlopen, sends their entry point the host's messages,
// and unloads them again.
struct VhModule {
    std::string name; // the file name without ".qmx"
    std::string path;
    void* handle = nullptr;
    ZkRxEntryPointFn entryPoint = nullptr;
    std::vector<std::string> classes;  // the classes of the module's registration records
    std::vector<std::string> services; // services it entered in "ServiceDictionary"
    // The loaded modules it needs (by module name), which were loaded before it and unload
    // after it.
    std::vector<std::string> dependencies;
};

class VhHost {
public:
    VhHost();
    ~VhHost();
    VhHost(const VhHost&) = delete;
    VhHost& operator=(const VhHost&) = delete;

    // Loads and initialises a module. Before its initialisation the module is asked for the
    // names of the modules it needs; each that is not loaded yet and has a module file of its
    // name (in small letters) beside this one is loaded first, so a module loaded alone brings
    // in what it is built on. A name without such a file is a library of the platform, which
    // the loader links itself. eFileNotFound for a missing file, eNotAModule for a file the
    // loader refuses, eNoEntryPoint for a library without `zkrxEntryPoint`, eAlreadyLoaded for
    // a module of that name, eModuleInitFailed when its initialisation or that of a module it
    // needs fails (it is unloaded again; a module it needs that loaded stays). lastError() says
    // more.
    Zkad::ErrorStatus loadModule(const std::string& path);
    // Unloads the loaded modules that need this one first (the last loaded first), then sends
    // it the unload message and unloads the library; eNotLoaded for an unknown name.
    Zkad::ErrorStatus unloadModule(const std::string& name);
    // Unloads every module, the last loaded first.
    void unloadAll();

    const std::vector<VhModule>& modules() const { return modules_; }
    // The modules whose initialisation failed (by module name), which left nothing loaded.
    const std::vector<std::string>& failedModules() const { return failed_; }
    const VhModule* findModule(const std::string& name) const;
    // Sends a message to every loaded module, in load order.
    void broadcast(ZkRx::AppMsgCode msg, void* packet);
    const std::string& lastError() const { return lastError_; }

    // Drawings. A new or opened drawing becomes the working drawing and the modules hear of it
    // (an opened one after the host's file-opened notices); closing tells the modules first.
    std::unique_ptr<ZkDbDatabase> newDrawing();
    // The drawing file's own statuses; out stays empty on failure. toRead opens it for a
    // command that only reads it (ZkDbDatabase::isOpenedToRead): the modules may put off work
    // of the open until the drawing is asked for it or changed, and answer and behave as after
    // a plain open.
    Zkad::ErrorStatus openDrawing(const std::string& path, std::unique_ptr<ZkDbDatabase>& out,
                                  bool toRead = false);
    Zkad::ErrorStatus saveDrawing(ZkDbDatabase* db, const std::string& path);
    void closeDrawing(std::unique_ptr<ZkDbDatabase>& db);

private:
    Zkad::ErrorStatus loadModule(const std::string& path, std::vector<std::string>& loading);
    // Unloads a library and the classes its code entered that outlive it.
    void unload(void* handle);

    std::vector<VhModule> modules_;
    std::vector<std::string> failed_;
    std::string lastError_;
};

// The modules found in a folder, in loading order: Tessaly45 before the modules built on it
// (Runnel45), the others by name.
std::vector<std::string> vhFindModules(const std::string& folder);
// The folder of the running executable.
std::string vhExecutableFolder();

// Rendering a drawing: model space drawn through the display system for one view kind into a
// recording, written as SVG projected along the view direction.
//
// A view kind by its standard name ("plan", "model", "reflected", in any case) or its number
// (a positive integer); false for anything else.
bool vhParseViewKind(const std::string& text, int& kind);
// "X,Y,Z": three finite numbers, not all zero; false otherwise.
bool vhParseDirection(const std::string& text, ZkGeVector3d& direction);
// The direction a kind is looked at from when none is given: model from the south-west
// (-1, -1, 1), reflected from below (0, 0, -1), plan and every other kind from above (0, 0, 1).
ZkGeVector3d vhDefaultViewDirection(int kind);
// Draws the drawing's model space and writes the SVG: lines dashed by the drawing's linetypes at
// its linetype scale (LTSCALE), as wide as their lineweights, hatches filled with their patterns
// behind the lines, texts readable as its MIRRTEXT says; the reflected kind drawn mirrored, so
// that it lines up with the plan (zk/gi/svg.h). The count
// of primitives drawn goes to
// primitives when given. With reduced set the draw is a reduced-detail one (a quick redraw).
// 124 without a drawing, 3 for a zero direction. progress, when given, hears how many of the
// entity draws are done (each entity is drawn twice: once to measure, once to write).
Zkad::ErrorStatus
vhRenderDrawing(ZkDbDatabase* db, int kind, const ZkGeVector3d& direction, std::ostream& out,
                std::size_t* primitives = nullptr, bool reduced = false,
                const std::function<void(std::size_t done, std::size_t total)>& progress = {});

// The view kinds a drawing can be drawn through: the standard ones (plan, model, reflected) and
// those its display configuration lists, in rising order.
std::vector<int> vhViewKindsOf(ZkDbDatabase* db);
// The kinds as a user names them: "plan (1), model (2), reflected (4), 11, 12".
std::string vhViewKindsText(const std::vector<int>& kinds);
