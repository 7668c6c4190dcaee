/*
 * Reads text listings of objects, one object per line with its filer bytes in hex, and checks a
 * database against them. Both public readers share one parser and differ only in the columns they
 * expect. The handles read from the full form are what the check uses to find each object, whose
 * class, owner, erased state and filed bytes it then compares.
 */
#include "support/recorded.h"

#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// A lone "-" stands for no bytes, and "0aff" gives 10 and 255. After a failure, out may still hold
// the pairs read before the bad one.
bool fromHex(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text == "-") return true;
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return false;
        out.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// Hex without a prefix. The used count refuses trailing characters: "1Fz" stops after 2 of 3. Text
// with no digits, or a value too large, makes stoull throw, which answers false here.
bool handleFrom(const std::string& text, uint64_t& out) {
    try {
        size_t used = 0;
        out = std::stoull(text, &used, 16);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

std::vector<RecordedObject> readListing(const std::string& path, bool loose) {
    std::vector<RecordedObject> out;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return out;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream fields(line);
        RecordedObject r;
        std::string handle, owner, copy, file;
        int erased = 0;
        bool ok = true;
        if (loose) {
            std::string label;
            ok = static_cast<bool>(fields >> label >> r.className >> copy >> file);
            // The index among the lines accepted so far, so a refused line leaves no gap.
            r.handle = out.size();
        } else {
            ok = static_cast<bool>(fields >> handle >> r.className >> owner >> erased >> copy >>
                                   file) &&
                 handleFrom(handle, r.handle) && handleFrom(owner, r.owner) &&
                 (erased == 0 || erased == 1);
        }
        ok = ok && fromHex(copy, r.copyBytes) && fromHex(file, r.fileBytes);
        if (!ok) {
            // A bad line fails the test but reading goes on, so one run reports every bad line.
            ADD_FAILURE() << path << ":" << number << " does not read";
            continue;
        }
        r.erased = erased == 1;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace

std::vector<RecordedObject> readRecordedObjects(const std::string& path) {
    return readListing(path, false);
}

std::vector<RecordedObject> readRecordedLooseObjects(const std::string& path) {
    return readListing(path, true);
}

void expectRecordedObjects(ZkDbDatabase& db, const std::vector<RecordedObject>& recorded) {
    ZkDbObjectId standard;
    ASSERT_EQ(zkdbFindTextStyle(&db, kZkDbStandardTextStyleName, standard), Zkad::eOk);
    // The listing may leave out the standard text style, which the database must have: 12 recorded
    // objects without it mean 13 in the database.
    const bool recordedStandard =
        std::any_of(recorded.begin(), recorded.end(),
                    [&](const RecordedObject& r) { return r.handle == standard.handle(); });
    EXPECT_EQ(db.numObjects(), recorded.size() + (recordedStandard ? 0 : 1));
    for (const RecordedObject& r : recorded) {
        SCOPED_TRACE(r.className + " " + ZkDbObjectId(&db, r.handle).asString());
        ZkDbObjectPointer<ZkDbObject> obj(db.getObjectId(r.handle), ZkDb::kForRead, true);
        // Ends the whole check, so the objects after this one go uncompared.
        ASSERT_TRUE(obj) << obj.openStatus();
        EXPECT_EQ(obj->isA()->name(), r.className);
        EXPECT_EQ(obj->ownerId().handle(), r.owner);
        EXPECT_EQ(obj->isErased(), r.erased);
        EXPECT_TRUE(sameDwgBytes(r.copyBytes, dwgBytes(*obj.object(), ZkDb::kCopyFiler)))
            << "copy filer";
        EXPECT_TRUE(sameDwgBytes(r.fileBytes, dwgBytes(*obj.object(), ZkDb::kFileFiler)))
            << "file filer";
    }
}
