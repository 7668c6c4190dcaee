// The drawing-file open path as vellumhost takes it: the input is written to a temporary file,
// opened through the host with every module loaded (the host's file-opened notices and the
// modules' drawing-loaded message included), listed object by object as `vellumhost info`
// lists it, saved, and closed. The oracle: what opened must reopen. A save may refuse a drawing
// it cannot store, but a save that answers success must give a file that opens again, with as
// many objects as the drawing that was saved. Each input ends with a new drawing made and
// closed, so that what a closed drawing leaves behind shows within the input that left it.

#include "fuzzsupport.h"

#include "host/host.h"
#include "tevbase/dbobject.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Lists every object as `vellumhost info` does: open for read (erased ones too), the class name
// (the original class of a proxy), the listing of the base library's objects.
size_t listDrawing(ZkDbDatabase& db) {
    size_t lines = 0;
    for (const ZkDbObjectId& id : db.objectIds()) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead, true) != Zkad::eOk) continue;
        std::string name;
        if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj))
            name = proxy->originalClassName();
        else if (obj->isA())
            name = obj->isA()->name();
        TevListWriter out;
        if (const TevDbObject* tev = TevDbObject::cast(obj)) tev->list(out);
        lines += out.lines().size() + (name.empty() ? 0 : 1);
        obj->close();
    }
    return lines;
}

void removeFiles(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VhHost& host = fuzzHost();
    const std::string in = fuzzTempPath("fuzz-drawing-in", ".vdw");
    const std::string out = fuzzTempPath("fuzz-drawing-out", ".vdw");
    removeFiles(in);
    removeFiles(out);
    if (!writeFile(in, data, size)) fuzzFail("writing the input to a temporary file");

    std::unique_ptr<ZkDbDatabase> db;
    if (host.openDrawing(in, db) == Zkad::eOk) {
        listDrawing(*db);
        const size_t objects = db->numObjects();
        if (host.saveDrawing(db.get(), out) == Zkad::eOk) {
            host.closeDrawing(db);
            std::unique_ptr<ZkDbDatabase> again;
            const Zkad::ErrorStatus es = host.openDrawing(out, again);
            if (es != Zkad::eOk) {
                std::fprintf(stderr, "fuzz: reopening the saved drawing: %s\n",
                             host.lastError().c_str());
                fuzzFail("a drawing that opened and saved must reopen");
            }
            listDrawing(*again);
            if (again->numObjects() != objects) {
                std::fprintf(stderr, "fuzz: %zu objects saved, %zu reopened\n", objects,
                             again->numObjects());
                fuzzFail("the reopened drawing holds the objects that were saved");
            }
            host.closeDrawing(again);
        }
        host.closeDrawing(db);
    }
    // The host goes on after a drawing closed: a new drawing made and closed must find nothing
    // of the ones before it.
    std::unique_ptr<ZkDbDatabase> fresh = host.newDrawing();
    host.closeDrawing(fresh);
    removeFiles(in);
    removeFiles(out);
    return 0;
}

// Seeds: a new drawing as the host makes it (the test data's saved drawings are copied in too).
int fuzzWriteSeeds(const std::string& dir) {
    VhHost& host = fuzzHost();
    int written = 0;
    const std::string path = fuzzTempPath("fuzz-drawing-seed", ".vdw");
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    removeFiles(path);
    if (host.saveDrawing(db.get(), path) == Zkad::eOk) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
        if (fuzzWriteSeed(dir, "new-drawing.vdw", bytes)) ++written;
    }
    host.closeDrawing(db);
    removeFiles(path);
    return written;
}
