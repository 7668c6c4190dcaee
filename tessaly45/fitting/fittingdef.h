#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/cachecell.h"
#include "tevbase/collection.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevProfile;
class TevbAcisBody;
class TevbGeCurveSweep;
class ZkDbCurve;
class ZkGeCurve3d;
class TevDrawContext;
namespace Facetmodeler {
class Body;
}

// What the curved two-line graphics hand the piece builder along with a definition.
struct TevbCurvedPieceData {
    // The direction the pieces are seen from.
    ZkGeVector3d viewDirection = ZkGeVector3d::kZAxis;
};

// The item kind of a profile's outer ring: 1 round (arcs only), 4 rectangular (four straight
// sides), 0 anything else.
int tevbProfileItemKind(const TevProfile& profile);

// One piece of a definition's curved graphics: an arc segment's kernel solid added to
// kernelBody (3), any other segment's facet body made in piece (1); -1 when the build fails, 0
// when the kind leaves the segment out (kind 1 takes unmarked segments only, kind 2 marked
// ones only). The segment is built in its own coordinates, grown by t.
int tevbBuildCurvedPiece(TevbAcisBody* kernelBody, Facetmodeler::Body& piece, int kind,
                         ZkDbDatabase* db, const TevbGeCurveSweep& s, double t);

// The shape of a kind of fitting, kept once per drawing in "TEVB_FITTINGDEFS" and shared by
// every fitting that names it: an ordered list of swept segments drawn in the definition's own
// coordinates, the frame those coordinates sat in when the definition was built, an anchor
// point, the fitting style that gives the connections their part data, an optional block whose
// solids stand for the body, an optional symbol, and a flag word.
//
// The connections of a fitting are the free ends of its definition's segments: each segment
// carries a start- and an end-connection flag, recomputed whenever the definition is closed
// after a change, and the connections are numbered from 1 walking the segments in order, the
// start before the end of each segment.
//
// DWG after the dictionary record: version word; the segments (named collection); Bool frame
// placed; hard pointers block, symbol, fitting style; Point3d anchor point; Point3d frame
// origin; Vector3d X, Y and Z axes; UInt32 flags.
// DXF (not for a file filer): 100 "TevbImpFittingDef", 170, the segments' groups, 63 frame
// placed (1 or 0), 341 block, 342 symbol, 343 style, 11 anchor, 10 origin, 15 X, 16 Y, 210 Z,
// 90 flags; read in any order, the first group nobody knows ends the definition's data.
//
// Bodies are built on demand from the segments and kept in twelve cache cells; every change of
// the segments, their profiles, rotations or justification sizes, the block or the units empties
// them.
class TevbImpFittingDef : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpFittingDef);

public:
    // Flag bit 0: the definition has marked segments (sweep flag bit 3).
    static constexpr uint32_t kHasMarkedSegments = 1u << 0;
    static constexpr int kCellCount = 12;

    TevbImpFittingDef();
    ~TevbImpFittingDef() override;

    uint32_t definitionFlags() const { return flags_; }

    // The dimension of the fitting style (opened as a dictionary record) for the code; 3 when
    // the style does not open.
    Zkad::ErrorStatus getDimension(int32_t code, double& out) const override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The record's audit; then the segments' audit and the three references: a block that is
    // no block table record, a symbol that is neither a part definition nor a block, a style
    // that is no dictionary record of the module are reported and, when fixing, nulled.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The default tee: three legs of 1.5 times the default size (6.0, metric 150.0) along -X,
    // +X and +Y meeting at the origin, swept with the drawing's "INTERNAL_DEFAULT" round
    // profile (added when missing).
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // Nothing for a scale of 1; else the segments' and the cached bodies emptied.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // Empties the twelve cells and marks the bound block stale.
    void invalidateCache();
    const TevCacheCell& cell(int index) const { return cells_[index]; }

#define TEV_OPS_FILE "tessaly45/fitting/fittingdef.ops"
#include "tevbase/opsimp.inc"

    // Bodies in definition coordinates. Kinds: 0 the main body (the block's solids when the
    // definition has a block and a kernel solid is asked for, else every segment), 1 the
    // segments that are not marked, 2 only the marked ones. The kernel body out is filled with a
    // copy of the cached or built solid; 3 for a null body, a definition without style when a
    // cell needs a key, or nothing solid built.
    Zkad::ErrorStatus getSolidOfKind(TevbAcisBody* body, int kind);
    Zkad::ErrorStatus getBodyOfKind(Facetmodeler::Body& body, int kind);
    // Shells grown (or, for a negative thickness, shrunk) by t, added to the given body; never
    // cached. The shell forms take the segments whose thickness is above 0, the lining forms
    // every segment. 3 for t = 0 (within 1e-8) or a null body.
    Zkad::ErrorStatus getShellSolid(TevbAcisBody* body, double thickness);
    Zkad::ErrorStatus getLiningSolid(TevbAcisBody* body, double thickness);
    Zkad::ErrorStatus getShellBody(Facetmodeler::Body& body, double thickness);
    Zkad::ErrorStatus getLiningBody(Facetmodeler::Body& body, double thickness);
    // The offset a marked segment takes in place of t: t + (neighbour's width - own width) / 2
    // at the nearest end pair with an unmarked segment; t when there is none.
    double getNeighbourWidthOffset(int32_t index, double thickness) const;
    // A copy of segment index whose ends are cut against the neighbours they touch; 3 when the
    // segment is missing or touches nothing.
    Zkad::ErrorStatus copySegmentWithEndCuts(std::unique_ptr<TevbGeCurveSweep>& out, int32_t index,
                                             double offset) const;
    // Draws the facet body of the kind transformed by the matrix; 3 for a null context or no
    // body.
    Zkad::ErrorStatus drawBodyOfKind(TevDrawContext* context, int kind, const ZkGeMatrix3d& m);
    // Each segment as a kernel piece added to kernelBody or a facet piece added to facetBody,
    // as the curved-piece builder decides. 0 when a piece was made, else 3.
    Zkad::ErrorStatus buildSolidAndBody(TevbAcisBody* kernelBody, int& kernelCount,
                                        Facetmodeler::Body& facetBody, int& facetCount, int kind,
                                        double thickness, const TevbCurvedPieceData* data);

private:
    void rebuildFrameMatrix();
    // The segment and end of connection number; false when there is none.
    bool findConnection(int32_t number, int32_t& segment, bool& atEnd) const;
    ZkDbDatabase* bodyDatabase() const;
    bool selectsSegment(const TevbGeCurveSweep& sweep, int kind) const;
    template <class Add>
    Zkad::ErrorStatus forEachShellPiece(double thickness, bool lining, Add add);
    Zkad::ErrorStatus shellSolid(TevbAcisBody* body, double thickness, bool lining);
    Zkad::ErrorStatus shellBody(Facetmodeler::Body& body, double thickness, bool lining);
    Zkad::ErrorStatus computeBoundBlock(ZkGeBoundBlock3d& block) const;

    TevNamedCollection segments_;
    bool framePlaced_ = false;
    ZkDbObjectId blockId_;
    ZkDbObjectId symbolId_;
    ZkDbObjectId styleId_;
    ZkGePoint3d anchorPoint_;
    ZkGePoint3d origin_;
    ZkGeVector3d xAxis_ = ZkGeVector3d::kXAxis;
    ZkGeVector3d yAxis_ = ZkGeVector3d::kYAxis;
    ZkGeVector3d zAxis_ = ZkGeVector3d::kZAxis;
    uint32_t flags_ = 0;
    // Definition coordinates to the frame, kept in step with the origin and axes.
    ZkGeMatrix3d frame_;

    TevCacheCell cells_[kCellCount];
    // The kept bound block, and what it was made from (tevbase/cachecell.h).
    ZkGeBoundBlock3d boundBlock_;
    bool boundBlockStale_ = true;
    TevKeptSources boundBlockSources_;
};

// The database object of a fitting definition, a record of "TEVB_FITTINGDEFS". A modified
// definition (a setter, a read, an undo) rebuilds its joints when it closes, so that its
// connection flags follow its segments, and empties its cells, so that its bodies and the
// fittings that use it follow the change.
class TevbDbFittingDef : public TevDbShell<TevbDbFittingDef, TevbDbDictRecord, TevbImpFittingDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbFittingDef);

public:
    using TevDbShell::TevDbShell;

    void subClose() override;

    // Segment edits. Curves given to the setter and the adders lie in drawing coordinates and
    // are brought into the definition's; the first segment set while the frame is not placed
    // places it. The setter takes a line segment or circular arc (curve becomes null) and
    // answers 3 for any other curve, which the caller keeps.
    Zkad::ErrorStatus setSegmentFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                          const ZkGeVector3d& up, int32_t index);
    Zkad::ErrorStatus appendSegmentFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                             const ZkGeVector3d& up);
    // Takes the sweep, whose path lies in drawing coordinates.
    Zkad::ErrorStatus addSegment(TevbGeCurveSweep* sweep);
    Zkad::ErrorStatus addSegmentWithProfile(const ZkGeCurve3d& curve, const ZkGeVector3d& up,
                                            std::unique_ptr<TevProfile> profile,
                                            double justificationSize);
    // Cuts the start (fromStart) or the end of segment index back by length; the setter's
    // status. 3 when the segment has no curve.
    virtual Zkad::ErrorStatus trimSegmentByLength(bool fromStart, double length, int32_t index);
    // Moves the start (atStart) or the end of segment index to point (drawing coordinates)
    // along the segment's own line or circle; 3 when the point lies behind the fixed end or on
    // it.
    virtual Zkad::ErrorStatus extendSegmentToPoint(bool atStart, const ZkGePoint3d& point,
                                                   int32_t index);
    virtual Zkad::ErrorStatus extendSegmentToParam(double param, int32_t index);
    virtual Zkad::ErrorStatus
    getSegmentOffsetCurves(double distance, std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                           int32_t index) const;
    virtual Zkad::ErrorStatus
    getSegmentSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                  int32_t index) const;
    virtual Zkad::ErrorStatus
    getSegmentSplitCurvesAtParams(const std::vector<double>& params,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                  int32_t index) const;
    virtual Zkad::ErrorStatus
    splitSegmentsAtPoints(const std::vector<ZkGePoint3d>& points,
                          std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const;
    // The summed parameter of point over the segments walked up to the one holding it; 0 at a
    // segment end, 3 otherwise.
    virtual Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const;
    virtual std::unique_ptr<ZkDbCurve> getFirstSegmentDbCurve() const;
    // Sets the connection, reversed-arc, cut, bit-22 and marked flags from how the segments
    // meet; run at every modified close.
    void rebuildJoints();
    // The segment whose drawing curve comes nearest to point (the first on a tie); null when
    // there are none.
    const TevbGeCurveSweep* getNearestSegment(const ZkGePoint3d& point) const;

    // Bodies, built and kept in the definition's cells under a read open as under a write open
    // (the cells are never filed); kind 2 answers 3 unless the definition has marked segments.
    Zkad::ErrorStatus getSolid(TevbAcisBody* body);
    Zkad::ErrorStatus getUnmarkedSolid(TevbAcisBody* body);
    Zkad::ErrorStatus getMarkedSolid(TevbAcisBody* body);
    Zkad::ErrorStatus getBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getUnmarkedBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getMarkedBody(Facetmodeler::Body& body);
    Zkad::ErrorStatus getShellSolid(TevbAcisBody* body, double thickness);
    Zkad::ErrorStatus getLiningSolid(TevbAcisBody* body, double thickness);
    Zkad::ErrorStatus getShellBody(Facetmodeler::Body& body, double thickness);
    Zkad::ErrorStatus getLiningBody(Facetmodeler::Body& body, double thickness);
    double getNeighbourWidthOffset(int32_t index, double thickness);
    Zkad::ErrorStatus drawBody(TevDrawContext* context, const ZkGeMatrix3d& m);
    Zkad::ErrorStatus drawUnmarkedBody(TevDrawContext* context, const ZkGeMatrix3d& m);
    Zkad::ErrorStatus drawMarkedBody(TevDrawContext* context, const ZkGeMatrix3d& m);
    Zkad::ErrorStatus buildSolidAndBody(TevbAcisBody* kernelBody, int& kernelCount,
                                        Facetmodeler::Body& facetBody, int& facetCount, int kind,
                                        double thickness, const TevbCurvedPieceData* data);

#define TEV_OPS_FILE "tessaly45/fitting/fittingdef.ops"
#include "tevbase/opsdb.inc"

private:
    // The implementation whose cells the body builders fill: the definition open for read or
    // write; null when it is not open.
    TevbImpFittingDef* builderImp();
    // The setter's work on an open implementation.
    Zkad::ErrorStatus setSegmentOnImp(TevbImpFittingDef* imp, std::unique_ptr<ZkGeCurve3d>& curve,
                                      const ZkGeVector3d& up, int32_t index);
};

// The drawing's fitting definitions, "TEVB_FITTINGDEFS"; its default entry is the tee.
TEVB_DECLARE_DICT(TevbDictFittingDef);
