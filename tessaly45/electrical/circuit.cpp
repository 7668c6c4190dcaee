/*
 * Implements an electrical circuit: a collection definition with references to a panel and a
 * system definition, three texts, a stored handle and state, and a part-catalog record holding its
 * numbered properties. The property getters and setters look up a field of that record by id, and
 * setters create a missing one. A circuit with a positive state is identified by its stored names
 * and handle, any other by its live panel and object handle. tevbCreateCircuitIn fills a new
 * circuit outside the drawing and then enters it in the circuit dictionary. DXF methods work only
 * for filers that are not files.
 */
#include "tessaly45/electrical/circuit.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/electrical/circuitpanel.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cstdio>
#include <cstdlib>

TEV_RX_DEFINE_FILED(TevbImpCircuit, TevbImpCollectionDef, &zkrxCreate<TevbImpCircuit>)
TEV_RX_DEFINE_PERSISTENT(TevbDbCircuit, TevbDbCollectionDef, &TevbDbCircuit::create)

namespace {

// The handle as hexadecimal text ("0" for none), and back: text that is not hexadecimal, or
// longer than a handle, gives 0.
std::string handleText(ZkDbHandle handle) {
    // A 64-bit value needs at most 16 hexadecimal digits and the terminator, so 24 characters are
    // enough. The text is upper case without leading zeros, as in "2F" for 47.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(handle));
    return buffer;
}

ZkDbHandle parseHandleText(const std::string& text) {
    // Sixteen digits fill 64 bits; a longer text would overflow the value, so it is refused before
    // any digit is read.
    if (text.empty() || text.size() > 16) return 0;
    ZkDbHandle value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return 0;
        // Each digit shifts the value by four bits. For "2F" the value goes 0 * 16 + 2 = 2, then 2
        // * 16 + 15 = 47.
        value = value * 16 + static_cast<ZkDbHandle>(digit);
    }
    return value;
}

} // namespace

TevbImpCircuit::TevbImpCircuit() = default;

TevbImpCircuit::~TevbImpCircuit() = default;

// Hands out the circuit's own record, not a copy, so a change made through the pointer changes the
// circuit without going through its setters.
TevbPartCatalogData* TevbImpCircuit::getPartCatalogData() {
    return data();
}

const TevbPartCatalogData* TevbImpCircuit::partCatalogData() const {
    return data();
}

Zkad::ErrorStatus TevbImpCircuit::setPartCatalogData(TevbPartCatalogData* record) {
    // Every property operation reads the record unchecked: a circuit always holds one.
    if (!record) return Zkad::eNullObjectId;
    return partData_.replace(this, record);
}

// Answers the panel only while it is usable: the id must name a panel that opens and lies in the
// model space of its own drawing. Otherwise the answer is null, though panelId_ keeps its value.
// Filing, copying and collectReferences use the stored field directly, so they still carry an id
// that this getter hides.
ZkDbObjectId TevbImpCircuit::getPanelId() const {
    if (panelId_.isNull()) return ZkDbObjectId();
    if (!tevbIsPanel(panelId_)) return ZkDbObjectId();
    ZkDbEntity* panel = nullptr;
    if (zkdbOpenObject(panel, panelId_, ZkDb::kForRead) != Zkad::eOk) return ZkDbObjectId();
    // The owner is read out before the close, since the panel pointer must not be used afterwards.
    const ZkDbObjectId owner = panel->ownerId();
    panel->close();
    ZkDbDatabase* db = panelId_.database();
    if (!db || owner != db->modelSpaceId()) return ZkDbObjectId();
    return panelId_;
}
Zkad::ErrorStatus TevbImpCircuit::setPanelId(const ZkDbObjectId& id) {
    return setField(panelId_, id);
}
ZkDbObjectId TevbImpCircuit::getSystemDefinitionId() const {
    return systemDefId_;
}
Zkad::ErrorStatus TevbImpCircuit::setSystemDefinitionId(const ZkDbObjectId& id) {
    return setField(systemDefId_, id);
}
int TevbImpCircuit::getSystemType() const {
    return systemType_;
}
Zkad::ErrorStatus TevbImpCircuit::setSystemType(int type) {
    return setField(systemType_, type);
}
std::string TevbImpCircuit::getFirstText() const {
    return firstText_;
}
Zkad::ErrorStatus TevbImpCircuit::setFirstText(const std::string& text) {
    return setField(firstText_, text);
}
std::string TevbImpCircuit::getSecondText() const {
    return secondText_;
}
Zkad::ErrorStatus TevbImpCircuit::setSecondText(const std::string& text) {
    return setField(secondText_, text);
}
std::string TevbImpCircuit::getThirdText() const {
    return thirdText_;
}
Zkad::ErrorStatus TevbImpCircuit::setThirdText(const std::string& text) {
    return setField(thirdText_, text);
}
ZkDbHandle TevbImpCircuit::getStoredHandle() const {
    return storedHandle_;
}
Zkad::ErrorStatus TevbImpCircuit::setStoredHandle(ZkDbHandle handle) {
    return setField(storedHandle_, handle);
}
int TevbImpCircuit::getState() const {
    return state_;
}
Zkad::ErrorStatus TevbImpCircuit::setState(int state) {
    return setField(state_, state);
}
// Decides which identity getLinkIdentity gives: zero or less means the circuit is identified by
// its live data, anything above by its stored texts and handle.
bool TevbImpCircuit::hasState() const {
    return state_ > 0;
}

// Shared lookup of the four typed getters. A property without a field answers eKeyNotFound, which
// setObjectDefaults relies on to tell a missing property from other failures; once the field is
// found, the status is the field's own.
template <class Get> Zkad::ErrorStatus TevbImpCircuit::getProperty(int32_t id, Get get) const {
    TevbPartCatalogDataField* field = nullptr;
    if (!data()->findField(id, field) || !field) return Zkad::eKeyNotFound;
    return get(*field);
}

// Shared by the four typed setters. An existing field is changed in place; a missing one is built
// completely and joins the record last. Write access is checked first because the record is
// changed directly, not through setField.
template <class Set> Zkad::ErrorStatus TevbImpCircuit::setProperty(int32_t id, Set set) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    TevbPartCatalogData* record = data();
    TevbPartCatalogDataField* field = nullptr;
    if (record->findField(id, field) && field) return set(*field);
    // A new field named for the property by the enumeration map.
    auto made = std::make_unique<TevbPartCatalogDataField>();
    // The id has to be set before the names, because getPropertyName derives its text from it. An
    // id the field refuses ends the call with nothing added.
    if (made->setPropertyId(id) != Zkad::eOk) return Zkad::eInvalidInput;
    made->setName(made->getPropertyName());
    made->setDisplayName(made->getPropertyName());
    // The value is stored before the field joins the record. If the field refuses it, the
    // unique_ptr frees the field and the record is left without a half-made entry.
    Zkad::ErrorStatus es = set(*made);
    if (es != Zkad::eOk) return es;
    // Ownership leaves the unique_ptr here, so made must not be used after this call.
    return record->addField(made.release());
}

Zkad::ErrorStatus TevbImpCircuit::getRealProperty(int32_t id, double& out) const {
    return getProperty(id, [&](const TevbPartCatalogDataField& f) { return f.getDoubleValue(out); });
}
Zkad::ErrorStatus TevbImpCircuit::getIntegerProperty(int32_t id, int32_t& out) const {
    return getProperty(id, [&](const TevbPartCatalogDataField& f) { return f.getIntValue(out); });
}
Zkad::ErrorStatus TevbImpCircuit::getTextProperty(int32_t id, std::string& out) const {
    return getProperty(id,
                       [&](const TevbPartCatalogDataField& f) { return f.getStringValue(out); });
}
Zkad::ErrorStatus TevbImpCircuit::getObjectIdProperty(int32_t id, ZkDbObjectId& out) const {
    return getProperty(id,
                       [&](const TevbPartCatalogDataField& f) { return f.getObjectIdValue(out); });
}
Zkad::ErrorStatus TevbImpCircuit::setRealProperty(int32_t id, double value) {
    return setProperty(id, [&](TevbPartCatalogDataField& f) { return f.setDoubleValue(value); });
}
Zkad::ErrorStatus TevbImpCircuit::setIntegerProperty(int32_t id, int32_t value) {
    return setProperty(id, [&](TevbPartCatalogDataField& f) { return f.setIntValue(value); });
}
Zkad::ErrorStatus TevbImpCircuit::setTextProperty(int32_t id, const std::string& value) {
    return setProperty(id, [&](TevbPartCatalogDataField& f) { return f.setStringValue(value); });
}
Zkad::ErrorStatus TevbImpCircuit::setObjectIdProperty(int32_t id, const ZkDbObjectId& value) {
    return setProperty(id,
                       [&](TevbPartCatalogDataField& f) { return f.setObjectIdValue(value); });
}

Zkad::ErrorStatus TevbImpCircuit::copyFrom(const ZkRxObject* other) {
    const TevbImpCircuit* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpCollectionDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The content is copied into the record this circuit already holds. Taking over the pointer
    // would leave two circuits owning one record.
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    // The stored id is copied, not the answer of getPanelId, so a panel outside model space is
    // still carried over.
    panelId_ = src->panelId_;
    systemDefId_ = src->systemDefId_;
    systemType_ = src->systemType_;
    firstText_ = src->firstText_;
    secondText_ = src->secondText_;
    thirdText_ = src->thirdText_;
    storedHandle_ = src->storedHandle_;
    state_ = src->state_;
    return Zkad::eOk;
}

// Both directions share this body, so its order is the stored layout. The panel is filed as a soft
// pointer and the system definition as a hard one, so the reference protects the definition from
// being purged but not the panel.
template <class Self, class Io> Zkad::ErrorStatus TevbImpCircuit::walkDwg(Self& self, Io& io) {
    io.softPointer(self.panelId_);
    io.hardPointer(self.systemDefId_);
    io.uint16As(self.systemType_);
    io.text(self.firstText_);
    Zkad::ErrorStatus es;
    // The embedded record is read and written by different functions, hence the compile-time
    // branch. A failure returns at once, because the position in the data is then unknown and the
    // fields after the record could not be read correctly.
    if constexpr (Io::isReading()) {
        // The record read replaces the one held only when it read whole.
        es = tevbDwgInPartData(io.filer(), self.partData_.held(), &self);
        if (es != Zkad::eOk) return es;
    } else {
        es = tevDwgOutEmbedded(io.filer(), *self.data());
        if (es != Zkad::eOk) return es;
    }
    // These four values belong to version 40 and later. Data of version 39 ends after the
    // part-catalog record, and reading it leaves the second and third texts, the handle and the
    // state as they were.
    if (io.above(39)) {
        io.text(self.secondText_);
        io.text(self.thirdText_);
        // The handle is filed as hexadecimal text, so a local string stands in for the field:
        // filled before the call when writing, parsed after it when reading. A stored handle of 47
        // travels as "2F".
        std::string handle;
        if constexpr (!Io::isReading()) handle = handleText(self.storedHandle_);
        io.text(handle);
        if constexpr (Io::isReading()) self.storedHandle_ = parseHandleText(handle);
        io.uint16As(self.state_);
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpCircuit, TevbImpCollectionDef)

Zkad::ErrorStatus TevbImpCircuit::dxfOutFields(ZkDbDxfFiler* filer) const {
    // A DXF file is no place for the object: nothing of any level is written.
    return tevbDxfOutLevelUnlessFile<TevbImpCollectionDef>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // The record goes out ahead of the circuit's own groups because dxfInFields reads it
            // first, before it starts its group loop.
            Zkad::ErrorStatus es = data()->dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeObjectId(330, panelId_);
            filer->writeObjectId(341, systemDefId_);
            filer->writeUInt16(61, static_cast<uint16_t>(systemType_));
            filer->writeString(9, firstText_);
            filer->writeString(300, secondText_);
            filer->writeString(301, thirdText_);
            filer->writeString(302, handleText(storedHandle_));
            filer->writeUInt16(63, static_cast<uint16_t>(state_));
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpCircuit::dxfInFields(ZkDbDxfFiler* filer) {
    // Refused before any level reads: the filer carries the standard error.
    return tevbDxfInLevelUnlessFile<TevbImpCollectionDef>(this, desc(), filer, [&](int16_t) {
        // The part-catalog record takes its groups before the loop below sees any, matching the
        // order in dxfOutFields. If it fails, none of the circuit's own fields has been changed.
        Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_.held(), this);
        if (es != Zkad::eOk) return es;
        es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            // After the record, the circuit's groups may come in any order. Each value goes
            // through its setter, so a setter's failure is passed on as the status of that group.
            switch (item.groupCode) {
            case 9:
                return setFirstText(item.text);
            case 61:
                return setSystemType(static_cast<uint16_t>(item.integer));
            case 63:
                return setState(static_cast<uint16_t>(item.integer));
            case 300:
                return setSecondText(item.text);
            case 301:
                return setThirdText(item.text);
            case 302:
                // Text that is not a valid handle becomes 0 here and does not stop the reading.
                return setStoredHandle(parseHandleText(item.text));
            case 330:
                return setPanelId(item.id);
            case 341:
                return setSystemDefinitionId(item.id);
            default:
                return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpCircuit::audit(TevAuditInfo* info) {
    return TevbImpCollectionDef::audit(info);
}

void TevbImpCircuit::collectReferences(TevReferenceCollector& ids) const {
    TevbImpCollectionDef::collectReferences(ids);
    // Both ids are reported as stored, without a null test and without the model-space test of
    // getPanelId.
    ids.push_back(panelId_);
    ids.push_back(systemDefId_);
}

Zkad::ErrorStatus TevbImpCircuit::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpCollectionDef::validate(deep);
    // A shallow check stops with the base level's answer; only a deep one goes on to the system
    // definition.
    if (es != Zkad::eOk || !deep) return es;
    const ZkDbObject* owner = ownerObject();
    // The reference is checked only when the circuit has an owner object, and it must lead to an
    // electrical system definition. A free-standing circuit passes with any id, which allows it to
    // be filled before it enters a drawing.
    if (owner && tevCheckObjectReference(owner, systemDefId_, TevbDbElecSystemDef::desc(),
                                         true) != Zkad::eOk)
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

void TevbImpCircuit::list(TevListWriter&) const {}

Zkad::ErrorStatus TevbImpCircuit::setObjectDefaults(ZkDbObject* owner) {
    // The order matters: the base level and the record take their defaults first, so the property
    // looked up below is seen as those defaults left it.
    Zkad::ErrorStatus es = TevbImpCollectionDef::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    es = data()->setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    // Only power circuits get a default demand factor style; for other system types the work ends
    // here.
    if (systemType_ != kTevbPowerSystemType) return Zkad::eOk;
    ZkDbObjectId style;
    // The status is kept because two cases count as unset: no field at all (eKeyNotFound), and a
    // field holding a null id (eOk). Any other status, such as a field of another type, leaves the
    // property alone.
    Zkad::ErrorStatus has = getObjectIdProperty(kTevbDemandFactorStyleProperty, style);
    // A circuit in no drawing takes the defaults of the drawing they are being set for.
    ZkDbDatabase* db = owner ? tevDefaultsDatabase(owner) : nullptr;
    // An existing style is never replaced. Without a drawing there is no default to take, so the
    // property stays unset and the method still answers eOk. The setter creates the field when it
    // is missing.
    if ((has == Zkad::eKeyNotFound || (has == Zkad::eOk && style.isNull())) && db)
        return setObjectIdProperty(kTevbDemandFactorStyleProperty,
                                   TevbDictDemandFactorStyle::getDefaultId(db));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCircuit::addMember(const ZkDbObjectId& id) {
    // Opened as a plain ZkDbObject, so an object of any class is accepted as long as it opens; a
    // voltage definition, by contrast, takes dictionary records only.
    ZkDbObject* member = nullptr;
    if (zkdbOpenObject(member, id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    member->close();
    return addMemberId(id);
}

bool TevbDbCircuit::getLinkIdentity(const std::string& name, std::string& panelName,
                                    std::string& projectName, ZkDbHandle& handle) const {
    // A circuit with a state answers from its stored values: the third text is the panel name and
    // the second the project name. The name argument is then ignored, as it serves only as the
    // project name of a live circuit.
    if (hasState()) {
        panelName = getThirdText();
        projectName = getSecondText();
        handle = getStoredHandle();
        return true;
    }
    panelName.clear();
    const ZkDbObjectId panelId = getPanelId();
    TevbCircuitPanelData panel;
    // The panel name stays empty when the circuit has no usable panel or its data can't be read;
    // the answer is still true.
    if (!panelId.isNull() && tevbReadPanelData(panelId, panel)) panelName = panel.name;
    projectName = name;
    handle = objectId().handle();
    return true;
}

bool TevbDbCircuit::isSameCircuit(const std::string& name, const TevbDbCircuit* other,
                                  const std::string& otherName) const {
    // At least one of the two must have a state. Two live circuits are never reported as the same
    // here, not even when both are the same object.
    if (!other || (!hasState() && !other->hasState())) return false;
    std::string panel, project, otherPanel, otherProject;
    ZkDbHandle handle = 0, otherHandle = 0;
    getLinkIdentity(name, panel, project, handle);
    other->getLinkIdentity(otherName, otherPanel, otherProject, otherHandle);
    // The names are compared without regard to case, but the handles must be equal. A circuit
    // storing panel "LP1", project "East" and handle 2F matches a live circuit of handle 2F on
    // panel "lp1" when "EAST" is passed as its project name.
    return zkdbEqualsIgnoreCase(panel, otherPanel) && zkdbEqualsIgnoreCase(project, otherProject) &&
           handle == otherHandle;
}

TEVB_DEFINE_DRAWING_DICT(TevbDictCircuit, "TEVB_CIRCUITS", TevbDbCircuit, false)

// The forwarders of the circuit's operation table.
#define TEV_OPS_FILE "tessaly45/electrical/circuit.ops"
#define TEV_OPS_DB TevbDbCircuit
#define TEV_OPS_IMP TevbImpCircuit
#include "tevbase/opsforward.inc"

namespace {

// Stores one property value on the circuit by its type; 3 for a type circuits do not hold.
Zkad::ErrorStatus storeProperty(TevbDbCircuit* circuit, const TevbCircuitPropertyValue& value) {
    // valueType selects which one member of value is read; the others are ignored. An unlisted
    // type answers eInvalidInput, which makes the creation below give up.
    switch (value.valueType) {
    case 1:
        return circuit->setRealProperty(value.propertyId, value.realValue);
    case 2:
        return circuit->setIntegerProperty(value.propertyId, value.integerValue);
    case 4:
        return circuit->setTextProperty(value.propertyId, value.textValue);
    case 5:
        return circuit->setObjectIdProperty(value.propertyId, value.idValue);
    default:
        return Zkad::eInvalidInput;
    }
}

} // namespace

Zkad::ErrorStatus tevbCreateCircuitIn(ZkDbDatabase* db, const std::string& name,
                                      const std::string& firstText, const ZkDbObjectId& panelId,
                                      const ZkDbObjectId& systemDefinitionId, int systemType,
                                      const std::vector<TevbCircuitPropertyValue>& properties,
                                      ZkDbObjectId& id) {
    // Cleared first, so that after any failure the caller holds a null id and not an earlier one.
    id = ZkDbObjectId();
    // The circuit is filled while free-standing; only a complete one enters the drawing.
    auto circuit = std::make_unique<TevbDbCircuit>();
    // Each step runs only while es is still eOk, so the first failure is the one returned and
    // later steps cannot hide it.
    Zkad::ErrorStatus es = circuit->setCircuitName(name);
    if (es == Zkad::eOk) es = circuit->setFirstText(firstText);
    if (es == Zkad::eOk) es = circuit->setSystemDefinitionId(systemDefinitionId);
    if (es == Zkad::eOk) es = circuit->setSystemType(systemType);
    for (const TevbCircuitPropertyValue& value : properties) {
        if (es != Zkad::eOk) break;
        es = storeProperty(circuit.get(), value);
    }
    if (es == Zkad::eOk) es = circuit->setPanelId(panelId);
    // On this and the next two failure returns the unique_ptr still owns the circuit and deletes
    // it.
    if (es != Zkad::eOk) return es;
    TevbDictCircuit dict(db);
    if (!dict.isUsable() || dict.dictionaryId().isNull()) return Zkad::eInvalidInput;
    ZkDbObjectId added;
    // The key passed is "*A", not the circuit's name, which was given to the circuit itself by
    // setCircuitName.
    es = dict.add("*A", circuit.get(), added);
    if (es != Zkad::eOk) return es;
    // Once added, the object belongs to the drawing, so the unique_ptr has to let go or it would
    // delete an object the database still holds. The close ends the open state the new object is
    // left in; until then others could not open it freely.
    TevbDbCircuit* entered = circuit.release();
    entered->close();
    id = added;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateCircuit(const std::string& name, const std::string& firstText,
                                    const ZkDbObjectId& panelId,
                                    const ZkDbObjectId& systemDefinitionId, int systemType,
                                    const std::vector<TevbCircuitPropertyValue>& properties,
                                    ZkDbObjectId& id) {
    // Same creation for the host's working drawing; code that handles another drawing has to call
    // tevbCreateCircuitIn with its database.
    return tevbCreateCircuitIn(zkdbWorkingDatabase(), name, firstText, panelId,
                               systemDefinitionId, systemType, properties, id);
}
