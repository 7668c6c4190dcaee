#pragma once

#include "tessaly45/member/memberstyleid.h"
#include "tevbase/dbpair.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"
#include "tevbase/objectpath.h"
#include "zk/db/object.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbConnectionComponentMember;
class TevbDbBuildingServiceMember;
class TevbPartCatalogData;
class ZkGeCurve3d;
class ZkGeMatrix3d;
namespace Facetmodeler {
class Body;
}
struct ZkDbExtents;

class TevbHaloedLines;

// The implementation of every building-services object: its connectors (the collection
// "TEVB_CONNECTION_COMPONENTS"), its style, its part-catalog data, a flag and its maximum-size
// records. It answers the connection, geometry and cached-graphics questions of every family
// with neutral defaults that the families replace.
//
// DWG: the layout tool's data; version word; the connector collection; style id (hard
// pointer); from version 33 the part-catalog data (embedded, version 45); from version 45 the
// flag (Bool), the record count (Int32) and per record UInt16 code, Int16 index, Double value.
// DXF: 100 "TevbImpBuildingServiceMember", 170, the part-catalog data, the connector
// collection, 341 style id. The flag and the records have no DXF form.
class TevbImpBuildingServiceMember : public TevImpLayoutTool {
    TEV_RX_DECLARE_MEMBERS(TevbImpBuildingServiceMember);

public:
    // One maximum-size record: valid when the code is non-zero and the index is not -1.
    class MaxSizeInfo {
    public:
        MaxSizeInfo() = default;
        MaxSizeInfo(uint32_t c, int16_t i, double v) : code(c), index(i), value(v) {}
        virtual ~MaxSizeInfo();
        // UInt16 code (zero-extended), Int16 index, Double value.
        virtual Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
        virtual Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;
        bool isValid() const { return code != 0 && index != -1; }

        uint32_t code = 0;
        int16_t index = -1;
        double value = 0.0;
    };

    TevbImpBuildingServiceMember();
    ~TevbImpBuildingServiceMember() override;

    const TevbPartCatalogData* partCatalogData() const;
    size_t maxSizeRecordCount() const { return maxSizes_.size(); }
    const MaxSizeInfo* maxSizeRecordAt(size_t i) const {
        return i < maxSizes_.size() ? maxSizes_[i].get() : nullptr;
    }
    // Appends a record as it is, valid or not (the reader's and the audit's view of the list).
    void appendMaxSizeRecord(std::unique_ptr<MaxSizeInfo> record);
    // The key a new component gets: one more than the largest key in use (1 for none).
    int32_t getNextComponentKey() const;
    // The first component with the key, bound or not; null when none.
    TevbConnectionComponentMember* findConnectionComponentByKey(int32_t key) const;

    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    TEVB_DECLARE_FILED_LEVEL(30);
    // The layout tool's audit; a style id that does not open as a style or definition (null
    // passes), nulled when fixing; the connectors; the part-catalog data; then each
    // maximum-size record: an invalid one is reported and, when fixing, removed, a value that
    // is not finite is reported and, when fixing, set to 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    // The listing is the layout tool's: each family lists its own lines after it (its system
    // and style by their names), and neither the member nor its connectors add any.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    const TevNamedCollection& components() const { return components_; }

    // The operations of the member's table (member.ops): part-catalog data (owned; may be null
    // after `setPartCatalogData(nullptr)`, which replaces and deletes the held data, 0), the
    // flag (its setter answers the value set), the maximum-size records (`getMaxSize`: -51 and
    // value -1.0 without a record of the code and index; `setMaxSize` marks modified always and
    // updates the first matching record, or appends a new one for a code of 600 to 606 and an
    // index above 0, 3 otherwise; `removeMaxSize`: 3 without a matching record), and the
    // virtual operations every family answers with its own behaviour.
#define TEV_OPS_FILE "tessaly45/member/member.ops"
#include "tevbase/opsimp.inc"

private:
    TevbConnectionComponentMember* componentAt(int32_t position) const;

    TevNamedCollection components_{"TEVB_CONNECTION_COMPONENTS"};
    ZkDbObjectId styleId_;
    std::unique_ptr<TevbPartCatalogData> partData_;
    bool flag_ = false;
    std::vector<std::unique_ptr<MaxSizeInfo>> maxSizes_;
};

// The database class of every building-services object; it forwards to its implementation.
class TevbDbBuildingServiceMember : public TevDbShell<TevbDbBuildingServiceMember, TevDbLayoutTool,
                                                      TevbImpBuildingServiceMember> {
    TEV_RX_DECLARE_MEMBERS(TevbDbBuildingServiceMember);

public:
    using TevDbShell::TevDbShell;

    // Tell the editor services which object is edited, then move.
    Zkad::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const ZkGeVector3d& offset,
                                       int flags) override;
    Zkad::ErrorStatus moveStretchPointsAt(const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;
    // The identifier parsed from string 4 of the resource module, cached once parsed.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    ZkDbObjectId styleId() const override { return getStyleId(); }

    // The operations of the member's table (member.ops).
#define TEV_OPS_FILE "tessaly45/member/member.ops"
#include "tevbase/opsdb.inc"
};
