#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZkDbCurve;
class ZkDbEntity;
class ZkDbSpline;
class ZkGeCurve3d;
class ZkGePlane;
struct ZkGePoint3d;
struct ZkGeVector3d;
namespace ZkDb {
enum Intersect : int;
}

// A chain of curve pieces that answers the host's curve protocol as one curve: the fitting's
// definition segments, a multi-segment member's segments. The chain is reached through three
// operations only (how many pieces, one piece as a temporary host curve, one piece written
// back), so the walk knows nothing of the family that owns the pieces.
//
// Parameters run through the pieces in order: piece k covers P(k) + s(k) ... P(k) + e(k), with
// P(0) = 0 and P(k + 1) = P(k) + e(k), where s(k) and e(k) are the piece's own start and end
// parameters. Distances run the same way with the pieces' lengths. A joint belongs to the
// earlier piece. Every query answers 3 for an empty chain, a piece that cannot be made, or a
// value no piece holds.
class TevbCurveChain {
public:
    virtual ~TevbCurveChain() = default;
    virtual int32_t pieceCount() const = 0;
    // Piece i in world coordinates, a temporary curve the caller owns; null when there is none.
    virtual std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const = 0;
    // Writes a world curve into piece i (replacing it), with up as the up vector of a line.
    // The chain takes the curve when it accepts it. 3 by default: the chain is read-only.
    virtual Zkad::ErrorStatus writePiece(int32_t i, std::unique_ptr<ZkGeCurve3d>& curve,
                                         const ZkGeVector3d& up);
    // Piece i as a geometric curve in world coordinates (the caller owns it), for a chain whose
    // parameters are its pieces' geometric ones (a line runs 0 to 1) rather than their host
    // curves' (a line runs 0 to its length). Null by default: the chain's parameters are the
    // host curves'. A chain that says it has geometric parameters answers it for every piece,
    // and the queries that take or give a parameter (start and end parameter, point and
    // distance at a parameter, parameter at a point and at a distance, derivatives at a
    // parameter, the piece at a parameter and its place) then walk the geometric curves; the
    // others walk the host curves all the same. The extensions to a parameter are host-curve
    // edits: such a chain extends its pieces itself.
    virtual std::unique_ptr<ZkGeCurve3d> pieceGeometry(int32_t i) const;
    virtual bool hasGeometricParams() const { return false; }
};

// The first piece whose range holds the chain parameter (within 1e-8; a joint belongs to the
// earlier piece): its index and the parameter in the piece's own terms. 3 when no piece holds
// it, for an empty chain or a piece that cannot be made.
Zkad::ErrorStatus tevbChainPieceAtParam(const TevbCurveChain& chain, double param, int32_t& index,
                                        double& local);
// Where a piece lies in the chain: the chain parameter of its own parameter 0, its own start and
// end parameters, the length of the pieces before it and its own length.
struct TevbChainPlace {
    double offset = 0.0;
    double start = 0.0, end = 0.0;
    double before = 0.0, length = 0.0;
};
// Every piece's place in order, replacing places. 3 (places left empty) for an empty chain or a
// piece that cannot be made.
Zkad::ErrorStatus tevbChainPlaces(const TevbCurveChain& chain, std::vector<TevbChainPlace>& places);

Zkad::ErrorStatus tevbChainStartParam(const TevbCurveChain& chain, double& param);
// The sum of the pieces' end parameters; 0 and 3 for an empty chain.
Zkad::ErrorStatus tevbChainEndParam(const TevbCurveChain& chain, double& param);
Zkad::ErrorStatus tevbChainStartPoint(const TevbCurveChain& chain, ZkGePoint3d& point);
Zkad::ErrorStatus tevbChainEndPoint(const TevbCurveChain& chain, ZkGePoint3d& point);
// At a piece's own end or start parameter (1e-8) its end or start point exactly.
Zkad::ErrorStatus tevbChainPointAtParam(const TevbCurveChain& chain, double param,
                                        ZkGePoint3d& point);
// The first piece that holds the point (its own parameter query, or its start or end point
// within the equal-point tolerance); 0 and 3 when none does.
Zkad::ErrorStatus tevbChainParamAtPoint(const TevbCurveChain& chain, const ZkGePoint3d& point,
                                        double& param);
// Before the first piece's range the distance 0 (a parameter below the chain's start is read at
// its start); 3 past the last piece's.
Zkad::ErrorStatus tevbChainDistAtParam(const TevbCurveChain& chain, double param, double& dist);
// Only a parameter a piece holds has a distance: 3 and distance 0 for any other.
Zkad::ErrorStatus tevbChainDistAtHeldParam(const TevbCurveChain& chain, double param, double& dist);
// 0 and 3 when no piece holds the distance.
Zkad::ErrorStatus tevbChainParamAtDist(const TevbCurveChain& chain, double dist, double& param);
// The lengths of the pieces before the first piece that holds the point plus its distance
// there; 3, with dist untouched, when none does. walked, when given, receives the lengths of
// the pieces walked (0 for an empty chain, the whole length when every piece was made).
Zkad::ErrorStatus tevbChainDistAtPoint(const TevbCurveChain& chain, const ZkGePoint3d& point,
                                       double& dist, double* walked = nullptr);
Zkad::ErrorStatus tevbChainPointAtDist(const TevbCurveChain& chain, double dist,
                                       ZkGePoint3d& point);
// A line piece answers its unit direction, whatever its length; other pieces their own
// derivative.
Zkad::ErrorStatus tevbChainFirstDeriv(const TevbCurveChain& chain, double param,
                                      ZkGeVector3d& deriv);
// The holding piece's own second derivative; where that is the zero vector (a line, within the
// host tolerance) a vector perpendicular to the piece's first derivative there, by the host's
// perpendicular-vector rule.
Zkad::ErrorStatus tevbChainSecondDeriv(const TevbCurveChain& chain, double param,
                                       ZkGeVector3d& deriv);
// Piece 0 projected along direction onto the plane, as a new host curve the caller owns: a line
// stays a line; an arc seen along the plane's normal stays an arc, an arc seen edge-on becomes a
// line. 3 for an empty chain, a direction parallel to the plane or a projection that is a point;
// 2 for an arc seen slanting along a direction other than the plane's normal (its projection is
// an ellipse, which the host's curves do not hold).
Zkad::ErrorStatus tevbChainProjectFirstPiece(const TevbCurveChain& chain, const ZkGePlane& plane,
                                             const ZkGeVector3d& direction,
                                             std::unique_ptr<ZkDbCurve>& out);
// The host's intersection with another entity seen along the plane's normal, asked of every
// piece in turn with the same arguments; all append to points. The last piece's status; 3 for
// an empty chain or a piece that cannot be made.
Zkad::ErrorStatus tevbChainIntersectWithProjected(const TevbCurveChain& chain,
                                                  const ZkDbEntity* other, ZkDb::Intersect type,
                                                  const ZkGePlane& plane,
                                                  std::vector<ZkGePoint3d>& points);
// Piece 0's own spline into the caller's spline (the host curve's rule, its traits too). 3 for
// an empty chain or a piece that cannot be made; the piece's status otherwise.
Zkad::ErrorStatus tevbChainFirstPieceSpline(const TevbCurveChain& chain, ZkDbSpline& spline);
// The nearest of the pieces' closest points (an equal distance keeps the earlier piece); the
// status of the last piece.
Zkad::ErrorStatus tevbChainClosestPointTo(const TevbCurveChain& chain, const ZkGePoint3d& given,
                                          ZkGePoint3d& onCurve);
// The host's closest point seen along a direction over the chain, as the host answers it for its
// own polylines: each piece answers its own (extend passed on), and the piece whose answer is
// seen nearest to the given point (the distance across the direction, which does not change as
// the given point slides along it; an equal distance keeps the earlier piece) gives the point.
// A piece that cannot answer (an arc seen at a slant, a refused direction) ends the query with
// its status; 3 for an empty chain or a piece that cannot be made. The output is untouched
// unless the status is eOk.
Zkad::ErrorStatus tevbChainClosestPointAlong(const TevbCurveChain& chain, const ZkGePoint3d& given,
                                             const ZkGeVector3d& direction, ZkGePoint3d& onCurve,
                                             bool extend);
// Extends the end piece the parameter lies beyond, in that piece's own parameters: the first
// piece for a parameter below the chain's start, the last for one above its end, and writes it
// back with the Z axis of the curve's plane (a line: world Z) as up vector. 3 for a parameter
// inside the chain, an empty chain, or a piece that cannot be extended or written.
Zkad::ErrorStatus tevbChainExtendToParam(TevbCurveChain& chain, double param);
// Extends piece i's host curve to the parameter (in the piece's own parameters) and writes it
// back as above (a line with lineUp as its up vector: an editable chain passes its own
// normal); the host extend's status, 3 without the piece.
Zkad::ErrorStatus tevbChainExtendPieceToParam(TevbCurveChain& chain, double param, int32_t i,
                                              const ZkGeVector3d& lineUp);
// The same with world Z as a line's up vector.
Zkad::ErrorStatus tevbChainExtendPieceToParam(TevbCurveChain& chain, double param, int32_t i);
