#include "tevdisplay/display.h"

#include "tevbase/dbobject.h"
#include "tevbase/dict.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/changestamppause.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/entity.h"
#include "zk/db/xdictionary.h"
#include "zk/gi/hatchpattern.h"
#include "zk/rx/dictionary.h"

#include <functional>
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

// The view category of a representation class, asked of a free-standing instance.
int viewCategoryOf(ZkRxClass* repClass) {
    std::unique_ptr<ZkRxObject> made(repClass->create());
    const TevDbDispRep* rep = TevDbDispRep::cast(made.get());
    return rep ? rep->getViewCategory() : 0;
}

bool isDrawableRep(ZkRxClass* cls) {
    if (!cls || !cls->isDerivedFrom(TevDbDispRep::desc()) || !cls->constructor()) return false;
    std::unique_ptr<ZkRxObject> made(cls->create());
    const TevDbDispRep* rep = TevDbDispRep::cast(made.get());
    return rep && rep->isDrawable();
}

// The representation a registered list offers for a kind: the first of the kind's view
// category, else the first drawable one.
ZkRxClass* seededRepresentation(const std::vector<std::string>& names, int kind) {
    const int category = tevViewCategoryOfKind(kind);
    ZkRxClass* first = nullptr;
    for (const std::string& name : names) {
        ZkRxClass* cls = classNamed(name);
        if (!isDrawableRep(cls)) continue;
        if (!first) first = cls;
        if (category != 0 && viewCategoryOf(cls) == category) return cls;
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

// Where an owner keeps its overrides: its extension dictionary holds kPropsDict, a dictionary of
// display properties by representation class name.
ZkDbObjectId ownerPropsDictIfAny(const ZkDbObjectId& owner) {
    ZkDbDatabase* db = owner.database();
    const ZkDbObjectId xdict = db ? db->extensionDictionaryOf(owner.handle()) : ZkDbObjectId();
    if (xdict.isNull()) return {};
    ZkDbObjectPointer<ZkDbDictionary> x(xdict, ZkDb::kForRead, true);
    ZkDbObjectId id;
    if (!x || x->getAt(kPropsDict, id) != Zkad::eOk) return {};
    return id;
}

// Whether the object is open for write (by a caller further up): a read open then answers 83.
// (Asked this way because a close ends whichever open the object has, so an open for notify
// would end the caller's.)
bool heldForWrite(const ZkDbObjectId& id) {
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead, true);
    if (es == Zkad::eOk) obj->close();
    return es == Zkad::eWasOpenedForWrite;
}

// The owner's extension dictionary, made when missing. The owner is opened for write for it;
// one its caller holds open gets the dictionary added through the drawing, owned by it, as
// its own open would. An erased owner's new dictionary is erased with it.
ZkDbObjectId extensionDictionaryFor(const ZkDbObjectId& owner) {
    ZkDbDatabase* db = owner.database();
    ZkDbObjectId xdict = db->extensionDictionaryOf(owner.handle());
    // One left erased behind a live owner is brought back by the owner's own make.
    if (!xdict.isNull() && (owner.isErased() || !xdict.isErased())) return xdict;
    {
        ZkDbObjectPointer<ZkDbObject> obj(owner, ZkDb::kForWrite, true);
        if (obj) {
            if (obj->createExtensionDictionary() != Zkad::eOk) return {};
        } else if (xdict.isNull() && heldForWrite(owner)) {
            auto* dict = new ZkDbExtensionDictionary;
            ZkDbObjectId made;
            if (db->addZkDbObject(made, dict, owner) != Zkad::eOk) {
                delete dict;
                return {};
            }
            dict->close();
        } else {
            return {};
        }
    }
    xdict = db->extensionDictionaryOf(owner.handle());
    if (!xdict.isNull() && owner.isErased() && !xdict.isErased()) {
        ZkDbObjectPointer<ZkDbObject> x(xdict, ZkDb::kForWrite);
        if (x) x->erase();
    }
    return xdict;
}

// The owner's dictionary of overrides; with create set a missing one (and the extension
// dictionary) is made. Null when it is not there or cannot be made.
ZkDbObjectId ownerPropsDict(const ZkDbObjectId& owner, bool create) {
    ZkDbObjectId id = ownerPropsDictIfAny(owner);
    if (!id.isNull() || !create) return id;
    const ZkDbObjectId xdict = extensionDictionaryFor(owner);
    if (xdict.isNull()) return {};
    ZkDbObjectPointer<ZkDbDictionary> x(xdict, ZkDb::kForWrite, true);
    if (!x) return {};
    auto* dict = new ZkDbDictionary;
    if (x->setAt(kPropsDict, dict, id) != Zkad::eOk) {
        delete dict;
        return {};
    }
    dict->close();
    return id;
}

// The override the owner keeps for a representation class; null for an erased owner (its
// extension dictionary is erased with it) and for one without.
ZkDbObjectId overrideInOwner(const ZkDbObjectId& owner, const std::string& repClassName) {
    const ZkDbDatabase* db = owner.database();
    const ZkDbObjectId xdict = db ? db->extensionDictionaryOf(owner.handle()) : ZkDbObjectId();
    if (xdict.isNull() || xdict.isErased()) return {};
    ZkDbObjectPointer<ZkDbDictionary> d(ownerPropsDictIfAny(owner), ZkDb::kForRead);
    ZkDbObjectId id;
    if (!d || d->getAt(repClassName, id) != Zkad::eOk) return {};
    return id;
}

// A key of the drawing-wide dictionary naming an owner's override: "<handle>|<class>", the
// handle in hexadecimal digits. Keys read from a file are checked before they are used: at
// most 16 digits, a handle a drawing can hold, a class name of printable text of bounded length.
struct OldKey {
    uint64_t handle = 0;
    std::string className;
};
constexpr std::size_t kMaxClassNameLength = 512;

bool parseOldKey(const std::string& key, OldKey& out) {
    const std::size_t bar = key.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 16) return false;
    const std::string cls = key.substr(bar + 1);
    if (cls.empty() || cls.size() > kMaxClassNameLength) return false;
    for (unsigned char c : cls)
        if (c < 0x21 || c > 0x7e || c == '|') return false;
    uint64_t handle = 0;
    for (std::size_t i = 0; i < bar; ++i) {
        const char c = key[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) return false; // "DEFAULT|..." stops here
        handle = handle << 4 | static_cast<uint64_t>(digit);
    }
    if (handle == 0 || handle > ZkDbDatabase::kMaxHandle) return false;
    out.handle = handle;
    out.className = cls;
    return true;
}

// Whether props is owner or one of owner's owners: such an owner cannot take the properties
// into its extension dictionary without owning itself. A chain longer than any drawing nests
// counts as owned too.
bool ownedBy(const ZkDbObjectId& owner, const ZkDbObjectId& props) {
    ZkDbObjectId at = owner;
    for (int depth = 0; depth < 4096 && !at.isNull(); ++depth) {
        if (at == props) return true;
        ZkDbObjectPointer<ZkDbObject> obj(at, ZkDb::kForRead, true);
        if (!obj) return false; // open elsewhere: the move waits for it anyway
        at = obj->ownerId();
    }
    return !at.isNull();
}

// Takes an entry out of the drawing-wide dictionary and erases its properties.
Zkad::ErrorStatus dropOldEntry(const ZkDbObjectId& dictId, const std::string& key,
                               const ZkDbObjectId& props) {
    {
        ZkDbObjectPointer<ZkDbDictionary> d(dictId, ZkDb::kForWrite);
        if (!d) return d.openStatus();
        Zkad::ErrorStatus es = d->remove(key);
        if (es != Zkad::eOk) return es;
    }
    ZkDbObjectPointer<ZkDbObject> gone(props, ZkDb::kForWrite, true);
    if (gone && !gone->isErased()) gone->erase();
    return Zkad::eOk;
}

// Moves an entry to its owner; when the owner already keeps one for the class, that one stands
// and the entry is dropped (replaced set).
Zkad::ErrorStatus moveOldEntry(const ZkDbObjectId& dictId, const std::string& key,
                               const ZkDbObjectId& props, const ZkDbObjectId& owner,
                               const std::string& className, bool& replaced) {
    replaced = false;
    const ZkDbObjectId target = ownerPropsDict(owner, true);
    if (target.isNull()) return Zkad::eWasOpenedForWrite;
    ZkDbObjectPointer<ZkDbDictionary> to(target, ZkDb::kForWrite, true);
    if (!to) return to.openStatus();
    if (to->has(className)) {
        replaced = true;
        to.close();
        return dropOldEntry(dictId, key, props);
    }
    {
        ZkDbObjectPointer<ZkDbDictionary> from(dictId, ZkDb::kForWrite);
        if (!from) return from.openStatus();
        Zkad::ErrorStatus es = from->remove(key);
        if (es != Zkad::eOk) return es;
    }
    return to->setAt(className, props);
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

bool tevRepresentationClassesUsed(ZkDbDatabase* db, const ZkRxClass* objectClass,
                                  std::vector<ZkRxClass*>& classes) {
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, false), ZkDb::kForRead);
    const TevImpDisplayConfig* imp = config ? config->configForRead() : nullptr;
    if (!imp) return false;
    std::vector<int> kinds;
    for (const auto& kind : imp->kinds())
        kinds.push_back(kind.first);
    // The configuration is closed before each class is asked for (the query opens it again).
    config.close();
    for (int kind : kinds)
        if (ZkRxClass* cls = tevRepresentationClassFor(db, objectClass, kind))
            classes.push_back(cls);
    return true;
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

namespace {
// The display system's record a draw or a query needs (a representation object, a class's default
// properties), found or made by `find`. One made then is what any draw of the class would make
// alike, so it is made without recording an undoable change: a draw between an undo and a redo
// must not forget what redo puts back.
ZkDbObjectId madeForADraw(ZkDbDatabase* db, const std::function<ZkDbObjectId()>& find) {
    ZkDbDatabase::UndoRecordingPause unrecorded(db);
    // Nor does it change what anything read before it: what was made from the dictionaries
    // that keep it (a member's haloed lines kept for a view, which looked for a representation
    // not made yet and asked a free-standing one) stands after it.
    ZkDbChangeStampPause unstamped(db);
    return find();
}
} // namespace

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
    ZkDbDatabase* db = owner.database();
    if (!db || !db->hasHandle(owner.handle())) return Zkad::eUnknownHandle;
    tevInitDisplayClasses();
    if (props && !props->isNewObject()) return Zkad::eInvalidInput;
    // An override the owner still has under the old key is moved first, so that it is the one
    // replaced here rather than left behind.
    tevMoveDisplayPropsOverrides(db);
    const std::string name = repClass->name();
    // The dictionary is made before the override held so far goes, so a failure leaves that one.
    const ZkDbObjectId dictId = ownerPropsDict(owner, props != nullptr);
    if (dictId.isNull()) return props ? Zkad::eWasOpenedForWrite : Zkad::eOk;
    ZkDbObjectPointer<ZkDbDictionary> d(dictId, ZkDb::kForWrite, true);
    if (!d) return d.openStatus();
    ZkDbObjectId old;
    if (d->getAt(name, old) == Zkad::eOk) {
        d->remove(name);
        ZkDbObjectPointer<ZkDbObject> gone(old, ZkDb::kForWrite);
        if (gone) gone->erase();
    }
    if (!props) return Zkad::eOk;
    ZkDbObjectId id;
    return d->setAt(name, props, id);
}

ZkDbObjectId tevDisplayPropsOverride(const ZkDbObjectId& owner, const ZkRxClass* repClass) {
    if (owner.isNull() || !repClass || !owner.database()) return {};
    const std::string name = repClass->name();
    ZkDbObjectId id = overrideInOwner(owner, name);
    if (!id.isNull()) return id;
    // A drawing saved with the overrides in the drawing-wide dictionary: they are moved to their
    // owners the first time one of them is asked for. One that cannot be moved yet (its owner is
    // open elsewhere and has no extension dictionary) is answered from where it is.
    ZkDbObjectId legacy;
    if (propsDict(owner.database()).getAt(propsKey(owner, repClass), legacy) != Zkad::eOk)
        return {};
    tevMoveDisplayPropsOverrides(owner.database());
    id = overrideInOwner(owner, name);
    if (!id.isNull()) return id;
    propsDict(owner.database()).getAt(propsKey(owner, repClass), id);
    return owner.isErased() ? ZkDbObjectId() : id;
}

ZkRxClass* tevDisplayPropsRepresentationClass(const ZkDbObjectId& props) {
    // The properties' dictionary is a "TEV_DISPLAY_PROPS", an owner's (kept in its extension
    // dictionary) or the drawing's (in its named-object dictionary). An owner's keys its
    // properties by class name; the drawing's keys them "DEFAULT|<class>" or "<handle>|<class>".
    ZkDbObjectId holder;
    {
        ZkDbObjectPointer<TevDbDispProps> p(props, ZkDb::kForRead, true);
        if (!p) return nullptr;
        holder = p->ownerId();
    }
    std::string key;
    ZkDbObjectId above;
    {
        ZkDbObjectPointer<ZkDbDictionary> dict(holder, ZkDb::kForRead, true);
        if (!dict || !dict->nameAt(props, key)) return nullptr;
        above = dict->ownerId();
    }
    std::string holderKey;
    ZkDbObjectPointer<ZkDbDictionary> outer(above, ZkDb::kForRead, true);
    if (!outer || !outer->nameAt(holder, holderKey) || holderKey != kPropsDict) return nullptr;
    const size_t bar = key.rfind('|');
    ZkRxClass* cls = classNamed(bar == std::string::npos ? key : key.substr(bar + 1));
    return cls && cls->isDerivedFrom(TevDbDispRep::desc()) ? cls : nullptr;
}

Zkad::ErrorStatus tevMoveDisplayPropsOverrides(ZkDbDatabase* db, TevDisplayPropsMoves* moves) {
    TevDisplayPropsMoves local;
    TevDisplayPropsMoves& out = moves ? *moves : local;
    out = TevDisplayPropsMoves();
    if (!db) return Zkad::eNoDatabase;
    tevInitDisplayClasses();
    TevDict dict = propsDict(db);
    const ZkDbObjectId dictId = dict.dictionaryId();
    if (dictId.isNull()) return Zkad::eOk;
    std::vector<ZkDbDictionary::Entry> entries;
    {
        ZkDbObjectPointer<ZkDbDictionary> d(dictId, ZkDb::kForRead);
        if (!d) return d.openStatus();
        entries = d->entries();
    }
    Zkad::ErrorStatus first = Zkad::eOk;
    for (const ZkDbDictionary::Entry& e : entries) {
        OldKey key;
        if (!parseOldKey(e.name, key)) continue; // a default, or no key of an override
        const ZkDbObjectId owner = db->getObjectId(key.handle);
        Zkad::ErrorStatus es;
        if (owner.isNull() || !db->hasHandle(key.handle) || ownedBy(owner, e.id)) {
            es = dropOldEntry(dictId, e.name, e.id);
            if (es == Zkad::eOk) ++out.dropped;
        } else {
            bool replaced = false;
            es = moveOldEntry(dictId, e.name, e.id, owner, key.className, replaced);
            if (es == Zkad::eOk) ++(replaced ? out.dropped : out.moved);
        }
        if (es != Zkad::eOk) {
            ++out.kept;
            if (first == Zkad::eOk) first = es;
        }
    }
    return first;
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
    props->setDefaultsIfWritable();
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
    if (found.isNull())
        found = madeForADraw(db, [&] { return tevDefaultDisplayPropsId(db, rep, true); });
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
    ZkDbObjectPointer<TevDbDispRep> rep(
        madeForADraw(db, [&] { return tevRepresentationObjectId(db, repClass, true); }),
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
    ZkGiTraits traits;
    if (shown) traits = component->traitsOver(ctx->traits());
    // A hatch component fills with its pattern: the user's lines and a solid fill by their kind,
    // the others by the pattern's name.
    if (const TevDispCompHatch* hatch = shown ? TevDispCompHatch::cast(component) : nullptr) {
        traits.fillPattern = hatch->kind() == kTevHatchSolidFill   ? kZkGiSolidHatch
                             : hatch->kind() == kTevHatchUserLines ? kZkGiUserLinesHatch
                                                                   : hatch->patternName();
        traits.fillPatternScale = hatch->patternScale();
        traits.fillPatternAngle = hatch->patternAngle();
    }
    ctx->beginComponent(shown, traits);
    return shown;
}

bool tevEndDisplayComponent(TevDrawContext* ctx, const ZkDbEntity* /*entity*/,
                            const TevDispComp* /*component*/, const void* /*reserved*/,
                            int /*flags*/) {
    return ctx && ctx->endComponent();
}
