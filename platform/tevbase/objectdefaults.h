#pragma once

#include "zk/errorstatus.h"

class ZkDbDatabase;
class ZkDbObject;

// The base library's object defaults given the drawing they are for.
//
// An implementation's setObjectDefaults is handed the database object that owns it; the defaults
// it looks up in a drawing (a default style, a default system definition) are that object's
// drawing's. A new object is in no drawing until it is added, yet the creators and commands give
// it its defaults first: these operations hand the drawing to the defaults for the length of the
// call.

// The implementation's object defaults (given object as the owner) for the drawing db, when the
// object is a base-library object (TevDbObject, TevDbEntity) that may be changed (new, or open
// for write); 0 with nothing done otherwise. While they run, tevDefaultsDatabase(object) answers
// db for an object in no drawing.
Zkad::ErrorStatus tevSetDefaultsIfWritable(ZkDbObject* object, ZkDbDatabase* db);

// The drawing the defaults of object work in: the drawing it is in; for an object in no drawing,
// the drawing its running tevSetDefaultsIfWritable was given; null otherwise.
ZkDbDatabase* tevDefaultsDatabase(const ZkDbObject* object);
