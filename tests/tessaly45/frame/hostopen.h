#pragma once

#include "tessaly45/frame/entry.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A drawing file opened as the host opens it: the file notices, then the drawing becomes the
// working drawing and the module hears so. toRead: as for a command that only reads it.
inline std::unique_ptr<ZkDbDatabase> openAsTheHost(const std::string& file, bool toRead) {
    std::unique_ptr<ZkDbDatabase> opened;
    EXPECT_EQ(zkdbOpenDrawingFile(file, opened), Zkad::eOk);
    if (!opened) return opened;
    ZkDbDatabase* raw = opened.get();
    raw->setOpenedToRead(toRead);
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, file); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    zkdbSetWorkingDatabase(raw);
    zkrxEntryPoint(ZkRx::kLoadDwgMsg, raw);
    return opened;
}
