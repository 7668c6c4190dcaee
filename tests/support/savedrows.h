#pragma once

#include <gtest/gtest.h>

#include <string>

class ZkDbDatabase;

// Passes when the drawing file at path holds exactly one row per object of db, in handle order,
// each with the object's class (a proxy's stored class), owner, erased mark and the data the
// object files now through a file filer (a proxy's data as it was read): what a save must have
// written of a drawing nobody changed since. Otherwise names the rows that differ. The
// objects are not opened: nothing about them changes by being looked at.
::testing::AssertionResult fileRowsAreWhatTheObjectsFileNow(const std::string& path,
                                                            const ZkDbDatabase& db);
