/*
 * Implements system definitions: collections of style members that also carry a part catalog,
 * named design fields, layer key overrides and a system type, with duct, electrical, pipe and
 * schematic kinds on top. The database classes hold little logic and pass their calls to the
 * implementation classes, where the data lives. Filing goes level by level from the base up, and
 * the version tests in each walkDwg decide which data a drawing holds. A new duct definition fills
 * its design fields before it has a drawing, and the first defaults call that brings one adjusts
 * them, once, to that drawing's measurement.
 */
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/memberkind.h"
#include "tevbase/auditcheck.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/lengthformat.h"
#include "tevbase/units.h"
#include "tevbase/versionfiling.h"
#include "tevbenummap/enummap.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <cmath>
#include <cstdio>

TEV_RX_DEFINE_FILED(TevbLayerKeyOverride, TevImpObj, &zkrxCreate<TevbLayerKeyOverride>)
TEV_RX_DEFINE_FILED(TevbImpSystemDef, TevbImpCollectionDef, &zkrxCreate<TevbImpSystemDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSystemDef, TevbDbCollectionDef, &TevbDbSystemDef::create)
TEVB_DEFINE_DICT(TevbDictSystemDef, "TEVB_SYSTEMDEFS", TevbDbSystemDef, true)

// Each kind's system definition: its implementation and database classes over the system
// definition's, and its dictionary.
#define TEVB_DEFINE_SYSTEM_DEF_KIND(K, DICT_NAME)                                                  \
    TEV_RX_DEFINE_FILED(TevbImp##K##SystemDef, TevbImpSystemDef,                                   \
                        &zkrxCreate<TevbImp##K##SystemDef>)                                        \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##K##SystemDef, TevbDbSystemDef, &TevbDb##K##SystemDef::create) \
    TEVB_DEFINE_DICT(TevbDict##K##SystemDef, DICT_NAME, TevbDb##K##SystemDef, true)
TEVB_DEFINE_SYSTEM_DEF_KIND(Duct, "TEVB_DUCTSYSTEMDEFS")
TEVB_DEFINE_SYSTEM_DEF_KIND(Elec, "TEVB_ELECSYSTEMDEFS")
TEVB_DEFINE_SYSTEM_DEF_KIND(Pipe, "TEVB_PIPESYSTEMDEFS")
TEVB_DEFINE_SYSTEM_DEF_KIND(Schematic, "TEVB_SCHEMATICSYSTEMDEFS")
#undef TEVB_DEFINE_SYSTEM_DEF_KIND

namespace {

constexpr int kLabelSystemGroup = 557;
constexpr int kLabelAbbreviation = 558;
constexpr int kLabelLayerKey = 559;
constexpr int kLabelValueC = 560;
constexpr int kLabelValueA = 561;
constexpr int kLabelValueB = 562;

// The design properties: default values (in metric units) by measurement, and the units text a
// template field is given.
struct DesignDefault {
    int32_t id;
    double imperial;
    double metric;
    const char* units;
};
const DesignDefault kDesignDefaults[] = {
    {961, 4.064, 4.0, "m/s"},
    {962, 0.65408, 0.65, "Pa/m"},
    {963, 1.2026181691741, 1.203, "kg/m3"},
    {964, 0.0899922, 0.09, "mm"},
};
// Kept out of the table above because it holds a yes/no value, not a number; initDesignField gives
// it false.
constexpr int32_t kDesignFlagProperty = 960;

// The drawing a definition's values are taken for: its own, else (while it is in none) the
// working one.
ZkDbDatabase* drawingOf(const TevImpObj& def) {
    return def.database() ? def.database() : zkdbWorkingDatabase();
}

// A length entry of a definition's listing: decimal (unit mode 2) at the drawing's current
// precision.
std::string decimal(const TevImpObj& def, double value) {
    return tevFormatLength(value, 2, tevDrawingLinearPrecision(drawingOf(def)));
}

// The duct and pipe values: stored when they differ by more than the point tolerance, 0 or
// below stored as "not set".
Zkad::ErrorStatus setSystemValue(TevImpObj& obj, double& field, double value) {
    if (!obj.assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A change within the tolerance is dropped and still answers eOk. Storing 0 over 2.5 leaves
    // -1, and storing 0 over -1 leaves -1 again. A NaN fails the comparison, so the old value
    // stays.
    if (std::fabs(field - value) > ZkGeContext::gTol.equalPoint()) field = value > 0 ? value : -1.0;
    return Zkad::eOk;
}

Zkad::ErrorStatus getSystemValue(double field, double& out, Zkad::ErrorStatus notSet) {
    // The stored number is given out in both cases, so a caller that ignores the status may be
    // working with -1.
    out = field;
    return field > 0 ? Zkad::eOk : notSet;
}

// Not-set statuses by value: A -37, B -38, C -35.
constexpr Zkad::ErrorStatus kValueANotSet = Zkad::eSystemValueNotSetA;
constexpr Zkad::ErrorStatus kValueBNotSet = Zkad::eSystemValueNotSetB;
constexpr Zkad::ErrorStatus kValueCNotSet = Zkad::eSystemValueNotSetC;

} // namespace

// Answers 0 for an imperial drawing and 1 for any other. The code starts as inches, so a null
// drawing is judged as one drawn in inches.
int tevbDrawingMeasurement(ZkDbDatabase* db) {
    int code = kTevUnitInches;
    if (db) tevDrawingUnitCode(db, code);
    return tevIsImperialUnitCode(code) ? 0 : 1;
}

int tevbWorkingMeasurement() {
    return tevbDrawingMeasurement(zkdbWorkingDatabase());
}

// ---------------------------------------------------------------------------------------------
// TevbLayerKeyOverride

Zkad::ErrorStatus TevbLayerKeyOverride::copyFrom(const ZkRxObject* other) {
    // Filled by the base level's copy, so it may be read only after that call has answered eOk.
    const TevbLayerKeyOverride* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    es = setField(key_, src->key_);
    if (es != Zkad::eOk) return es;
    return setField(override_, src->override_);
}

Zkad::ErrorStatus TevbLayerKeyOverride::setKey(const std::string& key) {
    // Keys that differ only in case count as equal, here and in the lookups of the system
    // definition. Setting "duct" over "DUCT" therefore answers eOk and keeps the old spelling.
    if (zkdbEqualsIgnoreCase(key_, key)) return Zkad::eOk;
    return setField(key_, key);
}

Zkad::ErrorStatus TevbLayerKeyOverride::setOverride(const std::string& text) {
    // The same rule holds for the override text: a change of case alone is not stored.
    if (zkdbEqualsIgnoreCase(override_, text)) return Zkad::eOk;
    return setField(override_, text);
}

// One body serves both reading and writing, so the two directions can't drift apart. The order of
// the calls is the layout in the drawing; swapping them would make existing drawings read the key
// as the override.
template <class Self, class Io>
Zkad::ErrorStatus TevbLayerKeyOverride::walkDwg(Self& self, Io& io) {
    io.text(self.key_);
    io.text(self.override_);
    return io.status();
}

// This macro goes with classes that supply walkDwg, dxfInGroup and dxfOutGroups. A class that
// writes out its own dxfInFields and dxfOutFields takes TEVB_DEFINE_DWG_LEVEL instead.
TEVB_DEFINE_FILED_LEVEL(TevbLayerKeyOverride, TevImpObj)

Zkad::ErrorStatus TevbLayerKeyOverride::dxfInGroup(const ZkDbDxfItem& item) {
    // The codes have to match those dxfOutGroups writes: 1 for the key, 2 for the override.
    // Another code is answered with eEndOfObject, which says that it does not belong to this
    // level.
    switch (item.groupCode) {
    case 1:
        key_ = item.text;
        return Zkad::eOk;
    case 2:
        override_ = item.text;
        return Zkad::eOk;
    default:
        return Zkad::eEndOfObject;
    }
}

Zkad::ErrorStatus TevbLayerKeyOverride::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeString(1, key_);
    filer->writeString(2, override_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// TevbImpSystemDef

TevbImpSystemDef::TevbImpSystemDef()
    : catalog_("TEVB_PART_CATALOG_DATA"), overrides_("TEVB_SYSTEM_LAYEROVERRIDES") {
    // Both collections are members of this object, so the owner pointer they are given stays valid
    // for as long as they exist.
    catalog_.setOwner(this);
    overrides_.setOwner(this);
}

TevbImpSystemDef::~TevbImpSystemDef() = default;

// This method and its const twin are the only ways to the design data in this code. Each ties the
// embedded record to this object before handing it out, so use them instead of touching
// designData_ directly.
TevbPartCatalogData& TevbImpSystemDef::design() {
    tevAdoptEmbedded(this, &designData_);
    return designData_;
}

const TevbPartCatalogData& TevbImpSystemDef::designData() const {
    tevAdoptEmbedded(this, &designData_);
    return designData_;
}

Zkad::ErrorStatus TevbImpSystemDef::copyFrom(const ZkRxObject* other) {
    const TevbImpSystemDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpCollectionDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The parts are copied one after another and the first failure ends the copy, so what was
    // copied before it stays in place.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = catalog_.copyFrom(src->catalog_);
    if (es != Zkad::eOk) return es;
    es = design().copyFrom(&src->designData());
    if (es != Zkad::eOk) return es;
    layerKey_ = src->layerKey_;
    systemGroup_ = src->systemGroup_;
    abbreviation_ = src->abbreviation_;
    es = overrides_.copyFrom(src->overrides_);
    if (es != Zkad::eOk) return es;
    // The old-file mark is not copied at this level; it tells how this object was read, not what
    // it holds.
    systemType_ = src->systemType_;
    return Zkad::eOk;
}

// The part catalog, the layer key and names, the layer overrides, the system type (from
// version 33; a file read of older data remembers that it was old) and the design data (from
// version 45), each embedded record filed in place.
template <class Self, class Io> Zkad::ErrorStatus TevbImpSystemDef::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = io.fields(self.catalog_);
    if (es != Zkad::eOk) return es;
    io.text(self.layerKey_);
    io.text(self.systemGroup_);
    io.text(self.abbreviation_);
    es = io.fields(self.overrides_);
    if (es != Zkad::eOk) return es;
    if (io.above(32)) {
        io.uint16As(self.systemType_);
    } else if constexpr (Io::isReading()) {
        // Only a read from a drawing file sets the mark; reads through other kinds of filer leave
        // it alone. The electrical kind's upgradeSystemType looks at it later and clears it.
        if (io.filer()->filerType() == ZkDb::kFileFiler) self.oldFile_ = 1;
    }
    if (io.above(44)) {
        // The choice is made at compile time because Self is const when writing: design() could
        // not be called there, so the writing branch goes through designData().
        if constexpr (Io::isReading())
            es = tevDwgInEmbedded(io.filer(), self.design());
        else
            es = tevDwgOutEmbedded(io.filer(), self.designData());
        if (es != Zkad::eOk) return es;
    }
    // The text and number calls above are not checked one by one; an error in any of them shows up
    // in this status.
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpSystemDef, TevbImpCollectionDef)

Zkad::ErrorStatus TevbImpSystemDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpCollectionDef>(
        this, TevbImpSystemDef::desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            es = catalog_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeString(300, layerKey_);
            filer->writeString(301, systemGroup_);
            filer->writeString(302, abbreviation_);
            es = overrides_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            // The type is filed as a 16-bit word here and in walkDwg, so a code has to fit in 0 to
            // 65535.
            filer->writeUInt16(61, static_cast<uint16_t>(systemType_));
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpSystemDef::dxfInFields(ZkDbDxfFiler* filer) {
    // The plain groups go through the public setters, so reading follows the same write checks as
    // editing. Their codes must stay in step with dxfOutFields: 300 to 302 for the texts, 61 for
    // the type.
    return tevDxfInGroups<TevbImpCollectionDef>(
        this, TevbImpSystemDef::desc(), filer, [&](const ZkDbDxfItem& item) {
            switch (item.groupCode) {
            case 300:
                return setLayerKey(item.text);
            case 301:
                return setSystemGroup(item.text);
            case 302:
                return setAbbreviation(item.text);
            case 61:
                return setSystemType(static_cast<int32_t>(item.integer));
            default:
                break;
            }
            // What is left may be the opening group of one of the two embedded collections; each
            // collection recognises its own.
            TevNamedCollection* collection = catalog_.isStartItem(item)     ? &catalog_
                                             : overrides_.isStartItem(item) ? &overrides_
                                                                            : nullptr;
            if (!collection) return Zkad::eEndOfObject;
            // The opening group has already been taken from the filer, and the collection's reader
            // expects to meet it itself, so it is put back first. Without this the collection
            // would start one group too late.
            filer->pushBackItem();
            return collection->dxfInFields(filer);
        });
}

Zkad::ErrorStatus TevbImpSystemDef::audit(TevAuditInfo* info) {
    TevbImpCollectionDef::audit(info);
    // A definition without an owner gets the base checks only; its catalog, design data and
    // overrides are checked once it is in a dictionary.
    if (!ownerObject()) return Zkad::eOk;
    Zkad::ErrorStatus es = catalog_.audit(info);
    if (es != Zkad::eOk) return es;
    es = design().audit(info);
    if (es != Zkad::eOk) return es;
    return overrides_.audit(info);
}

void TevbImpSystemDef::collectReferences(TevReferenceCollector& ids) const {
    TevbImpCollectionDef::collectReferences(ids);
    catalog_.collectReferences(ids);
    overrides_.collectReferences(ids);
}

void TevbImpSystemDef::list(TevListWriter& out) const {
    TevbImpCollectionDef::list(out);
    out.item(tevbText(kLabelLayerKey), layerKey_);
    out.item(tevbText(kLabelSystemGroup), systemGroup_);
    out.item(tevbText(kLabelAbbreviation), abbreviation_);
}

// The rise/drop styles a system uses join its members from the rise/drop style dictionaries;
// the plain definition has no defaults of its own beyond the collection definition's. The rise
// and drop families a definition of a domain lists, and their styles, are the answers of the
// member kind of the definition's class (the kit registers them beside the styles). Each
// family's default entry joins the members before the family's default styles are made.
void TevbImpSystemDef::addDefaultRiseDropStyles(ZkDbDatabase* db) {
    if (!db) return;
    // Looked up from the object itself, so a duct definition gets the duct families although this
    // method sits in the common base.
    const TevbMemberKind& kind = tevbMemberKindOf(*this);
    for (int family = 0; family < kind.riseDropFamilyCount(); ++family) {
        const ZkDbObjectId id = kind.riseDropDefaultId(family, db);
        // A family without a default entry gives a null id. It adds no member, but the family's
        // default styles are still asked for below.
        if (!id.isNull()) addMember(id);
        kind.createRiseDropDefaults(family, db);
    }
}

Zkad::ErrorStatus TevbImpSystemDef::setObjectDefaults(ZkDbObject* owner) {
    // The base's status is kept and returned at the end; a failure there does not stop the styles
    // from being added.
    Zkad::ErrorStatus es = TevbImpCollectionDef::setObjectDefaults(owner);
    const TevbMemberKind& kind = tevbMemberKindOf(*this);
    // The test below asks for the style class of family 0, which is there only when the kind lists
    // at least one family.
    if (kind.riseDropFamilyCount() == 0) return es;
    // Only when no member is a style of the domain's first family yet.
    if (!hasMemberOfClass(kind.riseDropStyleClass(0)))
        addDefaultRiseDropStyles(tevDefaultsDatabase(owner));
    return es;
}

Zkad::ErrorStatus TevbImpSystemDef::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpCollectionDef::setDatabaseDefaults(db);
    // No test for existing style members comes first here, unlike in setObjectDefaults. A null
    // drawing adds nothing.
    addDefaultRiseDropStyles(db);
    return es;
}

bool TevbImpSystemDef::hasMemberOfClass(const ZkRxClass* cls) const {
    std::vector<ZkDbObjectId> found;
    getMembersOfClass(cls, found);
    return !found.empty();
}

Zkad::ErrorStatus TevbImpSystemDef::addMember(const ZkDbObjectId& id) {
    TevDbDictRecord* member = nullptr;
    // The record is opened only to prove that the id leads to a dictionary record, and closed
    // straight away; the collection keeps the id alone. An id that does not open that way is
    // refused and nothing is added.
    if (zkdbOpenObject(member, id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    member->close();
    return addMemberId(id);
}

// Stores the text as given, with no comparison first, so a change of case alone does take effect
// here, unlike in the layer key overrides.
Zkad::ErrorStatus TevbImpSystemDef::setText(std::string& field, const std::string& text) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = text;
    return Zkad::eOk;
}

namespace {
Zkad::ErrorStatus getText(const std::string& field, std::string& out) {
    // Empty text means "not set": the caller gets eKeyNotFound and out keeps what it held before.
    if (field.empty()) return Zkad::eKeyNotFound;
    out = field;
    return Zkad::eOk;
}
} // namespace

Zkad::ErrorStatus TevbImpSystemDef::getLayerKey(std::string& out) const {
    return getText(layerKey_, out);
}
Zkad::ErrorStatus TevbImpSystemDef::getSystemGroup(std::string& out) const {
    return getText(systemGroup_, out);
}
Zkad::ErrorStatus TevbImpSystemDef::getAbbreviation(std::string& out) const {
    return getText(abbreviation_, out);
}
Zkad::ErrorStatus TevbImpSystemDef::setLayerKey(const std::string& t) {
    return setText(layerKey_, t);
}
Zkad::ErrorStatus TevbImpSystemDef::setSystemGroup(const std::string& t) {
    return setText(systemGroup_, t);
}
Zkad::ErrorStatus TevbImpSystemDef::setAbbreviation(const std::string& t) {
    return setText(abbreviation_, t);
}

int32_t TevbImpSystemDef::getSystemType() const {
    return systemType_;
}

Zkad::ErrorStatus TevbImpSystemDef::setSystemType(int32_t code) {
    return setField(systemType_, code);
}

int32_t TevbImpSystemDef::getCatalogDataCount() const {
    return catalog_.count();
}

Zkad::ErrorStatus TevbImpSystemDef::appendCatalogData(TevbPartCatalogData* data) {
    // It is the definition that is open for reading or writing, so its state is tested before the
    // collection inside it changes.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return catalog_.append(data);
}

Zkad::ErrorStatus TevbImpSystemDef::insertCatalogData(int32_t index, TevbPartCatalogData* data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return catalog_.insertAt(index, data);
}

TevbPartCatalogData* TevbImpSystemDef::getCatalogDataAt(int32_t index) {
    return TevbPartCatalogData::cast(catalog_.at(index));
}

Zkad::ErrorStatus TevbImpSystemDef::removeCatalogDataAt(int32_t index) {
    return tevbRemoveRecord(*this, catalog_, index);
}

Zkad::ErrorStatus TevbImpSystemDef::removeAllCatalogData() {
    return tevbRemoveAllRecords(*this, catalog_);
}

int32_t TevbImpSystemDef::findCatalogDataByType(int32_t partType) const {
    for (int32_t i = 0; i < catalog_.count(); ++i) {
        const auto* data = TevbPartCatalogData::cast(catalog_.at(i));
        // The first record of the type wins, so with types 5, 7, 7 a search for 7 gives index 1. A
        // record that is not catalog data casts to null and is passed over.
        if (data && data->getPartType() == partType) return i;
    }
    return -1;
}

namespace {

// Adds to the design data a field of the name (also its display and property name; instance 0,
// flag A set, index 2) holding the value that store(field) sets.
template <class Store>
Zkad::ErrorStatus addNamedDesignField(TevbPartCatalogData& design, const std::string& name,
                                      Store&& store) {
    auto* f = new TevbPartCatalogDataField;
    f->setName(name);
    f->setDisplayName(name);
    f->setPropertyName(name);
    f->setInstance(0);
    // The value goes in while the field still stands alone, so the design data receives a field
    // that is already complete.
    store(*f);
    f->setFlagA(true);
    f->setIndex(2);
    return design.addField(f);
}

} // namespace

TevbPartCatalogDataField* TevbImpSystemDef::findDesignField(const std::string& name) const {
    const TevbPartCatalogData& data = designData();
    for (int32_t i = 0; i < data.getFieldCount(); ++i) {
        // The const is cast away so that one search serves both getters and setters. A caller that
        // changes the field must have checked write access before, as setDesignDouble and
        // setDesignBool do.
        auto* f = const_cast<TevbPartCatalogDataField*>(data.getFieldAt(i));
        if (zkdbEqualsIgnoreCase(f->getName(), name)) return f;
    }
    return nullptr;
}

Zkad::ErrorStatus TevbImpSystemDef::setDesignDouble(const std::string& name, double value,
                                                    const std::string& units) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (TevbPartCatalogDataField* f = findDesignField(name)) {
        f->setDoubleValue(value);
        // Empty units leave an existing field's units as they are, which lets takeDesignDefaultsOf
        // replace the number alone. A new field, made below, stores the units text even when it is
        // empty.
        if (!units.empty()) f->setUnits(units);
        return Zkad::eOk;
    }
    return addNamedDesignField(design(), name, [&](TevbPartCatalogDataField& f) {
        f.setDoubleValue(value);
        f.setUnits(units);
    });
}

Zkad::ErrorStatus TevbImpSystemDef::setDesignBool(const std::string& name, bool value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (TevbPartCatalogDataField* f = findDesignField(name)) return f->setBoolValue(value);
    return addNamedDesignField(design(), name,
                               [&](TevbPartCatalogDataField& f) { f.setBoolValue(value); });
}

Zkad::ErrorStatus TevbImpSystemDef::getDesignDouble(const std::string& name, double& value,
                                                    std::string& units) const {
    // Both outputs are cleared first, so a missing field leaves 0 and an empty text along with
    // eNoSuchProperty.
    value = 0.0;
    units.clear();
    const TevbPartCatalogDataField* f = findDesignField(name);
    // ensureDesignFields relies on this status to tell a missing field from one that is there.
    if (!f) return Zkad::eNoSuchProperty;
    Zkad::ErrorStatus es = f->getDoubleValue(value);
    units = f->getUnits();
    return es;
}

Zkad::ErrorStatus TevbImpSystemDef::getDesignBool(const std::string& name, bool& value) const {
    value = false;
    const TevbPartCatalogDataField* f = findDesignField(name);
    if (!f) return Zkad::eNoSuchProperty;
    f->getBoolValue(value);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSystemDef::initDesignField(TevbPartCatalogDataField& field) {
    return initDesignField(field, zkdbWorkingDatabase());
}

// Gives a field its default by property number. For 962 a metric drawing gives 0.65 and an
// imperial one 0.65408, both with the units Pa/m. A number that is neither the flag nor in the
// table answers eNoSuchProperty and leaves the field alone.
Zkad::ErrorStatus TevbImpSystemDef::initDesignField(TevbPartCatalogDataField& field,
                                                    ZkDbDatabase* db) {
    const int32_t id = field.getPropertyId();
    if (id == kDesignFlagProperty) return field.setBoolValue(false);
    const bool metric = tevbDrawingMeasurement(db) != 0;
    for (const DesignDefault& d : kDesignDefaults) {
        if (d.id != id) continue;
        field.setDoubleValue(metric ? d.metric : d.imperial);
        return field.setUnits(d.units);
    }
    return Zkad::eNoSuchProperty;
}

Zkad::ErrorStatus TevbImpSystemDef::addDesignField(int32_t propertyId) {
    // A scratch field that only carries the default from initDesignField; the lasting field is
    // made by the setters below.
    TevbPartCatalogDataField templ;
    templ.setPropertyId(propertyId);
    // The defaults of the drawing the definition is in; a definition in none yet (one being
    // constructed) takes the working drawing's.
    Zkad::ErrorStatus es = initDesignField(templ, drawingOf(*this));
    if (es != Zkad::eOk) return es;
    const std::string name = tevbPropertyName(propertyId);
    double d = 0.0;
    bool b = false;
    // The getter that answers eOk tells which type the template holds: 961 comes through here as a
    // number, 960 goes on to the yes/no line. The template's units stay behind, so a new field
    // gets an empty units text.
    if (templ.getDoubleValue(d) == Zkad::eOk) return setDesignDouble(name, d, std::string());
    if (templ.getBoolValue(b) == Zkad::eOk) return setDesignBool(name, b);
    return Zkad::eNoSuchProperty;
}

TevbLayerKeyOverride* TevbImpSystemDef::overrideAt(int32_t index) const {
    return TevbLayerKeyOverride::cast(overrides_.at(index));
}

int32_t TevbImpSystemDef::getLayerOverrideCount() const {
    return overrides_.count();
}

// The override is both returned and put in out. Empty text stands for a key that has no override
// as well as for one whose override is empty.
std::string TevbImpSystemDef::getLayerOverride(const std::string& key, std::string& out) const {
    out.clear();
    for (int32_t i = 0; i < overrides_.count(); ++i) {
        const TevbLayerKeyOverride* o = overrideAt(i);
        if (o && zkdbEqualsIgnoreCase(o->key(), key)) {
            out = o->overrideText();
            break;
        }
    }
    return out;
}

std::string TevbImpSystemDef::getLayerOverrideAt(int32_t index, std::string& key,
                                                 std::string& out) const {
    // When the index leads to no override, out is empty and key keeps the caller's text.
    out.clear();
    if (const TevbLayerKeyOverride* o = overrideAt(index)) {
        key = o->key();
        out = o->overrideText();
    }
    return out;
}

void TevbImpSystemDef::setLayerOverride(const std::string& key, const std::string& text) {
    for (int32_t i = 0; i < overrides_.count(); ++i) {
        TevbLayerKeyOverride* o = overrideAt(i);
        // Keys are matched without regard to case, so setting "duct" changes an existing "DUCT"
        // entry and does not add a second one.
        if (o && zkdbEqualsIgnoreCase(o->key(), key)) {
            o->setOverride(text);
            return;
        }
    }
    // Guards the append only; an entry that was found has already been changed through its own
    // setter.
    if (!assertWriteEnabled()) return;
    overrides_.append(new TevbLayerKeyOverride(key, text));
}

void TevbImpSystemDef::setLayerOverrideAt(int32_t index, const std::string& text) {
    if (TevbLayerKeyOverride* o = overrideAt(index)) o->setOverride(text);
}

Zkad::ErrorStatus TevbImpSystemDef::removeLayerOverrideAt(int32_t index) {
    if (index < 0 || index >= overrides_.count()) return Zkad::eIndexOutOfRange;
    return tevbRemoveRecord(*this, overrides_, index);
}

Zkad::ErrorStatus TevbImpSystemDef::removeAllLayerOverrides() {
    // Goes from the last entry down, so a removal never shifts an index still to be visited: three
    // entries go as 2, 1, 0. A failure stops the loop and the entries below it remain.
    for (int32_t i = overrides_.count() - 1; i >= 0; --i) {
        Zkad::ErrorStatus es = removeLayerOverrideAt(i);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Domain implementations: each level files its version word and its own data after the
// system definition's.

// A new definition is in no drawing yet: its design fields take the working drawing's
// measurement until the drawing defaults it is made with give it its own (setDatabaseDefaults).
TevbImpDuctSystemDef::TevbImpDuctSystemDef() {
    ensureDesignFields();
    // Remembers which column of the defaults table the fields were filled from: 0 imperial, 1
    // metric. The fields just made used the working drawing too, since the definition is in no
    // drawing yet, so the two agree.
    constructedMeasurement_ = tevbDrawingMeasurement(zkdbWorkingDatabase());
}

Zkad::ErrorStatus TevbImpDuctSystemDef::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpSystemDef::setDatabaseDefaults(db);
    // Runs even when the base failed, so the design fields still suit the drawing. The base's
    // error is the one reported when both fail.
    Zkad::ErrorStatus taken = takeDesignDefaultsOf(db);
    return es != Zkad::eOk ? es : taken;
}

Zkad::ErrorStatus TevbImpDuctSystemDef::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpSystemDef::setObjectDefaults(owner);
    // Either defaults call may come first. The first to bring a drawing settles the fields, and
    // the other then finds nothing left to do.
    Zkad::ErrorStatus taken = takeDesignDefaultsOf(tevDefaultsDatabase(owner));
    return es != Zkad::eOk ? es : taken;
}

Zkad::ErrorStatus TevbImpDuctSystemDef::takeDesignDefaultsOf(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = Zkad::eOk;
    const int made = constructedMeasurement_;
    // Below 0 means the question is settled: the fields were adjusted before, copied from another
    // definition or read from a filer. A null drawing leaves the mark in place for a later call.
    if (!db || made < 0) return es;
    // Cleared before the measurements are compared, so the first drawing decides even when nothing
    // has to change.
    constructedMeasurement_ = -1;
    const bool metric = tevbDrawingMeasurement(db) != 0;
    // The fields already hold this measurement's defaults, so there is nothing to swap.
    if (metric == (made != 0)) return es;
    for (const DesignDefault& d : kDesignDefaults) {
        const std::string name = tevbPropertyName(d.id);
        double value = 0.0;
        std::string units;
        if (getDesignDouble(name, value, units) != Zkad::eOk) continue;
        // Only a field that still holds the default it was made with.
        if (value != (made != 0 ? d.metric : d.imperial)) continue;
        Zkad::ErrorStatus set =
            setDesignDouble(name, metric ? d.metric : d.imperial, std::string());
        // The first failure is remembered and the remaining fields are still tried.
        if (set != Zkad::eOk && es == Zkad::eOk) es = set;
    }
    return es;
}

void TevbImpDuctSystemDef::ensureDesignFields() {
    // This is the order in which missing fields are added; 964 comes before 963, unlike in the
    // defaults table.
    for (int32_t id : {960, 961, 962, 964, 963}) {
        const std::string name = tevbPropertyName(id);
        bool b = false;
        double d = 0.0;
        std::string units;
        Zkad::ErrorStatus es =
            id == kDesignFlagProperty ? getDesignBool(name, b) : getDesignDouble(name, d, units);
        // A field that is already there is left alone, so calling this again, as reading old data
        // does, does not reset its value.
        if (es == Zkad::eNoSuchProperty) addDesignField(id);
    }
}

Zkad::ErrorStatus TevbImpDuctSystemDef::copyFrom(const ZkRxObject* other) {
    const TevbImpDuctSystemDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpSystemDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    valueA_ = src->valueA_;
    valueB_ = src->valueB_;
    valueC_ = src->valueC_;
    // The design values now come from the source. Without this a later defaults call could take a
    // copied 4.0 for an untouched default and change it.
    constructedMeasurement_ = -1;
    return Zkad::eOk;
}

// Data from before version 45 has no values of its own: the design fields are made instead.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpDuctSystemDef::walkDwg(Self& self, Io& io) {
    // What is read is the drawing's own data, so a later defaults call must not adjust it to
    // another measurement.
    if constexpr (Io::isReading()) self.constructedMeasurement_ = -1;
    if (!io.above(44)) {
        if constexpr (Io::isReading()) self.ensureDesignFields();
        return io.status();
    }
    // The order A, B, C is the layout in the drawing and differs from the order in list.
    io.real(self.valueA_);
    io.real(self.valueB_);
    io.real(self.valueC_);
    return io.status();
}
TEVB_DEFINE_DWG_LEVEL(TevbImpDuctSystemDef, TevbImpSystemDef)
TEV_VERSION_GROUP_DXF_FILING(TevbImpDuctSystemDef, TevbImpSystemDef)

Zkad::ErrorStatus TevbImpDuctSystemDef::audit(TevAuditInfo* info) {
    TevbImpSystemDef::audit(info);
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // The second argument is the value for a number that is not finite: -1, which the getters
    // report as not set.
    for (double* value : {&valueA_, &valueB_, &valueC_})
        checks.finite(*value, -1.0);
    return Zkad::eOk;
}

void TevbImpDuctSystemDef::list(TevListWriter& out) const {
    TevbImpSystemDef::list(out);
    // Values that are not set are left out, so a definition with none of the three lists only the
    // base's lines.
    if (valueC_ > 0) out.item(tevbText(kLabelValueC), decimal(*this, valueC_));
    if (valueA_ > 0) out.item(tevbText(kLabelValueA), decimal(*this, valueA_));
    if (valueB_ > 0) out.item(tevbText(kLabelValueB), decimal(*this, valueB_));
}

Zkad::ErrorStatus TevbImpDuctSystemDef::getValueA(double& out) const {
    return getSystemValue(valueA_, out, kValueANotSet);
}
Zkad::ErrorStatus TevbImpDuctSystemDef::getValueB(double& out) const {
    return getSystemValue(valueB_, out, kValueBNotSet);
}
Zkad::ErrorStatus TevbImpDuctSystemDef::getValueC(double& out) const {
    return getSystemValue(valueC_, out, kValueCNotSet);
}
Zkad::ErrorStatus TevbImpDuctSystemDef::setValueA(double v) {
    return setSystemValue(*this, valueA_, v);
}
Zkad::ErrorStatus TevbImpDuctSystemDef::setValueB(double v) {
    return setSystemValue(*this, valueB_, v);
}
Zkad::ErrorStatus TevbImpDuctSystemDef::setValueC(double v) {
    return setSystemValue(*this, valueC_, v);
}

Zkad::ErrorStatus TevbImpElecSystemDef::copyFrom(const ZkRxObject* other) {
    const TevbImpElecSystemDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpSystemDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    kind_ = src->kind_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpElecSystemDef::walkDwg(Self& self, Io& io) {
    // Data of version 30 or older has no kind, so reading it leaves kind_ as it was.
    if (io.above(30)) io.uint16As(self.kind_);
    return io.status();
}
TEVB_DEFINE_FILED_LEVEL(TevbImpElecSystemDef, TevbImpSystemDef)

Zkad::ErrorStatus TevbImpElecSystemDef::dxfInGroup(const ZkDbDxfItem& item) {
    // Group 63 is the only one this level knows; its number goes through the setter, as an edit
    // would.
    if (item.groupCode != 63) return Zkad::eEndOfObject;
    return setElectricalKind(static_cast<int32_t>(item.integer));
}

Zkad::ErrorStatus TevbImpElecSystemDef::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeUInt16(63, static_cast<uint16_t>(kind_));
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpElecSystemDef::audit(TevAuditInfo* info) {
    TevbImpSystemDef::audit(info);
    return Zkad::eOk;
}

int32_t TevbImpElecSystemDef::getElectricalKind() const {
    return kind_;
}

Zkad::ErrorStatus TevbImpElecSystemDef::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpSystemDef::setDatabaseDefaults(db);
    // A failure in the base ends here, before the system type is touched.
    if (es != Zkad::eOk) return es;
    return setSystemType(100);
}

// Gives a system type to definitions from files older than version 33, which hold none. It has to
// run after the read, because it needs both the mark set by the base level and the electrical
// kind.
void TevbImpElecSystemDef::upgradeSystemType() {
    if (!isOldFile()) return;
    // Cleared whether or not the type changes, so the upgrade is tried once per read.
    clearOldFile();
    // Only a type still at 0 with kind 3 becomes 100. Kind 2 keeps type 0, and a type that is
    // already set is not overwritten.
    if (getSystemType() == 0 && kind_ == 3) setSystemType(100);
}

Zkad::ErrorStatus TevbImpPipeSystemDef::copyFrom(const ZkRxObject* other) {
    const TevbImpPipeSystemDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpSystemDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    valueC_ = src->valueC_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpPipeSystemDef::walkDwg(Self& self, Io& io) {
    // Data from before version 45 has no such value, so reading it leaves the field untouched.
    if (io.above(44)) io.real(self.valueC_);
    return io.status();
}
TEVB_DEFINE_DWG_LEVEL(TevbImpPipeSystemDef, TevbImpSystemDef)
TEV_VERSION_GROUP_DXF_FILING(TevbImpPipeSystemDef, TevbImpSystemDef)

Zkad::ErrorStatus TevbImpPipeSystemDef::audit(TevAuditInfo* info) {
    TevbImpSystemDef::audit(info);
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // As in the duct kind, a number that is not finite is to become -1 and so count as not set.
    checks.finite(valueC_, -1.0);
    return Zkad::eOk;
}

void TevbImpPipeSystemDef::list(TevListWriter& out) const {
    TevbImpSystemDef::list(out);
    if (valueC_ > 0) out.item(tevbText(kLabelValueC), decimal(*this, valueC_));
}

Zkad::ErrorStatus TevbImpPipeSystemDef::getValueC(double& out) const {
    return getSystemValue(valueC_, out, kValueCNotSet);
}
Zkad::ErrorStatus TevbImpPipeSystemDef::setValueC(double v) {
    return setSystemValue(*this, valueC_, v);
}

Zkad::ErrorStatus TevbImpSchematicSystemDef::copyFrom(const ZkRxObject* other) {
    const TevbImpSchematicSystemDef* src = nullptr;
    // This kind adds no data of its own, so the base level's copy is the whole copy and src is not
    // needed afterwards.
    return tevbCopyBaseLevel<TevbImpSystemDef>(*this, other, src);
}

TEV_VERSION_WORD_FILING(TevbImpSchematicSystemDef, TevbImpSystemDef)

Zkad::ErrorStatus TevbImpSchematicSystemDef::audit(TevAuditInfo* info) {
    TevbImpSystemDef::audit(info);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Database classes

// The forwarders of the operation tables.
#define TEV_OPS_FILE "tessaly45/definitions/systemdef.ops"
// The include writes the forwarding methods for the table named above, from this database class to
// the implementation class below. These names are defined again before each later include, so the
// include has to undefine them when it is done.
#define TEV_OPS_DB TevbDbSystemDef
#define TEV_OPS_IMP TevbImpSystemDef
#include "tevbase/opsforward.inc"

int32_t TevbDbSystemDef::findCatalogDataByType(int32_t partType) const {
    const TevbImpSystemDef* imp = getImpForRead();
    // The answer is -1 both when no record has the type and when there is no implementation object
    // to ask.
    return imp ? imp->findCatalogDataByType(partType) : -1;
}
Zkad::ErrorStatus TevbDbSystemDef::initDesignField(TevbPartCatalogDataField& field) {
    // Takes no drawing from this definition: the defaults follow the working drawing's
    // measurement.
    return TevbImpSystemDef::initDesignField(field);
}

#define TEV_OPS_FILE "tessaly45/definitions/ductsystemdef.ops"
#define TEV_OPS_DB TevbDbDuctSystemDef
#define TEV_OPS_IMP TevbImpDuctSystemDef
#include "tevbase/opsforward.inc"

#define TEV_OPS_FILE "tessaly45/definitions/elecsystemdef.ops"
#define TEV_OPS_DB TevbDbElecSystemDef
#define TEV_OPS_IMP TevbImpElecSystemDef
#include "tevbase/opsforward.inc"

void TevbDbElecSystemDef::setElectricalKind(int32_t kind) {
    // Nothing happens when the implementation can't be had for writing, and the setter's status is
    // dropped because this method returns none.
    if (TevbImpElecSystemDef* imp = getImpForWrite()) imp->setElectricalKind(kind);
}
void TevbDbElecSystemDef::upgradeSystemType(ZkDbDatabase*) {
    // The drawing argument plays no part: the mark, the type and the kind are all read from the
    // definition itself.
    if (TevbImpElecSystemDef* imp = getImpForWrite()) imp->upgradeSystemType();
}

#define TEV_OPS_FILE "tessaly45/definitions/pipesystemdef.ops"
#define TEV_OPS_DB TevbDbPipeSystemDef
#define TEV_OPS_IMP TevbImpPipeSystemDef
#include "tevbase/opsforward.inc"

// Opens the record for reading and leaves it open, so the caller has to close what it gets. A null
// answer leaves nothing to close. The class test accepts any dictionary record, not only system
// definitions.
TevDbDictRecord* tevbOpenSystemDefinition(const ZkDbObjectId& id) {
    ZkDbObject* object = nullptr;
    if (id.isNull() || zkdbOpenObject(object, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    TevDbDictRecord* record = TevDbDictRecord::cast(object);
    // The object did open, it just is no dictionary record; the caller gets null and could not
    // close it, so it is closed here.
    if (!record) object->close();
    return record;
}
