#pragma once

// The prologue every DXF level of a class chain repeats, in one call for each direction.
//
//   reading: Base's level, then the level's subclass marker and optional version group 170
//            (tevDxfInBegin; a newer version answers 301), the version kept on the object, then
//            body(version) reads the level's groups and answers the level;
//   writing: Base's level, then the subclass marker and version group (tevDxfOutBegin), then
//            body() writes the level's groups and answers the level.
// A failing step ends the level with its status and the body is not run. Each level keeps its
// own groups in its body; only the prologue is shared.
//
// A DXF file filer is refused before Base's level runs, so that nothing of the object is read
// or written through it: reading answers 52 (also set on the filer, tevDxfInBegin), writing
// answers 1 and leaves the filer empty.
//
//   Zkad::ErrorStatus TevbRlRule::dxfOutFields(ZkDbDxfFiler* filer) const {
//       return tevDxfOutLevel<TevImpObj>(this, TevbRlRule::desc(), filer, [&] {
//           filer->writeInt32(90, mode_);
//           return filer->filerStatus();
//       });
//   }

#include "tevbase/filing.h"
#include "zk/errorstatus.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>

// A level whose own current version is a later one than 45 gives it as current.
template <class Base, class Obj, class Body>
Zkad::ErrorStatus tevDxfInLevel(Obj* obj, const ZkRxClass* cls, ZkDbDxfFiler* filer, Body&& body,
                                int16_t current = kTevCurrentVersion) {
    int16_t version = 0;
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfInBegin(filer, cls, &version, current);
    Zkad::ErrorStatus es = obj->Base::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, cls, &version, current);
    if (es != Zkad::eOk) return es;
    obj->setObjectVersion(version);
    return body(version);
}

// A level whose body reads only its own groups: group(item) takes each following group until one
// answers other than eOk (eEndOfObject for a group that is not the level's), as
// zkdbReadDxfGroups reads them.
template <class Base, class Obj, class Group>
Zkad::ErrorStatus tevDxfInGroups(Obj* obj, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                 Group&& group) {
    return tevDxfInLevel<Base>(obj, cls, filer, [&](int16_t) -> Zkad::ErrorStatus {
        return zkdbReadDxfGroups(filer, group);
    });
}

template <class Base, class Obj, class Body>
Zkad::ErrorStatus tevDxfOutLevel(const Obj* obj, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                 Body&& body, int16_t current = kTevCurrentVersion) {
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfOutBegin(filer, cls, current);
    Zkad::ErrorStatus es = obj->Base::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfOutBegin(filer, cls, current);
    if (es != Zkad::eOk) return es;
    return body();
}
