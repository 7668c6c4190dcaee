#pragma once

// The DXF levels of an object a DXF file does not hold (members, their styles, their geometry):
// a DXF file filer is refused before any level reads or writes; any other DXF filer (a copy, an
// undo record) files the level as tevbase/dxflevel.h does. Included by source files only.
//
//   reading a file: only the level's subclass marker and version group are checked
//            (tevDxfInBegin), so that the filer carries the standard error, and that answer
//            is the level's: no base level and no body is read;
//   writing a file: nothing at all is written, eNotImplementedYet.

#include "tevbase/dxflevel.h"
#include "zk/errorstatus.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>
#include <utility>

// Whether filer reads or writes a DXF file.
inline bool tevbIsDxfFile(const ZkDbDxfFiler* filer) {
    return filer->filerType() == ZkDb::kFileFiler;
}

// The level's subclass marker checked for a refused DXF file read.
inline Zkad::ErrorStatus tevbDxfFileRefused(ZkDbDxfFiler* filer, const ZkRxClass* cls) {
    int16_t version = 0;
    return tevDxfInBegin(filer, cls, &version);
}

template <class Base, class Obj, class Body>
Zkad::ErrorStatus tevbDxfInLevelUnlessFile(Obj* obj, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                           Body&& body) {
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, cls);
    return tevDxfInLevel<Base>(obj, cls, filer, std::forward<Body>(body));
}

template <class Base, class Obj, class Group>
Zkad::ErrorStatus tevbDxfInGroupsUnlessFile(Obj* obj, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                            Group&& group) {
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, cls);
    return tevDxfInGroups<Base>(obj, cls, filer, std::forward<Group>(group));
}

template <class Base, class Obj, class Body>
Zkad::ErrorStatus tevbDxfOutLevelUnlessFile(const Obj* obj, const ZkRxClass* cls,
                                            ZkDbDxfFiler* filer, Body&& body) {
    if (tevbIsDxfFile(filer)) return Zkad::eNotImplementedYet;
    return tevDxfOutLevel<Base>(obj, cls, filer, std::forward<Body>(body));
}
