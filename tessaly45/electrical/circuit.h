#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/layouttool.h"
#include "zk/db/sortents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A circuit: the loads fed from one panel, kept as an anonymous entry of "TEVB_CIRCUITS".
// Its name is its display name (circuits of different panels share names). A local circuit
// (state 0) was made in this drawing; a linked one (states 1 to 4) mirrors a circuit of an
// electrical project drawing: its second text is the project's base name, its third the
// project panel's name, its stored handle the project circuit's handle. State 1 is matched,
// 2 not read from the configured project, 3 gone from the project, 4 matched and changed by
// the last synchronisation. Typed properties live in the circuit's part-catalog record, one
// field per property id; devices and wires name their circuit through connector property 684.
class TevbImpCircuit : public TevbImpCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpCircuit);

public:
    TevbImpCircuit();
    ~TevbImpCircuit() override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version word; soft pointer panel; hard pointer system definition; UInt16 system
    // type; first text; the part-catalog record embedded; then (from version 40) second text,
    // third text, the stored handle as hexadecimal text and UInt16 state. DXF: 100
    // "TevbImpCircuit", 170, the part-catalog record, 330 panel, 341 system definition, 61
    // system type, 9 first, 300 second, 301 third, 302 handle, 63 state. A file filer is
    // refused for DXF.
    TEV_DECLARE_FILING();
    // The collection definition's audit (a circuit is no entity, so the entity checks of the
    // panel and system definition never run).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The members, then the panel and the system definition.
    void collectReferences(TevReferenceCollector& ids) const override;
    // A deep check answers 192 when the system definition is set and does not open as one.
    Zkad::ErrorStatus validate(bool deep) const override;
    // A circuit lists nothing.
    void list(TevListWriter& out) const override;
    // The base and part-catalog defaults; a system-type-102 circuit without a demand-factor
    // style (property 683 absent or null) takes the drawing's default style.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    TevbPartCatalogData* getPartCatalogData() override;
    const TevbPartCatalogData* partCatalogData() const;
    // Takes ownership of a new record and deletes the one held; null is refused with 16 and
    // the held record stays (a circuit always holds one).
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;
    // 3 for an id that does not open; then as the collection definition adds.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

#define TEV_OPS_FILE "tessaly45/electrical/circuit.ops"
#include "tevbase/opsimp.inc"

private:
    TevbPartCatalogData* data() const {
        return partData_.of(this);
    }
    template <class Get> Zkad::ErrorStatus getProperty(int32_t id, Get get) const;
    template <class Set> Zkad::ErrorStatus setProperty(int32_t id, Set set);

    ZkDbObjectId panelId_;
    ZkDbObjectId systemDefId_;
    int systemType_ = 0;
    std::string firstText_;
    TevbHeldPartData partData_;
    std::string secondText_;
    std::string thirdText_;
    ZkDbHandle storedHandle_ = 0;
    int state_ = 0;
};

class TevbDbCircuit
    : public TevbWithClassId<TevDbShell<TevbDbCircuit, TevbDbCollectionDef, TevbImpCircuit, 33>,
                             9> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCircuit);

public:
    using TevbWithClassId::TevbWithClassId;
    // The circuit's name: its display name.
    std::string getCircuitName() const { return displayName(); }
    Zkad::ErrorStatus setCircuitName(const std::string& name) { return setDisplayName(name); }

    // Who the circuit is, for telling linked circuits apart: a linked circuit answers its third
    // text, second text and stored handle; a local one the name of its panel (empty without
    // one), the name given and its own handle. Always true.
    bool getLinkIdentity(const std::string& name, std::string& panelName,
                         std::string& projectName, ZkDbHandle& handle) const;
    // False unless one of the two is linked; then true when panel names and project names are
    // equal ignoring case and the handles are equal.
    bool isSameCircuit(const std::string& name, const TevbDbCircuit* other,
                       const std::string& otherName) const;

#define TEV_OPS_FILE "tessaly45/electrical/circuit.ops"
#include "tevbase/opsdb.inc"
};

// "TEVB_CIRCUITS": keeps no default entry.
TEVB_DECLARE_DRAWING_DICT(TevbDictCircuit);

struct TevbCircuitPropertyValue;

// Makes a circuit under an anonymous key of the working drawing's circuit dictionary, with the
// name, first text, panel, system definition, system type and properties given (value types
// 1 real, 2 integer, 4 text, 5 object id). On any failure (3 for another value type or when
// the drawing has no circuit dictionary) nothing is left in the drawing and id is null.
Zkad::ErrorStatus tevbCreateCircuit(const std::string& name, const std::string& firstText,
                                    const ZkDbObjectId& panelId,
                                    const ZkDbObjectId& systemDefinitionId, int systemType,
                                    const std::vector<TevbCircuitPropertyValue>& properties,
                                    ZkDbObjectId& id);
// The same into a given drawing.
Zkad::ErrorStatus tevbCreateCircuitIn(ZkDbDatabase* db, const std::string& name,
                                      const std::string& firstText, const ZkDbObjectId& panelId,
                                      const ZkDbObjectId& systemDefinitionId, int systemType,
                                      const std::vector<TevbCircuitPropertyValue>& properties,
                                      ZkDbObjectId& id);
