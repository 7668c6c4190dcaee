/*
 * Helper functions around layout tools and the drawing database: they open a tool, find a
 * connector's world point, build database curves from geometry curves and file optional embedded
 * objects. The only state kept between calls is the map of open copy scopes, which the scope's
 * constructor and destructor count up and down and tevIsDatabaseBeingCopied looks up. Embedded
 * objects are filed as a Bool and then the object, so a reader has to take the Bool first and the
 * fields only when it was true.
 */
#include "tevbase/layoutaccess.h"

#include "tevbase/collection.h"
#include "tevbase/layouttool.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <map>

Zkad::ErrorStatus tevOpenLayoutTool(TevDbLayoutTool*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased) {
    return zkdbOpenObject(out, id, mode, openErased);
}

Zkad::ErrorStatus tevGetLayoutPoint(const TevDbLayoutTool* tool, int32_t index,
                                    ZkGePoint3d& point) {
    if (!tool) return Zkad::eNullObjectPointer;
    // The class test comes before the open test, so a tool whose implementation is no layout
    // implementation answers eNotApplicable even while it is not open.
    const auto* layout = TevImpLayoutTool::cast(tool->imp());
    if (!layout) return Zkad::eNotApplicable;
    if (!tool->impForRead()) return Zkad::eWasNotOpen;
    return layout->getConnectorPoint(index, point);
}

ZkDbEntity* tevObjectManagerEntity(ZkDbDatabase* db) {
    return db ? ZkDbEntity::cast(db->objectBeingUndone()) : nullptr;
}

namespace {

// Open copy scopes per drawing.
std::map<const ZkDbDatabase*, int>& copyScopes() {
    static std::map<const ZkDbDatabase*, int> scopes;
    return scopes;
}

} // namespace

TevDatabaseCopyScope::TevDatabaseCopyScope(const ZkDbDatabase* db) : db_(db) {
    if (db_) ++copyScopes()[db_];
}

TevDatabaseCopyScope::~TevDatabaseCopyScope() {
    if (!db_) return;
    auto it = copyScopes().find(db_);
    // The entry must go with the last scope, because tevIsDatabaseBeingCopied looks for the key
    // and not at the count. Two nested scopes count 1, 2, 1, and then the key is erased.
    if (it != copyScopes().end() && --it->second <= 0) copyScopes().erase(it);
}

bool tevIsDatabaseBeingCopied(const ZkDbDatabase* db) {
    return db && copyScopes().count(db) != 0;
}

std::unique_ptr<ZkDbCurve> tevMakeDatabaseCurve(const ZkGeCurve3d* curve) {
    if (!curve) return nullptr;
    if (curve->isKindOf(ZkGe::kLineSeg3d)) {
        const auto* line = static_cast<const ZkGeLineSeg3d*>(curve);
        return std::make_unique<ZkDbLine>(line->startPoint(), line->endPoint());
    }
    if (curve->type() != ZkGe::kCircArc3d) return nullptr;
    const auto* arc = static_cast<const ZkGeCircArc3d*>(curve);
    if (arc->isClosed())
        return std::make_unique<ZkDbCircle>(arc->center(), arc->normal(), arc->radius());
    // The database arc measures its angles from the X axis of its normal's plane; the geometry
    // arc from its reference vector.
    const ZkGeMatrix3d plane = tevMatrixFromNormal(arc->normal());
    const ZkGeVector3d x = plane.getCsXAxis();
    const ZkGeVector3d y = plane.getCsYAxis();
    const ZkGeVector3d ref = arc->refVec();
    // The angle of the reference vector within the plane's axes. For normal (0,0,1) and reference
    // vector (0,1,0) it is atan2(1, 0), about 1.571, so an arc from 0 to 1 becomes one from 1.571
    // to 2.571.
    const double offset = std::atan2(ref.dotProduct(y), ref.dotProduct(x));
    return std::make_unique<ZkDbArc>(arc->center(), arc->normal(), arc->radius(),
                                     arc->startAng() + offset, arc->endAng() + offset);
}

ZkGeMatrix3d tevMatrixFromNormal(const ZkGeVector3d& normal, const ZkGePoint3d& origin) {
    ZkGeMatrix3d m;
    const double len = normal.length();
    // Guards the division below.
    if (len == 0.0) return m.setToTranslation(origin.asVector());
    const ZkGeVector3d z = normal / len;
    const ZkGeVector3d x = z.perpVector();
    m.setCoordSystem(origin, x, z.crossProduct(x), z);
    return m;
}

Zkad::ErrorStatus tevWriteEmbeddedObject(ZkDbDwgFiler* filer, const TevImpObj* object) {
    filer->writeBool(object != nullptr);
    if (filer->filerStatus() != Zkad::eOk || !object) return filer->filerStatus();
    return tevDwgOutEmbedded(filer, *object);
}

Zkad::ErrorStatus tevReadEmbeddedPresence(ZkDbDwgFiler* filer, bool& present) {
    present = false;
    return filer->readBool(&present);
}

Zkad::ErrorStatus tevReadEmbeddedFields(ZkDbDwgFiler* filer, TevImpObj& object) {
    return tevDwgInEmbedded(filer, object);
}
