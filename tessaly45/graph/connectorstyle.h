#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "tevbase/layouttool.h"
#include "zk/db/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbConnectionComponentMember;
class TevbMemberConnectivity;
class TevbRlRule;

// A connector style: named rule sets, each an ordered list of connection rules holding at most
// one rule of each rule class. Names compare ignoring case. A set is made by the first rule
// added under its name and is never removed; emptying it keeps its name.
//
// The sets live in the collection "TEVB_CONNECTOR_RULE_SET"; set i is the rule array
// "TEVB_CONNECTOR_RULE_ARRAY" named by entry i of the names list.
// DWG after the dictionary record: version word; the set count (Int32) and each array (its
// rules with their class names); the name count (Int32) and the names.
// DXF after the dictionary record: 100 "TevbImpConnectorStyle", 170, 102
// "{TEVB_CONNECTOR_RULE_SET", each array as 102 "{TEVB_CONNECTOR_RULE_ARRAY" with its rules and 102
// "}", 102 "}"; 90 name count; 9 per name.
class TevbImpConnectorStyle : public TevImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpConnectorStyle);

public:
    static constexpr const char* kRuleSetCollectionName = "TEVB_CONNECTOR_RULE_SET";
    static constexpr const char* kRuleArrayName = "TEVB_CONNECTOR_RULE_ARRAY";

    static ZkRxObject* create();
    TevbImpConnectorStyle() = default;
    ~TevbImpConnectorStyle() override;

    virtual bool queryOption() const { return false; }
    // Appends every set name, in order.
    virtual void getRuleSetNames(std::vector<std::string>& out) const;
    // 15 null rule, 3 empty name, 23 when the set holds a rule of exactly the rule's class (the
    // rule stays the caller's). Otherwise the set (made when new) takes the rule: 0.
    virtual Zkad::ErrorStatus addRule(const std::string& setName, TevbRlRule* rule);
    // 15 null rule; otherwise as removing the rule's class.
    virtual Zkad::ErrorStatus removeRule(const std::string& setName, const TevbRlRule* rule);
    // Marks the style modified, then empties the set when it exists. 0.
    virtual Zkad::ErrorStatus removeAllRules(const std::string& setName);
    // 15 null class; 22 when the set or a rule of the class is missing.
    virtual Zkad::ErrorStatus removeRule(const std::string& setName, const ZkRxClass* ruleClass);
    // 0 for a set that does not exist.
    virtual int32_t getRuleCount(const std::string& setName) const;
    // Null for a missing set or an index outside it.
    virtual const TevbRlRule* getRule(const std::string& setName, int32_t index) const;
    virtual TevbRlRule* getRule(const std::string& setName, int32_t index);
    // 15 null class, 22 missing set or rule; otherwise the style is marked modified and the
    // rule's mode set. 0.
    virtual Zkad::ErrorStatus setRuleMode(const std::string& setName, const ZkRxClass* ruleClass,
                                          int32_t mode);
    // The may-connect test: mine (a connector of this style) with other under the set. The
    // rules present in both same-named sets are evaluated in this set's order with this set's
    // modes, stopping at the first refusal. True without such a set here, or when other's style
    // does not open as a connector style.
    virtual bool mayConnect(const std::string& setName, const TevbConnectionComponentMember* mine,
                            const TevbConnectionComponentMember* other) const;
    // False for an empty name, a null class, a missing set or rule; else the rule's index.
    virtual bool hasRule(const std::string& setName, const ZkRxClass* ruleClass,
                         int32_t& index) const;

    // The base part, then (3 for another class) the names and a copy of every set.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    // The base listing; then, for each rule of the standard set, its display name (string 518)
    // when it has one and its mode (string 519: 521 test, 520 never, 517 any other).
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    // The position of the set of that name; -1 when there is none.
    int32_t findSet(const std::string& setName) const;
    TevNamedCollection* setAt(int32_t position) const;
    std::unique_ptr<TevNamedCollection> newRuleArray();
    // Replaces the names and sets by those read (one name per set), dropping any name equal to
    // an earlier one together with its set. False (nothing changed) when the counts differ.
    bool takeReadNames(std::vector<std::string>& names,
                       std::vector<std::unique_ptr<TevNamedCollection>>& sets);

    std::vector<std::string> names_;
    std::vector<std::unique_ptr<TevNamedCollection>> sets_;
};

class TevbDbConnectorStyle : public TevDbDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbDbConnectorStyle);

public:
    static ZkRxObject* create();
    TevbDbConnectorStyle();
    // For a derived class that attaches its own implementation: attaches nothing.
    explicit TevbDbConnectorStyle(int noImplementation);

    // The host's open status; 46 (the object closed again) for an object of another class.
    static Zkad::ErrorStatus openAndCast(TevbDbConnectorStyle*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbConnectorStyle*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TevbImpConnectorStyle* impObjectForWrite() { return impForWrite<TevbImpConnectorStyle>(); }
    const TevbImpConnectorStyle* impObjectForRead() const {
        return impForRead<TevbImpConnectorStyle>();
    }
    // The identifier parsed from string 15 of the resource module, cached once parsed.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;

    TEVB_DECLARE_DB_LEVEL();

    virtual Zkad::ErrorStatus addRule(const std::string& setName, TevbRlRule* rule);
    virtual Zkad::ErrorStatus removeRule(const std::string& setName, const TevbRlRule* rule);
    virtual Zkad::ErrorStatus removeAllRules(const std::string& setName);
    virtual Zkad::ErrorStatus removeRule(const std::string& setName, const ZkRxClass* ruleClass);
    virtual int32_t getRuleCount(const std::string& setName) const;
    virtual TevbRlRule* getRule(const std::string& setName, int32_t index);
    virtual Zkad::ErrorStatus setRuleMode(const std::string& setName, const ZkRxClass* ruleClass,
                                          int32_t mode);
    virtual bool mayConnect(const std::string& setName, const TevbConnectionComponentMember* mine,
                            const TevbConnectionComponentMember* other) const;
    virtual bool hasRule(const std::string& setName, const ZkRxClass* ruleClass,
                         int32_t& index) const;
    virtual void getRuleSetNames(std::vector<std::string>& out) const;
};

// Told when a default connector style is fetched, so that other families can add rule sets of
// their own to it. Every operation does nothing unless overridden.
class TevbConnectorStyleReactor {
public:
    virtual ~TevbConnectorStyleReactor();
    // May replace the id.
    virtual void onDefaultStyle(ZkDbObjectId& styleId, int32_t kind);
    virtual void onHvacStyleCreated(ZkDbObjectId& styleId);
    virtual void onPipeStyleCreated(ZkDbObjectId& styleId);
    virtual void onElectricStyleCreated(ZkDbObjectId& styleId);
    virtual void onCableTrayStyleCreated(ZkDbObjectId& styleId);
    virtual void onConduitStyleCreated(ZkDbObjectId& styleId);
    virtual void onSchematicStyleCreated(ZkDbObjectId& styleId);
};

// Makes a new reactor (or null); the caller deletes it after use.
using TevbConnectorStyleReactorFactory = TevbConnectorStyleReactor* (*)();
// Appends the factory unless it is listed already.
void tevbAddConnectorStyleReactorFactory(TevbConnectorStyleReactorFactory factory);
// Removes its first occurrence; true when one was removed.
bool tevbRemoveConnectorStyleReactorFactory(TevbConnectorStyleReactorFactory factory);

// The drawing's connector styles, "TEVB_CONNECTOR_STYLES"; it keeps no default entry.
//
// The default style of a kind (1 HVAC, 2 pipe, 3 electric, 5 cable tray, 6 conduit,
// 7 schematic) is the entry under its name, made with the kind's rules in the standard set
// when missing. Whatever the outcome (found, made, refused, no drawing), every registered
// factory's reactor is then told of the id through the kind's operation.
class TevbDictConnectorStyle : public TevDict {
    TEV_RX_DECLARE_MEMBERS(TevbDictConnectorStyle);

public:
    static constexpr const char* kDictionaryName = "TEVB_CONNECTOR_STYLES";

    explicit TevbDictConnectorStyle(ZkDbDatabase* db);
    explicit TevbDictConnectorStyle(const ZkDbObject* obj);

    static ZkDbObjectId& getDefaultHvacStyle(ZkDbObjectId& id, ZkDbDatabase* db);
    static ZkDbObjectId& getDefaultPipeStyle(ZkDbObjectId& id, ZkDbDatabase* db);
    static ZkDbObjectId& getDefaultCableTrayStyle(ZkDbObjectId& id, ZkDbDatabase* db);
    static ZkDbObjectId& getDefaultConduitStyle(ZkDbObjectId& id, ZkDbDatabase* db);
    // The default style of kinds 1, 2, 3, 5, 6 and 7 (the null id for any other kind); then
    // every factory's reactor may replace the id through `onDefaultStyle`.
    static ZkDbObjectId& getDefaultStyleOfKind(ZkDbObjectId& id, ZkDbDatabase* db, int32_t kind);
};

ZkDbObjectId& tevbDefaultElectricConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db);
ZkDbObjectId& tevbDefaultSchematicConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db);

// The entry at index, or the shared empty string when the index, taken as unsigned, is not
// below the count.
const std::string& tevbStringArrayAt(const std::vector<std::string>& list, int32_t index);

// Installs the connector-style half of the members' connectivity calls, over the calls
// installed before (which keep answering the graph's half). Installing twice does nothing.
void tevbInstallConnectorStyleCalls();
// The connector-style calls themselves, installed or not.
TevbMemberConnectivity* tevbConnectorStyleCalls();
