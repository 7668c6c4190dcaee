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
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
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

void sayCannotBeWritten(const VhOutputFile& file) {
    std::fprintf(stderr, "%s: cannot be written (%s)\n", file.name().c_str(), file.error().c_str());
}

// Makes the output a command writes its result to; says why it cannot be made.
bool openOutput(VhOutputFile& file) {
    if (file.open()) return true;
    sayCannotBeWritten(file);
    return false;
}

// Ends a command's output, the one way every command does: it is put in place when the
// command's own work succeeded (result 0) and dropped otherwise, and an output that could not
// be written is said. Answers the command's exit status: result, or 1 for such an output.
int finishOutput(VhOutputFile& file, int result) {
    if (file.finish(result == 0) || file.error().empty()) return result;
    sayCannotBeWritten(file);
    return 1;
}

// The name a drawing file gives an object's class: a proxy answers the class it stands for.
std::string storedClassName(const ZkDbObject* obj) {
    if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj))
        return proxy->originalClassName() + " (proxy)";
    return obj->isA() ? obj->isA()->name() : "?";
}

// Opens a drawing for a command, saying why it cannot be opened, and how many objects of which
// classes no loaded module defines it holds (they are kept as they were read, but no command
// draws or lists them). Answers the number of such objects through unknown.
bool openForCommand(VhHost& host, const std::string& path, std::unique_ptr<ZkDbDatabase>& db,
                    bool toRead = false, size_t* unknown = nullptr) {
    if (host.openDrawing(path, db, toRead) != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return false;
    }
    std::map<std::string, size_t> classes;
    size_t count = 0;
    // The objects are looked at where they lie, not opened: nothing of the drawing changes.
    for (const ZkDbObject* obj : db->objectsInHandleOrder()) {
        if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj)) {
            ++classes[proxy->originalClassName()];
            ++count;
        }
    }
    if (unknown) *unknown = count;
    if (count == 0) return true;
    std::string list;
    for (const auto& c : classes)
        list += (list.empty() ? "" : ", ") + c.first + " (" + std::to_string(c.second) + ")";
    std::fprintf(stderr, "%s: %zu objects of classes no loaded module defines: %s\n", path.c_str(),
                 count, list.c_str());
    if (host.failedModules().empty()) return true;
    // They may be the failed module's: the drawing is not worked on without it.
    std::string failed;
    for (const std::string& name : host.failedModules())
        failed += (failed.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "%s: not worked on, since %s failed to load\n", path.c_str(),
                 failed.c_str());
    host.closeDrawing(db);
    return false;
}

// Lists each loaded module with its classes, persistent ids and services. A listing that
// could not be written in full fails, as every command's output does.
int listModules(const std::string& folder) {
    VhHost host;
    if (vhFindModules(folder).empty()) {
        std::fprintf(stderr, "no modules in %s\n", folder.c_str());
        return 1;
    }
    int failures = loadModules(host, folder);
    VhOutputFile file("");
    if (!openOutput(file)) {
        host.unloadAll();
        return 1;
    }
    std::ostream& out = file.stream();
    for (const VhModule& m : host.modules()) {
        out << m.name << "  " << m.path << '\n';
        out << "  classes (" << m.classes.size() << "):\n";
        for (const std::string& name : m.classes) {
            auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
            std::string parent = cls && cls->myParent() ? cls->myParent()->name() : "";
            int id = cls ? tevPersistentIdOf(cls) : -1;
            out << "    " << name << " : " << parent;
            if (cls && !cls->dxfName().empty()) out << "  \"" << cls->dxfName() << '"';
            if (id >= 0) out << "  persistent id " << id;
            out << '\n';
        }
        out << "  services (" << m.services.size() << "):\n";
        for (const std::string& name : m.services)
            out << "    " << name << '\n';
    }
    host.unloadAll();
    return finishOutput(file, failures == 0 ? 0 : 1);
}

// Says on the standard output what a command made ("created NAME"). The file is made, but a
// line that could not be written fails the command, as every command's output does.
int sayDone(const char* what, const std::string& path, int result) {
    VhOutputFile file("");
    if (!openOutput(file)) return 1;
    file.stream() << what << ' ' << path.c_str() << '\n';
    return finishOutput(file, result);
}

// Whether a file of that name exists (a link to nothing too), which a command that makes new
// files leaves as it was; says so, with what the command does instead.
bool refuseExisting(const std::string& path, const char* instead) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    std::fprintf(stderr, "%s: exists already: nothing was written (%s)\n", path.c_str(), instead);
    return true;
}

// Writes a new drawing; an existing file is refused and left as it was.
int newDrawing(const std::string& folder, const std::string& path) {
    if (refuseExisting(path, "new makes a new file")) return 1;
    VhHost host;
    int failures = loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    Zkad::ErrorStatus es = host.saveDrawing(db.get(), path);
    host.closeDrawing(db);
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    return sayDone("created", path, failures == 0 ? 0 : 1);
}

// Prints a drawing's classes with their object counts, then the listing of every object of the
// base library's kind. Only what is in the drawing counts: a file keeps the objects the user
// erased (or whose adding was undone), which are opened by no one and left out here.
int drawingInfo(const std::string& folder, const std::string& path) {
    VhHost host;
    loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db;
    if (!openForCommand(host, path, db)) return 1;
    // The counts come first and the listing after them: the objects are walked twice, so that
    // the listing is written as it is made. A large drawing lists a million lines, which kept
    // until the end cost a heap block each. Each part is written up to its first NUL, as a
    // print of it stops there.
    const std::vector<ZkDbObjectId> ids = db->objectIds();
    std::map<std::string, int> counts;
    size_t objects = 0;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) continue;
        ++counts[storedClassName(obj)];
        ++objects;
        obj->close();
    }
    // A listing that could not be written in full (a full disk, a file size limit) fails, as
    // every command's output does.
    VhOutputFile file("");
    if (!openOutput(file)) {
        host.closeDrawing(db);
        return 1;
    }
    std::ostream& out = file.stream();
    out << path.c_str() << ": " << objects << " objects\n";
    for (const auto& c : counts)
        out << "  " << std::left << std::setw(40) << c.first.c_str() << std::right << ' '
            << c.second << '\n';
    TevListWriter listing;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) continue;
        listing.clear();
        // Objects and entities of the base library alike list what their data says.
        if (const TevDbObject* tev = TevDbObject::cast(obj)) tev->list(listing);
        if (const TevDbEntity* tev = TevDbEntity::cast(obj)) tev->list(listing);
        if (!listing.lines().empty()) {
            out << storedClassName(obj).c_str() << '\n';
            for (const std::string& line : listing.lines())
                out << "  " << line.c_str() << '\n';
        }
        obj->close();
    }
    host.closeDrawing(db);
    return finishOutput(file, 0);
}

// Opens a drawing and saves it again: what was read is written back, proxies included. Another
// file than the drawing read is written only when it is new: an existing one is refused and
// left as it was, as `new` refuses it. A drawing that cannot be read (a missing file, a link to
// none) is said by the open, as every command says it, whatever OUT is.
int resaveDrawing(const std::string& folder, const std::string& in, const std::string& out) {
    std::error_code ec;
    if (std::filesystem::exists(in, ec) && !std::filesystem::equivalent(out, in, ec) &&
        refuseExisting(out, "resave writes a new file when OUT is given"))
        return 1;
    VhHost host;
    loadModules(host, folder);
    std::unique_ptr<ZkDbDatabase> db;
    if (!openForCommand(host, in, db)) return 1;
    const Zkad::ErrorStatus es = host.saveDrawing(db.get(), out);
    host.closeDrawing(db);
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        return 1;
    }
    return sayDone("saved", out, 0);
}

// Draws a drawing's model space through a view kind and writes it as SVG, to out or to the
// standard output. A drawing of whose objects none could be drawn (their classes are not
// loaded) fails.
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
    size_t unknown = 0;
    if (!openForCommand(host, path, db, false, &unknown)) return 1;
    const std::vector<int> kinds = vhViewKindsOf(db.get());
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        std::fprintf(stderr, "%s has no view kind %s (its kinds: %s)\n", path.c_str(),
                     kindText.c_str(), vhViewKindsText(kinds).c_str());
        host.closeDrawing(db);
        return 2;
    }
    VhOutputFile file(out);
    if (!openOutput(file)) {
        host.closeDrawing(db);
        return 1;
    }
    std::size_t count = 0;
    VhProgress progress = VhProgress::onStandardError("render", db->numObjects());
    auto drawn = [&](std::size_t done, std::size_t total) { progress.update(done, total); };
    const Zkad::ErrorStatus es =
        vhRenderDrawing(db.get(), kind, direction, file.stream(), &count, reduced, drawn);
    progress.finish();
    host.closeDrawing(db);
    int result = 0;
    if (es != Zkad::eOk) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), Zkad::errorStatusText(es));
        result = 1;
    } else if (count == 0 && unknown > 0) {
        std::fprintf(stderr, "%s: nothing was drawn: no loaded module defines its objects\n",
                     path.c_str());
        result = 1;
    }
    result = finishOutput(file, result);
    if (result == 0 && !out.empty())
        std::fprintf(stderr, "wrote %s: %zu primitives\n", out.c_str(), count);
    return result;
}

// Writes the schedule tables of every registered query (or of the one named) over a drawing in
// a form, to out or to the standard output. A drawing of whose objects none could be listed
// (their classes are not loaded) fails.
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
    size_t unknown = 0;
    // A schedule only reads: what the modules do after an open only for edits is put off.
    if (!openForCommand(host, path, db, true, &unknown)) return 1;
    VhOutputFile file(out);
    if (!openOutput(file)) {
        host.closeDrawing(db);
        return 1;
    }
    VhProgress progress = VhProgress::onStandardError("schedule", db->numObjects());
    auto walked = [&](std::size_t done, std::size_t total) { progress.update(done, total); };
    size_t rows = 0;
    int result =
        vhWriteSchedule(db.get(), queryName, format, file.stream(), std::cerr, walked, &rows);
    progress.finish();
    host.closeDrawing(db);
    if (result == 0 && rows == 0 && unknown > 0) {
        std::fprintf(stderr, "%s: nothing was listed: no loaded module defines its objects\n",
                     path.c_str());
        result = 1;
    }
    return finishOutput(file, result);
}

// Lists the names of the registered schedule queries, which schedule --query takes.
int listQueries(const std::string& folder) {
    VhHost host;
    const int failures = loadModules(host, folder);
    if (host.modules().empty()) return 1;
    VhOutputFile file("");
    if (!openOutput(file)) {
        host.unloadAll();
        return 1;
    }
    for (const std::string& name : vhScheduleQueryNames())
        file.stream() << name << '\n';
    host.unloadAll();
    return finishOutput(file, failures == 0 ? 0 : 1);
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

    // A command's name that is none of the host's is named as such, not taken for a missing one.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--modules") {
            ++i;
            continue;
        }
        if (argument.empty() || argument[0] == '-') continue;
        const CLI::App& commands = app;
        const std::vector<const CLI::App*> all =
            commands.get_subcommands(std::function<bool(const CLI::App*)>());
        if (std::any_of(all.begin(), all.end(),
                        [&](const CLI::App* command) { return command->check_name(argument); }))
            break;
        std::string names;
        for (const CLI::App* command : all)
            names += (names.empty() ? "" : ", ") + command->get_name();
        std::fprintf(stderr, "unknown command %s (the commands: %s)\n", argument.c_str(),
                     names.c_str());
        return 2;
    }
    // A file grown past the shell's size limit (ulimit -f) fails its write, which is said with
    // its reason, rather than stop the command without a word and leave its file behind.
    std::signal(SIGXFSZ, SIG_IGN);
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
