#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/collection.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Block ids in the order the view definitions list them, and the same keyed by the index of
// the view definition that gave each, so that a caller can reopen that definition.
using TevbBlockIdList = std::vector<ZkDbObjectId>;
using TevbViewBlockMap = std::map<int32_t, ZkDbObjectId>;

// A part definition: the dictionary record a block-based part points to, and the base of every
// part style and of the rise and drop styles. It lists the part's view definitions (which block
// is shown for which viewing direction and representation; a definition's position in the list
// is its index in every lookup) and its connectors (a part's connector n, 1-based, is connector
// n - 1 here), and carries a 16-bit part-type code whose meaning belongs to the subclass.
//
// A representation name matches when it equals the stored one ignoring case; an empty name
// matches only an empty one.
//
// DWG after the dictionary record: version word; the view definitions ("TEVB_MVPARTBASE_DEFS");
// the connectors ("TEVB_MVPARTBASE_CONNECTIONS"); UInt16 part type. Reading validates both
// lists (without deep checks, answers ignored) before the part type.
// DXF: 100 "TevbImpMvPartBaseDef", 170, the two collections, 63 part type; reading takes the
// groups in any order.
class TevbImpMvPartBaseDef : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpMvPartBaseDef);

public:
    static constexpr const char* kViewDefsName = "TEVB_MVPARTBASE_DEFS";
    static constexpr const char* kConnectorsName = "TEVB_MVPARTBASE_CONNECTIONS";

    TevbImpMvPartBaseDef();
    ~TevbImpMvPartBaseDef() override;

    // The copy: the base part; 3 for another class; copies of both lists and the part type.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The base's audit; in a drawing each list audits its records and, when fixing, validates
    // them. Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The first failure of the base, the view definitions and the connectors.
    Zkad::ErrorStatus validate(bool deep) const override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The profile definition of connector number n (1-based; 0 and below name the first):
    // 3 for a number past the list, a missing connector or a null profile.
    Zkad::ErrorStatus getStartProfileId(int32_t connector, ZkDbObjectId& out) const override;

#define TEV_OPS_FILE "tessaly45/definitions/partdef.ops"
#include "tevbase/opsimp.inc"

private:
    // The walk over the view definitions: the index of each one that passes test.
    template <class Test, class Take> void walkViewDefs(Test&& test, Take&& take) const;

    TevNamedCollection viewDefs_;
    TevNamedCollection connectors_;
    uint32_t partType_ = 0;
};

// The database class of a part definition. A definition made by its own creation function has
// an empty implementation; a part style derived from it attaches its own.
class TevbDbMvPartBaseDef
    : public TevDbShell<TevbDbMvPartBaseDef, TevbDbDictRecord, TevbImpMvPartBaseDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMvPartBaseDef);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "tessaly45/definitions/partdef.ops"
#include "tevbase/opsdb.inc"
};

// The view blocks of an isometric symbol drawn from definition, turned by angle (radians) on
// the isometric plane: see tevbIsoViewBlocks in tessaly45/base/viewindex.h. The definition may
// be open for read.
Zkad::ErrorStatus tevbIsoViewBlocks(const TevbDbMvPartBaseDef* definition, double angle, int plane,
                                    std::vector<ZkDbObjectId>& out);
