#include "tevdisplay/display.h"

#include "tevbase/dbobject.h"
#include "tevbase/dict.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/entity.h"
#include "zk/rx/dictionary.h"

#include <memory>
#include <strings.h>

namespace {

const char* const kConfigKey = "TEV_DISPLAY_CONFIGURATION";
const char* const kRepsDict = "TEV_DISPLAY_REPRESENTATIONS";
const char* const kPropsDict = "TEV_DISPLAY_PROPS";

// The filing ids of the display library's implementation classes.
constexpr int kDispPropsId = 900;
constexpr int kDispRepId = 901;
constexpr int kDisplayConfigId = 902;

TevView& currentView() {
    static TevView view;
    return view;
}

int& openReps() {
    static int n = 0;
    return n;
}

std::string propsKey(const ZkDbObjectId& owner, const ZkRxClass* repClass) {
    return owner.asString() + "|" + repClass->name();
}

std::string defaultKey(const ZkRxClass* repClass) {
    return "DEFAULT|" + repClass->name();
}

TevDict propsDict(ZkDbDatabase* db) {
    return TevDict(db, kPropsDict, TevDbDispProps::desc(), false);
}

ZkRxClass* classNamed(const std::string& name) {
    // The class dictionary holds nothing but class descriptors.
    return name.empty() ? nullptr : static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// The display name of a representation class, asked of a free-standing instance.
std::string displayNameOf(ZkRxClass* repClass) {
    std::unique_ptr<ZkRxObject> made(repClass->create());
    const TevDbDispRep* rep = TevDbDispRep::cast(made.get());
    return rep ? rep->getDisplayName() : std::string();
}

bool isDrawableRep(ZkRxClass* cls) {
    if (!cls || !cls->isDerivedFrom(TevDbDispRep::desc()) || !cls->constructor()) return false;
    std::unique_ptr<ZkRxObject> made(cls->create());
    const TevDbDispRep* rep = TevDbDispRep::cast(made.get());
    return rep && rep->isDrawable();
}

// The representation a registered list offers for a kind.
ZkRxClass* seededRepresentation(const std::vector<std::string>& names, int kind) {
    std::string standard = tevStandardDisplayName(kind);
    ZkRxClass* first = nullptr;
    for (const std::string& name : names) {
        ZkRxClass* cls = classNamed(name);
        if (!isDrawableRep(cls)) continue;
        if (!first) first = cls;
        if (!standard.empty() && strcasecmp(displayNameOf(cls).c_str(), standard.c_str()) == 0)
            return cls;
    }
    return first;
}

double keptScale(const ZkDbDatabase* db) {
    ZkDbObjectId id = tevDisplayConfigId(const_cast<ZkDbDatabase*>(db), false);
    ZkDbObjectPointer<TevDbDisplayConfig> config(id, ZkDb::kForRead);
    const TevImpDisplayConfig* imp = config ? config->configForRead() : nullptr;
    return imp ? imp->drawingScale() : 1.0;
}

Zkad::ErrorStatus keepScale(ZkDbDatabase* db, double scale) {
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    if (!config) return config.openStatus();
    TevImpDisplayConfig* imp = config->configForWrite();
    return imp ? imp->setDrawingScale(scale) : Zkad::eWasNotOpen;
}

} // namespace

void tevInitDisplayClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    TevDispRepTData::desc();
    TevDispComp::desc();
    TevDispCompEnt::desc();
    TevDispCompHatch::desc();
    tevRegisterPersistentId(TevImpDispProps::desc(), kDispPropsId);
    tevRegisterPersistentId(TevImpDispRep::desc(), kDispRepId);
    tevRegisterPersistentId(TevImpDisplayConfig::desc(), kDisplayConfigId);
    TevDbDispProps::desc();
    TevDbDispRep::desc();
    TevDbDisplayConfig::desc();
    tevSetDrawingScaleKeeper(TevDrawingScaleKeeper{&keptScale, &keepScale});
}

std::string tevStandardDisplayName(int kind) {
    switch (kind) {
    case kTevViewKindPlan:
        return "Plan";
    case kTevViewKindModel:
        return "Model";
    case kTevViewKindReflected:
        return "Reflected";
    default:
        return {};
    }
}

const TevView& tevCurrentView() {
    return currentView();
}

void tevSetCurrentView(const TevView& view) {
    currentView() = view;
}

void tevResetCurrentView() {
    currentView() = TevView();
}

ZkDbObjectId tevDisplayConfigId(ZkDbDatabase* db, bool create) {
    if (!db) return {};
    tevInitDisplayClasses();
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForRead);
        if (!nod) return {};
        if (nod->getAt(kConfigKey, id) == Zkad::eOk || !create) return id;
    }
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        if (!nod) return {};
        auto* config = new TevDbDisplayConfig;
        if (nod->setAt(kConfigKey, config, id) != Zkad::eOk) {
            delete config;
            return {};
        }
        config->close();
    }
    tevSeedDisplayConfig(db, kTevViewKindPlan);
    tevSeedDisplayConfig(db, kTevViewKindModel);
    tevSeedDisplayConfig(db, kTevViewKindReflected);
    return id;
}

Zkad::ErrorStatus tevSeedDisplayConfig(ZkDbDatabase* db, int kind) {
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    if (!config) return config.openStatus();
    TevImpDisplayConfig* imp = config->configForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    for (const std::string& name : zkrxClassDictionary()->keys()) {
        const ZkRxClass* cls = classNamed(name);
        const std::vector<std::string>* names = cls ? tevDisplayRepresentationsOf(cls) : nullptr;
        if (!names || !imp->representationOf(kind, cls->name()).empty()) continue;
        if (ZkRxClass* rep = seededRepresentation(*names, kind))
            imp->setRepresentation(kind, cls->name(), rep->name());
    }
    return Zkad::eOk;
}

ZkRxClass* tevRepresentationClassFor(ZkDbDatabase* db, const ZkRxClass* objectClass, int kind) {
    if (!objectClass) return nullptr;
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, false), ZkDb::kForRead);
    const TevImpDisplayConfig* imp = config ? config->configForRead() : nullptr;
    if (imp && !imp->displayState()) return nullptr;
    for (const ZkRxClass* cls = objectClass; cls; cls = cls->myParent()) {
        if (imp) {
            ZkRxClass* rep = classNamed(imp->representationOf(kind, cls->name()));
            if (isDrawableRep(rep)) return rep;
        }
        if (const std::vector<std::string>* names = tevDisplayRepresentationsOf(cls))
            if (ZkRxClass* rep = seededRepresentation(*names, kind)) return rep;
    }
    return nullptr;
}

ZkDbObjectId tevRepresentationObjectId(ZkDbDatabase* db, const ZkRxClass* repClass, bool create) {
    if (!db || !repClass || !repClass->isDerivedFrom(TevDbDispRep::desc())) return {};
    tevInitDisplayClasses();
    TevDict reps(db, kRepsDict, TevDbDispRep::desc(), false);
    ZkDbObjectId id;
    if (reps.getAt(repClass->name(), id) == Zkad::eOk || !create) return id;
    auto* rep = TevDbDispRep::cast(repClass->constructor() ? repClass->create() : nullptr);
    if (!rep) return {};
    if (reps.add(repClass->name(), rep, id) != Zkad::eOk) {
        delete rep;
        return {};
    }
    rep->close();
    return id;
}

Zkad::ErrorStatus tevSetDisplayPropsOverride(const ZkDbObjectId& owner, const ZkRxClass* repClass,
                                             TevDbDispProps* props) {
    if (owner.isNull()) return Zkad::eNullObjectId;
    if (!repClass) return Zkad::eNullObjectPointer;
    TevDict dict = propsDict(owner.database());
    std::string key = propsKey(owner, repClass);
    ZkDbObjectId old;
    if (dict.getAt(key, old) == Zkad::eOk) {
        ZkDbObjectPointer<ZkDbDictionary> d(dict.dictionaryId(), ZkDb::kForWrite);
        if (!d) return d.openStatus();
        d->remove(key);
        ZkDbObjectPointer<ZkDbObject> gone(old, ZkDb::kForWrite);
        if (gone) gone->erase();
    }
    if (!props) return Zkad::eOk;
    ZkDbObjectId id;
    return dict.add(key, props, id);
}

ZkDbObjectId tevDisplayPropsOverride(const ZkDbObjectId& owner, const ZkRxClass* repClass) {
    if (owner.isNull() || !repClass) return {};
    ZkDbObjectId id;
    propsDict(owner.database()).getAt(propsKey(owner, repClass), id);
    return id;
}

ZkDbObjectId tevDefaultDisplayPropsId(ZkDbDatabase* db, const TevDbDispRep* rep, bool create) {
    ZkRxClass* propsClass = rep ? rep->getDisplayPropsClass() : nullptr;
    if (!db || !propsClass || !propsClass->isDerivedFrom(TevDbDispProps::desc())) return {};
    TevDict dict = propsDict(db);
    ZkDbObjectId id;
    std::string key = defaultKey(rep->isA());
    if (dict.getAt(key, id) == Zkad::eOk || !create) return id;
    auto* props = TevDbDispProps::cast(propsClass->constructor() ? propsClass->create() : nullptr);
    if (!props) return {};
    if (dict.add(key, props, id) != Zkad::eOk) {
        delete props;
        return {};
    }
    props->close();
    return id;
}

TevDbDispProps* tevResolveDisplayProps(const TevDbDispRep* rep,
                                       const std::vector<ZkDbObjectId>& owners) {
    if (!rep || !rep->getDisplayPropsClass()) return nullptr;
    ZkDbObjectId found;
    for (const ZkDbObjectId& owner : owners) {
        if (owner.isNull()) continue;
        found = tevDisplayPropsOverride(owner, rep->isA());
        if (!found.isNull()) break;
    }
    ZkDbDatabase* db = rep->database();
    for (const ZkDbObjectId& owner : owners)
        if (!db) db = owner.database();
    if (found.isNull()) found = tevDefaultDisplayPropsId(db, rep, true);
    TevDbDispProps* props = nullptr;
    if (zkdbOpenObject(props, found, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    return props;
}

TevDbDispProps* tevResolveDisplayProps(const TevDbDispRep* rep, const ZkDbObjectId& object,
                                       const ZkDbObjectId& style, const ZkDbObjectId& systemDef) {
    return tevResolveDisplayProps(rep, std::vector<ZkDbObjectId>{object, style, systemDef});
}

Zkad::ErrorStatus tevBeginDisplayRep(TevDbDispRep* rep, TevDrawContext* ctx,
                                     TevDispRepTData* data) {
    if (!rep || !data) return Zkad::eNullObjectPointer;
    ++openReps();
    return rep->beginDraw(ctx, data);
}

Zkad::ErrorStatus tevEndDisplayRep(TevDbDispRep* rep, TevDrawContext* /*ctx*/,
                                   TevDispRepTData* data) {
    if (!rep || !data) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = rep->endDraw(data);
    if (openReps() > 0) --openReps();
    return es;
}

int tevOpenDisplayRepCount() {
    return openReps();
}

bool tevIsDisplayedObject(const ZkDbEntity* entity) {
    return TevDbEntity::cast(entity) != nullptr;
}

bool tevDrawObject(TevDrawContext* ctx, const ZkDbEntity* entity) {
    if (!ctx || !entity) return false;
    ZkDbDatabase* db = ctx->database() ? ctx->database() : entity->database();
    ZkRxClass* repClass = tevRepresentationClassFor(db, entity->isA(), ctx->viewKind());
    ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                        ZkDb::kForRead);
    if (!rep) return ctx->worldDraw() && entity->worldDraw(ctx->worldDraw());
    ZkRxClass* dataClass = rep->getDrawDataClass();
    std::unique_ptr<ZkRxObject> made(dataClass && dataClass->constructor() ? dataClass->create()
                                                                           : nullptr);
    TevDispRepTData* data = TevDispRepTData::cast(made.get());
    if (!data) return false;
    data->entity = entity;
    bool drew = false;
    if (tevBeginDisplayRep(rep.object(), ctx, data) == Zkad::eOk) drew = rep->draw(data);
    tevEndDisplayRep(rep.object(), ctx, data);
    return drew;
}

bool tevBeginDisplayComponent(TevDrawContext* ctx, const ZkDbEntity* /*entity*/,
                              const TevDispComp* component, const void* /*reserved*/,
                              int /*flags*/) {
    if (!ctx) return false;
    bool shown = component && component->isVisible();
    ctx->beginComponent(shown, shown ? component->traitsOver(ctx->traits()) : ZkGiTraits());
    return shown;
}

bool tevEndDisplayComponent(TevDrawContext* ctx, const ZkDbEntity* /*entity*/,
                            const TevDispComp* /*component*/, const void* /*reserved*/,
                            int /*flags*/) {
    return ctx && ctx->endComponent();
}
