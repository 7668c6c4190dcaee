#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/family/chaincurve.h"
#include "tessaly45/family/joinedpair.h"
#include "tessaly45/member/member.h"
#include "tevbase/collection.h"
#include "zk/ge/boundblock.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The second code of the notice a schematic symbol sends the schematic lines it sits on or is
// joined to when it closes changed or erased (TevbDbSchematic::onDependencyModified).
constexpr int32_t kTevbNoticeFromSymbol = 5;

class TevbGeCurve;
class ZkDbCurve;
class ZkDbSpline;
class ZkGeCurve3d;
class ZkGePlane;

// The implementation of a schematic line: an open chain of line and arc pieces (TevbGeCurve)
// in the line's own coordinates (the layout tool's matrix maps them to the world), the
// members joined at the chain start and end with their connection-point numbers, two options
// kept for the interface modules, the line's own system text and its annotation text.
//
// The free ends of the chain (a piece end no other piece touches), in piece order and for each
// piece start before end, are the line's connection points, numbered from 1. Pieces left empty
// (setting piece 3 of an empty line makes pieces 0 to 2 empty) are passed over by the end
// marks, the bound block, the curve protocol and the connection points.
//
// DWG after the member: version word; the pieces (named collection "TEVB_SCHEMATIC"); Bool
// joined, hard pointers start and end object, UInt32 start and end number (a copy or
// deep-clone filer writes an unjoined line); Bool option A, Bool option B, Bool coordinate
// system set, the system text and the annotation text. DXF (not for a file filer): 100
// "TevbImpSchematic", 170, the pieces' groups, 63 joined, 343/344 the joined objects, 90/91
// their numbers, 65/66 the options, 64 coordinate system set, 7 system text, 9 annotation text.
class TevbImpSchematic
    : public TevbJoinedMemberImp<TevbImpBuildingServiceMember, TevbJointCheck::kMembers> {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematic);

public:
    TevbImpSchematic();
    ~TevbImpSchematic() override;

    // Pieces (index 0-based); the chain owns them. Null outside the chain.
    int32_t getPieceCount() const { return pieces_.count(); }
    TevbGeCurve* getPiece(int32_t i);
    const TevbGeCurve* getPiece(int32_t i) const;
    // Whether piece i holds a line or an arc (an empty piece does not).
    bool isPieceSet(int32_t i) const;
    // Appends an empty piece, or a copy of piece (taken as it stands, in line coordinates).
    Zkad::ErrorStatus appendEmptyPiece();
    Zkad::ErrorStatus appendPieceCopy(const TevbGeCurve& piece);
    // 3 outside the chain.
    Zkad::ErrorStatus removePiece(int32_t i);
    Zkad::ErrorStatus removeAllPieces();
    // Piece i's host curve in world coordinates; null for an empty piece or outside the chain.
    std::unique_ptr<ZkGeCurve3d> pieceWorldCurve(int32_t i) const;
    // Piece i for an index that may lie outside the chain: the count gives the last piece, a
    // larger or a negative index the first; null without pieces.
    std::unique_ptr<ZkGeCurve3d> pieceOrFirstWorldCurve(int32_t i) const;
    // The same as a temporary host line or arc (the caller owns it).
    std::unique_ptr<ZkDbCurve> getPieceAsHostCurve(int32_t i) const;
    // Piece i as a host curve for the chain walk (an arc whose normal differs from the line's
    // turned back first); null outside the chain or for an empty piece.
    std::unique_ptr<ZkDbCurve> getPieceHostCurve(int32_t i) const;

    bool isCoordinateSystemSet() const { return coordinateSystemSet_; }
    void setCoordinateSystemSet(bool on) { coordinateSystemSet_ = on; }
    ZkGeMatrix3d placement() const { return coordSystem(); }

    // Joins.
    bool isJoined() const { return joints_.isJoined(); }
    // True needs an object at either end (3 otherwise); false forgets both joins.
    Zkad::ErrorStatus setJoined(bool on);
    void getStartConnection(ZkDbObjectId& id, uint32_t& number) const;
    void getEndConnection(ZkDbObjectId& id, uint32_t& number) const;
    // Nothing when the id is the one stored.
    Zkad::ErrorStatus setStartConnection(const ZkDbObjectId& id, uint32_t number);
    Zkad::ErrorStatus setEndConnection(const ZkDbObjectId& id, uint32_t number);
    bool needsUpdate() const { return needsUpdate_; }
    void setNeedsUpdate() { needsUpdate_ = true; }

    bool isOptionA() const { return optionA_; }
    Zkad::ErrorStatus setOptionA(bool on) { return setField(optionA_, on); }
    bool isOptionB() const { return optionB_; }
    Zkad::ErrorStatus setOptionB(bool on) { return setField(optionB_, on); }
    const std::string& getSystemName() const { return systemText_; }
    Zkad::ErrorStatus setSystemName(const std::string& text);
    Zkad::ErrorStatus setAnnotationText(const std::string& text);

    // The free ends: marks set on each piece from which other pieces touch its ends, arcs whose
    // neighbours lie the other way in the chain marked reversed (never cleared here).
    void updateEndMarks();
    // Moves the free chain ends onto the connection points of the joined members (nearer end
    // of the first and last piece; arcs keep their bulge side and sagitta). 0.
    Zkad::ErrorStatus updateFromConnections();

    // Connection points (free ends) 1 ... k.
    std::vector<uint32_t> getConnectionPointNumbers() const;
    // The free end numbered n in world coordinates; the origin of the line's coordinate system
    // for a number that matches none. 0.
    Zkad::ErrorStatus getConnectionPoint(uint32_t n, ZkGePoint3d& point) const;
    Zkad::ErrorStatus getConnectionPointMatrix(uint32_t n, ZkGeMatrix3d& matrix) const;
    // The layout tool's connectors are the connection points.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // The path curve (piece 0) as a host line or arc.
    std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const override;

    // The cached bound block of the pieces (an extent of 0 becomes 1.0), in line and in world
    // coordinates.
    Zkad::ErrorStatus getLocalBoundBlock(ZkGeBoundBlock3d& block) const;
    Zkad::ErrorStatus getWorldBoundBlock(ZkGeBoundBlock3d& block) const;
    void markExtentsDirty() { blockDirty_ = true; }
    void refreshBoundBlock() const;
    // World extents: the world bound block of the set pieces (the layout tool's answer for a
    // line without them). The routing graph finds a line's neighbours by these.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // Member slots.
    int32_t getBoundCurveCount() const override;
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const override;
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;
    // Domain 0 stands for 7 (schematic). Without a style id: the style of the first own
    // connector of the domain that has one, else the drawing's schematic connector style.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                          int32_t& connectorIndex, ZkDbObjectId& systemId,
                                          ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                          ZkGeVector3d& up) const override;
    using TevbImpBuildingServiceMember::getNearestConnector;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The member's audit; each joined id the reference check rejects is reported (226) and,
    // when fixing, nulled; a bad style or system gets the drawing's default; then the pieces.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The checks are the joined member's (family/joinedpair.h): a deep check answers 192 only
    // when the owner is no entity or a set joined id fails the reference check; with fixing, 192
    // when the owner is no entity, else each bad joined id nulled and counted.
    void list(TevListWriter& out) const override;
    // The drawing's default schematic style and system definition where none is set.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    friend class TevbDbSchematic;
    // Appends piece as the line's last (the line takes it): the line marked for an update and
    // its block for a rebuild. 410 unless open for write; the list's refusal.
    Zkad::ErrorStatus adoptPiece(std::unique_ptr<TevbGeCurve> piece);
    // The free ends as (piece, at end) in connection-point order.
    std::vector<std::pair<int32_t, bool>> freeEnds() const;
    // Moves the end of piece i nearer to own onto target (line coordinates).
    bool movePieceEnd(int32_t i, const ZkGePoint3d& target, const ZkGePoint3d& own,
                      bool keepEndOnCollapse);

    TevNamedCollection pieces_;
    // The joined member's joints_ hold the objects joined at the start (first) and at the end
    // (second).
    bool optionA_ = false;
    bool optionB_ = false;
    bool coordinateSystemSet_ = false;
    std::string systemText_;
    std::string annotationText_;
    bool needsUpdate_ = false;             // not filed
    mutable ZkGeBoundBlock3d localBlock_;  // not filed
    mutable bool blockDirty_ = true;       // not filed
};

// The database entity of a schematic line. It files only its class version; the chain lives
// in its implementation. The host's curve protocol is answered over the pieces by the chain
// walk (geometry/chaincurve.h) and the host's curve edits by the chain edits
// (geometry/chainedits.h).
class TevbDbSchematic
    : public TevbWithClassId<
          TevDbShell<TevbDbSchematic, TevbEditedChainCurve<TevbDbBuildingServiceMember>,
                     TevbImpSchematic>,
          53> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematic);

public:
    using TevbWithClassId::TevbWithClassId;

    // The close hook: after a change, the end marks and (outside undo) the joined members
    // followed; always the bound block; after a change not caused by clean-up propagation the
    // neighbours refreshed. The propagate flag is then set again.
    void subClose() override;
    Zkad::ErrorStatus getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const override;
    bool isClosed() const override { return false; }
    // The type word, also the layer key of a new line: "SCHEMATIC".
    std::string defaultLayerKey() const override { return "SCHEMATIC"; }

    // Setting pieces. The curve (a line segment or a circular arc, in world coordinates) is
    // taken only when it can be used: a null curve marks the extents stale and answers 3; a
    // curve of another kind, or a piece 0 of an unplaced line with a normal the placement
    // refuses (not a number, or infinite), answers 3 and stays the caller's, the line left
    // unplaced; in each case the chain keeps its length. Otherwise a first piece 0 places the
    // line's coordinate system, the chain grows with empty pieces up to i, and the piece is
    // set; 0.
    Zkad::ErrorStatus setPieceCurve(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& normal,
                                    int32_t i);
    Zkad::ErrorStatus appendPieceCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                       const ZkGeVector3d& normal);
    // Appends a copy of a piece given in world coordinates, seated in the line's coordinates
    // (setPieceCurve's status). A first piece whose normal the placement refuses (not a number,
    // or infinite) answers 3 and leaves the line as it was, unplaced and empty; the piece stays
    // the caller's in every case.
    Zkad::ErrorStatus appendPiece(const TevbGeCurve& piece);
    // The plain forwarders to the implementation: the pieces, the joins, the options and the
    // texts.
#define TEV_OPS_FILE "tessaly45/schematic/schematic.ops"
#include "tevbase/opsdb.inc"
    // The piece whose closest point is nearest to the point (the earlier on ties); null
    // without pieces.
    const TevbGeCurve* getPieceNearestPoint(const ZkGePoint3d& point) const;
    // Piece i in world coordinates, a new curve; null outside the chain or for an empty piece.
    std::unique_ptr<ZkGeCurve3d> getPieceCurve(int32_t i) const;
    // The isometric plane code of piece i (0, 1, 2); 151 outside the chain.
    bool hasPieceIsoPlane(int32_t i) const;
    Zkad::ErrorStatus getPieceIsoPlane(int32_t i, int& code) const;
    Zkad::ErrorStatus setPieceIsoPlane(int32_t i, int code);
    Zkad::ErrorStatus clearPieceIsoPlane(int32_t i);

    Zkad::ErrorStatus getStartConnection(ZkDbObjectId& id, uint32_t& number) const;
    Zkad::ErrorStatus getEndConnection(ZkDbObjectId& id, uint32_t& number) const;
    Zkad::ErrorStatus getSystemName(std::string& text) const;

    bool getPropagateFlag() const { return propagate_; }
    void setPropagateFlag(bool on) { propagate_ = on; }
    Zkad::ErrorStatus updateEndMarks();
    // Refreshes the neighbours in the clean-up graph "TevbSchematicCleanup" whose look depends
    // on this line's crossings (this style's gap mode or junction block, or the neighbour's hop
    // mode); the graph is held busy meanwhile and the neighbours do not propagate further.
    Zkad::ErrorStatus propagateCleanup();
    // Records the graphics as changed without propagating; an erased line answers that, one open
    // for read that cannot be raised to write (others hold it open as well) eWasNotOpen.
    Zkad::ErrorStatus refreshGraphics();
    // An object this line depends on changed (the line open for write). The line's graphics
    // are recorded as changed. When the object is a schematic symbol and the notice is
    // kTevNoticeChanged or kTevNoticeErased with kTevbNoticeFromSymbol, every schematic line
    // connected at this line's connectors refreshes its graphics (they break at the symbols on
    // this line too). Then, when the line is joined at an end to the object, the next close
    // follows it (true); otherwise false.
    bool onDependencyModified(const ZkDbObject* changed, int32_t code1, int32_t code2,
                              int32_t value);

    // The host's curve protocol over the chain is the editable chain curve's
    // (family/chaincurve.h): the closest point seen along a direction (the piece seen nearest
    // wins, an equal distance keeping the earlier; 3 without pieces), the extension of only the
    // end piece the parameter lies beyond (3 for a parameter inside the chain), the intersection
    // seen along a plane's normal (every piece asked in turn; the last piece's status, 3
    // without pieces), distances through the pieces in order, the first piece projected or as a
    // spline with the line's traits (3 without pieces, 2 for an arc that would become an
    // ellipse). What the line answers itself:
    //
    // The points where the pieces meet the other curve, neither extended (a point where two
    // pieces meet is found once).
    using TevbEditableChainCurve::intersectWith;
    Zkad::ErrorStatus intersectWith(const ZkDbCurve* other,
                                    std::vector<ZkGePoint3d>& points) const override;
    // The distance at a parameter no piece holds is none: 3, with distance 0 (the walk alone
    // would take a parameter before the start as the start).
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    // At a point: the piece whose closest point to it is nearest answers (an equal distance
    // keeps the earlier piece), at its own closest point. 3 without pieces.
    Zkad::ErrorStatus getFirstDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const;
    Zkad::ErrorStatus getSecondDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const;
    // Piece i alone projected as above (every piece counts; 3 for an empty piece or one
    // outside the chain).
    Zkad::ErrorStatus getPieceOrthoProjectedCurve(const ZkGePlane& plane,
                                                  std::unique_ptr<ZkDbCurve>& projected,
                                                  int32_t i) const;
    Zkad::ErrorStatus getPieceProjectedCurve(const ZkGePlane& plane, const ZkGeVector3d& direction,
                                             std::unique_ptr<ZkDbCurve>& projected,
                                             int32_t i) const;
    // Every piece's host curve lies in a plane (lines and arcs do): false at the first piece of
    // another kind. The line's own plane is getPlane's.
    bool isPlanar() const;
    // A line encloses no area: 1 (not implemented), the area untouched.
    Zkad::ErrorStatus getArea(double& /*area*/) const { return Zkad::eNotImplementedYet; }

    // The layout tool's geometry: the first piece as a temporary host line or arc (the caller
    // owns it); null without pieces.
    bool hasLayoutToolGeometry() const { return true; }
    std::unique_ptr<ZkDbCurve> getLayoutToolGeometry() const;
    // Piece i as a temporary host line or arc in world coordinates (the caller owns it); null
    // for an empty piece or an index outside the chain.
    std::unique_ptr<ZkDbCurve> getLayoutGeometry(int32_t i) const;
    using TevbDbBuildingServiceMember::getLayoutGeometry; // the member's, of the layout tool
    // An object this line is related to changed (a clean-up neighbour, say): the line's
    // graphics are recorded as changed, whatever the object and notice. An erased line answers
    // that; a line open for read is upgraded for it and downgraded again.
    Zkad::ErrorStatus onRelatedObjectModified(const ZkDbObject* related);
    Zkad::ErrorStatus onRelatedObjectModified(const ZkDbObject* related, int32_t notice);

    // The host's curve edits over the whole chain are the edited chain curve's
    // (family/chaincurve.h): offsets and splits answer new lines (owned by the caller, in no
    // drawing) and leave this one as it is. The split into geometric curves
    // (schematicedits.cpp):
    Zkad::ErrorStatus splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                         std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;
    // One piece at a time.
    Zkad::ErrorStatus getPieceOffsetCurves(double distance,
                                           std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                           int32_t i) const;
    Zkad::ErrorStatus getPieceSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                                  int32_t i) const;
    Zkad::ErrorStatus getPieceSplitCurvesAtParams(const std::vector<double>& params,
                                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                                  int32_t i) const;
    Zkad::ErrorStatus trimPieceByLength(bool atStart, double length, int32_t i);
    Zkad::ErrorStatus extendPieceToPoint(bool atStart, const ZkGePoint3d& point, int32_t i);
    Zkad::ErrorStatus extendPieceToParam(double param, int32_t i);

protected:
    // The host's intersection and other composite-curve answers run over the set pieces, each
    // a host line or arc as it runs.
    bool isComposite() const override { return true; }
    std::vector<std::unique_ptr<ZkDbCurve>> segments() const override;
    // The set pieces as the chain of the curve protocol and the edits (schematicchain.h).
    std::unique_ptr<TevbEditableChain> editableChain() const override;

private:
    // Records the graphics as changed, upgrading a line open for read for it; with holdGraph
    // the routing graph is held busy while the line is downgraded again.
    Zkad::ErrorStatus recordRefresh(bool holdGraph);

    bool propagate_ = true; // not filed
};
