#pragma once

#include "zk/errorstatus.h"

class ZkDbObject;

// Notice kinds an object sends to the objects that refer to it.
constexpr int kTevNoticeChanged = 1;
constexpr int kTevNoticeErased = 2;

// Tells every object of the drawing that refers to object (zkdbFindReferringObjects) and is a
// base-library object about it: each is opened for write in turn, hears notifyRelated(object,
// kind, 0) and is closed. Referrers that do not open (open elsewhere, erased) are skipped. The
// status of the referrer query (16 null id, 124 no drawing); otherwise 0.
Zkad::ErrorStatus tevNotifyReferringObjects(ZkDbObject* object, int kind);
