#pragma once

#include "tessaly45/geometry/chaincurve.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

// The host's curve edits (offset, break, trim, extend, the split into plain curves) answered
// over a chain of line and arc pieces, written once for every family whose entity is such a
// chain. The family gives what the edits need beyond the walk: a copy of its entity, the
// chain of such a copy, removing and appending pieces, the normal of its plane and its joins.
// The edits that answer copies never change the chain; extend and trim write one piece back.
class TevbEditableChain : public TevbCurveChain {
public:
    // A new copy of the chain's entity (in no drawing), owned by the caller; null when none.
    virtual std::unique_ptr<ZkDbCurve> cloneOwner() const = 0;
    // The chain of a copy made by cloneOwner, which it does not own; null for another entity.
    virtual std::unique_ptr<TevbEditableChain> chainOf(ZkDbCurve& copy) const = 0;
    virtual Zkad::ErrorStatus removePiece(int32_t i) = 0;
    // Appends a world curve as a new last piece (the chain takes it when it accepts it).
    virtual Zkad::ErrorStatus appendPiece(std::unique_ptr<ZkGeCurve3d>& curve,
                                          const ZkGeVector3d& up) = 0;
    // The normal of the chain's plane.
    virtual ZkGeVector3d chainNormal() const = 0;
    // Whether the chain keeps the joins at its ends; the join at one end, and its change.
    virtual bool isJoined() const { return false; }
    virtual void getJoin(bool /*atEnd*/, ZkDbObjectId& /*id*/, uint32_t& /*index*/) const {}
    virtual void setJoin(bool /*atEnd*/, const ZkDbObjectId& /*id*/, uint32_t /*index*/) {}
};

// The offset copy: every piece offset by the distance (an arc whose normal differs from the
// chain's the other way) and its ends trimmed against its neighbours' offsets, both carriers
// extended; an arc that the offset shrinks to nothing is left out. planeNormal, when given,
// takes the chain's normal's place for the lines (offset plane and up vector) and arcs keep
// their own normals. The copy is appended to out; 0, or 3 when no copy can be made.
Zkad::ErrorStatus tevbChainOffset(const TevbEditableChain& chain, double distance,
                                  const ZkGeVector3d* planeNormal,
                                  std::vector<std::unique_ptr<ZkDbCurve>>& out);

// The host command a split runs under: 1 for "BREAK" and 2 for "TRIM" (ignoring case), each
// after its hint on the command line; 0 for any other.
int tevbSplitCommandMode();

// Prints the module's string message on the host's command line when the running host command
// is name (ignoring case); answers whether it is.
bool tevbCommandHint(const char* name, int message);

// Copies cut at the points. Under the host's "BREAK" and "TRIM" commands the chain is cut at
// every point (a point at a joint cuts there) and each run between two cuts, or a cut and an
// end, gives one copy, so every part of the chain is in exactly one copy; the chain's joins pass
// to the copies that share its end points. Otherwise one copy holds every piece in order. A
// segment the points do not cut stays whole. 0.
Zkad::ErrorStatus tevbChainSplitAtPoints(const TevbEditableChain& chain,
                                         const std::vector<ZkGePoint3d>& points,
                                         std::vector<std::unique_ptr<ZkDbCurve>>& out);

// Extends the chain's first piece at its start, or its last piece at its end, to the point:
// a line along its own ray, an arc on its circle. 3 when the piece cannot be had, for a point off
// a line's ray or on its fixed end, or for an arc whose three points would not make one.
Zkad::ErrorStatus tevbChainExtendToPoint(TevbEditableChain& chain, bool atStart,
                                         const ZkGePoint3d& point);
// The same for piece i, without the search; 0 whenever the new piece was made.
Zkad::ErrorStatus tevbChainExtendPieceToPoint(TevbEditableChain& chain, bool atStart,
                                              const ZkGePoint3d& point, int32_t i);
// Shortens piece i by the length at its start or end. 3 when the piece cannot be had or the
// length leaves nothing of it.
Zkad::ErrorStatus tevbChainTrimPieceByLength(TevbEditableChain& chain, bool atStart,
                                             double length, int32_t i);

// The chain cut at the points into new geometric curves (owned by the caller): each segment is
// cut where the points (ordered along the chain) lie on it, a segment no point touches comes
// whole. 3 for no points; else 0.
Zkad::ErrorStatus tevbChainSplitCurveAtPoints(const TevbCurveChain& chain,
                                              const std::vector<ZkGePoint3d>& points,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out);

// Piece i alone, as the chain's per-piece edits answer it. Each answers 3 when piece i cannot
// be had.
//
// The offset of piece i by the distance, appended to out as a new world curve: a line in the
// plane of the chain's normal, an arc with its radius grown (the distance negated for an arc
// whose normal differs from the chain's); 0 and nothing for a piece that is neither, 3 for an
// arc the offset shrinks to nothing.
Zkad::ErrorStatus tevbChainOffsetPiece(const TevbEditableChain& chain, double distance,
                                       int32_t i,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& out);
// Piece i cut by the host's split at the points (or at the piece's own parameters); every line
// or arc it gives is appended to out as a world curve, other pieces are dropped. The split's
// status.
Zkad::ErrorStatus tevbChainSplitPieceAtPoints(const TevbCurveChain& chain,
                                              const std::vector<ZkGePoint3d>& points, int32_t i,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out);
Zkad::ErrorStatus tevbChainSplitPieceAtParams(const TevbCurveChain& chain,
                                              const std::vector<double>& params, int32_t i,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out);
