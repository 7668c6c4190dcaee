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
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kUpdatedMessage = 486;
constexpr int kNotReadMessage = 488;
constexpr int kInUseMessage = 490;
// The panel values a linked circuit copies.
constexpr int32_t kPanelCodeProperty = 951;
constexpr int32_t kPanelPhasesProperty = 952;
constexpr int32_t kPanelHandleProperty = 953;
constexpr int32_t kPanelSecondaryNameProperty = 954;
constexpr int32_t kPanelSecondaryValueProperty = 956;
constexpr int32_t kPanelElevationProperty = 957;
constexpr int32_t kWireStyleValueProperty = 950;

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

// Whether the project may be read: an existing regular file, not the drawing itself, in the
// drawing's folder or below it, or listed as trusted by the user.
bool mayRead(const std::string& projectPath, const std::string& drawingPath, ZkDbDatabase* db) {
    const fs::path project = canonicalOf(projectPath);
    if (project.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(project, ec)) return false;
    std::error_code weak;
    const fs::path drawing =
        drawingPath.empty() ? fs::path() : fs::weakly_canonical(fs::path(drawingPath), weak);
    if (!drawing.empty() && project == drawing) return false;
    if (!drawing.empty() && isWithin(project, drawing.parent_path())) return true;
    const TevAppZor* app = tevbApplication();
    if (!app) return false;
    TevAppPreferenceStore store(db, app, kTevbPreferencesKeyName, app->registryKeyText());
    const std::string trusted = store.readString(kTevbTrustedElectricalProjectsPref, "");
    size_t start = 0;
    while (start <= trusted.size()) {
        size_t end = trusted.find(';', start);
        if (end == std::string::npos) end = trusted.size();
        const std::string entry = trusted.substr(start, end - start);
        if (!entry.empty() && canonicalOf(entry) == project) return true;
        start = end + 1;
    }
    return false;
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
        integer(kPanelCodeProperty, panel.code);
        integer(kPanelPhasesProperty, panel.threePhase ? 3 : 1);
        text(kPanelHandleProperty, panelHandle);
        text(kPanelSecondaryNameProperty, panel.secondaryName);
        real(kPanelSecondaryValueProperty, panel.secondaryValue);
        real(kPanelElevationProperty, panel.wiringElevation);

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
            if (from->getRealProperty(kWireStyleValueProperty, value) == Zkad::eOk)
                real(kWireStyleValueProperty, value);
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
    if (configured) {
        projectPath = resolveProjectPath(named, drawingPath);
        baseName = tevSplitPath(named).name;
        // Read only from where the drawing itself lies or the user trusts; the drawing's own
        // word is not enough to open any file.
        if (!mayRead(projectPath, drawingPath, db)) {
            message(kNotReadMessage, projectPath);
            return Zkad::eOk;
        }
    }

    std::vector<ZkDbObjectId> drawingCircuits = circuitsOf(db);
    std::unique_ptr<ZkDbDatabase> project;
    std::vector<ZkDbObjectId> projectCircuits;
    bool projectRead = false;
    if (configured && zkdbOpenDrawingFile(projectPath, project) == Zkad::eOk && project) {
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

    // Partners: a linked drawing circuit of this project with the project circuit's handle.
    std::vector<std::pair<ZkDbObjectId, ZkDbObjectId>> pairs;
    for (size_t u = projectCircuits.size(); u-- > 0;) {
        const ZkDbHandle handle = projectCircuits[u].handle();
        for (size_t d = drawingCircuits.size(); d-- > 0;) {
            TevbDbCircuit* circuit = nullptr;
            if (TevbDbCircuit::openAndCast(circuit, drawingCircuits[d], ZkDb::kForRead) !=
                Zkad::eOk)
                continue;
            const bool partner = circuit->hasState() && circuit->getSecondText() == baseName &&
                                 circuit->getStoredHandle() == handle;
            circuit->close();
            if (!partner) continue;
            pairs.emplace_back(projectCircuits[u], drawingCircuits[d]);
            drawingCircuits.erase(drawingCircuits.begin() + static_cast<std::ptrdiff_t>(d));
            projectCircuits.erase(projectCircuits.begin() + static_cast<std::ptrdiff_t>(u));
            break;
        }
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
