/*
 * Decides whether two connection components may join, by rules kept in named sets on a connector
 * style, and creates, files and finds those styles. A style holds its set names and its sets in
 * two parallel lists, so any change to one must be matched in the other. To answer a connection,
 * both styles' rules of the same class are paired, bound to the two components for one evaluation,
 * then unbound. Default styles are built from a table on first request, and registered reactors
 * are told of each request. The connectivity calls at the end must be installed once over the
 * calls in force before, which go on answering the graph questions.
 */
#include "tessaly45/graph/connectorstyle.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/classid.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <utility>

TEV_RX_DEFINE_FILED(TevbImpConnectorStyle, TevImpDictRecord, &zkrxCreate<TevbImpConnectorStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbConnectorStyle, TevDbDictRecord, &TevbDbConnectorStyle::create)
TEV_RX_DEFINE_TRANSIENT(TevbDictConnectorStyle, TevDict)

namespace {

// Group 102 is DXF's control string: a text starting with "{" opens a named group and a lone "}"
// closes it.
constexpr int kMarkerGroup = 102;
const char kEndMarker[] = "}";

// Resource strings of the listing.
constexpr int kListRuleLabel = 518;
constexpr int kListModeLabel = 519;
constexpr int kListModeOther = 517;
constexpr int kListModeNever = 520;
constexpr int kListModeTest = 521;

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbImpConnectorStyle

TevbImpConnectorStyle::~TevbImpConnectorStyle() = default;

// The position found here indexes sets_ as well as names_. Names compare without case, so
// "Standard" and "STANDARD" name the same set; -1 means no such set.
int32_t TevbImpConnectorStyle::findSet(const std::string& setName) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (zkdbEqualsIgnoreCase(names_[i], setName)) return static_cast<int32_t>(i);
    return -1;
}

// Takes findSet's answer unchecked: -1 fails the range test and gives null, so
// setAt(findSet(name)) is the usual lookup here. The set comes back writable even from a const
// style, which mayConnect needs to bind components to its rules.
TevNamedCollection* TevbImpConnectorStyle::setAt(int32_t position) const {
    if (position < 0 || static_cast<size_t>(position) >= sets_.size()) return nullptr;
    return sets_[position].get();
}

// Sets made for adding, copying and reading come from here, so that each has the rule array name,
// which the DXF reader looks for, and this style as its owner.
std::unique_ptr<TevNamedCollection> TevbImpConnectorStyle::newRuleArray() {
    auto set = std::make_unique<TevNamedCollection>(kRuleArrayName);
    set->setOwner(this);
    return set;
}

// Appends to out without clearing it, in the order the sets were added. A set emptied by
// removeAllRules is still named.
void TevbImpConnectorStyle::getRuleSetNames(std::vector<std::string>& out) const {
    out.insert(out.end(), names_.begin(), names_.end());
}

// A set holds at most one rule of a class, since rules are found by class. The style takes the
// rule over only when the answer is eOk; on any other status the caller still owns it and must
// delete it.
Zkad::ErrorStatus TevbImpConnectorStyle::addRule(const std::string& setName, TevbRlRule* rule) {
    if (!rule) return Zkad::eNullObjectPointer;
    if (setName.empty()) return Zkad::eInvalidInput;
    if (TevNamedCollection* set = setAt(findSet(setName))) {
        int32_t index = -1;
        if (hasRule(setName, rule->isA(), index)) return Zkad::eDuplicateKey;
        return set->append(rule);
    }
    // An unknown name starts a new set. Name and set are pushed together to keep the two lists in
    // step.
    names_.push_back(setName);
    sets_.push_back(newRuleArray());
    return sets_.back()->append(rule);
}

Zkad::ErrorStatus TevbImpConnectorStyle::removeRule(const std::string& setName,
                                                    const TevbRlRule* rule) {
    if (!rule) return Zkad::eNullObjectPointer;
    // The rule passed serves only to name its class: the set's rule of that class is removed, even
    // if it is a different object.
    return removeRule(setName, rule->isA());
}

Zkad::ErrorStatus TevbImpConnectorStyle::removeAllRules(const std::string& setName) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The set stays listed under its name, now empty, and an unknown name is no error. To
    // mayConnect an empty set and a missing one come to the same: nothing refuses the connection.
    if (TevNamedCollection* set = setAt(findSet(setName))) set->removeAll();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpConnectorStyle::removeRule(const std::string& setName,
                                                    const ZkRxClass* ruleClass) {
    if (!ruleClass) return Zkad::eNullObjectPointer;
    int32_t index = -1;
    if (!hasRule(setName, ruleClass, index)) return Zkad::eKeyNotFound;
    // No null test is needed on the set: hasRule has just found a rule in it, and nothing has
    // changed the lists since.
    return setAt(findSet(setName))->removeAt(index);
}

int32_t TevbImpConnectorStyle::getRuleCount(const std::string& setName) const {
    const TevNamedCollection* set = setAt(findSet(setName));
    // 0 stands for an unknown set as well as for an empty one.
    return set ? set->count() : 0;
}

const TevbRlRule* TevbImpConnectorStyle::getRule(const std::string& setName, int32_t index) const {
    const TevNamedCollection* set = setAt(findSet(setName));
    return set ? TevbRlRule::cast(set->at(index)) : nullptr;
}

TevbRlRule* TevbImpConnectorStyle::getRule(const std::string& setName, int32_t index) {
    TevNamedCollection* set = setAt(findSet(setName));
    return set ? TevbRlRule::cast(set->at(index)) : nullptr;
}

Zkad::ErrorStatus TevbImpConnectorStyle::setRuleMode(const std::string& setName,
                                                     const ZkRxClass* ruleClass, int32_t mode) {
    if (!ruleClass) return Zkad::eNullObjectPointer;
    int32_t index = -1;
    // The rule is looked up before write access is asked for, so a missing rule answers
    // eKeyNotFound even on a style not open for write.
    if (!hasRule(setName, ruleClass, index)) return Zkad::eKeyNotFound;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    getRule(setName, index)->setMode(mode);
    return Zkad::eOk;
}

// Index is written only when the answer is true; otherwise the caller's value stands.
bool TevbImpConnectorStyle::hasRule(const std::string& setName, const ZkRxClass* ruleClass,
                                    int32_t& index) const {
    if (setName.empty() || !ruleClass) return false;
    const TevNamedCollection* set = setAt(findSet(setName));
    if (!set) return false;
    for (int32_t i = 0; i < set->count(); ++i) {
        const TevImpObj* rule = set->at(i);
        // The class must be the very same one: a rule of a derived class does not match its base.
        // Empty slots are passed over.
        if (rule && rule->isA() == ruleClass) {
            index = i;
            return true;
        }
    }
    return false;
}

bool TevbImpConnectorStyle::mayConnect(const std::string& setName,
                                       const TevbConnectionComponentMember* mine,
                                       const TevbConnectionComponentMember* other) const {
    TevNamedCollection* set = setAt(findSet(setName));
    // A style without the set sets no condition, so this comes before the component check: even
    // missing components are then answered with true.
    if (!set) return true;
    if (!mine || !other) return false;

    // The other connector's style; this one itself when both share it (it may be open for
    // write here, and a second open would then be refused).
    const ZkDbObjectId otherId = other->getStyleId();
    TevbDbConnectorStyle* otherStyle = nullptr;
    const TevbImpConnectorStyle* otherImp = this;
    if (otherId.isNull() || otherId != ownerId()) {
        // The final true lets an erased style open as well. When the other style cannot be opened
        // at all, there are no rules to compare and the connection is allowed.
        if (TevbDbConnectorStyle::openAndCast(otherStyle, otherId, ZkDb::kForRead, true) !=
            Zkad::eOk)
            return true;
        otherImp = otherStyle->getImpForRead();
    }

    bool result = true;
    // Stops at the first rule that refuses. A rule whose class the other style's set lacks is
    // skipped, so just the classes both have count. With the default sets below, an electric style
    // against a schematic one compares domain and standard geometry; its system type rule finds no
    // partner.
    for (int32_t i = 0; otherImp && result && i < set->count(); ++i) {
        auto* mineRule = TevbRlRule::cast(set->at(i));
        int32_t index = -1;
        if (!mineRule || !otherImp->hasRule(setName, mineRule->isA(), index)) continue;
        // The bindings are not data of either style: they last for this evaluation only.
        auto* theirRule = const_cast<TevbRlRule*>(otherImp->getRule(setName, index));
        // When both connectors share a style, both pointers are the same rule object. That works
        // because one call sets its own component and the other its other component, two separate
        // bindings.
        mineRule->setComponent(mine);
        theirRule->setOtherComponent(other);
        result = mineRule->evaluate(theirRule);
        // Unbound straight after the evaluation, since the rules outlive the call and would
        // otherwise keep pointers to components that may be gone.
        mineRule->setComponent(nullptr);
        theirRule->setOtherComponent(nullptr);
    }
    if (otherStyle) otherStyle->close();
    return result;
}

Zkad::ErrorStatus TevbImpConnectorStyle::copyFrom(const ZkRxObject* other) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const TevbImpConnectorStyle* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // Copying a style onto itself ends here; there is nothing of its own lists to replace.
    if (src == this) return Zkad::eOk;
    // The sets are copied aside and taken after the last one succeeds, so a failure halfway leaves
    // this style's names and sets matching each other.
    std::vector<std::unique_ptr<TevNamedCollection>> sets;
    for (const auto& from : src->sets_) {
        sets.push_back(newRuleArray());
        es = sets.back()->copyFrom(*from);
        if (es != Zkad::eOk) return es;
    }
    names_ = src->names_;
    sets_ = std::move(sets);
    return Zkad::eOk;
}

bool TevbImpConnectorStyle::takeReadNames(std::vector<std::string>& names,
                                          std::vector<std::unique_ptr<TevNamedCollection>>& sets) {
    // Names and sets pair up by position, so unequal counts cannot be matched. The style's own
    // lists are still untouched at this point.
    if (names.size() != sets.size()) return false;
    // Emptied before the loop because findSet searches names_: the duplicate test must see the
    // names taken so far, not the old ones. Reading "A", "B", "a" keeps the first two with their
    // sets and drops the third name together with its set.
    names_.clear();
    sets_.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        // A name listed already (ignoring case) would make its set unreachable.
        if (findSet(names[i]) >= 0) continue;
        names_.push_back(std::move(names[i]));
        sets_.push_back(std::move(sets[i]));
    }
    return true;
}

// The rule sets behind an Int32 count, then their names behind another. Reading checks each
// count before it sizes anything, builds both lists aside and takes them only when the names
// fit the sets.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpConnectorStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    // Decided at compile time, so the writing branch can be used with a const style, on which the
    // reading branch would not compile.
    if constexpr (Io::isReading()) {
        int32_t n = 0;
        es = io.count(n);
        if (es != Zkad::eOk) return es;
        std::vector<std::unique_ptr<TevNamedCollection>> sets;
        for (int32_t i = 0; i < n; ++i) {
            sets.push_back(self.newRuleArray());
            es = io.fields(*sets.back());
            if (es != Zkad::eOk) return es;
        }
        es = io.count(n);
        if (es != Zkad::eOk) return es;
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i) {
            std::string name;
            es = io.text(name);
            if (es != Zkad::eOk) return es;
            names.push_back(std::move(name));
        }
        // The mismatch is put on the filer as well as returned, so that whoever looks at the
        // filer's status afterwards sees the failure too.
        if (!self.takeReadNames(names, sets)) {
            io.filer()->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
    } else {
        // Must write in the order the reading branch expects: two sets give 2, set, set, 2, name,
        // name. The results of the count and text writes are not tested here; the filer's status
        // returned at the end stands for them.
        io.count(static_cast<int32_t>(self.sets_.size()));
        for (const auto& set : self.sets_) {
            es = io.fields(*set);
            if (es != Zkad::eOk) return es;
        }
        io.count(static_cast<int32_t>(self.names_.size()));
        for (const std::string& name : self.names_)
            io.text(name);
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpConnectorStyle, TevImpDictRecord)

Zkad::ErrorStatus TevbImpConnectorStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The sets go between a "{" item and a "}" item, then the number of names as group 90 and each
    // name as group 9. Names follow the order of the sets, which is what pairs them again on
    // reading.
    return tevDxfOutLevel<TevImpDictRecord>(
        this, TevbImpConnectorStyle::desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            filer->writeString(kMarkerGroup, std::string("{") + kRuleSetCollectionName);
            for (const auto& set : sets_) {
                es = set->dxfOutFields(filer);
                if (es != Zkad::eOk) return es;
            }
            filer->writeString(kMarkerGroup, kEndMarker);
            filer->writeInt32(90, static_cast<int32_t>(names_.size()));
            for (const std::string& name : names_)
                filer->writeString(9, name);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpConnectorStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpDictRecord>(
        this, TevbImpConnectorStyle::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            std::vector<std::unique_ptr<TevNamedCollection>> sets;
            std::vector<std::string> names;
            // Tells an empty collection from an absent one, which the size of the list cannot do.
            bool sawSets = false;
            // The rule sets, from after their start item to their end item: rule arrays only.
            auto readSets = [&]() {
                sawSets = true;
                // Should a second collection turn up in the same object, it replaces the first
                // instead of adding to it.
                sets.clear();
                ZkDbDxfItem item;
                for (;;) {
                    if (filer->readItem(&item) != Zkad::eOk || item.groupCode != kMarkerGroup)
                        return Zkad::eBadDxfSequence;
                    if (item.text == kEndMarker) return Zkad::eOk;
                    if (item.text != std::string("{") + kRuleArrayName)
                        return Zkad::eBadDxfSequence;
                    // The set's own reader expects to meet its start item, so the item read to
                    // recognise it is handed back first.
                    filer->pushBackItem();
                    sets.push_back(newRuleArray());
                    Zkad::ErrorStatus read = sets.back()->dxfInFields(filer);
                    if (read != Zkad::eOk) return read;
                }
            };
            es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                // The count is passed over: the names are counted as they arrive and checked
                // against the sets in takeReadNames.
                if (item.groupCode == 90) return Zkad::eOk;
                if (item.groupCode == kMarkerGroup &&
                    item.text == std::string("{") + kRuleSetCollectionName)
                    return readSets();
                if (item.groupCode == 9) {
                    names.push_back(item.text);
                    return Zkad::eOk;
                }
                // Any other group does not belong to this level, and this status tells the group
                // reader so.
                return Zkad::eEndOfObject;
            });
            if (es != Zkad::eOk) return es;
            // With neither a collection nor a name in the data, the style keeps the sets it has.
            // An empty collection without names goes on instead: 0 names fit 0 sets, and the style
            // ends up with none.
            if (!sawSets && names.empty()) return filer->filerStatus();
            if (!takeReadNames(names, sets)) return Zkad::eBadDxfSequence;
            return filer->filerStatus();
        });
}

void TevbImpConnectorStyle::list(TevListWriter& out) const {
    TevImpDictRecord::list(out);
    const std::string standard = TevDict::standardName();
    // The listing covers the standard set alone; rules in sets of other names do not appear.
    for (int32_t i = 0; i < getRuleCount(standard); ++i) {
        const TevbRlRule* rule = getRule(standard, i);
        std::string name;
        rule->getDisplayName(name);
        // A rule without a display name loses its label line but still gets its mode line.
        if (!name.empty()) out.item(tevbText(kListRuleLabel), name);
        const int32_t mode = rule->getMode();
        // Any mode other than test and never gets the third text, so a mode added later would be
        // listed under it until it has a case here.
        const int text = mode == TevbRlRule::kTest    ? kListModeTest
                         : mode == TevbRlRule::kNever ? kListModeNever
                                                      : kListModeOther;
        out.item(tevbText(kListModeLabel), tevbText(text));
    }
}

Zkad::ErrorStatus TevbImpConnectorStyle::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpDictRecord::audit(info);
    if (es != Zkad::eOk) return es;
    // A style without an owner object has its base level audited but not its sets.
    if (!ownerObject()) return Zkad::eOk;
    for (const auto& set : sets_) {
        es = set->audit(info);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

void TevbImpConnectorStyle::collectReferences(TevReferenceCollector& ids) const {
    TevImpDictRecord::collectReferences(ids);
    for (const auto& set : sets_)
        set->collectReferences(ids);
}

Zkad::ErrorStatus TevbImpConnectorStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevImpDictRecord::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    for (const auto& set : sets_)
        for (int32_t i = 0; i < set->count(); ++i) {
            // The rules get the same owner object as the style was given, and the first one to
            // fail ends the walk with its status.
            es = set->at(i)->setObjectDefaults(owner);
            if (es != Zkad::eOk) return es;
        }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpConnectorStyle::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    for (const auto& set : sets_)
        set->convertUnits(data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The clean-up rules of lines that break at crossings

void tevbAddCrossingCleanupRules(const ZkDbObjectId& styleId, const char* setName) {
    TevbDbConnectorStyle* style = nullptr;
    // A style that cannot be opened for write is left as it is, and the caller is not told.
    if (TevbDbConnectorStyle::openAndCast(style, styleId, ZkDb::kForWrite) != Zkad::eOk) return;
    // A set that holds a rule of the class already refuses the second (23): it goes again.
    TevbRlRule* rules[] = {new TevbRlDomain, new TevbRlIntersectGeometry};
    // Each rule ends with one owner: the set when it was added, otherwise this loop, which deletes
    // it. Calling again for the same set therefore adds nothing.
    for (TevbRlRule* rule : rules)
        if (style->addRule(setName, rule) != Zkad::eOk) delete rule;
    style->close();
}

// ---------------------------------------------------------------------------------------------
// TevbDbConnectorStyle

// The forwarders of the connector style's operation table.
#define TEV_OPS_FILE "tessaly45/graph/connectorstyle.ops"
// The included forwarders are written in terms of these names, so they must be defined before the
// include.
#define TEV_OPS_DB TevbDbConnectorStyle
#define TEV_OPS_IMP TevbImpConnectorStyle
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Reactors and their factories

TevbConnectorStyleReactor::~TevbConnectorStyleReactor() = default;
// The notices do nothing by default, so a reactor overrides just those it wants.
void TevbConnectorStyleReactor::onDefaultStyle(ZkDbObjectId&, int32_t) {}
void TevbConnectorStyleReactor::onHvacStyleCreated(ZkDbObjectId&) {}
void TevbConnectorStyleReactor::onPipeStyleCreated(ZkDbObjectId&) {}
void TevbConnectorStyleReactor::onElectricStyleCreated(ZkDbObjectId&) {}
void TevbConnectorStyleReactor::onCableTrayStyleCreated(ZkDbObjectId&) {}
void TevbConnectorStyleReactor::onConduitStyleCreated(ZkDbObjectId&) {}
void TevbConnectorStyleReactor::onSchematicStyleCreated(ZkDbObjectId&) {}

namespace {

// The list is built at the first call, so a factory may be registered during static initialisation
// in another source file without depending on the order in which files are initialised.
std::vector<TevbConnectorStyleReactorFactory>& reactorFactories() {
    static std::vector<TevbConnectorStyleReactorFactory> factories;
    return factories;
}

// Each registered factory's reactor, in registry order, is handed to tell and then deleted. The
// list is copied first: a reactor may register or remove factories.
template <class Tell> void tellReactors(Tell tell) {
    // Working from the copy means that a factory removed during the round is still called in it,
    // and one added during it is first called in the next.
    const std::vector<TevbConnectorStyleReactorFactory> factories = reactorFactories();
    for (TevbConnectorStyleReactorFactory factory : factories) {
        std::unique_ptr<TevbConnectorStyleReactor> reactor(factory ? factory() : nullptr);
        if (reactor) tell(*reactor);
    }
}

} // namespace

// A factory already listed is not added again, so one removal is enough however often it was
// registered. A null factory is not refused here; tellReactors skips it.
void tevbAddConnectorStyleReactorFactory(TevbConnectorStyleReactorFactory factory) {
    std::vector<TevbConnectorStyleReactorFactory>& factories = reactorFactories();
    for (TevbConnectorStyleReactorFactory listed : factories)
        if (listed == factory) return;
    factories.push_back(factory);
}

bool tevbRemoveConnectorStyleReactorFactory(TevbConnectorStyleReactorFactory factory) {
    std::vector<TevbConnectorStyleReactorFactory>& factories = reactorFactories();
    for (auto it = factories.begin(); it != factories.end(); ++it)
        if (*it == factory) {
            factories.erase(it);
            // Returns at once because the erase invalidates the iterator; a factory is listed at
            // most once, so there is nothing more to find.
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TevbDictConnectorStyle and the default styles

TevbDictConnectorStyle::TevbDictConnectorStyle(ZkDbDatabase* db)
    : TevDict(db, kDictionaryName, TevbDbConnectorStyle::desc(), false) {}

TevbDictConnectorStyle::TevbDictConnectorStyle(const ZkDbObject* obj)
    : TevDict(obj, kDictionaryName, TevbDbConnectorStyle::desc(), false) {}

namespace {

using RuleMaker = ZkRxObject* (*)();
using KindNotice = void (TevbConnectorStyleReactor::*)(ZkDbObjectId&);

// The default style of each kind: its name, the rules of its standard set in order, and the
// reactor operation told of it.
struct DefaultStyle {
    int32_t kind;
    // Also the key under which the style is looked up in the drawing's dictionary. Changing it
    // would make drawings that hold the old name get a second default style.
    const char* name;
    // Slots not filled in the table are null, and makeDefaultStyle stops at the first null, so the
    // rules must stand without gaps. The pipe style uses seven of the eight.
    RuleMaker rules[8];
    KindNotice notice;
};

// The functions for a fixed kind dereference their row without a test, so the rows for 1, 2, 3, 5,
// 6 and 7 must stay. There is no row for 4.
const DefaultStyle kDefaultStyles[] = {
    {1,
     "HVAC Connector Style",
     {&TevbRlConnectionType::create, &TevbRlDomain::create, &TevbRlSystem::create,
      &TevbRlProfile::create, &TevbRlStandardGeometry::create, &TevbRlDirection::create},
     &TevbConnectorStyleReactor::onHvacStyleCreated},
    {2,
     "Pipe Connector Style",
     {&TevbRlConnectionType::create, &TevbRlDomain::create, &TevbRlSystem::create,
      &TevbRlProfile::create, &TevbRlStandardGeometry::create, &TevbRlDirection::create,
      &TevbRlGauge::create},
     &TevbConnectorStyleReactor::onPipeStyleCreated},
    {3,
     "Electric Connector Style",
     {&TevbRlDomain::create, &TevbRlSystemType::create, &TevbRlStandardGeometry::create},
     &TevbConnectorStyleReactor::onElectricStyleCreated},
    {5,
     "Cable Tray Connector Style",
     {&TevbRlConnectionType::create, &TevbRlDomain::create, &TevbRlSystem::create,
      &TevbRlExtendedGeometry::create},
     &TevbConnectorStyleReactor::onCableTrayStyleCreated},
    {6,
     "Conduit Connector Style",
     {&TevbRlConnectionType::create, &TevbRlDomain::create, &TevbRlSystem::create,
      &TevbRlProfile::create, &TevbRlStandardGeometry::create, &TevbRlDirection::create},
     &TevbConnectorStyleReactor::onConduitStyleCreated},
    {7,
     "Schematic Connector Style",
     {&TevbRlDomain::create, &TevbRlSystem::create, &TevbRlStandardGeometry::create},
     &TevbConnectorStyleReactor::onSchematicStyleCreated},
};

const DefaultStyle* defaultStyleOfKind(int32_t kind) {
    for (const DefaultStyle& style : kDefaultStyles)
        if (style.kind == kind) return &style;
    return nullptr;
}

// A new style with the drawing's defaults and the kind's rules, added under its name; the null
// id when the add is refused (the style is deleted).
ZkDbObjectId makeDefaultStyle(TevbDictConnectorStyle& dict, const DefaultStyle& kind,
                              ZkDbDatabase* db) {
    auto* style = new TevbDbConnectorStyle;
    style->setDatabaseDefaults(db);
    for (RuleMaker make : kind.rules) {
        if (!make) break;
        TevbRlRule* rule = TevbRlRule::cast(make());
        // A refused rule stays with the caller and is deleted here. This covers a null rule too,
        // as deleting null does nothing.
        if (style->addRule(TevDict::standardName(), rule) != Zkad::eOk) delete rule;
    }
    ZkDbObjectId id;
    if (dict.add(kind.name, style, id) != Zkad::eOk) {
        delete style;
        return ZkDbObjectId();
    }
    // Once added, the style belongs to the drawing: it is closed here, not deleted, and callers
    // reach it through its id.
    style->close();
    return id;
}

// The id passed in is both the result and what the reactors receive by reference, so a reactor may
// replace it and the caller gets the replacement.
ZkDbObjectId& defaultStyle(ZkDbObjectId& id, ZkDbDatabase* db, const DefaultStyle& kind) {
    id = ZkDbObjectId();
    TevbDictConnectorStyle dict(db);
    // An existing style of that name is used as it stands, whatever rules it holds. When the
    // dictionary is not usable the id stays null.
    if (dict.isUsable() && dict.getAt(kind.name, id) != Zkad::eOk)
        id = makeDefaultStyle(dict, kind, db);
    // Told on each request, whether the style was just made, was found or could not be had, so a
    // reactor must be ready for a null id and for repeated notices.
    tellReactors([&](TevbConnectorStyleReactor& reactor) { (reactor.*kind.notice)(id); });
    return id;
}

} // namespace

ZkDbObjectId& TevbDictConnectorStyle::getDefaultHvacStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(1));
}

ZkDbObjectId& TevbDictConnectorStyle::getDefaultPipeStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(2));
}

ZkDbObjectId& tevbDefaultElectricConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(3));
}

ZkDbObjectId& TevbDictConnectorStyle::getDefaultCableTrayStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(5));
}

ZkDbObjectId& TevbDictConnectorStyle::getDefaultConduitStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(6));
}

// Only looks: unlike the functions that answer an id, it creates no style and tells no reactor. A
// kind without a table row gives false.
bool tevbHasDefaultStyleOfKind(ZkDbDatabase* db, int32_t kind) {
    const DefaultStyle* style = defaultStyleOfKind(kind);
    return style && TevbDictConnectorStyle(db).has(style->name);
}

ZkDbObjectId& tevbDefaultSchematicConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db) {
    return defaultStyle(id, db, *defaultStyleOfKind(7));
}

ZkDbObjectId& TevbDictConnectorStyle::getDefaultStyleOfKind(ZkDbObjectId& id, ZkDbDatabase* db,
                                                            int32_t kind) {
    id = ZkDbObjectId();
    // For a known kind the kind's own notice goes out first, from within this call, and the
    // general one follows with whatever id that left.
    if (const DefaultStyle* style = defaultStyleOfKind(kind)) defaultStyle(id, db, *style);
    // Sent for unknown kinds too: asking for kind 4 hands the reactors a null id, which one of
    // them may fill in.
    tellReactors([&](TevbConnectorStyleReactor& reactor) { reactor.onDefaultStyle(id, kind); });
    return id;
}

const std::string& tevbStringArrayAt(const std::vector<std::string>& list, int32_t index) {
    static const std::string empty;
    // The cast folds both bounds into one test: -1 becomes 4294967295, which is past the end of
    // the list. The empty string is static, so the returned reference stays valid; a reference to
    // an entry lasts only while the list is left unchanged.
    if (static_cast<uint32_t>(index) >= list.size()) return empty;
    return list[static_cast<uint32_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// The members' calls into the connector styles

namespace {

// A style open for read for the length of a call; the style of both sides opens once. An
// erased style opens too: the connectors still name it (an undo or un-erase brings it back), and
// the graph takes and lets go of its members, and a drawing opened again joins them, by its rule
// sets whether it is erased or not.
class OpenStyle {
public:
    explicit OpenStyle(const ZkDbObjectId& id) {
        status_ = TevbDbConnectorStyle::openAndCast(style_, id, ZkDb::kForRead, true);
    }
    ~OpenStyle() {
        if (style_) style_->close();
    }
    // A copy would close the same style a second time, so copying is ruled out.
    OpenStyle(const OpenStyle&) = delete;
    OpenStyle& operator=(const OpenStyle&) = delete;

    Zkad::ErrorStatus status() const { return status_; }
    // Null when the style did not open, so callers test this instead of the status. The pointer
    // must not be used after this object is gone, since the style is closed then.
    const TevbImpConnectorStyle* imp() const { return style_ ? style_->getImpForRead() : nullptr; }
    TevbDbConnectorStyle* style() const { return style_; }

private:
    TevbDbConnectorStyle* style_ = nullptr;
    Zkad::ErrorStatus status_ = Zkad::eNullObjectId;
};

// The style half answers here; the graph half goes on to the calls installed before.
class ConnectorStyleCalls : public TevbMemberConnectivity {
public:
    // The pointer is kept, not owned: the calls given here must outlive this object's use.
    void setGraph(TevbMemberConnectivity* graph) { graph_ = graph; }
    bool installed() const { return graph_ != nullptr; }

    void setNodeComponent(TevbRgNode* node, TevbConnectionComponentMember* component) override {
        graph().setNodeComponent(node, component);
    }
    void getNeighbours(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                       const TevbConnectionComponentMember* component, bool byNodeList,
                       std::vector<Neighbour>& out) const override {
        graph().getNeighbours(db, memberId, component, byNodeList, out);
    }
    void removeComponentNodes(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                              const TevbConnectionComponentMember* component) override {
        graph().removeComponentNodes(db, memberId, component);
    }
    bool hasGraphManager(ZkDbDatabase* db) const override { return graph().hasGraphManager(db); }
    bool hasMemberGraph(ZkDbDatabase* db) const override { return graph().hasMemberGraph(db); }
    bool getGroupComponents(ZkDbDatabase* db, const ZkDbObjectId& memberId,
                            std::vector<const TevbConnectionComponentMember*>& out) const override {
        return graph().getGroupComponents(db, memberId, out);
    }

    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember& mine,
                         const TevbConnectionComponentMember& other) const override {
        OpenStyle style(styleId);
        // The member's own style must open for a yes. This is stricter than mayConnect's treatment
        // of the other side, where a style that cannot be opened allows the connection.
        return style.imp() && style.imp()->mayConnect(ruleSetName, &mine, &other);
    }

    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        OpenStyle style(styleId);
        // The open's own status is passed on when it failed; eWasNotOpen covers a style that
        // opened but gave no implementation object.
        if (!style.imp()) return style.status() != Zkad::eOk ? style.status() : Zkad::eWasNotOpen;
        style.imp()->getRuleSetNames(names);
        return Zkad::eOk;
    }

    bool rulesAgree(const ZkRxClass* ruleClass, const std::string& ruleSetName,
                    const TevbConnectionComponentMember& mine,
                    const TevbConnectionComponentMember& other) const override {
        // Compares the two connectors on a single rule class, each side with its own style. Where
        // mayConnect skips a rule the other style lacks, here a rule missing on either side, or a
        // style that cannot be opened, means no agreement.
        OpenStyle mineStyle(mine.getStyleId());
        const TevbImpConnectorStyle* a = mineStyle.imp();
        std::unique_ptr<OpenStyle> otherStyle;
        // With a shared style the second side uses the first side's open one, so the style is
        // opened once and both rules below are the same object.
        const TevbImpConnectorStyle* b = a;
        if (other.getStyleId() != mine.getStyleId()) {
            otherStyle = std::make_unique<OpenStyle>(other.getStyleId());
            b = otherStyle->imp();
        }
        int32_t i = -1, j = -1;
        if (!a || !b || !a->hasRule(ruleSetName, ruleClass, i) ||
            !b->hasRule(ruleSetName, ruleClass, j))
            return false;
        // The styles are open for read, so the constness is cast away just to bind the components;
        // the bindings are cleared again before the styles close.
        auto* mineRule = const_cast<TevbRlRule*>(a->getRule(ruleSetName, i));
        auto* theirRule = const_cast<TevbRlRule*>(b->getRule(ruleSetName, j));
        mineRule->setComponent(&mine);
        theirRule->setOtherComponent(&other);
        const bool agree = mineRule->evaluate(theirRule);
        mineRule->setComponent(nullptr);
        theirRule->setOtherComponent(nullptr);
        return agree;
    }

private:
    // The defaults until installed over other calls.
    TevbMemberConnectivity& graph() const {
        // Before installation the graph questions get the base class's own answers, so these calls
        // can be used without a null test.
        static TevbMemberConnectivity defaults;
        return graph_ ? *graph_ : defaults;
    }

    TevbMemberConnectivity* graph_ = nullptr;
};

ConnectorStyleCalls& styleCalls() {
    static ConnectorStyleCalls calls;
    return calls;
}

} // namespace

void tevbInstallConnectorStyleCalls() {
    ConnectorStyleCalls& calls = styleCalls();
    // A second installation would fetch these very calls as the ones to go on to, and each graph
    // question would then forward to itself without end.
    if (calls.installed()) return;
    // The calls in force must be fetched before the next line replaces them, for the same reason.
    calls.setGraph(&tevbMemberConnectivity());
    tevbSetMemberConnectivity(&calls);
}

TevbMemberConnectivity* tevbConnectorStyleCalls() {
    // Usable without installation: the style questions are answered in full, the graph ones by the
    // defaults.
    return &styleCalls();
}
