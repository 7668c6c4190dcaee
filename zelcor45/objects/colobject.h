#pragma once

#include "tevbase/impshell.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/geo.h"

#include <cstdint>
#include <string>
#include <vector>

// The root of every parametric object's implementation: a copy of the descriptive data of the
// named parameter that drives the object (type, subtype, name), carried and filed, never
// interpreted here.
class TevbImpColObject : public TevImpShell<TevbImpColObject, TevImpGeo, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColObject);

public:
    // 3 for an object of another family.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: version word, Int16 type (its low 16 bits; read back sign-extended), Int16 subtype,
    // string name. DXF: the marker and version only.
    TEV_DECLARE_DWG_WALK(TevbImpColObject);

    // The host's three-dimensional transform is refused: a parametric object moves only through
    // its own operations and the solver. Answers 2.
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform);

#define TEV_OPS_FILE "zelcor45/objects/colobject.ops"
#include "tevbase/opsimp.inc"

private:
    int32_t parameterType_ = 0;
    int16_t parameterSubtype_ = -1;
    std::string parameterName_;
};

class TevbDbColObject : public TevDbShell<TevbDbColObject, TevDbGeo, TevbImpColObject, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColObject);

public:
    using TevDbShell::TevDbShell;

    // The transaction form of the open: 16 for a null id, 3 without a transaction manager of
    // the id's drawing, the manager's status, 46 for another class (left to the transaction).
    static Zkad::ErrorStatus openInTransaction(TevbDbColObject*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased = false) {
        return openAndCastInTransaction(out, id, mode, openErased);
    }

    // Refused with 2, nothing moves.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;

#define TEV_OPS_FILE "zelcor45/objects/colobject.ops"
#include "tevbase/opsdb.inc"
};
