#pragma once

// What members placed by a coordinate system share (parts, fittings): the placement taken from
// an origin and two axes, and the open of the definition they are placed from.

#include "tevbase/layoutaccess.h"
#include "tevbase/registries.h"
#include "zk/db/object.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cmath>

// Places tool at origin with normal z, turned about the normal so that the normal's own X axis
// (tevMatrixFromNormal) goes onto x, through Tool's own placement setters (a member's hide the
// layout tool's). The first refusing setter's status; the setters before it keep what they set.
template <class Tool>
Zkad::ErrorStatus tevbPlaceByAxes(Tool& tool, const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                  const ZkGeVector3d& z) {
    Zkad::ErrorStatus es = tool.setNormal(z);
    if (es != Zkad::eOk) return es;
    const ZkGeVector3d n = tool.normal();
    const ZkGeVector3d x0 = tevMatrixFromNormal(n).getCsXAxis();
    const ZkGeVector3d y0 = n.crossProduct(x0);
    es = tool.setRotation(std::atan2(x.dotProduct(y0), x.dotProduct(x0)));
    if (es != Zkad::eOk) return es;
    return tool.setLocation(origin);
}

// Whether a member's close may make its kept box from the definition id: true for the null id
// and for a definition that opens for read now. While a drawing is read from its file, a
// definition filed after its member is not in the drawing yet; while a copy closes the clones
// it made, a cloned definition is still open for write. Either is there a moment later, so the
// close leaves the box to be made when it is first asked, rather than report a definition that
// is only not ready: any other failure is left to the box's making to report.
inline bool tevbDefinitionReadyForClose(const ZkDbObjectId& id) {
    if (id.isNull()) return true;
    ZkDbObject* obj = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es == Zkad::eOk) obj->close();
    return es != Zkad::eUnknownHandle && es != Zkad::eWasOpenedForWrite;
}

// The definition id opened for read as a Def, or null: for the null id, and for a definition
// that is erased or held by the undo (quietly absent); any other failure is reported with what.
template <class Def> Def* tevbOpenDefinitionForRead(const ZkDbObjectId& id, const char* what) {
    if (id.isNull()) return nullptr;
    Def* def = nullptr;
    const Zkad::ErrorStatus es = Def::openAndCast(def, id, ZkDb::kForRead);
    if (es == Zkad::eOk) return def;
    if (es != Zkad::eWasErased && es != Zkad::eWasOpenedForUndo) tevReportError(es, what);
    return nullptr;
}
