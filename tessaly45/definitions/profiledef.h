#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"
#include "tevbase/profiledef.h"
#include "zk/db/objectid.h"

#include <cstdint>
#include <string>
#include <type_traits>

// The module's profile definition: the base library's (name, description, profile shape) with
// a nominal width, a nominal height and a shape type (0 rectangular, 1 round, 2 oval, 3 the
// second rectangular form). Definitions live in the drawing's "TEVB_PROFILE_DEFS".
class TevbImpProfileDef : public TevImpProfileDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpProfileDef);

public:
    virtual bool queryOption() const { return false; }

    // The base's audit (the profile), then a nominal size that is not finite is reported and,
    // when fixing, set to 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The base's conversion, then, when the record scales, both nominal sizes.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The copy: the base part, then (3 for another class) the two sizes and the shape type.
    // DWG after the base: version word, nominal width, nominal height, shape type (UInt16, read
    // back as a signed 16-bit value). DXF after the base: 100 "TevbImpProfileDef", 170, 40
    // width, 41 height, 63 shape type; read in any order and number through the setters.
    TEVB_DECLARE_FILED_LEVEL(30);
    TEVB_DECLARE_DXF_GROUPS();

#define TEV_OPS_FILE "tessaly45/definitions/profiledef.ops"
#include "tevbase/opsimp.inc"

private:
    double width_ = 0.0;
    double height_ = 0.0;
    int32_t shapeType_ = 0;
};

// Its automation class id is the module's string 52.
class TevbDbProfileDef
    : public TevbWithClassId<TevDbShell<TevbDbProfileDef, TevDbProfileDef, TevbImpProfileDef>, 52> {
    TEV_RX_DECLARE_MEMBERS(TevbDbProfileDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/profiledef.ops"
#include "tevbase/opsdb.inc"
};

// The drawing's profile definitions, "TEVB_PROFILE_DEFS"; it keeps no default entry.
class TevbDictProfileDef : public TevDict {
    TEV_RX_DECLARE_MEMBERS(TevbDictProfileDef);

public:
    static constexpr const char* kDictionaryName = "TEVB_PROFILE_DEFS";

    explicit TevbDictProfileDef(ZkDbDatabase* db);
    explicit TevbDictProfileDef(const ZkDbObject* obj);

    // The entry under the standard name, made (empty, with the drawing's defaults) when the
    // dictionary exists without one. Null when the dictionary is missing or the add is refused.
    static ZkDbObjectId getStandardId(ZkDbDatabase* db);
};

class TevProfile;
class ZkDbDatabase;

// Adds a profile definition named name to the drawing's "TEVB_PROFILE_DEFS" (a null drawing is
// the host's working drawing): the shape placed at the origin, the nominal sizes (both 0 within
// 1e-8: the shape's extents) and the shape kind. 0 with the new id; 3 for no drawing, no shape,
// an unusable dictionary or a refused record; 23 when the name exists (nothing changes); a
// setter's status for a negative nominal size. The id is null on every failure.
Zkad::ErrorStatus tevbAddProfileDef(ZkDbObjectId& id, const std::string& name,
                                    const TevProfile* shape, ZkDbDatabase* db, int kind,
                                    double nominalWidth, double nominalHeight);

class TevListWriter;
class TevProfile;
// Listing lines of a shape's size: one diameter line for a ring that is a single circular arc,
// otherwise a width line and a height line. Nothing for a null or empty shape.
void tevbAddShapeSizeLines(TevListWriter& list, const TevProfile* shape);
