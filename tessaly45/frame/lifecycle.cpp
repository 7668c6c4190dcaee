#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/lifecycle.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/member.h"
#include "tessaly45/graph/rules.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/anchor.h"
#include "tevbase/app.h"
#include "tevbase/dbrecord.h"
#include "tevbase/dictrecord.h"
#include "tevbase/preferences.h"
#include "tevbase/spatialindex.h"
#include "tevresmgr/strings.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/referrers.h"
#include "zk/filer/dwgfiler.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/event.h"
#include "zk/ui/output.h"

#include <algorithm>
#include <memory>

namespace {

struct DrawingParts {
    TessalyServices* services = nullptr;
    TevbDatabaseDataTessaly* data = nullptr;
};

DrawingParts partsOf(ZkDbDatabase* db) {
    DrawingParts parts;
    parts.services = TessalyServices::instance();
    if (parts.services) parts.data = parts.services->getDatabaseData(db);
    return parts;
}

ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// The ids of the drawing's objects of the class named; none when the class is not loaded or
// the base library has no record of the drawing.
std::vector<ZkDbObjectId> objectIdsOfClass(ZkDbDatabase* db, const char* className) {
    std::vector<ZkDbObjectId> ids;
    TevDbRecord* record = tevDbRecordOf(db);
    ZkRxClass* cls = classNamed(className);
    if (record && cls) record->getObjectIds(cls, ids);
    return ids;
}

bool hasSettingsObject(ZkDbDatabase* db, bool create) {
    ZkDbObjectId id;
    return !TevbDbVarsTessaly::findId(id, db, create).isNull();
}

bool settingsBit19(ZkDbDatabase* db) {
    TevbDbVarsTessaly* vars = TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, db, true);
    if (!vars) return false;
    bool value = vars->isSettingsBit19Set();
    vars->close();
    return value;
}

// Sets bit 19 in the drawing's settings object only (the registry keeps its value); a settings
// object that has it already is not opened for write (a change of the drawing).
void setSettingsBit19(ZkDbDatabase* db, bool isSet) {
    if (isSet) return;
    TevbDbVarsTessaly* vars = TevbDbVarsTessaly::openOrCreate(ZkDb::kForWrite, db, false);
    if (!vars) return;
    vars->setSettingsBit19(true);
    vars->close();
}

// The processing both readings share; `dxf` selects the differences of a DXF reading.
void processReadDrawing(ZkDbDatabase* db, bool dxf) {
    TevbRgGraphManager* manager = nullptr;
    TevbRgMsgGraph* messages = nullptr;
    DrawingParts parts = partsOf(db);
    if (parts.data) {
        TevbDatabaseDataTessaly* data = parts.data;
        bool consult = true;
        if (!dxf) {
            TevDbRecord* record = tevDbRecordOf(db);
            consult = !record || record->openState() == kTevDbOpened;
        }
        const TevbSettingsDrawingData* versions = data->settings();
        if (consult && versions->storedVersion != versions->currentVersion)
            showNonCurrentVersionMessage(db, versions->storedVersion, versions->currentVersion);
        (dxf ? data->dxfInProcessed : data->openProcessed) = true;
        // Their flags alone: a drawing opened to be read has its members registered later.
        manager = data->graphManagerForFlags();
        messages = data->messageObjectForFlags();
    }

    upgradeSchematicSystems(db);

    if (manager) {
        if (messages) {
            messages->setGraphTracking(true);
            const bool settings = hasSettingsObject(db, dxf);
            const bool bit19 = settings && settingsBit19(db);
            if (settings) manager->setCollectionsFlag(bit19);
            // A registration put off runs before the drawing's first change: the flag is
            // written before it is put off, so that writing it is no such change (the settings
            // are no member, and the registration takes the flag from the manager).
            const bool later = !dxf && db->isOpenedToRead();
            if (settings && later) setSettingsBit19(db, bit19);
            registerDrawingMembers(db, later);
            manager->setCollectionsFlag(false);
            if (settings && !later) setSettingsBit19(db, bit19);
        }
        if (!dxf) manager->setForceSearch(false);
    }

    const bool wasSuspended = manager && manager->getSuspendFlag();
    if (manager) manager->setSuspendFlag(true);
    upgradeElectricalObjects(db);
    if (manager && !wasSuspended) manager->setSuspendFlag(false);

    refreshScheduleTables(db);
}

// Moves a dictionary record's entry from its name to the name `rename` gives; nothing when
// the record does not open, has no name or `rename` keeps it.
template <class Rename> void renameRecord(const ZkDbObjectId& id, Rename rename) {
    std::string name;
    ZkDbObjectId owner;
    {
        TevDbDictRecord* record = nullptr;
        if (zkdbOpenObject(record, id, ZkDb::kForRead) != Zkad::eOk) return;
        Zkad::ErrorStatus es = record->getName(name);
        owner = record->ownerId();
        record->close();
        if (es != Zkad::eOk) return;
    }
    std::string newName = rename(name);
    if (newName == name) return;
    ZkDbDictionary* dict = nullptr;
    if (zkdbOpenObject(dict, owner, ZkDb::kForWrite) != Zkad::eOk) return;
    dict->setName(name, newName);
    dict->close();
}

template <class Rename> void renameDefinitions(ZkDbDatabase* db, Rename rename) {
    std::vector<ZkDbObjectId> circuits;
    if (tevbListCircuitIds(db, circuits))
        for (const ZkDbObjectId& id : circuits)
            renameRecord(id, rename);
    TevbDictVoltageDefinition voltages(db);
    if (voltages.dictionaryId().isNull()) return;
    for (const ZkDbObjectId& id : voltages.entryIds())
        renameRecord(id, rename);
}

// Takes each member's id out of the graph. The index entries of the ids are searched for nested
// references until an id's entries held one: every known nested reference among that id's
// entries (a block inserted more than once shows its members through each reference) has its
// nested members brought up to date, and the later ids are not searched.
void relinkInDrawing(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& ids,
                     TessalyServices* services, bool sameDrawing) {
    TevbDatabaseDataTessaly* data = services->getDatabaseData(db);
    if (!data) return;
    TevbRgMsgGraph* messages = data->getMessageObject();
    TevbRgGraphManager* manager = data->graphManager();
    TevSpatialIndex* members = data->getMemberIndex();
    TevSpatialIndex* foreign = data->getForeignMemberIndex();
    if (!messages || !manager || !members || !foreign) return;
    messages->setFourthNoticeFlag(true);
    bool nestedHandled = false;
    for (const ZkDbObjectId& id : ids) {
        TevbDbBuildingServiceMember* member = nullptr;
        const bool isMember =
            TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) == Zkad::eOk;
        if (isMember) {
            manager->removeFromCollections(member);
            member->close();
        }
        if (nestedHandled) continue;
        std::vector<TevObjectPath> paths;
        (isMember ? members : foreign)->getPaths(id, paths);
        for (const TevObjectPath& path : paths) {
            if (!path.hasContainers()) continue;
            ZkDbObjectId reference = path.firstContainer();
            if (reference.isNull() || !messages->isNestedReference(reference)) continue;
            messages->queueEvent(reference, 3);
            std::vector<ZkDbObjectId> fresh;
            messages->processNestedEvents(fresh);
            messages->removeNestedPaths(reference);
            nestedHandled = true;
        }
    }
    if (sameDrawing) messages->setGraphTracking(false);
}

// Adds to references (in handle order) the erased references of block that hold recorded nested
// paths. An erased reference keeps the paths it showed for an undo to bring back; those of a
// drawing about to go must end with it as a live reference's do, and the reference brought back
// is then looked at anew and shows the drawing as it stands at that time.
void addErasedNestedReferences(TevbRgMsgGraph* messages, const ZkDbObjectId& block,
                               std::vector<ZkDbObjectId>& references) {
    std::vector<ZkDbObjectId> referrers;
    std::vector<int> erased;
    if (zkdbFindReferringObjects(block, referrers, erased) != Zkad::eOk) return;
    for (size_t i = 0; i < referrers.size(); ++i) {
        if (!erased[i] || !messages->isNestedReference(referrers[i])) continue;
        ZkDbObjectPointer<ZkDbBlockReference> reference(referrers[i], ZkDb::kForRead, true);
        if (reference && reference->blockTableRecord() == block) references.push_back(referrers[i]);
    }
    std::sort(references.begin(), references.end());
}

// The drawing that shows db as an external reference; null for a drawing shown by none.
ZkDbDatabase* drawingAbove(ZkDbDatabase* db) {
    return db ? db->xrefBlockId().database() : nullptr;
}

TevbRgMsgGraph* messageObjectOf(TessalyServices* services, ZkDbDatabase* db) {
    TevbDatabaseDataTessaly* data = services ? services->findDatabaseData(db) : nullptr;
    return data ? data->getMessageObject() : nullptr;
}

// The drawing block shows goes from db: every drawing above db holds its paths into it through
// the block's references (live or erased) and ends them there, at any depth.
void endPathsAbove(TessalyServices* services, ZkDbDatabase* db, const ZkDbObjectId& block) {
    std::vector<ZkDbObjectId> referrers;
    std::vector<int> erased;
    if (zkdbFindReferringObjects(block, referrers, erased) != Zkad::eOk) return;
    for (ZkDbDatabase* above = drawingAbove(db); above; above = drawingAbove(above))
        if (TevbRgMsgGraph* messages = messageObjectOf(services, above))
            for (const ZkDbObjectId& reference : referrers)
                messages->releaseReference(reference, false);
}

} // namespace

void processOpenedDrawing(ZkDbDatabase* db) {
    processReadDrawing(db, false);
}

void processDxfInDrawing(ZkDbDatabase* db) {
    processReadDrawing(db, true);
}

void showNonCurrentVersionMessage(ZkDbDatabase* db, int stored, int current) {
    TevPreferenceReader preferences(db, tevbApp(), "Preferences", 0, 1);
    if (!preferences.readBool("ShowNonCurrentVerMsgForOpen", true)) return;

    std::string text1, text2, text3;
    if (stored < current) {
        text1 = tevLoadString(tevbResourceModule(), 427);
        text2 = tevLoadString(tevbResourceModule(), 761);
        text3 = tevLoadString(tevbResourceModule(), 762);
    } else if (stored > current + 4) {
        text1 = tevLoadString(tevbResourceModule(), 428);
    } else {
        return;
    }

    if (tevAppModeWord() & kTevAppModeCommandLine) {
        zkuiOutput()->print((text3.empty() ? text1 : text3) + "\n");
        return;
    }
    TevbRgGraphManager* manager = nullptr;
    if (TevbDatabaseDataTessaly* data = partsOf(db).data) manager = data->graphManager();
    if (hasSettingsObject(db, false) && !text2.empty() && manager) {
        std::string caption = tevLoadString(tevbResourceModule(), 713);
        int answer = zkuiMessageBox(text2, caption, ZkUi::kYesNo | ZkUi::kIconWarning);
        manager->setForceSearch(answer == ZkUi::kAnswerYes);
        return;
    }
    zkuiShowMessage(text1);
}

ZkDbObjectId resolveSchematicSystemId(ZkDbDatabase* db, const std::string& systemName) {
    TevbDictSchematicSystemDef dict(db);
    if (systemName.empty()) return dict.getDefaultId();
    ZkDbObjectId id;
    if (dict.has(systemName)) {
        if (dict.getAt(systemName, id) != Zkad::eOk) return dict.getDefaultId();
        return id;
    }
    auto* def = new TevbDbSchematicSystemDef;
    def->setDatabaseDefaults(db);
    def->setObjectDefaults();
    if (dict.add(systemName, def, id) != Zkad::eOk) {
        delete def;
        return dict.getDefaultId();
    }
    def->close();
    return id;
}

void upgradeSchematicSystems(ZkDbDatabase* db) {
    if (!tevDbRecordOf(db)) return;
    // Lines and symbols alike are opened only when the drawing has the schematic system
    // dictionary: without it nothing is opened, upgraded or given the connector style.
    TevbDictSchematicSystemDef dict(db);
    if (dict.dictionaryId().isNull()) return;
    bool symbolOpened = false;
    for (bool symbol : {false, true}) {
        for (const ZkDbObjectId& id :
             objectIdsOfClass(db, symbol ? "TevbDbSchematicSymbol" : "TevbDbSchematic"))
            if (tevbUpgradeSchematicObject(id, db, symbol, &resolveSchematicSystemId) && symbol)
                symbolOpened = true;
    }
    if (symbolOpened) upgradeSchematicConnectorStyle(db);
}

namespace {

// Edits the drawing's default connector style of one kind (defaultStyle finds it) in its
// standard rule set. A drawing without the style is left without it: a style made now has the
// rules the upgrade gives already, and making it would change a drawing by opening it (the
// drawing opened would be another than the one saved). Whatever needs the style makes it then.
template <class Edit>
void editDefaultStyle(ZkDbObjectId& (*defaultStyle)(ZkDbObjectId&, ZkDbDatabase*), int32_t kind,
                      ZkDbDatabase* db, Edit edit) {
    if (!tevbHasDefaultStyleOfKind(db, kind)) return;
    ZkDbObjectId id;
    defaultStyle(id, db);
    TevbDbConnectorStyle* style = nullptr;
    if (TevbDbConnectorStyle::openAndCast(style, id, ZkDb::kForWrite) != Zkad::eOk) return;
    edit(style, std::string(TevDict::standardName()));
    style->close();
}

template <class Rule> void addRuleWhenMissing(TevbDbConnectorStyle* style, const std::string& set) {
    int32_t index = -1;
    if (style->hasRule(set, Rule::desc(), index)) return;
    auto* rule = static_cast<TevbRlRule*>(Rule::create());
    if (style->addRule(set, rule) != Zkad::eOk) delete rule;
}

template <class Rule>
void removeRuleWhenPresent(TevbDbConnectorStyle* style, const std::string& set) {
    int32_t index = -1;
    if (style->hasRule(set, Rule::desc(), index)) style->removeRule(set, Rule::desc());
}

} // namespace

void upgradeSchematicConnectorStyle(ZkDbDatabase* db) {
    editDefaultStyle(tevbDefaultSchematicConnectorStyle, kTevbSchematicDomain, db,
                     [](TevbDbConnectorStyle* style, const std::string& set) {
                         removeRuleWhenPresent<TevbRlIntersectGeometry>(style, set);
                         addRuleWhenMissing<TevbRlStandardGeometry>(style, set);
                         addRuleWhenMissing<TevbRlSystem>(style, set);
                     });
}

void upgradeElectricConnectorStyle(ZkDbDatabase* db) {
    editDefaultStyle(tevbDefaultElectricConnectorStyle, kTevbElectricDomain, db,
                     [](TevbDbConnectorStyle* style, const std::string& set) {
                         removeRuleWhenPresent<TevbRlSystem>(style, set);
                         addRuleWhenMissing<TevbRlSystemType>(style, set);
                     });
}

void upgradeElectricalObjects(ZkDbDatabase* db) {
    if (!tevDbRecordOf(db)) return;
    tevbUpgradeDeviceObjects(db);
    tevbUpgradeWireObjects(db);
    tevbUpgradeMvPartObjects(db);
    bool definitionOpened = false;
    for (const ZkDbObjectId& id : objectIdsOfClass(db, "TevbDbElecSystemDef")) {
        TevbDbElecSystemDef* def = nullptr;
        if (TevbDbElecSystemDef::openAndCast(def, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        def->upgradeSystemType(db);
        def->close();
        definitionOpened = true;
    }
    if (definitionOpened) upgradeElectricConnectorStyle(db);
}

void registerDrawingMembers(ZkDbDatabase* db, bool later) {
    TessalyServices* services = TessalyServices::instance();
    if (!services) return;
    const bool working = db == zkdbWorkingDatabase();
    if (working) services->setOpeningDrawing(true);
    if (later && !working)
        services->deferMemberRegistration(db);
    else
        services->processMemberUpdates(db, 0);
    if (working && tevDbRecordOf(db)) tevbTouchFittingsWithTakeoffs(db);
}

void tevbTouchFittingsWithTakeoffs(ZkDbDatabase* db) {
    // A fitting with takeoff segments draws against the run it sits on: its graphics are
    // recorded as changed, so that they are drawn again with the opened drawing.
    for (const ZkDbObjectId& id : objectIdsOfClass(db, "TevbDbFitting")) {
        TevbDbFitting* fitting = nullptr;
        if (TevbDbFitting::openAndCast(fitting, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (fitting->getTakeoffSegmentCount() > 0) {
            const bool wasWritable = fitting->isWriteEnabled();
            const Zkad::ErrorStatus es = fitting->upgradeOpen();
            if (es == Zkad::eOk || es == Zkad::eWasOpenedForWrite) {
                fitting->recordGraphicsModified();
                if (!wasWritable) fitting->downgradeOpen();
            }
        }
        fitting->close();
    }
}

void refreshScheduleTables(ZkDbDatabase* db) {
    ZkRxClass* cls = classNamed("TevDbScheduleTable");
    if (!tevDbRecordOf(db) || !cls) return;
    std::unique_ptr<ZkDbObject> scratch(ZkDbObject::cast(cls->create()));
    if (!scratch) return;
    for (const ZkDbObjectId& id : objectIdsOfClass(db, "TevDbScheduleTable")) {
        ZkDbObject* table = nullptr;
        if (zkdbOpenObject(table, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        // The table is copied out and back in through a copy filer, which rebuilds what it
        // derives from its fields.
        ZkDbDwgFiler out(ZkDb::kCopyFiler, db);
        if (table->dwgOutFields(&out) == Zkad::eOk) {
            out.rewind();
            if (scratch->dwgInFields(&out) == Zkad::eOk) {
                ZkDbDwgFiler back(ZkDb::kCopyFiler, db);
                if (scratch->dwgOutFields(&back) == Zkad::eOk) {
                    back.rewind();
                    table->dwgInFields(&back);
                }
            }
        }
        table->close();
    }
}

void markDefinitionNames(ZkDbDatabase* db) {
    renameDefinitions(db, [](const std::string& name) {
        return name.empty() || name[0] == '*' ? name : "*" + name;
    });
}

void unmarkDefinitionNames(ZkDbDatabase* db) {
    renameDefinitions(db, [](const std::string& name) {
        return !name.empty() && name[0] == '*' ? name.substr(1) : name;
    });
}

// ---------------------------------------------------------------------------------------------
// The application's drawing and copy hooks

Zkad::ErrorStatus TessalyApp::setUpWorkingDrawing() {
    ZkDbDatabase* db = zkdbWorkingDatabase();
    TessalyServices* services = TessalyServices::instance();
    if (!services || !db) return Zkad::eOk;
    TevbDatabaseDataTessaly* data = services->getDatabaseData(db);
    if (!data) return Zkad::eOk;
    if (TevDbRecord* record = tevDbRecordOf(db)) {
        if (record->isOpenedFromFile() && !data->openProcessed) processOpenedDrawing(db);
        if (record->isDxfIn() && !data->dxfInProcessed) processDxfInDrawing(db);
        data->openProcessed = true;
        if (TevbRgMsgGraph* messages = data->messageObjectForFlags())
            messages->setGraphTracking(true);
        if (TevbRgGraphManager* manager = data->graphManagerForFlags())
            manager->setCollectionsFlag(false);
        if (hasSettingsObject(db, false)) setSettingsBit19(db, settingsBit19(db));
        services->setOpeningDrawing(false);
    }
    if (data->updatesOutstanding)
        tevbFinishPendingUpdates();
    else
        data->clearPendingSets();
    return Zkad::eOk;
}

void TessalyApp::processCopiedDrawings(ZkDbDatabase* db,
                                       const std::vector<ZkDbDatabase*>& databases,
                                       bool keepPending, void*, void*) {
    TessalyServices* services = TessalyServices::instance();
    if (!databases.empty() && services) {
        for (ZkDbDatabase* d : databases)
            services->processMemberUpdates(d, 0);
        TevbDatabaseDataTessaly* data = nullptr;
        int pendingBefore = 0;
        bool stillOwed = false;
        if (!keepPending) {
            data = services->getDatabaseData(db);
            pendingBefore = data ? data->pendingObjectCount() : 0;
            // An earlier insert's updates not yet applied stay owed, whatever this one adds.
            stillOwed = data && data->updatesOutstanding && services->isDeferringUpdates();
            services->setDeferredUpdates(true, true);
        }
        services->processMemberUpdates(db, 1);
        if (keepPending) return;
        if (data) {
            if (stillOwed || data->pendingObjectCount() > pendingBefore) {
                data->updatesOutstanding = true;
            } else {
                data->updatesOutstanding = false;
                data->clearPendingSets();
                // Nothing is left to apply: deferring further would hold back every later
                // graphics update until the next working-drawing set-up.
                services->setDeferredUpdates(false, false);
            }
        }
    }
    if (keepPending) return;
    std::string fileName;
    if (services)
        if (TevbDatabaseDataTessaly* data = services->getDatabaseData(db))
            fileName = data->fileName;
    tevbSyncProjectCircuits(db, fileName);
}

void TessalyApp::collectCopyIds(ZkDbDatabase* db, void*, std::vector<ZkDbObjectId>& ids,
                                bool includeA, bool includeB) {
    if (!includeA && !includeB) return;
    ZkDbObjectId settingsId;
    TevbDbVarsTessaly::findId(settingsId, db, true);
    if (!settingsId.isNull() && std::find(ids.begin(), ids.end(), settingsId) == ids.end())
        ids.push_back(settingsId);
    TessalyServices* services = TessalyServices::instance();
    if (!services) return;
    const bool copying = services->isCopyOperationActive();
    if (!(copying && suppressDefinitionCopy_)) {
        TevbDictVoltageDefinition voltages(db);
        if (!voltages.dictionaryId().isNull())
            for (const ZkDbObjectId& id : voltages.entryIds())
                ids.push_back(id);
    }
    if (copying && !suppressDefinitionCopy_) tevbListCircuitIds(db, ids);
}

void TessalyApp::excludeSettingsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) {
    ZkDbObjectId settingsId;
    TevbDbVarsTessaly::findId(settingsId, db, true);
    if (settingsId.isNull()) return;
    auto it = std::find(ids.begin(), ids.end(), settingsId);
    if (it != ids.end()) ids.erase(it);
}

void TessalyApp::mergeDuplicateDefinitions(ZkDbDatabase* db) {
    tevbMergeDuplicateCircuits(db);
    tevbMergeDuplicateVoltageDefinitions(db);
}

void TessalyApp::reregisterXrefReferences(ZkDbDatabase* db, int activity,
                                          const ZkDbObjectId& blockId, void*) {
    // Only a drawing about to be let go takes its references' nested members out: at any other
    // notice the references keep showing what they showed.
    if (activity != ZkRx::kXrefItemReleasing) return;
    TessalyServices* services = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = services ? services->getDatabaseData(db) : nullptr;
    TevbRgMsgGraph* messages = data ? data->getMessageObject() : nullptr;
    if (!messages || !db) return;
    messages->setThirdNoticeFlag(true);
    ZkDbBlockTable* table = nullptr;
    if (zkdbOpenObject(table, db->blockTableId(), ZkDb::kForRead) != Zkad::eOk) return;
    std::vector<ZkDbObjectId> records = table->recordIds();
    table->close();
    for (const ZkDbObjectId& recordId : records) {
        ZkDbBlockTableRecord* block = nullptr;
        if (zkdbOpenObject(block, recordId, ZkDb::kForRead) != Zkad::eOk) continue;
        std::vector<ZkDbObjectId> references;
        const bool shows = block->isFromExternalReference() && recordId == blockId;
        if (shows) block->getBlockReferenceIds(references, true, false);
        block->close();
        if (shows) addErasedNestedReferences(messages, recordId, references);
        // Its paths are recorded under every reference they pass through: those that show the
        // drawing through other blocks lose them too. Only its own erase is taken up: the other
        // events queued wait for their processing.
        for (const ZkDbObjectId& reference : references)
            messages->releaseReference(reference, true);
    }
    endPathsAbove(services, db, blockId);
}

void TessalyApp::flagWorkingDrawingXrefChange(int activity, void*, void*, void*) {
    if (activity != ZkRx::kXrefItemLoaded) return;
    TessalyServices* services = TessalyServices::instance();
    ZkDbDatabase* working = zkdbWorkingDatabase();
    if (!services || !working) return;
    TevbDatabaseDataTessaly* data = services->getDatabaseData(working);
    if (data && data->getMessageObject()) data->getMessageObject()->setFirstNoticeFlag(true);
}

void TessalyApp::flagDrawingXrefChange(ZkDbDatabase* db, int activity, void*) {
    if (activity != ZkRx::kXrefItemLoaded) return;
    TessalyServices* services = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = services ? services->getDatabaseData(db) : nullptr;
    if (data && data->getMessageObject()) data->getMessageObject()->setSecondNoticeFlag(true);
}

void TessalyApp::onXrefItemNotice(ZkDbDatabase* db, int activity, const ZkDbObjectId& blockId) {
    if (activity == ZkRx::kXrefItemReleasing) {
        reregisterXrefReferences(db, activity, blockId, nullptr);
        return;
    }
    if (activity != ZkRx::kXrefItemLoaded) return;
    TessalyServices* services = TessalyServices::instance();
    // The drawing the reference shows has been read from its file, though the host tells no
    // open of it: it is processed as an opened drawing once (its members registered, its open
    // marked done), or its lines would wait for an open that never completes and draw nothing.
    if (ZkDbDatabase* shown = services ? zkdbXrefDatabase(blockId) : nullptr) {
        const TevbDatabaseDataTessaly* data = services->getDatabaseData(shown);
        if (data && !data->openProcessed && !data->dxfInProcessed) processOpenedDrawing(shown);
    }
    if (services) services->processMemberUpdates(db, 1);
    // The drawings above walk again the references whose paths into the drawing ended when it
    // went, innermost first.
    for (ZkDbDatabase* above = drawingAbove(db); above; above = drawingAbove(above)) {
        TevbRgMsgGraph* messages = messageObjectOf(services, above);
        if (messages && messages->hasReferencesToRevisit())
            services->processMemberUpdates(above, 1);
    }
    tevbMergeDuplicateCircuits(db);
}

void TessalyApp::relinkCopiedMembers(ZkDbDatabase* first, ZkDbDatabase* second,
                                     const std::vector<ZkDbObjectId>& ids) {
    TessalyServices* services = TessalyServices::instance();
    if (!services || !services->isCopyOperationActive()) return;
    relinkInDrawing(first, ids, services, first == second);
    if (second != first) relinkInDrawing(second, ids, services, false);
    unmarkDefinitionNames(first);
}

void TessalyApp::beginDefinitionMarking(void*, void*) {
    suppressDefinitionCopy_ = true;
}

void TessalyApp::markCopiedDefinitions(ZkDbDatabase* first, ZkDbDatabase* second) {
    TessalyServices* services = TessalyServices::instance();
    if (services && services->isCopyOperationActive()) {
        if (first == second) {
            TevbDatabaseDataTessaly* data = services->getDatabaseData(first);
            if (data && data->getMessageObject()) data->getMessageObject()->setGraphTracking(true);
        } else {
            services->processMemberUpdates(first, 0);
        }
        services->processMemberUpdates(second, 1);
        markDefinitionNames(first);
    }
    suppressDefinitionCopy_ = false;
}

void TessalyApp::processCopyPair(ZkDbDatabase* first, ZkDbDatabase* second) {
    TessalyServices* services = TessalyServices::instance();
    if (first == second || !services || !services->isCopyOperationActive()) return;
    services->processMemberUpdates(first, 0);
    services->processMemberUpdates(second, 1);
}

// ---------------------------------------------------------------------------------------------
// Block-based parts of older drawing files

namespace {

// Each object of the class opened for write, upgraded and closed again.
template <class T, class Step>
void upgradeEach(ZkDbDatabase* db, const char* className, Step step) {
    for (const ZkDbObjectId& id : objectIdsOfClass(db, className)) {
        T* obj = nullptr;
        if (T::openAndCast(obj, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        step(obj);
        obj->close();
    }
}

} // namespace

void tevbUpgradeDeviceObjects(ZkDbDatabase* db) {
    // The styles first: a device reads the system types its style's step gives the connectors.
    upgradeEach<TevbDbDeviceStyle>(db, "TevbDbDeviceStyle",
                                   [](TevbDbDeviceStyle* style) { style->upgradeLegacyData(); });
    upgradeEach<TevbDbDevice>(db, "TevbDbDevice",
                              [](TevbDbDevice* device) { device->upgradeLegacyData(); });
}

void tevbUpgradeWireObjects(ZkDbDatabase* db) {
    // The styles first: a wire's conversion reads its style's converted values.
    upgradeEach<TevbDbWireStyle>(db, "TevbDbWireStyle",
                                 [db](TevbDbWireStyle* style) { style->convertLegacyData(db); });
    upgradeEach<TevbDbWire>(db, "TevbDbWire",
                            [db](TevbDbWire* wire) { wire->convertLegacyData(db); });
}

void tevbUpgradeMvPartObjects(ZkDbDatabase* db) {
    upgradeEach<TevbDbMvPart>(db, "TevbDbMvPart", [](TevbDbMvPart* part) {
        // A part of an older file held on a member by its anchor: the anchor forgets that a
        // mirroring recomputed its rotation, so that the part is placed as filed.
        const TevbImpMvPart* imp = part->getImpForRead();
        TevDbAnchor* anchor = nullptr;
        if (imp && imp->isUpgradePending() &&
            part->openAnchor(anchor, ZkDb::kForWrite) == Zkad::eOk) {
            if (auto* onMember = TevbDbAnchorEntToBSMember::cast(anchor))
                if (TevbImpAnchorEntToBSMember* anchorImp = onMember->getImpForWrite())
                    anchorImp->setFlagBit(kTevbAnchorRotationChanged, false);
            part->closeAnchor(anchor);
        }
        part->upgradeLegacyData();
    });
}

// ---------------------------------------------------------------------------------------------
// Family hooks

bool tevbUpgradeSchematicObject(const ZkDbObjectId& id, ZkDbDatabase* db, bool symbol,
                                ZkDbObjectId (*resolve)(ZkDbDatabase*, const std::string&)) {
    if (symbol) {
        TevbDbSchematicSymbol* part = nullptr;
        if (TevbDbSchematicSymbol::openAndCast(part, id, ZkDb::kForWrite) != Zkad::eOk)
            return false;
        if (resolve && part->getSystemId().isNull()) {
            std::string name;
            part->getSystemName(name);
            part->setSystemId(resolve(db, name));
        }
        // Every symbol opened gets its post-open step, whatever its system.
        part->clearLegacyAnchorFlag();
        part->close();
        return true;
    }
    TevbDbSchematic* line = nullptr;
    if (TevbDbSchematic::openAndCast(line, id, ZkDb::kForWrite) != Zkad::eOk) return false;
    if (resolve && line->getSystemId().isNull()) {
        std::string name;
        line->getSystemName(name);
        line->setSystemId(resolve(db, name));
    }
    line->close();
    return true;
}
