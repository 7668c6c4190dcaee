#include "host/host.h"
#include "host/output.h"
#include "host/progress.h"
#include "host/schedule.h"
#include "tevbase/dbobject.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/dictionary.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

namespace {

// Loads every module of a folder; reports the ones that fail, and says so when none loaded (a
// drawing read then holds its modules' objects as proxies). Answers the number of failures.
int loadModules(VhHost& host, const std::string& folder) {
    int failures = 0;
    for (const std::string& path : vhFindModules(folder)) {
        if (host.loadModule(path) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            ++failures;
        }
    }
    if (host.modules().empty())
        std::fprintf(stderr, "no module was loaded from %s (name their folder with --modules)\n",
                     folder.c_str());
    return failures;
}

// Whether the result of a command that reads the drawing input may go to out (an empty out is
// the standard output); says why not.
bool mayWriteOutput(const std::string& out, const std::string& input) {
    if (out.empty()) return true;
    const std::string refusal = vhOutputRefusal(out, {input});
    if (refusal.empty()) return true;
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return false;
}

void sayCannotBeWritten(const std::string& out, const std::string& why) {
    std::fprintf(stderr, "%s: cannot be written (%s)\n", out.c_str(), why.c_str());
}

// Makes the file a command writes its result to, out (nothing to make for the standard output,
// an empty out); says why it cannot be made.
bool openOutput(VhOutputFile& file, const std::string& out) {
    if (out.empty() || file.open()) return true;
    sayCannotBeWritten(out, file.error());
    return false;
}

// Lists each loaded module with its classes, persistent ids and services.
int listModules(const std::string& folder) {
    VhHost host;
    if (vhFindModules(folder).empty()) {
        std::fprintf(stderr, "no modules in %s\n", folder.c_str());
        return 1;
    }
    int failures = loadModules(host, folder);
    for (const VhModule& m : host.modules()) {
        std::printf("%s  %s\n", m.name.c_str(), m.path.c_str());
        std::printf("  classes (%zu):\n", m.classes.size());
        for (const std::string& name : m.classes) {
            auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
            std::string parent = cls && cls->myParent() ? cls->myParent()->name() : "";
            int id = cls ? tevPersistentIdOf(cls) : -1;
            std::printf("    %s : %s", name.c_str(), parent.c_str());
            if (cls && !cls->dxfName().empty()) std::printf("  \"%s\"", cls->dxfName().c_str());
            if (id >= 0) std::printf("  persistent id %d", id);
            std::printf("\n");
        }
        std::printf("  services (%zu):\n", m.services.size());
        for (const std::string& name : m.services)
            std::printf("    %s\n", name.c_str());
    }
    host.unloadAll();
    return failures == 0 ? 0 : 1;
}

// Writes a new drawing; an existing file is refused and left as it was.
int newDrawing(const std::string& folder, const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        std::fprintf(stderr, "%s: exists already: nothing was written (new makes a new file)\n",
                     path.c_str());
        return 1;
    }
    VhHost host;
    int failures = loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    Zkad::ErrorStatus es = host.saveDrawing(db.get(), path);
    host.closeDrawing(db);
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    std::printf("created %s\n", path.c_str());
    return failures == 0 ? 0 : 1;
}

// The name a drawing file gives an object's class: a proxy answers the class it stands for.
std::string storedClassName(const ZkDbObject* obj) {
    if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj))
        return proxy->originalClassName() + " (proxy)";
    return obj->isA() ? obj->isA()->name() : "?";
}

// Prints a drawing's classes with their object counts, then the listing of every object of the
// base library's kind (settings objects list their values).
int drawingInfo(const std::string& folder, const std::string& path) {
    VhHost host;
    loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db;
    if (host.openDrawing(path, db) != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    std::map<std::string, int> counts;
    std::vector<std::pair<std::string, std::vector<std::string>>> listings;
    for (const ZkDbObjectId& id : db->objectIds()) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead, true) != Zkad::eOk) continue;
        ++counts[storedClassName(obj)];
        TevListWriter out;
        // Objects and entities of the base library alike list what their data says.
        if (const TevDbObject* tev = TevDbObject::cast(obj)) tev->list(out);
        if (const TevDbEntity* tev = TevDbEntity::cast(obj)) tev->list(out);
        if (!out.lines().empty()) listings.emplace_back(storedClassName(obj), out.lines());
        obj->close();
    }
    std::printf("%s: %zu objects\n", path.c_str(), db->numObjects());
    for (const auto& c : counts)
        std::printf("  %-40s %d\n", c.first.c_str(), c.second);
    for (const auto& l : listings) {
        std::printf("%s\n", l.first.c_str());
        for (const std::string& line : l.second)
            std::printf("  %s\n", line.c_str());
    }
    host.closeDrawing(db);
    return 0;
}

// Opens a drawing and saves it again: what was read is written back, proxies included.
int resaveDrawing(const std::string& folder, const std::string& in, const std::string& out) {
    VhHost host;
    loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db;
    Zkad::ErrorStatus es = host.openDrawing(in, db);
    if (es == Zkad::eOk) es = host.saveDrawing(db.get(), out);
    host.closeDrawing(db);
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    std::printf("saved %s\n", out.c_str());
    return 0;
}

// Draws a drawing's model space through a view kind and writes it as SVG, to out or to the
// standard output.
int renderDrawing(const std::string& folder, const std::string& path, const std::string& kindText,
                  const std::string& directionText, const std::string& out, bool reduced) {
    int kind = 0;
    if (!vhParseViewKind(kindText, kind)) {
        std::fprintf(stderr, "unknown view kind %s (plan, model, reflected or a number)\n",
                     kindText.c_str());
        return 2;
    }
    ZkGeVector3d direction = vhDefaultViewDirection(kind);
    if (!directionText.empty() && !vhParseDirection(directionText, direction)) {
        std::fprintf(stderr, "bad direction %s (X,Y,Z, not all zero)\n", directionText.c_str());
        return 2;
    }
    if (!mayWriteOutput(out, path)) return 2;
    VhHost host;
    loadModules(host, folder);
    if (host.modules().empty()) return 1;
    std::unique_ptr<ZkDbDatabase> db;
    if (host.openDrawing(path, db) != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    const std::vector<int> kinds = vhViewKindsOf(db.get());
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        std::fprintf(stderr, "%s has no view kind %s (its kinds: %s)\n", path.c_str(),
                     kindText.c_str(), vhViewKindsText(kinds).c_str());
        host.closeDrawing(db);
        return 2;
    }
    VhOutputFile file(out);
    if (!openOutput(file, out)) {
        host.closeDrawing(db);
        return 1;
    }
    std::size_t count = 0;
    VhProgress progress = VhProgress::onStandardError("render", db->numObjects());
    auto drawn = [&](std::size_t done, std::size_t total) { progress.update(done, total); };
    const Zkad::ErrorStatus es = vhRenderDrawing(
        db.get(), kind, direction, out.empty() ? std::cout : file.stream(), &count, reduced, drawn);
    progress.finish();
    host.closeDrawing(db);
    if (out.empty()) std::cout.flush();
    if (out.empty() ? !std::cout : file.writeFailed()) {
        sayCannotBeWritten(out.empty() ? "the standard output" : out,
                           out.empty() ? "a write failed" : file.error());
        return 1;
    }
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), Zkad::errorStatusText(es));
        return 1;
    }
    if (out.empty()) return 0;
    if (!file.commit()) {
        sayCannotBeWritten(out, file.error());
        return 1;
    }
    std::fprintf(stderr, "wrote %s: %zu primitives\n", out.c_str(), count);
    return 0;
}

// Writes the schedule tables of every registered query (or of the one named) over a drawing in
// a form, to out or to the standard output.
int scheduleDrawing(const std::string& folder, const std::string& path,
                    const std::string& queryName, const std::string& formatText,
                    const std::string& out) {
    TevScheduleFormat format = TevScheduleFormat::kText;
    if (!vhParseScheduleFormat(formatText, format)) {
        std::fprintf(stderr, "unknown format %s (text, csv or tsv)\n", formatText.c_str());
        return 2;
    }
    if (!mayWriteOutput(out, path)) return 2;
    VhHost host;
    loadModules(host, folder);
    if (host.modules().empty()) return 1;
    std::unique_ptr<ZkDbDatabase> db;
    // A schedule only reads: what the modules do after an open only for edits is put off.
    if (host.openDrawing(path, db, true) != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    VhOutputFile file(out);
    if (!openOutput(file, out)) {
        host.closeDrawing(db);
        return 1;
    }
    VhProgress progress = VhProgress::onStandardError("schedule", db->numObjects());
    auto walked = [&](std::size_t done, std::size_t total) { progress.update(done, total); };
    int result = vhWriteSchedule(db.get(), queryName, format,
                                 out.empty() ? std::cout : file.stream(), std::cerr, walked);
    progress.finish();
    host.closeDrawing(db);
    // A write that failed is said as such; otherwise the output is moved into place only when
    // every table was written.
    if (!out.empty() && (file.writeFailed() || (result == 0 && !file.commit()))) {
        sayCannotBeWritten(out, file.error());
        result = 1;
    }
    return result;
}

// Lists the names of the registered schedule queries, which schedule --query takes.
int listQueries(const std::string& folder) {
    VhHost host;
    const int failures = loadModules(host, folder);
    if (host.modules().empty()) return 1;
    for (const std::string& name : vhScheduleQueryNames())
        std::printf("%s\n", name.c_str());
    host.unloadAll();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"vellumhost: the stand-in host for the Tessaly45, Runnel45 and Zelcor45 modules"};
    app.require_subcommand(1);
    std::string folder = vhExecutableFolder();
    app.add_option("--modules", folder, "folder to load the modules from");

    CLI::App* modules = app.add_subcommand("modules", "load the built modules and list them");
    std::string path, out;
    CLI::App* create = app.add_subcommand("new", "create a new drawing file");
    create->add_option("file", path, "drawing file to write")->required();
    CLI::App* info = app.add_subcommand("info", "list a drawing's classes, counts and settings");
    info->add_option("file", path, "drawing file to read")->required();
    CLI::App* resave = app.add_subcommand("resave", "open a drawing and save it again");
    resave->add_option("file", path, "drawing file to read")->required();
    resave->add_option("out", out, "drawing file to write (the input when left out)");

    CLI::App* render = app.add_subcommand("render", "draw model space through a view kind as SVG");
    std::string kind, direction;
    render->add_option("file", path, "drawing file to read")->required();
    render->add_option("--view", kind, "view kind: plan, model, reflected or a number")->required();
    render->add_option("--direction", direction, "view direction X,Y,Z (towards the viewer)");
    render->add_option("-o,--output", out, "SVG file to write (standard output when left out)");
    bool reduced = false;
    render->add_flag("--reduced", reduced, "draw with reduced detail (a quick redraw)");

    CLI::App* schedule =
        app.add_subcommand("schedule", "print the schedule tables of a drawing's objects");
    std::string queryName;
    schedule->add_option("file", path, "drawing file to read")->required();
    schedule->add_option("--query", queryName, "the query class to print (all when left out)");
    std::string format = "text";
    schedule->add_option("--format", format, "text (as listed), csv or tsv (a table per query)");
    schedule->add_option("-o,--output", out, "file to write (standard output when left out)");
    CLI::App* queries =
        app.add_subcommand("queries", "list the schedule queries the modules register");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is asked for, not an error; every usage error exits 2, as a command's own bad
        // values do.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (modules->parsed()) return listModules(folder);
    if (create->parsed()) return newDrawing(folder, path);
    if (info->parsed()) return drawingInfo(folder, path);
    if (resave->parsed()) return resaveDrawing(folder, path, out.empty() ? path : out);
    if (render->parsed()) return renderDrawing(folder, path, kind, direction, out, reduced);
    if (schedule->parsed()) return scheduleDrawing(folder, path, queryName, format, out);
    if (queries->parsed()) return listQueries(folder);
    return 0;
}
