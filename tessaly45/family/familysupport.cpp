/*
 * Gives member and style implementations their common behaviour: auditing references, passing on
 * profile changes, setting a style's block and finding connectors, connector frames and member
 * planes. A profile change travels in two steps: tevbNoticeProfileStyles looks up the objects that
 * refer to the profile and notifies the dictionary records among them, and tevbStyleNotice is a
 * style's answer, which marks it modified. One kind constant ties sender and receiver together.
 * The plane functions also build on each other: the curves' plane starts from the member's own and
 * departs from it only when a point lies outside.
 */
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/curvesplane.h"

#include "tessaly45/base/extremes.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/member/member.h"
#include "tevbase/impobj.h"
#include "tevbase/layouttool.h"
#include "tevbase/lengthformat.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"
#include "zk/rx/object.h"

#include <vector>

std::string tevbListPointText(const ZkGePoint3d& p) {
    // As a stream writes a number by default (six significant digits), without making a stream
    // for every point a listing shows.
    std::string text;
    text.reserve(48);
    tevAppendGeneralTriple(text, p.x, p.y, p.z);
    return text;
}

bool tevbReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls) {
    return tevbReferenceToFix(info, owner, id, cls, cls ? cls->name() : std::string());
}

bool tevbReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls, const std::string& name) {
    const Zkad::ErrorStatus why = tevCheckObjectReference(owner, id, cls, false);
    if (why == Zkad::eOk) return false;
    tevAuditReport(info, owner, name, std::to_string(why));
    // False has two meanings here: the reference is good, or it is bad but the audit only reports.
    // Callers can therefore use the result as leave to repair, not as proof of a valid reference.
    return info->fixErrors();
}

bool tevbBlockReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id) {
    const Zkad::ErrorStatus why =
        tevCheckObjectReference(owner, id, ZkDbBlockTableRecord::desc(), true);
    if (why == Zkad::eOk) return false;
    tevAuditReport(info, owner, tevLoadString(tevbResourceModule(), 225), std::to_string(why));
    return info->fixErrors();
}

void tevbCountFixed(TevAuditInfo* info) {
    info->errorsFixed(1);
}

namespace {
// The notice kind a profile definition sends when its profile changed.
constexpr int kProfileChangedNotice = 1;
} // namespace

int32_t tevbNearestConnectorIndex(const TevImpLayoutTool& tool, const ZkGePoint3d& point) {
    std::vector<int32_t> indices;
    if (tool.getConnectorIndices(indices) != Zkad::eOk) return 0;
    // The same rule as a part definition's nearest connector, so that a part's nearest index
    // and its definition's nearest point name one connector wherever the part stands.
    TevbNearest<int32_t> nearest{1e9};
    for (int32_t index : indices) {
        ZkGePoint3d p;
        // A connector without a point is skipped, so the remaining ones still compete.
        if (tool.getConnectorPoint(index, p) != Zkad::eOk) continue;
        nearest.take(p.distanceTo(point), zkgePointTolAt(p, point), index);
    }
    return nearest.taken ? nearest.item : 0;
}

bool tevbIsProfileNotice(const ZkDbObject* notifier, int kind) {
    return kind == kProfileChangedNotice && TevbDbProfileDef::cast(notifier) != nullptr;
}

void tevbNoticeProfileStyles(const ZkDbObject* obj) {
    const TevbDbProfileDef* changed = TevbDbProfileDef::cast(obj);
    // Without an object id there is nothing for the referrer search to look up.
    if (!changed || changed->isErased() || changed->objectId().isNull()) return;
    const ZkDbObjectId id = changed->objectId();
    std::vector<ZkDbObjectId> referrers;
    if (zkdbFindReferringObjects(id, referrers) != Zkad::eOk || referrers.empty()) return;
    ZkDbObject* sender = nullptr;
    // The notice takes a non-const sender, so the profile is opened again by id; this open lasts
    // through the loop because each record receives the pointer. If it fails, no record is told.
    if (zkdbOpenObject(sender, id, ZkDb::kForRead) != Zkad::eOk) return;
    for (const ZkDbObjectId& referrer : referrers) {
        TevbDbDictRecord* record = nullptr;
        // A referrer that is no dictionary record, or cannot be opened, does not stop the others
        // from being told.
        if (TevbDbDictRecord::openAndCast(record, referrer, ZkDb::kForRead) != Zkad::eOk) continue;
        record->notifyRelated(sender, kProfileChangedNotice, 0);
        record->close();
    }
    sender->close();
}

Zkad::ErrorStatus tevbStyleNotice(ZkDbObject* style, const ZkDbObject* notifier, int kind) {
    if (!tevbIsProfileNotice(notifier, kind)) return Zkad::eOk;
    if (style->isErased()) return Zkad::eOk;
    // Remembered so that only an upgrade made here is taken back. A style open for read is
    // upgraded, marked and downgraded; one the caller already holds for write is marked and stays
    // open for write.
    const bool wasWritable = style->isWriteEnabled();
    Zkad::ErrorStatus es = style->upgradeOpen();
    if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) return es;
    if (!style->isWriteEnabled()) return es;
    style->recordModified();
    if (!wasWritable) return style->downgradeOpen();
    return Zkad::eOk;
}

TevClassificationManager* tevbClassificationManagerOf(const ZkRxClass* styleClass) {
    for (TevClassificationManager* m : tevClassificationManagers())
        if (m && m->styleClass() == styleClass) return m;
    return nullptr;
}

bool tevbOpeningDrawing() {
    const TevbServiceState* state = tevbServiceState();
    return state && state->openingDrawing;
}

bool tevbDwgWriterDropsPlanCaches(ZkDbDwgFiler* filer) {
    const ZkDb::FilerType type = filer->filerType();
    return type != ZkDb::kFileFiler && type != ZkDb::kCopyFiler && type != ZkDb::kDeepCloneFiler &&
           type != ZkDb::kPurgeFiler && !tevbOpeningDrawing();
}

bool tevbDxfWriterDropsPlanCaches(ZkDbDxfFiler* filer) {
    const ZkDb::FilerType type = filer->filerType();
    return type != ZkDb::kFileFiler && type != ZkDb::kPurgeFiler;
}

Zkad::ErrorStatus tevbConnectorFrame(const TevbImpBuildingServiceMember& member, int32_t number,
                                     ZkGeMatrix3d& matrix) {
    ZkGePoint3d origin;
    Zkad::ErrorStatus es = member.getConnectorPoint(number, origin);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    ZkGeVector3d x, y;
    es = member.getConnectorProfile(number, profileId, x, y);
    if (es != Zkad::eOk) return es;
    x.normalize();
    y.normalize();
    // Unit x and y need not be perpendicular, so their cross product can be shorter than 1: at 60
    // degrees its length is about 0.87. Hence z is normalized again, while x and y keep their
    // angle.
    const ZkGeVector3d z = x.crossProduct(y).normal();
    matrix.setCoordSystem(origin, x, y, z);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbSetStyleBlock(TevImpObj& imp, ZkDbObjectId& field, const ZkDbObjectId& id) {
    // Comes before the write check, so setting the same id succeeds even on an object open for
    // read.
    if (field == id) return Zkad::eOk;
    if (!id.isNull()) {
        // A block of another drawing is no block of this one.
        if (imp.checkIdOfThisDrawing(id) != Zkad::eOk) return Zkad::eNotABodyWrapper;
        // Opened only to prove that the id names a block, then closed at once.
        ZkDbBlockTableRecord* block = nullptr;
        if (zkdbOpenObject(block, id, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eNotABodyWrapper; // not a block
        block->close();
    }
    // Must precede the assignment, so that a refused write leaves the field unchanged.
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = id;
    imp.recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbMemberPlane(const TevbImpBuildingServiceMember* imp, ZkGePlane& plane,
                                  ZkDb::Planarity& type) {
    if (!imp) return Zkad::eWasNotOpen;
    ZkGeVector3d normal = imp->normal();
    // A zero vector has no direction to normalize.
    if (normal.isZeroLength()) normal = ZkGeVector3d::kZAxis;
    plane.set(imp->location(), normal.normal());
    type = ZkDb::kPlanar;
    return Zkad::eOk;
}

namespace {

bool allInPlane(const std::vector<ZkGePoint3d>& points, const ZkGePlane& plane) {
    for (const ZkGePoint3d& p : points)
        if (plane.distanceTo(p) > zkgePointTolAt(p, plane.pointOnPlane())) return false;
    return true;
}

} // namespace

Zkad::ErrorStatus tevbMemberCurvesPlane(const TevbImpBuildingServiceMember* imp,
                                        const std::vector<ZkGePoint3d>& points, ZkGePlane& plane,
                                        ZkDb::Planarity& type) {
    const Zkad::ErrorStatus es = tevbMemberPlane(imp, plane, type);
    // An empty list counts as lying in the plane and returns here, so points.front() below has a
    // point to read.
    if (es != Zkad::eOk || allInPlane(points, plane)) return es;
    // The curves stand out of the member's plane (a path or a definition's segment turned in
    // the member's own coordinates): the plane through the first point, the point farthest
    // from it and the point farthest from the line through those two.
    const ZkGeVector3d own = plane.normal();
    const ZkGePoint3d origin = points.front();
    ZkGeVector3d along;
    for (const ZkGePoint3d& p : points)
        if ((p - origin).length() > along.length()) along = p - origin;
    if (along.isZeroLength()) {
        // One point: the member's plane moved through it.
        plane = ZkGePlane(origin, own);
        return Zkad::eOk;
    }
    along.normalize();
    ZkGeVector3d across;
    // Since along has length 1, the cross product's length is the point's distance from the line,
    // and its direction is normal to the plane sought. With along (1,0,0) and an offset of (3,4,0)
    // it is (0,0,4): distance 4, normal +Z.
    for (const ZkGePoint3d& p : points) {
        const ZkGeVector3d n = along.crossProduct(p - origin);
        if (n.length() > across.length()) across = n;
    }
    // For points on one line, the part of the member's normal that runs along the line is removed.
    // With own (0,0,1) and along (0.6,0,0.8) the dot product is 0.8, leaving (-0.48,0,0.36), which
    // normalizes to (-0.8,0,0.6).
    if (across.length() <= zkgePointTolAt(origin, origin + along)) {
        // Along one line: the plane through it nearest to the member's.
        across = own - along * own.dotProduct(along);
        // Nothing is left when the line runs along the member's normal; a perpendicular of the
        // line then serves.
        if (across.isZeroLength()) across = along.perpVector();
    }
    const ZkGePlane through(origin, across.normal());
    // Three points fixed this plane, so the others still have to be tested. When one lies outside,
    // type becomes non-planar and plane keeps the member's own plane.
    if (!allInPlane(points, through)) {
        type = ZkDb::kNonPlanar;
        return Zkad::eOk;
    }
    plane = through;
    return Zkad::eOk;
}
