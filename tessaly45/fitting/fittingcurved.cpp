// The curved two-line graphics of a fitting: the definition built piece by piece (arcs as kernel
// solids, straight pieces as facet bodies) for "Curved" styles and duct transitions, the
// transition lines of a round-to-rectangular duct transition, kept in cells 6 to 12; and the
// depths a pipe fitting's plan lines carry.
//
// Ownership: the solid handed to the builder stays the caller's on every path; a build that
// fails leaves it empty.

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/storage.h"
#include "tevbase/curvetools.h"
#include "tevbase/profile.h"
#include "tevbase/registries.h"
#include "tevdisplay/facetstorage.h"
#include "tevdisplay/pointliststorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/curve2d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The cells of a cached selector and their key codes; -1 for none.
struct CurvedCells {
    // An index of -1 means there is no cell. A body index of 0 or more is what turns caching on in
    // buildCurvedGraphics, which then uses the solid index without a test of its own, so a row
    // must set both or neither.
    int body = -1, solid = -1, points = -1;
    double bodyCode = 0, solidCode = 0, pointsCode = 0;
};

// In mode 1 the value of t plays no part in the choice; in mode 0 only its sign does. With mode 0
// and t = 2.5 the body goes to cell 7 and the solid to cell 10, under codes 6.0 and 9.0, and there
// is no points cell. Mode 0 with t = 0 and every mode other than 0 and 1 fall through to no cells,
// so they are built afresh on each call.
CurvedCells curvedCells(int mode, double t) {
    if (mode == 1) return {6, 9, 12, 5.0, 8.0, 13.0};
    if (mode == 0 && t > 0.0) return {7, 10, -1, 6.0, 9.0, 0.0};
    if (mode == 0 && t < 0.0) return {8, 11, -1, 7.0, 10.0, 0.0};
    return {};
}

// The cell is picked by the sign of t alone, so the key records t itself, along with the owner's
// handle and the code that tells the cells' contents apart.
TevCacheKey curvedKey(const TevbImpFitting& fitting, double t, double code) {
    return tevbCacheKey(
        fitting, {TevCacheKeyValue::of(static_cast<long long>(fitting.ownerId().handle())),
                  TevCacheKeyValue::of(t), TevCacheKeyValue::of(code), TevCacheKeyValue::of(0.0)});
}

bool equalNoCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The lambda takes unsigned char because std::tolower is undefined for negative
    // values.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The X size of a profile turned about its origin by angle.
double turnedWidth(const TevProfile& profile, double angle) {
    // The turn is made on a copy, so the caller's profile stays as it was. A 4 by 2 rectangle
    // given a quarter turn yields 2.
    std::unique_ptr<TevProfile> turned = profile.copy();
    if (std::fabs(angle) > 1e-8) turned->rotate(angle);
    ZkGePoint2d lo, hi;
    // Without extents the width is 0, which in addTransitionPoints puts that end's outer points
    // onto its centre.
    if (!turned->getExtents(lo, hi)) return 0.0;
    return hi.x - lo.x;
}

// While this mode is on, buildCurvedGraphics neither cuts its solid and body by their dependents
// nor stores them, so uncut shapes do not get into those cells.
bool visitingDependents() {
    return tevbServiceMode(&TevbServiceState::visitingDependents);
}

// Cuts the members that depend on the fitting out of its solid (both dependents queries). Neither
// query's dependents are required, a fitting tied onto a run included: nothing records the
// second dependents of a takeoff, and requiring them would fail every such fitting's build
// after its pieces were made (and its display would draw the body over the pieces).
Zkad::ErrorStatus cutConnected(TevbAcisBody& solid, const ZkDbObject* owner) {
    const Zkad::ErrorStatus es = tevbCutDependentEndBodies(solid, owner, false);
    if (es != Zkad::eOk) return es;
    return tevbCutSecondDependentEndBodies(solid, owner, false);
}

} // namespace

// Sorts a profile by its first loop only: 1 when every curve is a circular arc, 4 when it is
// exactly four line segments, 0 for anything else, including no loop or a null curve. Four lines
// and one corner arc give 0. The angles between the lines are not looked at, so any four-sided
// loop counts as 4.
int tevbProfileItemKind(const TevProfile& profile) {
    const TevProfileLoop* ring = profile.numLoops() > 0 ? profile.getLoop(0) : nullptr;
    if (!ring || ring->isEmpty()) return 0;
    size_t arcs = 0, lines = 0;
    for (size_t i = 0; i < ring->numCurves(); ++i) {
        const ZkGeCurve2d* c = ring->curveAt(i);
        if (!c) return 0;
        if (c->type() == ZkGe::kCircArc2d) ++arcs;
        if (c->type() == ZkGe::kLineSeg2d) ++lines;
    }
    // The empty loop was turned away above; otherwise 0 arcs out of 0 curves would pass as round.
    if (arcs == ring->numCurves()) return 1;
    if (lines == 4 && lines == ring->numCurves()) return 4;
    return 0;
}

void TevbImpFitting::curvedGraphicsFlags(bool force, bool& curved, bool& transition) const {
    // Both results are set before the style is opened, so a style that cannot be opened leaves
    // curved as forced and transition false.
    curved = force;
    transition = false;
    TevbDbFittingStyle* style = nullptr;
    if (TevbDbFittingStyle::openAndCast(style, getStyleId(), ZkDb::kForRead) != Zkad::eOk) return;
    const TevbPartCatalogData* data = style->getPartCatalogData();
    if (data) {
        const int32_t subtype = data->getPartType();
        if (subtype == 300 || subtype == 304 || subtype == 305 || subtype == 306 || subtype == 312)
            curved = true;
        if (subtype == 302) {
            std::string text;
            data->getText802(text);
            if (equalNoCase(text, "Curved")) curved = true;
        }
        const ZkDbObject* owner = ownerObject();
        // Subtype 306 is also in the list above, so a transition is always curved too; the owner
        // must be a duct fitting as well.
        transition = subtype == 306 && owner && owner->isKindOf(TevbDbDuctFitting::desc());
    }
    // Once the style is open, every path has to reach this close, so no return may be put between
    // the two.
    style->close();
}

// Answers from the cells when they hold something; otherwise builds the pieces unplaced, then
// places, cuts and stores the solid and the facet body separately. One can succeed without the
// other, so callers should read solidProduced and bodyProduced and not the status alone.
Zkad::ErrorStatus TevbImpFitting::buildCurvedGraphics(TevbAcisBody* solid, int32_t& solidProduced,
                                                      Facetmodeler::Body& body,
                                                      int32_t& bodyProduced,
                                                      std::vector<ZkGePoint3d>& points, int mode,
                                                      double t, bool forceCurved) {
    solidProduced = 0;
    bodyProduced = 0;
    if (!solid) return Zkad::eInvalidInput;
    if (getStyleId().isNull()) return Zkad::eInvalidInput;
    const CurvedCells cells = curvedCells(mode, t);
    const bool cached = cells.body >= 0;
    if (cached) {
        TevCacheCell& bodyCell = cell(cells.body);
        TevCacheCell& solidCell = cell(cells.solid);
        const TevCacheCell::State bodyState = bodyCell.getState();
        const TevCacheCell::State solidState = solidCell.getState();
        TevCacheCell::State pointState = TevCacheCell::kNoCaching;
        if (cells.points >= 0) {
            TevCacheCell& pointCell = cell(cells.points);
            pointState = pointCell.getState();
            if (pointState == TevCacheCell::kCurrent) {
                const auto* held = TevPointListStorage::cast(pointCell.get());
                // Held points are appended to whatever the caller's list already has.
                if (held && held->points().size() > 1)
                    points.insert(points.end(), held->points().begin(), held->points().end());
            }
        }
        if (bodyState == TevCacheCell::kCurrent) {
            const auto* held = TevStorageFacetBody::cast(bodyCell.get());
            if (held && held->body()) {
                body = *held->body();
                bodyProduced = 1;
            }
        }
        if (solidState == TevCacheCell::kCurrent) {
            const auto* held = TevbStorageAcisBody::cast(solidCell.get());
            if (held && held->body()) {
                if (solid->copyFrom(held->body()) == Zkad::eOk)
                    solidProduced = 1;
                else
                    solid->deleteBody();
            }
        }
        // A build happens only when both cells are empty. With the body current and the solid in
        // any state, the call ends here with eOk and just what was found above.
        if (!(bodyState == TevCacheCell::kEmpty && solidState == TevCacheCell::kEmpty))
            return Zkad::eOk;
        bodyCell.reset(curvedKey(*this, t, cells.bodyCode));
        solidCell.reset(curvedKey(*this, t, cells.solidCode));
        if (cells.points >= 0 && pointState == TevCacheCell::kEmpty)
            cell(cells.points).reset(curvedKey(*this, t, cells.pointsCode));
    }
    // Accepts -1, so the failure paths below can call it in the modes that have no cells.
    auto resetCell = [&](int index) {
        if (index >= 0) cell(index).invalidate();
    };

    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const ZkGeMatrix3d place = placement();
    // With a takeoff definition, that definition is built in place of the fitting's own, and its
    // pieces go through the takeoff frame before the placement.
    const bool takeoff = usesTakeoff_ && !takeoffDefId_.isNull();
    bool curved = false, transition = false;
    curvedGraphicsFlags(forceCurved, curved, transition);
    transition = transition && mode == 1;
    // This asks about the segments the fitting itself holds, not about the takeoff definition; it
    // decides whether a result is kept when cutting fails.
    const bool hasTakeoff = getTakeoffSegmentCount() > 0;

    // These count the pieces that went into each kind of result. A count of 0 at the end means
    // that kind is not delivered, while the other still can be.
    int solidCount = 0, bodyCount = 0;
    Facetmodeler::Body pieces;
    Zkad::ErrorStatus r = Zkad::eOk;
    const ZkGeMatrix3d frame = takeoff ? getTakeoffFrame() : ZkGeMatrix3d::kIdentity;
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(takeoff ? takeoffDefId_ : defId_, ZkDb::kForRead);
        if (!def) return Zkad::eInvalidInput;
        // The solid must start empty, since the definition's pieces and then the takeoff segments
        // are all gathered in it.
        solid->deleteBody();
        TevbCurvedPieceData data;
        r = def->buildSolidAndBody(solid, solidCount, pieces, bodyCount, mode, t, &data);
        if (r == Zkad::eOk) {
            for (int32_t i = 0; i < getTakeoffSegmentCount(); ++i) {
                const TevbGeCurveSweep* s = getTakeoffSegment(i);
                if (!s || s->isFlagBit19()) continue;
                Facetmodeler::Body piece;
                // A result of 3 means the piece went into the solid, 1 that it came back as a
                // facet body. A result of -1 gives up the solid and ends the loop, but the facet
                // pieces gathered so far still count.
                const int a = tevbBuildCurvedPiece(solid, piece, mode, db, *s, t);
                if (a == 3) {
                    ++solidCount;
                } else if (a == 1) {
                    // The first facet piece is moved in, as there is nothing yet to unite it with.
                    if (pieces.isEmpty()) {
                        pieces = std::move(piece);
                        ++bodyCount;
                    } else if (pieces.unite(piece)) {
                        ++bodyCount;
                    } else {
                        tevReportException(nullptr, 0);
                        bodyCount = 0;
                    }
                } else if (a == -1) {
                    solidCount = 0;
                    break;
                }
            }
        }
        if (r == Zkad::eOk && transition) {
            const TevbImpFittingDef* imp = def->getImpForRead();
            const int32_t n = imp ? imp->getSegmentCount() : 0;
            // Only the definition's segments are asked for transition points, not the takeoff
            // segments. The status is ignored, so a segment whose profiles cannot be built simply
            // adds none.
            for (int32_t i = 0; i < n; ++i)
                if (const TevbGeCurveSweep* s = imp->getSegment(i))
                    addTransitionPoints(points, *s, place, takeoff ? &frame : nullptr);
        }
    }

    // The solid: placed and cut by the connected members, kept when cached.
    if (solidCount < 1) {
        solid->deleteBody();
        resetCell(cells.solid);
    } else {
        // Each step runs only if those before it succeeded. The frame has to come before the
        // placement, because it brings the takeoff definition into the coordinates the placement
        // starts from.
        Zkad::ErrorStatus s = r;
        if (s == Zkad::eOk) s = solid->cleanBody();
        if (s == Zkad::eOk && takeoff) s = solid->transformBy(frame);
        if (s == Zkad::eOk) s = solid->transformBy(place);
        if (s == Zkad::eOk && !visitingDependents()) {
            const ZkDbObject* owner = ownerObject();
            if (!owner) return Zkad::eInvalidInput;
            s = cutConnected(*solid, owner);
            if (s == Zkad::eOk && cells.solid >= 0) {
                auto storage = std::make_unique<TevbStorageAcisBody>();
                // The cell gets a clone, because the solid itself stays with the caller.
                storage->setBody(solid->clone());
                if (storage->body())
                    cell(cells.solid).store(storage.release());
                else
                    s = Zkad::eInvalidInput;
            }
        }
        if (s == Zkad::eOk) {
            solidProduced = 1;
        } else {
            // A fitting tied onto a run keeps its solid as it came out; any other loses it.
            if (hasTakeoff)
                solidProduced = 1;
            else
                solid->deleteBody();
            resetCell(cells.solid);
        }
        // In mode 2, or while dependents are visited, a failure here also holds back the facet
        // body below. Otherwise the result of the body's own cut replaces it.
        r = s;
    }

    // The facet body, whatever became of the solid.
    if (bodyCount < 1) {
        resetCell(cells.body);
    } else {
        if (takeoff) pieces.transform(Facetmodeler::Transf3d(frame));
        pieces.transform(Facetmodeler::Transf3d(place));
        if (mode == 2 || visitingDependents()) {
            if (r == Zkad::eOk) {
                body = pieces;
                bodyProduced = 1;
            } else {
                resetCell(cells.body);
            }
        } else {
            const ZkDbObject* owner = ownerObject();
            if (!owner) return Zkad::eInvalidInput;
            // The bodies of the members that depend on the fitting are cut out before the body
            // is kept, as they are out of the solid (neither query's dependents required).
            r = tevbSubtractDependentBodies(pieces, owner, false);
            if (r != Zkad::eOk) {
                // A fitting tied onto a run keeps its pieces as they came out.
                if (hasTakeoff) {
                    // The caller gets this uncut body, but its cell is invalidated, so it is not
                    // reused on a later call.
                    body = pieces;
                    bodyProduced = 1;
                }
                resetCell(cells.body);
            } else {
                r = tevbSubtractSecondDependentBodies(pieces, owner, false);
                if (r != Zkad::eOk) {
                    resetCell(cells.body);
                } else {
                    if (cells.body >= 0) {
                        auto storage = std::make_unique<TevStorageFacetBody>();
                        storage->setBody(std::make_unique<Facetmodeler::Body>(pieces));
                        cell(cells.body).store(storage.release());
                    }
                    body = pieces;
                    bodyProduced = 1;
                }
            }
        }
    }

    // The transition lines' points (mode 1 only).
    if (cells.points >= 0) {
        if (transition) {
            auto storage = std::make_unique<TevPointListStorage>();
            storage->setPoints(points);
            cell(cells.points).store(storage.release());
        } else {
            resetCell(cells.points);
        }
    }
    // When no piece of either kind was counted the call fails, even if no step reported an error.
    if (solidCount == 0 && bodyCount == 0) return Zkad::eInvalidInput;
    return r;
}

// Adds five points for a segment that is round at one end and four-sided at the other, ready
// placed. Any other pair of ends adds nothing and is still eOk.
Zkad::ErrorStatus TevbImpFitting::addTransitionPoints(std::vector<ZkGePoint3d>& points,
                                                      const TevbGeCurveSweep& segment,
                                                      const ZkGeMatrix3d& place,
                                                      const ZkGeMatrix3d* takeoffFrame) {
    std::unique_ptr<TevProfile> start, end;
    Zkad::ErrorStatus es = segment.buildStartProfile(start);
    if (es != Zkad::eOk) return es;
    es = segment.buildEndProfile(end);
    if (es != Zkad::eOk) return es;
    if (!start || !end) return Zkad::eInvalidInput;
    const int k1 = tevbProfileItemKind(*start), k2 = tevbProfileItemKind(*end);
    if (!((k1 == 1 && k2 == 4) || (k1 == 4 && k2 == 1))) return Zkad::eOk;
    // Each width is measured after its end's own rotation, so a rectangle turned on its side
    // counts with the side that then lies along X.
    const double ws = turnedWidth(*start, segment.getStartRotation());
    const double we = turnedWidth(*end, segment.getEndRotation());
    ZkGeVector3d v = segment.getDirection().perpVector();
    if (segment.isFlagBit9()) {
        ZkGePoint3d at = segment.getCurveStartPoint();
        at.transformBy(place);
        ZkGePoint3d point;
        int32_t index = 0;
        ZkDbObjectId system, profile;
        ZkGeVector3d direction;
        if (getNearestConnector(at, point, index, system, profile, direction) == Zkad::eOk &&
            !direction.isZeroLength()) {
            // The direction is taken back through the placement because the points are worked out
            // unplaced and are all placed at the end.
            direction.transformBy(place.inverse());
            v = direction.perpVector();
        }
    }
    // A zero vector has no unit direction to step along, so no points are made.
    if (v.isZeroLength()) return Zkad::eOk;
    v = v.normal();
    const bool roundAtStart = k1 == 1;
    const ZkGePoint3d a = segment.getCurveStartPoint(), b = segment.getCurveEndPoint();
    const ZkGePoint3d k1p = roundAtStart ? a : b, k4p = roundAtStart ? b : a;
    const double w1 = roundAtStart ? ws : we, w4 = roundAtStart ? we : ws;
    // The points alternate between the ends: round, four-sided, round centre, four-sided, round.
    // With a round width of 8 and a rectangle width of 12 they lie at +2, +6, 0, -6 and -2 along
    // v. Their order makes the zigzag, so it must be kept.
    ZkGePoint3d made[5] = {k1p + v * (w1 / 4), k4p + v * (w4 / 2), k1p, k4p - v * (w4 / 2),
                           k1p - v * (w1 / 4)};
    for (ZkGePoint3d& p : made) {
        if (takeoffFrame) p.transformBy(*takeoffFrame);
        p.transformBy(place);
        points.push_back(p);
    }
    return Zkad::eOk;
}

// Gives each line that lacks them one depth per point, measured along the view. A line with no
// points, or with as many depths as points, is left alone, so a second call changes nothing and
// returns eInvalidInput.
Zkad::ErrorStatus TevbImpFitting::addPipeBendDepths(TevbHaloedLines& lines,
                                                    const ZkGeVector3d& view) const {
    if (view.isZeroLength()) return Zkad::eInvalidInput;
    // The view is made unit length so that depths are true distances: for view (0, 0, 2) the point
    // (3, 4, 5) gets depth 5, not 10.
    const ZkGeVector3d v = view.normal();
    bool added = false;
    for (int i = 0; i < lines.lineCount(); ++i) {
        TevbHaloedLine* line = lines.lineAt(i);
        if (!line || line->pointCount() == 0 || line->depthCount() == line->pointCount()) continue;
        std::vector<double> depths;
        depths.reserve(line->points().size());
        for (const ZkGePoint3d& p : line->points())
            depths.push_back(v.dotProduct(p.asVector()));
        line->setDepths(depths);
        added = true;
    }
    return added ? Zkad::eOk : Zkad::eInvalidInput;
}
