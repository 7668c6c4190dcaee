#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

class ZkDbDatabase;

// The text a label shows when nothing it is asked to show has a text.
constexpr const char* kTevDefaultLabelText = "???";
// The name of the text style every drawing is expected to have.
constexpr const char* kTevStandardTextStyleName = "Standard";

// The drawing's text style of the standard name; eKeyNotFound when it has none,
// eNullObjectPointer for a null drawing.
Zkad::ErrorStatus tevFindStandardTextStyle(const ZkDbDatabase* db, ZkDbObjectId& id);
