#pragma once

// Whether an id names an object of a class, asked by opening it for read and closing it again.

#include "zk/db/object.h"
#include "zk/db/objectid.h"

// Whether id opens for read as an object of class T (ZkDbObject: as any object); an erased
// object only with openErased. The object is closed again at once.
template <class T> bool tevbOpensAs(const ZkDbObjectId& id, bool openErased = false) {
    T* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead, openErased) != Zkad::eOk) return false;
    obj->close();
    return true;
}
