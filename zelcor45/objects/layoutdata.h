#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zk/ge/line3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The layout geometry of parametric content: an anchor and up to four segments, none stored as
// coordinates. Each end is a reference to a layout point: the start (kind 0), the end (2) or the
// arc corner (4) of an extrusion's, path's or transition's axis curve, or the centre of all
// their bodies (3); only the anchor can also be a free point held here (5). Positions are
// worked out whenever they are asked for, so the layout follows the modifiers.
class TevbImpColLayoutData : public TevImpShell<TevbImpColLayoutData, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColLayoutData);

public:
    TevbImpColLayoutData();
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The eight segment ends that are set, in order; neither the anchor nor what the drawing's
    // store holds is listed.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColLayoutData);

    // A layout point offered for picking.
    struct Candidate {
        ZkDbObjectId modifierId;
        ZkGePoint3d position;
        int32_t kind = -1;
    };
    // The centre, then the start, end and arc corner of each modifier's axis curve.
    void collectLayoutPoints(std::vector<Candidate>& out) const;
    // The position of one reference: see the kinds above. 16 for a null id, the open status
    // for an id that is no modifier (kind 3 excepted).
    Zkad::ErrorStatus resolveLayoutPoint(const ZkDbObjectId& id, int32_t kind,
                                         ZkGePoint3d& point) const;

#define TEV_OPS_FILE "zelcor45/objects/layoutdata.ops"
#include "tevbase/opsimp.inc"

private:
    // Slots 0 to 7: segment 1 first end, segment 1 second end, ... segment 4 second end; 8 the
    // anchor.
    static constexpr size_t kAnchor = 8;
    std::unique_ptr<ZkGeLineSeg3d> segment(int n) const;
    double segmentLength(int n) const;
    Zkad::ErrorStatus clearSegment(int n);
    Zkad::ErrorStatus setSegment(int n, int32_t first, int32_t second);

    std::array<ZkDbObjectId, 9> ids_;
    std::array<int32_t, 9> kinds_;
    ZkGePoint3d freePoint_;
};

class TevbDbColLayoutData
    : public TevDbShell<TevbDbColLayoutData, TevbDbColObject, TevbImpColLayoutData, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColLayoutData);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/layoutdata.ops"
#include "tevbase/opsdb.inc"
};
