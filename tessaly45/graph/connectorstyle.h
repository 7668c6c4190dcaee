#pragma once

#include "tessaly45/base/classid.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "tevbase/layouttool.h"
#include "zk/db/object.h"
#include "tessaly45/base/filedlevel.h"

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

    TevbImpConnectorStyle() = default;
    ~TevbImpConnectorStyle() override;

    virtual bool queryOption() const { return false; }
    // Null for a missing set or an index outside it.
    virtual const TevbRlRule* getRule(const std::string& setName, int32_t index) const;

    // The base part, then (3 for another class) the names and a copy of every set.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The base listing; then, for each rule of the standard set, its display name (string 518)
    // when it has one and its mode (string 519: 521 test, 520 never, 517 any other).
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The operations the database class forwards, from the table.
#define TEV_OPS_FILE "tessaly45/graph/connectorstyle.ops"
#include "tevbase/opsimp.inc"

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

// The database class of a connector style; it forwards to its implementation.
class TevbDbConnectorStyle
    : public TevbWithClassId<
          TevDbShell<TevbDbConnectorStyle, TevDbDictRecord, TevbImpConnectorStyle>, 15> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConnectorStyle);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/graph/connectorstyle.ops"
#include "tevbase/opsdb.inc"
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

// Adds the clean-up rules of lines that break where they cross (the same domain, the geometry
// intersection) to the connector style's rule set setName; a rule the set holds already is
// refused and dropped. Nothing when the style does not open for write.
void tevbAddCrossingCleanupRules(const ZkDbObjectId& styleId, const char* setName);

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

// The domains of connectors and their styles (the kinds of getDefaultStyleOfKind; part-catalog
// data names its members' domain with the same codes). A member of the mixed domain gives each
// connector the default style of the connector's own domain.
constexpr int32_t kTevbDuctDomain = 1;
constexpr int32_t kTevbPipeDomain = 2;
constexpr int32_t kTevbElectricDomain = 3;
constexpr int32_t kTevbMixedDomain = 4;
constexpr int32_t kTevbSchematicDomain = 7;

ZkDbObjectId& tevbDefaultElectricConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db);
// Whether the drawing holds its default style of the kind (1, 2, 3, 5, 6 or 7); nothing is made.
bool tevbHasDefaultStyleOfKind(ZkDbDatabase* db, int32_t kind);
ZkDbObjectId& tevbDefaultSchematicConnectorStyle(ZkDbObjectId& id, ZkDbDatabase* db);

// The entry at index, or the shared empty string when the index, taken as unsigned, is not
// below the count.
const std::string& tevbStringArrayAt(const std::vector<std::string>& list, int32_t index);

// Installs the connector-style half of the members' connectivity calls, over the calls
// installed before (which keep answering the graph's half). Installing twice does nothing.
void tevbInstallConnectorStyleCalls();
// The connector-style calls themselves, installed or not.
TevbMemberConnectivity* tevbConnectorStyleCalls();
