#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// The referrers of target found the slow way, as the runtime found them before it kept a
// reference index: every object of the drawing is filed through a purge filer and its stream
// read back for target's id. The target and its owner are left out, erased objects unless asked,
// and an object that does not open for read (the one an undo restores) is passed over; an
// object open for write is read as it stands. Appends in handle order; marks, when given, gets
// 1 for an erased referrer and 0 for a live one. The oracle the index is tested against.
Zkad::ErrorStatus scanReferringObjects(const ZkDbObjectId& target, std::vector<ZkDbObjectId>& out,
                                       std::vector<int>* marks, bool includeErased);

// Expects zkdbFindReferringObjects to answer as the scan does for every object of db, in all
// three forms (live referrers, erased ones too, and with marks). where names the step.
void expectReferrersAsScanned(ZkDbDatabase& db, const std::string& where);

// The same for every drawing file (.vdw, .vdwg) under folder that opens; answers how many
// opened.
int expectReferrersAsScannedInFolder(const std::string& folder);
