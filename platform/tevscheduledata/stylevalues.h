#pragma once

#include "tevscheduledata/value.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

class ZkDbObject;

// The library's own answers about a style, which queries fall back on or hand on. What each
// shows:
//   style name: the style's key in the dictionary that owns it (empty when no dictionary owns
//     it under a key);
//   value A: the name of the style's runtime class;
//   value B: the style's handle as hexadecimal text;
//   value C: the key of the dictionary that owns the style in its own owner (the collection the
//     style belongs to; empty when there is none).
// The by-id forms open the style for read and close it again; a null id answers 16 and the
// open's status is answered when it fails. The value is set only on status 0.
Zkad::ErrorStatus tevScheduleStyleName(const ZkDbObjectId& styleId, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleName(const ZkDbObject* style, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueA(const ZkDbObjectId& styleId, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueA(const ZkDbObject* style, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueB(const ZkDbObjectId& styleId, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueB(const ZkDbObject* style, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueC(const ZkDbObjectId& styleId, TevScheduleValue& value);
Zkad::ErrorStatus tevScheduleStyleValueC(const ZkDbObject* style, TevScheduleValue& value);
