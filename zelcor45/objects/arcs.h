#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/geometry.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"

#include <cstdint>

// A circular arc on a work plane, solver geometry type 2 (a circle). The solver moves the
// circle (centre and radius) and the two point objects at the arc's ends independently; the
// visible arc is computed from the circle and the points' current positions. The stored arc is
// kept counter-clockwise with start angle 0 and its reference vector on its start point;
// `reversed` says the arc runs clockwise from its start point object to its end point object,
// so that the stored arc starts at the end point. A new arc is a whole circle without ends.
class TevbImpColCircArc2d : public TevImpShell<TevbImpColCircArc2d, TevbImpColGeometry> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColCircArc2d);

public:
    TevbImpColCircArc2d() : TevImpShell(2) {}

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColCircArc2d);

    using TevbImpColGeometry::transformBy;
    Zkad::ErrorStatus transformBy(const ZkGeMatrix2d& m) override;
    ZkGeCurve2d* curve2d() const override;
    Zkad::ErrorStatus getEndPoints(ZkGePoint2d& first, ZkGePoint2d& second) const override;
    ZkGePoint2d closestPointTo(const ZkGePoint2d& p) const override;
    void addToSolver(DCM_dimension_system* system) override;

    // The arc (or whole circle, by `isFullCircle`) of a solid modifier's silhouette seen along
    // this arc's plane, in the plane's coordinates: 16 for a null source, 15 when the
    // silhouette has no such edge, 24 for an index outside its list, else the status of the
    // plane or the silhouette.
    Zkad::ErrorStatus projectSource(const ZkDbObjectId& sourceId, int16_t index,
                                    ZkGeCircArc2d& projected) const;
    // Takes the projected edge as the arc, with end points made or moved onto its ends; the
    // arc and its points become projected and fixed. Nothing (0) for the source it has
    // already; the projection's status, with nothing changed, when it fails.
    Zkad::ErrorStatus setSource(const ZkDbObjectId& id, int16_t index) override;
    // Moves the end points onto the ends of the source's projection through the solver.
    void updateFromSource() override;

#define TEV_OPS_FILE "zelcor45/objects/circarc2d.ops"
#include "tevbase/opsimp.inc"

private:
    // The stored arc through the three points, normalised into `reversed`; unchanged when the
    // points make no arc.
    void setStoredThrough(const ZkGePoint2d& start, const ZkGePoint2d& middle,
                          const ZkGePoint2d& end);
    // The stored arc's end that the point object of id stands for (the start point's when
    // atStart) moved onto the point's position.
    void moveStoredEnd(const ZkDbObjectId& id, bool atStart);

    // The stored arc changed: its three points are filed from it again.
    void arcChanged() {
        keepFiledPoints_ = false;
    }

    ZkGeCircArc2d arc_;
    // The three points an open arc was read from, written back while the arc is unchanged, so
    // that a drawing saved again writes what it read (an arc rebuilt through three points does
    // not give back the same points to the last bit).
    ZkGePoint2d filedPoints_[3];
    bool keepFiledPoints_ = false;
    ZkDbObjectId startPointId_;
    ZkDbObjectId endPointId_;
    bool fullCircle_ = true;
    bool reversed_ = false;
};

class TevbDbColCircArc2d
    : public TevDbShell<TevbDbColCircArc2d, TevbDbColGeometry, TevbImpColCircArc2d, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColCircArc2d);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/circarc2d.ops"
#include "tevbase/opsdb.inc"
};

// An elliptical arc on a work plane, solver geometry type 3: a plain ellipse arc without end
// point objects.
class TevbImpColEllipArc2d : public TevImpShell<TevbImpColEllipArc2d, TevbImpColGeometry> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColEllipArc2d);

public:
    TevbImpColEllipArc2d() : TevImpShell(3) {}

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_DWG_WALK(TevbImpColEllipArc2d);

    using TevbImpColGeometry::transformBy;
    Zkad::ErrorStatus transformBy(const ZkGeMatrix2d& m) override;
    ZkGeCurve2d* curve2d() const override;
    Zkad::ErrorStatus getEndPoints(ZkGePoint2d& first, ZkGePoint2d& second) const override;
    ZkGePoint2d closestPointTo(const ZkGePoint2d& p) const override;
    void addToSolver(DCM_dimension_system* system) override;

#define TEV_OPS_FILE "zelcor45/objects/elliparc2d.ops"
#include "tevbase/opsimp.inc"

private:
    // The values an ellipse is filed as. Making the ellipse from them normalises its axes, which
    // does not give back the same bits, so the values read are kept and written back for as long
    // as they still make the ellipse held: a drawing saved again writes what it read, and any
    // change of the ellipse writes the new one.
    struct Filed {
        ZkGePoint2d center;
        ZkGeVector2d major;
        ZkGeVector2d minor;
        double majorRadius;
        double minorRadius;
        double startAng;
        double endAng;
    };
    Filed toFile() const;

    ZkGeEllipArc2d ellipse_;
    Filed read_{};
    bool hasRead_ = false;
};

class TevbDbColEllipArc2d
    : public TevDbShell<TevbDbColEllipArc2d, TevbDbColGeometry, TevbImpColEllipArc2d, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColEllipArc2d);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/elliparc2d.ops"
#include "tevbase/opsdb.inc"
};

// Brings an arc to the stored form: counter-clockwise, start angle 0, reference vector on the
// start point. A clockwise arc is turned round (it then starts at its old end) and `clockwise`
// says so; a closed arc is left as it is and `clockwise` is not written. Null `clockwise`
// drops the report.
void tevbNormalizeArc(ZkGeCircArc2d& arc, bool* clockwise);
