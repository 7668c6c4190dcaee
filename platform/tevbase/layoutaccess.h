#pragma once

#include "zk/db/object.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>

class TevDbLayoutTool;
class TevImpObj;
class ZkDbCurve;
class ZkDbDatabase;
class ZkDbDwgFiler;
class ZkDbEntity;
class ZkGeCurve3d;

// Opens id as a base-library layout-tool entity. 0 with the entity open (the caller closes
// it); otherwise the open's status (84 while the drawing's undo holds the object), or 46 and
// the object closed again when it is of another class. out is null on every failure.
Zkad::ErrorStatus tevOpenLayoutTool(TevDbLayoutTool*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);

// The layout-point query of a layout tool: the world point of its connector index, as its
// implementation answers it. 15 for a null tool, the not-open status when the tool is not open
// for read, 2 for a tool without a layout implementation, 22 for an index the tool does not
// have.
Zkad::ErrorStatus tevGetLayoutPoint(const TevDbLayoutTool* tool, int32_t index, ZkGePoint3d& point);

// The entity the drawing's object manager has in hand: the object an undo is restoring (which
// is why opening it answered 84), when it is an entity. Null for a null drawing, outside an
// undo, or when the restored object is no entity.
ZkDbEntity* tevObjectManagerEntity(ZkDbDatabase* db);

// Copy operations: while a scope lives, its drawing takes part in a copy (both the source and
// the target drawing of a deep clone take a scope). Scopes nest.
class TevDatabaseCopyScope {
public:
    explicit TevDatabaseCopyScope(const ZkDbDatabase* db);
    ~TevDatabaseCopyScope();
    TevDatabaseCopyScope(const TevDatabaseCopyScope&) = delete;
    TevDatabaseCopyScope& operator=(const TevDatabaseCopyScope&) = delete;

private:
    const ZkDbDatabase* db_;
};
// Whether a copy scope of db is open; false for a null drawing.
bool tevIsDatabaseBeingCopied(const ZkDbDatabase* db);

// A new database curve from a geometry curve: a line for a line segment, an arc for a circular
// arc that is not a full turn, a circle for a full one. Null (nothing made) for a null curve or
// any other kind. The caller owns the entity; it belongs to no drawing.
std::unique_ptr<ZkDbCurve> tevMakeDatabaseCurve(const ZkGeCurve3d* curve);

// The plane matrix of a normal: the coordinate system at origin whose Z axis is the unit
// normal and whose X axis follows the arbitrary-axis rule (the X axis of every placement with
// that normal and no rotation). A zero normal gives the world axes.
ZkGeMatrix3d tevMatrixFromNormal(const ZkGeVector3d& normal,
                                 const ZkGePoint3d& origin = ZkGePoint3d::kOrigin);

// An embedded object that may be absent, filed in place: a Bool (present), then, when present,
// the object's version word (45) and fields.
Zkad::ErrorStatus tevWriteEmbeddedObject(ZkDbDwgFiler* filer, const TevImpObj* object);
// Reads the Bool and, when present, the object into a new one made by make(); out takes it
// only when the whole object read (a failed read leaves out as it was). Absent: out is
// emptied.
template <class T, class Make>
Zkad::ErrorStatus tevReadEmbeddedObject(ZkDbDwgFiler* filer, std::unique_ptr<T>& out, Make make);
Zkad::ErrorStatus tevReadEmbeddedPresence(ZkDbDwgFiler* filer, bool& present);
Zkad::ErrorStatus tevReadEmbeddedFields(ZkDbDwgFiler* filer, TevImpObj& object);

template <class T, class Make>
Zkad::ErrorStatus tevReadEmbeddedObject(ZkDbDwgFiler* filer, std::unique_ptr<T>& out, Make make) {
    bool present = false;
    Zkad::ErrorStatus es = tevReadEmbeddedPresence(filer, present);
    if (es != Zkad::eOk) return es;
    if (!present) {
        out.reset();
        return Zkad::eOk;
    }
    std::unique_ptr<T> read = make();
    es = tevReadEmbeddedFields(filer, *read);
    if (es != Zkad::eOk) return es;
    out = std::move(read);
    return Zkad::eOk;
}
