#pragma once

#include "tessaly45/base/classid.h"
#include "zk/db/curve.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <array>
#include <cstdint>
#include <string>

class TevAuditInfo;
class TevClassificationManager;
class TevImpLayoutTool;
class TevImpObj;
class TevbImpBuildingServiceMember;
class ZkGePlane;
class TevListWriter;
class TevbImpBuildingServiceMember;
class ZkDbDwgFiler;
class ZkDbDxfFiler;
class ZkDbObject;
class ZkGeMatrix3d;
class ZkRxClass;
using TevClassId = std::array<uint8_t, 16>;

// What the member families' implementations (runs, fittings, flexible runs) share (their class
// ids come from base/classid.h; their styles' listing line is tevbStyleDisplayName of
// definitions/dictrecord.h): the audit of a reference, the
// classification manager of a style class, when a writer drops the plan caches and the frame
// of a connector.

// A point as the members' listing lines show it: "x, y, z", each in the stream's default form.
std::string tevbListPointText(const ZkGePoint3d& p);

// One reference of owner checked against the class it must be of: reported when it is not,
// under the class's name (or under name, for a family that names the reference its own way);
// true then when the audit fixes errors.
bool tevbReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls);
bool tevbReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls, const std::string& name);
// Counts one error fixed.
void tevbCountFixed(TevAuditInfo* info);
// The check above; when fixing, the id fallback() answers is handed to set and counted fixed
// when set answers 0. fallback is asked only when fixing: finding a dictionary's default can add
// the default entry to the drawing, which an audit that only reports must not do.
template <class Fallback, class Setter>
void tevbAuditReference(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls, Fallback fallback, Setter set) {
    if (tevbReferenceToFix(info, owner, id, cls) && set(fallback()) == Zkad::eOk)
        tevbCountFixed(info);
}
// The same, the problem reported under name.
template <class Fallback, class Setter>
void tevbAuditReference(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                        const ZkRxClass* cls, const std::string& name, Fallback fallback,
                        Setter set) {
    if (tevbReferenceToFix(info, owner, id, cls, name) && set(fallback()) == Zkad::eOk)
        tevbCountFixed(info);
}
// A setter that takes no null id: a drawing without a default replaces nothing (and counts no
// fix).
template <class Setter> auto tevbUnlessNull(Setter set) {
    return [set](const ZkDbObjectId& id) { return id.isNull() ? Zkad::eNullObjectId : set(id); };
}

// A block reference of owner (null allowed) checked: reported under the block reference label
// when it names something other than a block; true then when the audit fixes errors.
bool tevbBlockReferenceToFix(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id);
// The check above; when fixing, clear is called and counted fixed when it answers 0.
template <class Clear>
void tevbAuditBlockReference(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                             Clear clear) {
    if (tevbBlockReferenceToFix(info, owner, id) && clear() == Zkad::eOk) tevbCountFixed(info);
}

// A style's answer to another object's notice: a changed profile definition (kind 1) marks
// the style modified, the open upgraded for it and downgraded again; nothing for an erased
// style; the status of a failed upgrade other than 83.
Zkad::ErrorStatus tevbStyleNotice(ZkDbObject* style, const ZkDbObject* notifier, int kind);
// Whether a notice is the one tevbStyleNotice answers: a changed profile definition.
bool tevbIsProfileNotice(const ZkDbObject* notifier, int kind);
// A style's notifyRelated over its base Base: the profile notice goes to tevbStyleNotice, every
// other notice to Base's own.
template <class Base>
void tevbStyleNotifyRelated(Base& style, ZkDbObject* notifier, int kind, int flag) {
    if (tevbIsProfileNotice(notifier, kind))
        tevbStyleNotice(&style, notifier, kind);
    else
        style.Base::notifyRelated(notifier, kind, flag);
}
// The changed-object notice of profile definitions (graph/graphevents.h): a profile definition
// whose write open changed it tells the dictionary records that name it (the styles whose
// records or connectors hold it), found through the drawing's reference index, each opened for
// read in turn (a style upgrades its own open to mark itself). Anything else: nothing.
void tevbNoticeProfileStyles(const ZkDbObject* obj);

// The connector of tool whose world point is nearest to point (strictly nearer than 1e9, and
// nearer than every earlier one in the tool's order by more than the point tolerance of the
// coordinates compared); 0 when there is none or the index list fails.
int32_t tevbNearestConnectorIndex(const TevImpLayoutTool& tool, const ZkGePoint3d& point);

// A style's block field set to id on imp: 0 and nothing marked when it already holds id; 34 when
// id is set but does not open as a block; 410 unless open for write; else the field takes id
// and the style's graphics are marked modified.
Zkad::ErrorStatus tevbSetStyleBlock(TevImpObj& imp, ZkDbObjectId& field, const ZkDbObjectId& id);

// A member's plane: through its location, across its normal (+Z for a zero normal), always
// planar; 410 for no implementation (the member not open for read).
Zkad::ErrorStatus tevbMemberPlane(const TevbImpBuildingServiceMember* imp, ZkGePlane& plane,
                                  ZkDb::Planarity& type);

// The classification manager registered for a style class; null when none is.
TevClassificationManager* tevbClassificationManagerOf(const ZkRxClass* styleClass);

// Whether the drawing is being opened (its objects come in with the caches they were filed with).
bool tevbOpeningDrawing();
// Whether a DWG writer drops a member's plan caches before the member writes: every writer but
// a file, copy, deep-clone or purge filer, and none while the drawing is being opened.
bool tevbDwgWriterDropsPlanCaches(ZkDbDwgFiler* filer);
// Whether a DXF writer drops them: every writer but a file or purge filer.
bool tevbDxfWriterDropsPlanCaches(ZkDbDxfFiler* filer);
// Drops the listed cells of a member's cache (a writer's answer above).
template <class Cells, class List> void tevbDropCells(Cells& cells, const List& list) {
    for (int c : list)
        cells[static_cast<size_t>(c)].invalidate();
}

// The frame of a member's connector: origin its point, x its direction, y its second direction
// (both normalized), z their cross product; the status of the point or the profile asked
// when either fails (the matrix is then left as it was).
Zkad::ErrorStatus tevbConnectorFrame(const TevbImpBuildingServiceMember& member, int32_t number,
                                     ZkGeMatrix3d& matrix);
