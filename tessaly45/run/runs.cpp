/*
 * Builds the run families' classes from one table and adds what sets them apart. When a cable tray
 * is closed after writing, it looks at the trays joined to its two ends, derives a cut plane from
 * the other tray's box or from the angle between the two, and stores the cuts in its own curve
 * sweep. The haloed-line choice goes from a run to its family's row, then to the drawing's display
 * settings, and comes back as a small record that says draw nothing unless a step proves
 * otherwise.
 */
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/patterncodes.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphdata.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/classification.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/geo.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tessaly45/base/frameaccess.h"
#include "zk/rx/dictionary.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/db/object.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "tessaly45/family/familyshell.inc"

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_RUN_FAMILY(F, TYPE_WORD, ...)                                                         \
    TEV_RX_DEFINE_FILED(TevbImp##F, TevbImpSegment, &TevbImp##F::create)                           \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F, TevbDbSegment, &TevbDb##F::create)                         \
    TEV_RX_DEFINE_FILED(TevbImp##F##Style, TevbImpSegmentStyle, &TevbImp##F##Style::create)        \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##Style, TevbDbSegmentStyle, &TevbDb##F##Style::create)      \
    TEV_RX_DEFINE_FILED(TevbCompSpec##F, TevCompSpec, &TevbCompSpec##F::create)                    \
    TEVB_DEFINE_DICT(TevbDict##F##Style, "TEVB_" TYPE_WORD "_STYLES", TevbDb##F##Style, true)      \
    ZkRxObject* TevbCompSpec##F::create() {                                                        \
        return new TevbCompSpec##F;                                                                \
    }
#include "tessaly45/run/runfamilies.def"

namespace {

// The display classes are kept as text because they are looked up in the runtime class dictionary
// when a choice is made; the stringised family name has to match the registered class name
// exactly.
const TevbRunFamily kFamilies[] = {
#define TEVB_RUN_FAMILY(F, TYPE_WORD, ID, STYLE_ID, IMP_FIRST, STYLE_IMP_FIRST)                    \
    {TEVB_FAMILY_RECORD(Run, F, F, TYPE_WORD, ID, STYLE_ID, IMP_FIRST, STYLE_IMP_FIRST,            \
                        &TevbCompSpec##F::desc),                                                   \
     "TevbDbDispRep" #F "HaloedLine", "TevbDbDispProps" #F "HaloedLine"},
#include "tessaly45/run/runfamilies.def"
};

// Expands the same list as kFamilies, so each enumerator is the index of its family's row. The
// shells at the end of the file pick their record by it, and an order of its own here would hand a
// family another's record.
enum RunFamilyRow {
#define TEVB_RUN_FAMILY(F, ...) k##F##Row,
#include "tessaly45/run/runfamilies.def"
};

} // namespace

TEVB_DEFINE_FAMILY_TABLE(TevbRunFamily, tevbRunFamilies, tevbRunFamilyCount, kFamilies)

const TevbRunFamily* tevbRunFamilyOf(const ZkRxObject* obj) {
    return tevbFamilyInTable(kFamilies, obj);
}

// The general defaults go on first because they set the layer among other properties; the layer
// key applied afterwards has the last word on it.
template <class Run> Run* tevbSampleRun(const TevbDbDictRecord& style) {
    auto* run = new Run;
    ZkDbDatabase* db = style.database();
    run->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(run, db);
    // No key named: the system definition's key, else the family's own, in the style's drawing.
    tevbApplyLayerKey(run, nullptr, db);
    run->setStyleId(style.objectId());
    return run;
}

// ---------------------------------------------------------------------------------------------
// Cable trays

#define TEV_OPS_FILE "tessaly45/run/cabletray.ops"
#define TEV_OPS_DB TevbDbCableTray
#define TEV_OPS_IMP TevbImpCableTray
#include "tevbase/opsforward.inc"

// A style of version 30 carries two items after its version word that later versions dropped.
template <class S, class Io> Zkad::ErrorStatus TevbImpCableTrayStyle::walkOwn(S&, Io& io) {
    // The branch is compiled for reading filers alone, so a walk that writes puts out nothing
    // here. The two items must be consumed in this order, or whatever is read next would start at
    // the wrong place.
    if constexpr (Io::isReading()) {
        if (io.version() == 30) {
            uint16_t dropped = 0;
            io.uint16(dropped);
            io.legacyReal();
        }
    }
    return io.status();
}

// ---------------------------------------------------------------------------------------------
// Cable tray end cuts

bool tevbBoxFaceSearch(const ZkGePoint3d& boxMin, const ZkGePoint3d& boxMax,
                       const ZkGePoint3d& point, const ZkGeVector3d& outward, ZkGeVector3d& normal,
                       double& distance) {
    // The search runs along u, the reverse of outward, from the point through the box. For a box
    // from 0 to 10 on each axis, point (5,2,5) and outward (-3,-4,0), u is (3,4,0) with length 5:
    // the x face is (10-5)/3*5 = 8.33 away and the y face (10-2)/4*5 = 10, so the result is normal
    // (1,0,0) and distance 8.33.
    const double lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const double hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    const double p[3] = {point.x, point.y, point.z};
    const double u[3] = {-outward.x, -outward.y, -outward.z};
    const double tol = 1e-8;
    for (int a = 0; a < 3; ++a)
        if (p[a] < lo[a] - tol || p[a] > hi[a] + tol) return false;
    // The quotients below count in multiples of u; this length turns them into true distances, so
    // the caller need not pass a unit vector.
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double best = -1.0;
    bool found = false;
    ZkGeVector3d bestNormal;
    for (int a = 0; a < 3; ++a) {
        // A direction that hardly moves along this axis never reaches its faces, and dividing by
        // it would blow up.
        if (std::fabs(u[a]) <= tol) continue;
        const double face = u[a] > 0 ? hi[a] : lo[a];
        // The distance from the point to where it meets the face along u. A point on the face
        // (an end where the other tray's box begins) is at no distance, whichever side of the
        // face rounding put it.
        const double candidate = std::fabs((face - p[a]) / u[a]) * length;
        // A later face replaces the one found only when it is nearer by more than the
        // tolerance: two faces as near as each other (an end at a corner of the box) keep the
        // earlier axis, whichever way rounding tipped their distances.
        if (found && best <= candidate + tol) continue;
        found = true;
        best = candidate;
        double n[3] = {0, 0, 0};
        n[a] = u[a] > 0 ? 1.0 : -1.0;
        bestNormal = ZkGeVector3d(n[0], n[1], n[2]);
    }
    // No axis carries the direction: no face was found, and the search fails.
    if (!found) return false;
    // The outputs are written on success alone; a failed search leaves the caller's values as they
    // were.
    normal = bestNormal;
    distance = best;
    return true;
}

namespace {

// Where two infinite lines meet; false for parallel lines or lines that pass each other.
bool linesMeet(const ZkGePoint3d& p, const ZkGeVector3d& d, const ZkGePoint3d& q,
               const ZkGeVector3d& e, ZkGePoint3d& m) {
    // Solves for the closest points of the two lines, s along the first and t along the second.
    // With p (0,0,0), d (1,0,0), q (10,5,0) and e (0,1,0), w is (-10,-5,0), s is 10 and t is -5,
    // and both points come out at (10,0,0).
    const ZkGeVector3d w = p - q;
    const double a = d.dotProduct(d), b = d.dotProduct(e), c = e.dotProduct(e);
    const double denom = a * c - b * b;
    // The denominator is a*c times the squared sine of the angle between the lines, so scaling the
    // limit by a*c makes the test independent of the vectors' lengths. A zero direction gives 0 <=
    // 0 and is turned away here too.
    if (std::fabs(denom) <= 1e-12 * a * c) return false;
    const double s = (b * e.dotProduct(w) - c * d.dotProduct(w)) / denom;
    const double t = (a * e.dotProduct(w) - b * d.dotProduct(w)) / denom;
    const ZkGePoint3d onFirst = p + d * s, onSecond = q + e * t;
    // Skew lines also have closest points, but two different ones; they count as meeting when the
    // points agree within the point tolerance.
    if (!zkgeSamePoint(onFirst, onSecond)) return false;
    m = onFirst;
    return true;
}

// The cut of one end.
struct EndCut {
    // The normal is in the tray's own frame and points out of the body at that end. A positive
    // offset moves the cut back into the tray, a negative one moves it out past the end.
    ZkGeVector3d normal;
    double offset = 0.0;
    bool on = false;
};

} // namespace

// Works in three steps: gather the joined trays for each end, derive a cut from each, then store
// both cuts and refresh the caches if anything differs. Neighbours are opened for read and are not
// changed; a tray without a sweep or not open for write is left alone and still answers eOk.
Zkad::ErrorStatus TevbImpCableTray::updateEndCuts() {
    TevbGeCurveSweep* sweep = getCurveSweep();
    if (!sweep || !assertWriteEnabled()) return Zkad::eOk;
    // The sweep's direction and the stored normals are in the tray's own frame, while end points
    // and neighbours are compared in world coordinates. Hence the two matrices.
    const ZkGeMatrix3d toWorld = coordSystem();
    const ZkGeMatrix3d toOwn = toWorld.inverse();
    const ZkGeVector3d ownDirection = sweep->getDirection();
    ZkGeVector3d direction = ownDirection;
    direction.transformBy(toWorld);
    // A tray without a direction has no ends to cut; it leaves here before normalising, and the
    // sweep keeps the cuts it had.
    if (direction.isZeroLength()) return Zkad::eOk;
    direction.normalize();
    // Both ends begin uncut, with square normals and no offset. These values are stored at the end
    // as well, so an end whose neighbour has gone loses its old cut.
    EndCut cuts[2];
    cuts[0].normal = -ownDirection;
    cuts[1].normal = ownDirection;
    const ZkGePoint3d ends[2] = {getStartPoint(), getEndPoint()};
    const std::string graphName = TevbRgGraphManager::defaultCollectionName();

    // The reference connector: the first one bound to the run's geometry.
    const TevbConnectionComponentMember* reference = nullptr;
    // If none is bound, reference stays null and no neighbour can be classed as a side joint
    // below.
    for (int32_t i = 0; i < getConnectionComponentCount() && !reference; ++i) {
        const TevbConnectionComponentMember* c = getConnectionComponent(i);
        if (c && c->isBoundToGeometry()) reference = c;
    }
    // Connector indices start at 1: the start is position 0 and connector 1, the end is position 1
    // and connector 2. When several joined trays give a cut for the same end, the last one in the
    // list decides.
    for (int position = 0; position < 2; ++position) {
        const int32_t index = position + 1;
        const TevbConnectionComponentMember* mine = findConnectionComponent(index);
        if (!mine) continue;
        std::vector<ZkDbObjectId> joined;
        getObjectsConnectedAtIndex(index, joined);
        for (const ZkDbObjectId& id : joined) {
            TevbDbCableTray* tray = nullptr;
            if (TevbDbCableTray::openAndCast(tray, id, ZkDb::kForRead) != Zkad::eOk) continue;
            const TevbImpCableTray* other = tray->getImpForRead();
            int remembered = 0;
            bool endToEnd = false, side = false;
            // Sorts the joint by the neighbour's connectors. One that may connect to ours and is
            // bound to geometry makes it end to end; one that does not fit ours but fits the
            // reference connector makes it a side joint. Of remembered, just its being above zero
            // matters later.
            for (int32_t k = 0; other && k < other->getConnectionComponentCount(); ++k) {
                const TevbConnectionComponentMember* theirs = other->getConnectionComponent(k);
                if (!theirs) continue;
                if (mine->mayConnect(graphName, theirs)) {
                    remembered = k + 1;
                    if (theirs->isBoundToGeometry()) endToEnd = true;
                } else if (reference && theirs->mayConnect(graphName, reference)) {
                    side = true;
                }
            }
            const TevbGeCurveSweep* otherSweep = other ? other->getCurveSweep() : nullptr;
            // The neighbour is already open at this point, so this way out has to close it before
            // going on.
            if (!otherSweep) {
                tray->close();
                continue;
            }
            const ZkGeMatrix3d otherToWorld = other->coordSystem();
            ZkGeVector3d otherDirection = otherSweep->getDirection();
            otherDirection.transformBy(otherToWorld);
            const ZkGePoint3d otherEnds[2] = {other->getStartPoint(), other->getEndPoint()};
            // Handles both ends of this tray in one pass, whichever position led here, because
            // either end may lie inside the neighbour's box. An end that lies outside the box
            // fails the search and keeps its cut.
            if (endToEnd && !side) {
                ZkGeBoundBlock3d box;
                const bool parallel = direction.isParallelTo(otherDirection);
                bool meet = false;
                for (const ZkGePoint3d& a : ends)
                    for (const ZkGePoint3d& b : otherEnds)
                        meet = meet || zkgeSamePoint(a, b);
                if (!(meet && parallel) && otherSweep->getBoundBlock(box) == Zkad::eOk) {
                    // The box is aligned with the neighbour's own axes, so the end point and the
                    // direction are taken into that frame before the search.
                    const ZkGeMatrix3d toOther = otherToWorld.inverse();
                    ZkGeVector3d along = direction;
                    along.transformBy(toOther);
                    for (int end = 0; end < 2; ++end) {
                        ZkGePoint3d p = ends[end];
                        p.transformBy(toOther);
                        ZkGeVector3d normal;
                        double distance = 0.0;
                        if (!tevbBoxFaceSearch(box.getMinPoint(), box.getMaxPoint(), p,
                                               end == 0 ? -along : along, normal, distance))
                            continue;
                        // The found normal goes from the neighbour's frame through world into this
                        // tray's, then is reversed to point out of the body. A tray starting at x
                        // = 0 along +x, in a box whose far face is at x = 3, gets normal -x and
                        // offset 3, so its first 3 units are cut away.
                        normal.transformBy(otherToWorld);
                        normal.transformBy(toOwn);
                        cuts[end].normal = -normal;
                        cuts[end].offset = distance;
                        cuts[end].on = true;
                    }
                }
            } else if (remembered > 0) {
                // Both directions are made to point away from the joint: d from this end into the
                // tray, and l, turned round below if the neighbour's far end is the nearer one,
                // into the neighbour.
                ZkGeVector3d d = position == 0 ? direction : -direction;
                ZkGeVector3d l = otherDirection;
                ZkGePoint3d m;
                if (!l.isZeroLength() &&
                    linesMeet(ends[0], direction, otherEnds[0], otherDirection, m)) {
                    if (otherEnds[1].distanceTo(m) < otherEnds[0].distanceTo(m)) l = -l;
                    d.normalize();
                    l.normalize();
                    if (!d.isParallelTo(l)) {
                        // The difference of the two unit vectors is normal to the plane that
                        // halves their angle. For d (1,0,0) and l (0,1,0) it is (0.707,-0.707,0),
                        // whose plane contains the bisector (1,1,0). It points into this tray, so
                        // it is stored reversed.
                        ZkGeVector3d w = (d - l).normal();
                        w.transformBy(toOwn);
                        EndCut& cut = cuts[position];
                        const ZkGePoint3d& end = ends[position];
                        cut.offset = end.distanceTo(m);
                        // Gives the distance its sign. For a tray ending at x = 10 along +x with
                        // the lines meeting at x = 10.5, the projection is +0.5 and the offset
                        // becomes -0.5, which lengthens the body to reach the mitre.
                        const double side = (m - end).dotProduct(direction);
                        if ((position == 0 && side < 0) || (position == 1 && side > 0))
                            cut.offset = -cut.offset;
                        cut.normal = -w;
                        cut.on = true;
                    }
                }
            }
            tray->close();
        }
    }
    tevAdoptEmbedded(this, sweep);
    // make_tuple copies the values, so the snapshot taken before the setters does not follow them.
    auto held = [sweep] {
        return std::make_tuple(sweep->isStartCut(), sweep->isEndCut(), sweep->getStartCutNormal(),
                               sweep->getEndCutNormal(), sweep->getStartCutOffset(),
                               sweep->getEndCutOffset());
    };
    const auto before = held();
    sweep->setStartCut(cuts[0].on);
    sweep->setStartCutNormal(cuts[0].normal);
    sweep->setStartCutOffset(cuts[0].offset);
    sweep->setEndCut(cuts[1].on);
    sweep->setEndCutNormal(cuts[1].normal);
    sweep->setEndCutOffset(cuts[1].offset);
    // The extents were made on the close before the cuts: a mitre lengthens the body on one
    // side past its path's end, and a cut back shortens it.
    const auto after = held();
    const bool changed = std::get<0>(before) != std::get<0>(after) ||
                         std::get<1>(before) != std::get<1>(after) ||
                         !tevSameValue(std::get<2>(before), std::get<2>(after)) ||
                         !tevSameValue(std::get<3>(before), std::get<3>(after)) ||
                         !tevSameValue(std::get<4>(before), std::get<4>(after)) ||
                         !tevSameValue(std::get<5>(before), std::get<5>(after));
    // The cached solids go first and the extents are then made anew from the cut sweep. An
    // unchanged tray skips both, which spares the work on closes that did not affect its ends.
    if (changed) {
        invalidateCache();
        updateExtents();
    }
    return Zkad::eOk;
}

// The base hook has to run first, since the extents it makes are corrected by the cuts. A read
// close or an erased tray stops after it.
void TevbDbCableTray::subClose() {
    TevbDbSegment::subClose();
    if (!isWriteEnabled() || isErased()) return;
    if (TevbImpCableTray* imp = TevbImpCableTray::cast(this->imp())) imp->updateEndCuts();
}

// Collects the ids before refreshing anything, so no graph node is held while trays are being
// refreshed. A neighbour reached through two nodes is listed once.
Zkad::ErrorStatus TevbDbCableTray::refreshConnectedTrays() {
    ZkDbDatabase* db = database();
    TevbGraphDrawingData* data = db ? tevbFindDrawingPart<TevbGraphDrawingData>(db) : nullptr;
    TevbRgGraphManager* graph = data ? data->graphManager() : nullptr;
    if (!graph) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    if (TevbRgGraphCollection* c =
            graph->findCollection(TevbRgGraphManager::defaultCollectionName()))
        if (TevbRgNodeGroup* group = c->findGroup(objectId()))
            for (TevbRgNode* next : group->successors()) {
                const ZkDbObjectId id = next->getObjectId();
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
    // The former flag is remembered so that a caller who had already suspended the graph still
    // finds it suspended afterwards.
    const bool suspended = graph->getSuspendFlag();
    graph->setSuspendFlag(true);
    for (const ZkDbObjectId& id : ids) {
        TevbDbCableTray* tray = nullptr;
        if (TevbDbCableTray::openAndCast(tray, id, ZkDb::kForRead) != Zkad::eOk) continue;
        tray->refresh(ZkGeVector3d::kZAxis);
        tray->close();
    }
    if (!suspended) graph->setSuspendFlag(false);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Haloed-line choice

namespace {

ZkRxClass* registeredClass(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

} // namespace

// Each early return hands back the default choice, which draws nothing: an unknown family, no
// drawing, no display configuration, no representation in use, or no components found.
TevbHaloedLineChoice tevbRunHaloedLineChoice(const TevbImpSegment& run) {
    TevbHaloedLineChoice choice;
    const TevbRunFamily* family = tevbRunFamilyOf(&run);
    ZkDbObject* owner = run.ownerObject();
    if (!family) return choice;
    const bool insulated = family->domainRecord().insulatedHaloedLines;
    // A run in no drawing is chosen for in another: a duct or a pipe in the working drawing, a
    // cable tray or a conduit in the current drawing, and without one in none.
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    if (!db) db = insulated ? zkdbWorkingDatabase() : tevbCurrentDrawing();
    if (!db) return choice;
    if (tevDisplayConfigId(db, false).isNull()) return choice;
    ZkRxClass* repClass =
        tevbHaloedRepClassInUse(db, family->dbClass(), registeredClass(family->haloedRepClass));
    if (!repClass) return choice;
    // The look-up takes the run and, when it opens as one of the family's, its system
    // definition: a system of another domain has no say over how this run is shown.
    ZkDbObjectId systemId;
    {
        // The inner scope closes the system definition before the display look-up begins. When it
        // does not open or is of another class, systemId stays null.
        ZkDbObjectPointer<ZkDbObject> system(run.getSystemId(), ZkDb::kForRead);
        ZkRxClass* systemClass = family->domainRecord().systemClass();
        if (system && systemClass && system->isKindOf(systemClass)) systemId = run.getSystemId();
    }
    TevbHaloedComponents shown;
    if (!tevbHaloedComponentsShown(db, repClass, owner ? owner->objectId() : ZkDbObjectId(),
                                   systemId, family->haloedPropsClass, insulated,
                                   run.getInsulationThickness(), shown))
        return choice;
    // A fitting definition at one end is enough for the end graphics to count.
    const bool hasEndDefinition =
        !run.getStartFittingDefId().isNull() || !run.getEndFittingDefId().isNull();
    const bool endGraphics = hasEndDefinition && shown.ends;
    // Visible insulation or end graphics choose the run with its end parts. Insulation shown at
    // thickness 2 gives kind 0 and offset 2; end graphics with hidden insulation give kind 0 and
    // offset 0; the body by itself gives kind 1.
    if (insulated) {
        if (shown.insulation || endGraphics) {
            choice.draw = true;
            choice.kind = 0;
            choice.offset = shown.insulation ? shown.thickness : 0.0;
            choice.withEndGraphics = endGraphics;
        } else if (shown.body) {
            choice.draw = true;
            choice.kind = 1;
        }
        return choice;
    }
    // Cable trays and conduits: the run with its end parts while its end graphics show, the run
    // alone otherwise.
    if (shown.body || endGraphics) {
        // The offset keeps its default of 0 here, as these families have no insulation to show.
        choice.draw = true;
        choice.kind = endGraphics ? 0 : 1;
        choice.withEndGraphics = endGraphics;
    }
    return choice;
}

// ---------------------------------------------------------------------------------------------
// Each family's shells, and the record they read.
#define TEVB_RUN_FAMILY(F, ...)                                                                    \
    TEVB_DEFINE_FAMILY_RECORD_OF(F, kFamilies[k##F##Row])                                          \
    TEVB_FAMILY_SHELLS(template, F);                                                               \
    template TevbDb##F* tevbSampleRun(const TevbDbDictRecord&);
#include "tessaly45/run/runfamilies.def"
