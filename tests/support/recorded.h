#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class ZkDbDatabase;

// Drawings written by earlier builds of the modules, kept in tests/data together with a listing
// of what each object filed when the drawing was saved. A listing line is
//
//   handle class owner erased copy-bytes file-bytes
//
// with the handles in hex, erased 0 or 1, and each byte stream in hex ("-" for none): the DWG
// items the object wrote through a copy filer and through a file filer (the file filer's bytes
// are what the drawing file holds for the object).
struct RecordedObject {
    uint64_t handle = 0;
    std::string className;
    uint64_t owner = 0;
    bool erased = false;
    std::vector<uint8_t> copyBytes;
    std::vector<uint8_t> fileBytes;
};

// The listing at path; a test failure (and what was read so far) when it does not read.
std::vector<RecordedObject> readRecordedObjects(const std::string& path);

// Checks that db holds exactly the recorded objects: each handle names an object of the
// recorded class, owner and erased state that files the recorded bytes through both filers.
// Drawings recorded before every drawing held the standard text style hold one more object: the
// style the open gave them.
void expectRecordedObjects(ZkDbDatabase& db, const std::vector<RecordedObject>& recorded);

// A listing of objects no drawing holds (path curves and the like): "label class copy-bytes
// file-bytes" per line; the label is dropped and the handle is the line's position.
std::vector<RecordedObject> readRecordedLooseObjects(const std::string& path);
