#include "tessaly45/frame/haloneighbours.h"

#include "tessaly45/frame/services.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/spatialquery.h"
#include "zk/db/readrecorder.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runcaches.h"
#include "tevbase/layershown.h"
#include "tevbase/spatialindex.h"
#include "tevdisplay/display.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/tol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The depth along the view at which a view box starts, unless the member reaches further back
// than half of it: then its box starts that half behind the member's least depth, so that a
// member far behind the origin stands in its own box and meets its neighbours as one near the
// origin does.
constexpr double kBoxStart = -1000000.0;
constexpr double kBoxReach = 1e9;
// The part of a side of a neighbour's box taken off each of its ends: well above the rounding of
// a side's ends wherever the drawing stands, well below any overlap that matters.
constexpr double kShrinkFraction = 1e-6;

} // namespace

Zkad::ErrorStatus tevbProjectedViewBox(const ZkDbObjectId& id, const ZkGeVector3d& v,
                                       ZkGeMatrix3d xform, ZkGeBoundBlock3d& box, ZkDbDatabase*& db,
                                       uint8_t& planCache, uint8_t shrink) {
    TevbDbBuildingServiceMember* member = nullptr;
    Zkad::ErrorStatus es = TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    if (!tevIsLayerDisplayed(member)) {
        member->close();
        return Zkad::eLayerNotDisplayed;
    }
    ZkDbExtents extents;
    const Zkad::ErrorStatus measured = member->getOuterExtents(extents);
    db = member->database();
    planCache = member->isPlanCacheEnabled() ? 1 : 0;
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    if (const TevbImpBuildingServiceMember* imp = member->getImpForRead()) normal = imp->normal();
    member->close();
    if (measured != Zkad::eOk) return measured;
    const ZkGePoint3d lo = extents.minPoint, hi = extents.maxPoint;
    ZkGePoint3d p = lo;
    ZkGeVector3d e1(hi.x - lo.x, 0, 0), e2(0, hi.y - lo.y, 0), e3(0, 0, hi.z - lo.z);
    if (!xform.isEqualTo(ZkGeMatrix3d::kIdentity)) {
        p.transformBy(xform);
        e1.transformBy(xform);
        e2.transformBy(xform);
        e3.transformBy(xform);
        normal.transformBy(xform);
    }
    const ZkGeVector3d view = v.isZeroLength() ? ZkGeVector3d::kZAxis : v.normal();
    const ZkGeMatrix3d w = ZkGeMatrix3d::worldToPlane(view);
    double least = 0.0; // the least depth of the member's corners along the view
    for (int i = 0; i < 8; ++i) {
        const ZkGePoint3d c = p + ((i & 1) ? e1 : ZkGeVector3d()) +
                              ((i & 2) ? e2 : ZkGeVector3d()) + ((i & 4) ? e3 : ZkGeVector3d());
        least = std::min(least, (c - ZkGePoint3d::kOrigin).dotProduct(view));
    }
    const double start = std::min(kBoxStart, least + kBoxStart / 2);
    ZkGeVector3d ex(w(0, 0), w(0, 1), w(0, 2)), ey(w(1, 0), w(1, 1), w(1, 2));
    ZkGePoint3d base;
    double width = 0.0, height = 0.0;
    if (normal.isParallelTo(view) && view.isCodirectionalTo(ZkGeVector3d::kZAxis)) {
        // Seen in plan: the box follows the member's own extents.
        base = p - view * (p - ZkGePoint3d::kOrigin).dotProduct(view) + view * start;
        width = e1.length();
        height = e2.length();
        if (width > 1e-8) ex = e1 / width;
        if (height > 1e-8) ey = e2 / height;
    } else {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (int i = 0; i < 8; ++i) {
            ZkGePoint3d c = p + ((i & 1) ? e1 : ZkGeVector3d()) + ((i & 2) ? e2 : ZkGeVector3d()) +
                            ((i & 4) ? e3 : ZkGeVector3d());
            c = c - view * (c - ZkGePoint3d::kOrigin).dotProduct(view);
            c.transformBy(w);
            minX = std::min(minX, c.x);
            minY = std::min(minY, c.y);
            maxX = std::max(maxX, c.x);
            maxY = std::max(maxY, c.y);
        }
        base = ZkGePoint3d(minX, minY, start);
        base.transformBy(w.inverse());
        width = maxX - minX;
        height = maxY - minY;
    }
    if (shrink) {
        // A neighbour's box is drawn in on every side, so that two members whose rectangles only
        // touch along an edge are not neighbours: by a part of each side, never by a length, so
        // that a member drawn small (seen through a block reference scaled down) or a thin one
        // keeps its box.
        base = base + ex * (kShrinkFraction * width) + ey * (kShrinkFraction * height);
        width -= 2 * kShrinkFraction * width;
        height -= 2 * kShrinkFraction * height;
    }
    box.set(base, ex * width, ey * height, view * kBoxReach);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbFindHaloNeighbours(std::vector<TevObjectPath>& paths, const ZkDbObjectId& id,
                                         const ZkGeVector3d& v, ZkGeMatrix3d xform) {
    ZkGeBoundBlock3d own;
    ZkDbDatabase* db = nullptr;
    uint8_t planCache = 0;
    Zkad::ErrorStatus es = tevbProjectedViewBox(id, v, xform, own, db, planCache, 0);
    if (es != Zkad::eOk) return es;
    // The neighbours stand in the drawing that shows the member, whichever drawing is working.
    ZkDbDatabase* showing = tevbDrawingIndexingMembersOf(db);
    TessalyServices* services = TessalyServices::instance();
    if (!showing || !services) return Zkad::eInvalidInput;
    const bool opening = services->isOpeningDrawing();
    const bool overrideMode = services->isDrawModeOverride();
    TevbDatabaseDataTessaly* data = services->getDatabaseData(showing);
    if (!data) return Zkad::eInvalidInput;
    const TevbSpatialIndex index(data->getMemberIndex(), data->getForeignMemberIndex());
    if (!index.isValid()) return Zkad::eInvalidInput;
    std::vector<TevObjectPath> found;
    index.queryBoundBlock(found, own);
    // What is made from the neighbours (haloed lines) stands only while no member enters,
    // moves in or leaves the regions the box covers: finding none is an answer of the index
    // too, and an edit elsewhere leaves it standing. Noted after the query, which may first
    // measure again the members whose sources changed.
    index.noteBoundBlockRead(own);
    if (found.empty()) return Zkad::eInvalidInput;
    if (opening)
        for (const TevObjectPath& path : found)
            services->addPendingObject(path);

    // The member's own path, when it is seen through block references.
    const bool placed = !xform.isEqualTo(ZkGeMatrix3d::kIdentity);
    TevObjectPath ownPath;
    bool hasOwnPath = false;
    if (placed || planCache) {
        for (TevSpatialIndex* source : {data->getMemberIndex(), data->getForeignMemberIndex()}) {
            if (!source || hasOwnPath) continue;
            std::vector<TevObjectPath> ownPaths;
            source->getPaths(id, ownPaths);
            for (const TevObjectPath& path : ownPaths)
                if (path.transformOrIdentity().isEqualTo(xform)) {
                    ownPath = path;
                    hasOwnPath = true;
                    break;
                }
        }
    }
    // The draw-mode override's edit set: nothing is being edited in place, so it is empty and
    // only members seen through block references stay.
    const std::vector<ZkDbObjectId> editSet;
    std::vector<TevObjectPath> kept;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const TevObjectPath& entry = *it;
        // The member itself: its own path, or the member without block references (which is
        // never another view of it).
        if (hasOwnPath ? (entry == ownPath || (entry.leaf == id && !entry.hasContainers()))
                       : entry.leaf == id)
            continue;
        ZkGeBoundBlock3d other;
        ZkDbDatabase* otherDb = nullptr;
        uint8_t otherCache = 0;
        if (tevbProjectedViewBox(entry.leaf, v, entry.transformOrIdentity(), other, otherDb,
                                 otherCache, 1) != Zkad::eOk)
            continue;
        // The boxes meet as they stand: the neighbour's is drawn in by a part of its size,
        // which the host's length tolerance would undo for a small one.
        if (own.isDisjoint(other, ZkGeTol(0.0, 0.0))) continue;
        if (overrideMode && !entry.hasContainers() &&
            std::find(editSet.begin(), editSet.end(), entry.leaf) == editSet.end())
            continue;
        kept.push_back(entry);
    }
    paths.insert(paths.end(), kept.begin(), kept.end());
    return paths.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus tevbFindHaloNeighboursPacked(const TevbHaloNeighbourQuery& query) {
    if (!query.paths) return Zkad::eInvalidInput;
    return tevbFindHaloNeighbours(*query.paths, query.id, query.view, query.xform);
}

Zkad::ErrorStatus tevbCollectNeighbourLines(TevbHaloedLines& n, TevbHaloedLineDataList& records,
                                            const std::vector<TevObjectPath>& paths,
                                            const ZkGeVector3d& v) {
    n.setViewDirection(v);
    int32_t owner = 0, lineNumber = 0;
    for (const TevObjectPath& path : paths) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, path.leaf, ZkDb::kForRead) !=
            Zkad::eOk)
            continue;
        if (!tevIsLayerDisplayed(member)) {
            member->close();
            continue;
        }
        bool fromCache = false;
        TevbHaloedLines* z =
            member->getDisplayHaloedLines(v, fromCache, path.transformOrIdentity(), 1);
        if (z) {
            tevbAddNeighbourLines(n, records, *z, owner, lineNumber, v);
            if (!fromCache) delete z;
        }
        ++owner;
        member->close();
    }
    return records.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus tevbHaloAgainstNeighbours(TevbHaloedLines& s, const ZkDbObjectId& id,
                                            const ZkGeVector3d& v, ZkGeMatrix3d xform) {
    std::vector<TevObjectPath> paths;
    Zkad::ErrorStatus es = tevbFindHaloNeighbours(paths, id, v, xform);
    if (es != Zkad::eOk) return es;
    TevbHaloedLines n;
    n.setTransientContext(s.transientContext());
    TevbHaloedLineDataList records;
    es = tevbCollectNeighbourLines(n, records, paths, v);
    if (es != Zkad::eOk) return es;
    tevbHaloAgainstLines(s, n, records, static_cast<int>(paths.size()), v);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbTouchXrefBlockReferences(const std::vector<TevObjectPath>& paths,
                                               const ZkGeVector3d& v) {
    for (const TevObjectPath& path : paths) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, path.leaf, ZkDb::kForWrite) !=
            Zkad::eOk)
            continue;
        ZkDbDatabase* db = member->database();
        // The drawing that loads the member's drawing as an external reference, whichever drawing
        // is working.
        ZkDbDatabase* loading = db ? db->xrefBlockId().database() : nullptr;
        if (loading && db != loading) {
            // The references that show the external drawing are regenerated.
            ZkDbObjectPointer<ZkDbBlockTable> table(loading->blockTableId(), ZkDb::kForRead);
            if (table.openStatus() == Zkad::eOk) {
                for (const ZkDbObjectId& blockId : table->recordIds()) {
                    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
                    if (block.openStatus() != Zkad::eOk || !block->isFromExternalReference())
                        continue;
                    if (loading->xrefDatabase(blockId) != db) continue;
                    std::vector<ZkDbObjectId> refs;
                    block->getBlockReferenceIds(refs);
                    block.close();
                    for (const ZkDbObjectId& refId : refs) {
                        ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForWrite);
                        if (ref.openStatus() == Zkad::eOk) ref->recordModified();
                    }
                }
            }
        }
        member->resetPlanCache(v);
        member->close();
    }
    return Zkad::eOk;
}

ZkGeVector3d tevbViewDirection() {
    const ZkGeVector3d d = tevCurrentView().direction;
    return d.isZeroLength() ? ZkGeVector3d::kZAxis : d;
}

void tevbFinishPendingUpdates() {
    if (!zkdbWorkingDatabase()) return;
    if (TessalyServices* services = TessalyServices::instance())
        services->setDeferredUpdates(false, true);
}

// ---------------------------------------------------------------------------------------------
// What the runs' graphics caches ask of the frame

namespace {

Zkad::ErrorStatus runNeighbours(std::vector<TevObjectPath>& paths, const ZkDbObjectId& id,
                                const ZkGeVector3d& view, const ZkGeMatrix3d& xform) {
    return tevbFindHaloNeighbours(paths, id, view, xform);
}

Zkad::ErrorStatus runHalos(TevbHaloedLines& lines, const ZkDbObjectId& id, const ZkGeVector3d& view,
                           const ZkGeMatrix3d& xform) {
    return tevbHaloAgainstNeighbours(lines, id, view, xform);
}

Zkad::ErrorStatus runPendingPaths(const std::vector<TevObjectPath>& paths) {
    TessalyServices* services = TessalyServices::instance();
    return services ? services->addPendingPaths(paths) : Zkad::eInvalidInput;
}

void runPendingObject(const TevObjectPath& path) {
    if (TessalyServices* services = TessalyServices::instance()) services->addPendingObject(path);
}

// The paths with a block-reference part under which the member indexes of the drawing that
// shows the member know it; false when that drawing has no indexes.
bool runBlockReferencePaths(const ZkDbObjectId& id, std::vector<TevObjectPath>& paths) {
    TessalyServices* services = TessalyServices::instance();
    ZkDbDatabase* showing = tevbDrawingIndexingMembersOf(id.database());
    TevbDatabaseDataTessaly* data =
        services && showing ? services->findDatabaseData(showing) : nullptr;
    if (!data || !data->getMemberIndex()) return false;
    for (TevSpatialIndex* source : {data->getMemberIndex(), data->getForeignMemberIndex()}) {
        if (!source) continue;
        std::vector<TevObjectPath> known;
        source->getPaths(id, known);
        for (const TevObjectPath& path : known)
            if (path.hasContainers() && std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
    }
    return true;
}

const TevbRunHaloRoutines kRunHaloRoutines{
    &runNeighbours,   &runHalos,         &tevbTouchXrefBlockReferences,
    &runPendingPaths, &runPendingObject, &runBlockReferencePaths};

} // namespace

void tevbInstallRunHaloRoutines() {
    tevbSetRunHaloRoutines(&kRunHaloRoutines);
}
