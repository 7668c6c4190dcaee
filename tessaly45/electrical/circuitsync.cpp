#include "tessaly45/electrical/circuitsync.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/electrical/circuitpanel.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/app.h"
#include "tevbase/pathsplit.h"
#include "tevbase/preferences.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/db/referrers.h"
#include "zk/ui/output.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kUpdatedMessage = 486;
constexpr int kNotReadMessage = 488;
constexpr int kInUseMessage = 490;

// The process-wide running mark, held for the length of one call.
bool gRunning = false;
class RunningMark {
public:
    RunningMark() { gRunning = true; }
    ~RunningMark() { gRunning = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

// Prints a message: on the command line in command-line mode (the odd twin), else through the
// message display. A "%s" in the text takes the argument.
void message(int id, const std::string& argument = std::string()) {
    const bool commandLine = (tevAppModeWord() & kTevAppModeCommandLine) != 0;
    std::string text = tevLoadString(tevbResourceModule(), commandLine ? id + 1 : id);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    if (commandLine)
        zkuiOutput()->print(text + "\n");
    else
        zkuiOutput()->showMessage(text);
}

bool isRelative(const std::string& path) {
    const TevPathParts parts = tevSplitPath(path);
    if (!parts.drive.empty()) return false;
    return path.empty() || (path[0] != '/' && path[0] != '\\');
}

// The project path as the drawing names it, resolved against the drawing's folder when relative,
// made absolute and normalised.
std::string resolveProjectPath(const std::string& project, const std::string& drawingPath) {
    std::string joined = project;
    if (isRelative(project)) {
        const TevPathParts drawing = tevSplitPath(drawingPath);
        const TevPathParts named = tevSplitPath(project);
        joined = drawing.drive + drawing.folder + named.folder + named.name + named.extension;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(joined), ec);
    if (ec) return fs::path(joined).lexically_normal().string();
    return absolute.lexically_normal().string();
}

// The file behind a path with its links followed; empty when it does not exist.
fs::path canonicalOf(const std::string& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(fs::path(path), ec);
    return ec ? fs::path() : canonical;
}

bool isWithin(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue; // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    return true;
}

// A file descriptor closed when it goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The name under which the process reaches exactly the file an open descriptor holds: opening
// it again gives that same file, whatever its path names by then.
std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether the user's trusted-projects preference lists the file the descriptor holds (the same
// file, not just the same name).
bool isTrusted(const struct stat& opened, ZkDbDatabase* db) {
    const TevAppZor* app = tevbApplication();
    if (!app) return false;
    TevAppPreferenceStore store(db, app, kTevbPreferencesKeyName, app->registryKeyText());
    const std::string trusted = store.readString(kTevbTrustedElectricalProjectsPref, "");
    size_t start = 0;
    while (start <= trusted.size()) {
        size_t end = trusted.find(';', start);
        if (end == std::string::npos) end = trusted.size();
        const std::string entry = trusted.substr(start, end - start);
        struct stat listed {};
        if (!entry.empty() && ::stat(entry.c_str(), &listed) == 0 &&
            listed.st_dev == opened.st_dev && listed.st_ino == opened.st_ino)
            return true;
        start = end + 1;
    }
    return false;
}

void (*gProjectOpenedHook)() = nullptr;

// A private copy of what a descriptor holds, in a folder of its own that only this process's
// user may enter, removed with the object. The drawing reader opens files by name; reading the
// copy means it reads exactly what the descriptor gave, whatever the project's name (or a link
// put in its place) names by then.
class PrivateCopy {
public:
    explicit PrivateCopy(int fd) {
        std::error_code ec;
        const fs::path temporary = fs::temp_directory_path(ec);
        if (ec) return;
        std::string pattern = (temporary / "tevb-project-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        const std::string path = folder_ + "/project.vdw";
        UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.get() < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;
            if (n == 0) break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out.get(), buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return;
                done += w;
            }
        }
        path_ = path;
    }
    ~PrivateCopy() {
        if (folder_.empty()) return;
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    // Empty when the copy could not be made.
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

// Opens the project once and decides on what that open gave: an existing regular file, reached
// without following a link in its last component, not the drawing itself, whose real path (the
// descriptor's, not the name's) lies in the drawing's folder or below it, or that the user
// trusts. Answers the open descriptor, or none when the project may not be read; refused tells
// a file that opened and may not be read (not a regular file, the drawing itself, neither beside
// the drawing nor trusted) from one that is not there to read. The caller reads the project
// through the descriptor only, so a name swapped after this check (a link put in place of the
// file) reaches nothing.
int openProjectFile(const std::string& projectPath, const std::string& drawingPath,
                    ZkDbDatabase* db, bool& refused) {
    refused = false;
    UniqueFd fd(::open(projectPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // A link in the project's place is refused like any other file that may not be read.
        refused = errno == ELOOP;
        return -1;
    }
    refused = true;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return -1;
    const fs::path real = canonicalOf(descriptorPath(fd.get()));
    if (real.empty()) return -1;
    struct stat drawing {};
    const bool hasDrawing = !drawingPath.empty() && ::stat(drawingPath.c_str(), &drawing) == 0;
    if (hasDrawing && drawing.st_dev == opened.st_dev && drawing.st_ino == opened.st_ino) return -1;
    std::error_code weak;
    const fs::path drawingReal =
        drawingPath.empty() ? fs::path() : fs::weakly_canonical(fs::path(drawingPath), weak);
    const bool beside = !drawingReal.empty() && isWithin(real, drawingReal.parent_path());
    if (!beside && !isTrusted(opened, db)) return -1;
    refused = false;
    if (gProjectOpenedHook) gProjectOpenedHook();
    return fd.release();
}

std::string handleText(ZkDbHandle handle) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
    return buffer;
}

std::string recordName(const ZkDbObjectId& id) {
    std::string name;
    TevDbDictRecord* record = nullptr;
    if (zkdbOpenObject(record, id, ZkDb::kForRead) != Zkad::eOk) return name;
    record->getName(name);
    record->close();
    return name;
}

// Keeps the ids not marked paired, in their order.
void keepUnpaired(std::vector<ZkDbObjectId>& ids, const std::vector<bool>& paired) {
    size_t kept = 0;
    for (size_t k = 0; k < ids.size(); ++k)
        if (!paired[k]) ids[kept++] = ids[k];
    ids.resize(kept);
}

std::vector<ZkDbObjectId> circuitsOf(ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> ids;
    tevbListCircuitIds(db, ids);
    return ids;
}

// Copies the records out of the project into the drawing: each group into a temporary drawing
// under the dictionary of the same name (a block write), and that drawing inserted into the
// drawing, where a record of the same name stands in for the copy.
Zkad::ErrorStatus copyDefinitions(ZkDbDatabase* project, ZkDbDatabase* db,
                                  const std::vector<ZkDbObjectId>& styles,
                                  const std::vector<ZkDbObjectId>& systems) {
    ZkDbDatabase temporary;
    Zkad::ErrorStatus es = Zkad::eOk;
    if (!styles.empty()) {
        const ZkDbObjectId owner = TevbDictDemandFactorStyle(&temporary).dictionaryId(true);
        ZkDbIdMapping mapping;
        es = project->wblockCloneObjects(styles, owner, mapping);
    }
    if (es == Zkad::eOk && !systems.empty()) {
        const ZkDbObjectId owner = TevbDictElecSystemDef(&temporary).dictionaryId(true);
        ZkDbIdMapping mapping;
        es = project->wblockCloneObjects(systems, owner, mapping);
    }
    if (es != Zkad::eOk) return es;
    ZkDbIdMapping mapping;
    return db->insert(&temporary, mapping);
}

// The update of one drawing circuit from its project circuit. The drawing circuit is open for
// write; changed is set when the values 680 or 681 changed.
struct PairUpdate {
    ZkDbDatabase* db;
    TevbDbCircuit* from; // in the project
    TevbDbCircuit* to;   // in the drawing
    bool changed = false;

    void text(int32_t id, const std::string& value) {
        std::string now;
        if (to->getTextProperty(id, now) != Zkad::eOk || now != value)
            to->setTextProperty(id, value);
    }
    void integer(int32_t id, int32_t value) {
        int32_t now = 0;
        if (to->getIntegerProperty(id, now) != Zkad::eOk || now != value)
            to->setIntegerProperty(id, value);
    }
    void real(int32_t id, double value) {
        double now = 0;
        if (to->getRealProperty(id, now) != Zkad::eOk || std::fabs(now - value) > 1e-10)
            to->setRealProperty(id, value);
    }

    void run() {
        if (to->getCircuitName() != from->getCircuitName())
            to->setCircuitName(from->getCircuitName());
        TevbCircuitPanelData panel;
        std::string panelHandle;
        const ZkDbObjectId panelId = from->getPanelId();
        if (!panelId.isNull() && tevbReadPanelData(panelId, panel))
            panelHandle = handleText(panelId.handle());
        else
            panel = TevbCircuitPanelData{};
        if (to->getThirdText() != panel.name) to->setThirdText(panel.name);
        integer(kTevbPanelCodeProperty, panel.code);
        integer(kTevbPanelPhasesProperty, panel.threePhase ? 3 : 1);
        text(kTevbPanelHandleProperty, panelHandle);
        text(kTevbPanelSecondaryNameProperty, panel.secondaryName);
        real(kTevbPanelSecondaryValueProperty, panel.secondaryValue);
        real(kTevbPanelElevationProperty, panel.wiringElevation);

        if (!from->getSystemDefinitionId().isNull()) {
            ZkDbObjectId local;
            if (TevbDictElecSystemDef(db).getAt(recordName(from->getSystemDefinitionId()),
                                                local) == Zkad::eOk &&
                local != to->getSystemDefinitionId())
                to->setSystemDefinitionId(local);
        }
        if (to->getSystemType() != from->getSystemType())
            to->setSystemType(from->getSystemType());
        if (to->getFirstText() != from->getFirstText()) to->setFirstText(from->getFirstText());

        if (from->getSystemType() == kTevbPowerSystemType) {
            int32_t number = 0, ownNumber = 0;
            if (from->getIntegerProperty(kTevbCircuitNumberProperty, number) == Zkad::eOk) {
                if (to->getIntegerProperty(kTevbCircuitNumberProperty, ownNumber) != Zkad::eOk) {
                    to->setIntegerProperty(kTevbCircuitNumberProperty, number);
                } else if (ownNumber != number) {
                    to->setIntegerProperty(kTevbCircuitNumberProperty, number);
                    changed = true;
                }
            }
            double value = 0, own = 0;
            if (from->getRealProperty(kTevbCircuitRealProperty, value) == Zkad::eOk) {
                if (to->getRealProperty(kTevbCircuitRealProperty, own) != Zkad::eOk) {
                    to->setRealProperty(kTevbCircuitRealProperty, value);
                } else if (std::fabs(own - value) > 1e-10) {
                    to->setRealProperty(kTevbCircuitRealProperty, value);
                    changed = true;
                }
            }
            if (from->getRealProperty(kTevbWireStyleValueProperty, value) == Zkad::eOk)
                real(kTevbWireStyleValueProperty, value);
            ZkDbObjectId style;
            if (from->getObjectIdProperty(kTevbDemandFactorStyleProperty, style) == Zkad::eOk &&
                !style.isNull()) {
                ZkDbObjectId local, ownStyle;
                if (TevbDictDemandFactorStyle(db).getAt(recordName(style), local) == Zkad::eOk &&
                    (to->getObjectIdProperty(kTevbDemandFactorStyleProperty, ownStyle) !=
                         Zkad::eOk ||
                     ownStyle != local))
                    to->setObjectIdProperty(kTevbDemandFactorStyleProperty, local);
            }
        }
    }
};

} // namespace

Zkad::ErrorStatus tevbSyncCircuitsWithProjectDatabase(ZkDbDatabase* db,
                                                      const std::string& drawingPath) {
    if (gRunning) return Zkad::eOk;
    if (const TevbServiceState* state = tevbServiceState())
        if (state->copyOperationActive) return Zkad::eOk;
    RunningMark mark;
    const bool drawingPassed = db != nullptr;
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eInvalidInput;

    std::string named;
    tevbGetElectricalProjectDatabaseName(named, db);
    const bool configured = !named.empty();
    std::string projectPath;
    std::string baseName;
    UniqueFd projectFile;
    if (configured) {
        projectPath = resolveProjectPath(named, drawingPath);
        baseName = tevSplitPath(named).name;
        // Read only from where the drawing itself lies or the user trusts; the drawing's own
        // word is not enough to open any file.
        bool refused = false;
        projectFile.reset(openProjectFile(projectPath, drawingPath, db, refused));
        if (refused) {
            message(kNotReadMessage, projectPath);
            return Zkad::eOk;
        }
        // A project that is not there (moved, deleted, not yet made) is a project not read:
        // the circuits linked to it wait in state 2 below, and none is erased.
    }

    std::vector<ZkDbObjectId> drawingCircuits = circuitsOf(db);
    std::unique_ptr<ZkDbDatabase> project;
    std::vector<ZkDbObjectId> projectCircuits;
    bool projectRead = false;
    // Through the descriptor checked above: the very file that was checked is read.
    std::unique_ptr<PrivateCopy> copy;
    if (configured && projectFile.get() >= 0)
        copy = std::make_unique<PrivateCopy>(projectFile.get());
    if (copy && !copy->path().empty() && zkdbOpenDrawingFile(copy->path(), project) == Zkad::eOk &&
        project) {
        projectCircuits = circuitsOf(project.get());
        projectRead = true;
    }

    Zkad::ErrorStatus result = Zkad::eOk;
    // The definitions the project circuits need.
    std::vector<ZkDbObjectId> styles, systems;
    for (auto it = projectCircuits.rbegin(); it != projectCircuits.rend(); ++it) {
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, *it, ZkDb::kForRead) != Zkad::eOk) continue;
        ZkDbObjectId style;
        if (circuit->getObjectIdProperty(kTevbDemandFactorStyleProperty, style) == Zkad::eOk &&
            !style.isNull() && std::find(styles.begin(), styles.end(), style) == styles.end())
            styles.push_back(style);
        const ZkDbObjectId system = circuit->getSystemDefinitionId();
        circuit->close();
        if (system.isNull() || std::find(systems.begin(), systems.end(), system) != systems.end())
            continue;
        TevbDbElecSystemDef* def = nullptr;
        if (TevbDbElecSystemDef::openAndCast(def, system, ZkDb::kForRead) == Zkad::eOk) {
            std::string name;
            def->getName(name);
            def->close();
            if (TevbDictElecSystemDef(db).has(name)) continue;
        }
        systems.push_back(system);
    }
    if (!styles.empty() || !systems.empty())
        result = copyDefinitions(project.get(), db, styles, systems);

    // Partners: a linked drawing circuit of this project with the project circuit's handle. The
    // project circuits are taken from the last, each with the last drawing circuit still free
    // that holds its handle. The drawing circuits of this project are read once and looked up
    // by handle, so the pairing costs what the two lists hold, not their product.
    std::vector<std::pair<ZkDbObjectId, ZkDbObjectId>> pairs;
    {
        std::map<ZkDbHandle, std::vector<size_t>> byHandle;
        for (size_t d = 0; d < drawingCircuits.size(); ++d) {
            TevbDbCircuit* circuit = nullptr;
            if (TevbDbCircuit::openAndCast(circuit, drawingCircuits[d], ZkDb::kForRead) !=
                Zkad::eOk)
                continue;
            if (circuit->hasState() && circuit->getSecondText() == baseName)
                byHandle[circuit->getStoredHandle()].push_back(d);
            circuit->close();
        }
        std::vector<bool> drawingPaired(drawingCircuits.size(), false);
        std::vector<bool> projectPaired(projectCircuits.size(), false);
        for (size_t u = projectCircuits.size(); u-- > 0;) {
            auto found = byHandle.find(projectCircuits[u].handle());
            if (found == byHandle.end() || found->second.empty()) continue;
            const size_t d = found->second.back();
            found->second.pop_back();
            pairs.emplace_back(projectCircuits[u], drawingCircuits[d]);
            drawingPaired[d] = true;
            projectPaired[u] = true;
        }
        keepUnpaired(drawingCircuits, drawingPaired);
        keepUnpaired(projectCircuits, projectPaired);
    }

    // Project circuits the drawing lacks, unless they are linked from elsewhere themselves.
    TevbDictCircuit dict(db);
    if (dict.isUsable() && !dict.dictionaryId().isNull()) {
        for (auto it = projectCircuits.rbegin(); it != projectCircuits.rend(); ++it) {
            TevbDbCircuit* source = nullptr;
            if (TevbDbCircuit::openAndCast(source, *it, ZkDb::kForRead) != Zkad::eOk) continue;
            const bool local = source->getState() == 0;
            source->close();
            if (!local) continue;
            auto circuit = std::make_unique<TevbDbCircuit>();
            circuit->setSecondText(baseName);
            circuit->setState(1);
            circuit->setStoredHandle(it->handle());
            ZkDbObjectId added;
            if (dict.add("*A", circuit.get(), added) != Zkad::eOk) continue;
            circuit.release()->close();
            pairs.emplace_back(*it, added);
        }
    }

    bool updated = false;
    for (const auto& [fromId, toId] : pairs) {
        TevbDbCircuit* from = nullptr;
        if (TevbDbCircuit::openAndCast(from, fromId, ZkDb::kForRead) != Zkad::eOk) continue;
        TevbDbCircuit* to = nullptr;
        const Zkad::ErrorStatus es = TevbDbCircuit::openAndCast(to, toId, ZkDb::kForWrite);
        if (es != Zkad::eOk) {
            result = es;
            from->close();
            continue;
        }
        PairUpdate update{db, from, to};
        update.run();
        const int state = to->getState();
        if (state != 1 && (state != 4 || drawingPassed)) to->setState(1);
        if (update.changed) {
            to->setState(4);
            updated = true;
        }
        to->close();
        from->close();
    }

    // Linked circuits left over: of another project, of one not read, or gone from this one.
    bool stillInUse = false;
    for (auto it = drawingCircuits.rbegin(); it != drawingCircuits.rend(); ++it) {
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, *it, ZkDb::kForRead) != Zkad::eOk) continue;
        if (!circuit->hasState()) {
            circuit->close();
            continue;
        }
        const Zkad::ErrorStatus es = circuit->upgradeOpen();
        if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) {
            result = es;
            circuit->close();
            continue;
        }
        const bool gone = projectRead && circuit->getSecondText() == baseName;
        circuit->setState(gone ? 3 : 2);
        if (gone) {
            // Only a circuit the project that was read no longer has may go, and only when
            // nothing names it.
            std::vector<ZkDbObjectId> referrers;
            zkdbFindReferringObjects(*it, referrers);
            if (referrers.empty())
                circuit->erase(true);
            else
                stillInUse = true;
        }
        circuit->close();
    }

    if (configured && !projectRead)
        message(kNotReadMessage, projectPath);
    else {
        if (updated) message(kUpdatedMessage);
        if (stillInUse) message(kInUseMessage);
    }
    return result == Zkad::eWasOpenedForWrite ? Zkad::eOk : result;
}

void tevbSyncProjectCircuits(ZkDbDatabase* db, const std::string& fileName) {
    tevbSyncCircuitsWithProjectDatabase(db, fileName);
}

void tevbSetProjectOpenedHook(void (*fn)()) {
    gProjectOpenedHook = fn;
}
