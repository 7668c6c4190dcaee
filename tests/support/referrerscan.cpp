/*
 * Answers which objects refer to a target by filing every other candidate object into a memory
 * stream and reading that stream back item by item until an id equals the target.
 * scanReferringObjects does the filing and hands each stream to streamNames, which peeks at the
 * type of the next item and lets readItem consume it. The expect functions run this scan beside
 * zkdbFindReferringObjects, for one drawing or for a folder of them. Results are compared as
 * vectors, so both sides must agree on order as well as content.
 */
#include "support/referrerscan.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/object.h"
#include "zk/db/referrers.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the next item, whatever its kind, into id when it is an id; false on a bad stream.
bool readItem(ZkDbDwgFiler& filer, ZkDb::DwgItemType type, ZkDbObjectId& id) {
    // Ownership and pointer ids, hard or soft, all land in id and so count alike as references.
    // Other values go into a local and are dropped: reading them is how the filer is moved on to
    // the next item.
    switch (type) {
    case ZkDb::kDwgHardOwnershipId:
        return filer.readHardOwnershipId(&id) == Zkad::eOk;
    case ZkDb::kDwgSoftOwnershipId:
        return filer.readSoftOwnershipId(&id) == Zkad::eOk;
    case ZkDb::kDwgHardPointerId:
        return filer.readHardPointerId(&id) == Zkad::eOk;
    case ZkDb::kDwgSoftPointerId:
        return filer.readSoftPointerId(&id) == Zkad::eOk;
    case ZkDb::kDwgInt8: {
        int8_t v;
        return filer.readInt8(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgInt16: {
        int16_t v;
        return filer.readInt16(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgInt32: {
        int32_t v;
        return filer.readInt32(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgUInt16: {
        uint16_t v;
        return filer.readUInt16(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgUInt32: {
        uint32_t v;
        return filer.readUInt32(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgBool: {
        bool v;
        return filer.readBool(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgBoolean: {
        bool v;
        return filer.readBoolean(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgDouble: {
        double v;
        return filer.readDouble(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgString: {
        std::string v;
        return filer.readString(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgPoint2d: {
        ZkGePoint2d v;
        return filer.readPoint2d(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgPoint3d: {
        ZkGePoint3d v;
        return filer.readPoint3d(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgVector2d: {
        ZkGeVector2d v;
        return filer.readVector2d(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgVector3d: {
        ZkGeVector3d v;
        return filer.readVector3d(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgScale3d: {
        ZkGeScale3d v;
        return filer.readScale3d(&v) == Zkad::eOk;
    }
    case ZkDb::kDwgBytes: {
        std::vector<uint8_t> v;
        return filer.readBytes(&v) == Zkad::eOk;
    }
    }
    // An item type without a case cannot be stepped over, so the rest of the stream is given up.
    return false;
}

// Whether the filed stream names target among its ids.
bool streamNames(ZkDbDwgFiler& filer, const ZkDbObjectId& target) {
    // A stream that breaks off part way answers false, just as one without the target does; a
    // match found before the break has already returned true.
    while (!filer.atEnd()) {
        ZkDb::DwgItemType type;
        if (!filer.peekItemType(&type)) return false;
        // Declared afresh for each item, so that after a number or a string it is null and an
        // earlier id is not tested again.
        ZkDbObjectId id;
        if (!readItem(filer, type, id)) return false;
        if (!id.isNull() && id == target) return true;
    }
    return false;
}

} // namespace

Zkad::ErrorStatus scanReferringObjects(const ZkDbObjectId& target, std::vector<ZkDbObjectId>& out,
                                       std::vector<int>* marks, bool includeErased) {
    if (target.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* db = target.database();
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectId owner;
    if (const ZkDbObject* obj = db->objectAt(target.handle())) owner = obj->ownerId();
    ZkDbDwgFiler filer(ZkDb::kPurgeFiler, db);
    for (const ZkDbObjectId& id : db->objectIds()) {
        // The owner is skipped before its stream is looked at, so a further pointer from the owner
        // to the target is not reported either.
        if (id == target || id == owner) continue;
        if (id.isErased() && !includeErased) continue;
        ZkDbObject* obj = nullptr;
        Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead, includeErased);
        // Remembers whether this loop did the opening, so that an object a caller holds open for
        // write is not closed under it.
        bool opened = es == Zkad::eOk;
        // Open for write by a caller: its state as it stands is what refers.
        if (es == Zkad::eWasOpenedForWrite) obj = db->objectAt(id.handle());
        if (!obj) continue;
        // One filer serves all objects; without the clear, ids filed by an earlier object would be
        // credited to this one.
        filer.clear();
        Zkad::ErrorStatus filed = obj->dwgOutFields(&filer);
        // Closed before the filing status is tested, so that a failed filing does not leave the
        // object open.
        if (opened) obj->close();
        if (filed != Zkad::eOk) continue;
        ZkDbDwgFiler reader(ZkDb::kPurgeFiler, db);
        if (reader.setBytes(filer.bytes()) != Zkad::eOk) continue;
        if (!streamNames(reader, target)) continue;
        out.push_back(id);
        if (marks) marks->push_back(id.isErased() ? 1 : 0);
    }
    return Zkad::eOk;
}

void expectReferrersAsScanned(ZkDbDatabase& db, const std::string& where) {
    for (const ZkDbObjectId& id : db.objectIds()) {
        for (bool includeErased : {false, true}) {
            std::vector<ZkDbObjectId> indexed, scanned;
            ASSERT_EQ(zkdbFindReferringObjects(id, indexed, includeErased), Zkad::eOk);
            ASSERT_EQ(scanReferringObjects(id, scanned, nullptr, includeErased), Zkad::eOk);
            EXPECT_EQ(indexed, scanned) << where << ": referrers of " << id.asString()
                                        << (includeErased ? " with erased ones" : "");
        }
        std::vector<ZkDbObjectId> indexed, scanned;
        std::vector<int> indexedMarks, scannedMarks;
        // This form takes no includeErased flag and reports erased referrers with a mark, so the
        // scan beside it runs with true.
        ASSERT_EQ(zkdbFindReferringObjects(id, indexed, indexedMarks), Zkad::eOk);
        ASSERT_EQ(scanReferringObjects(id, scanned, &scannedMarks, true), Zkad::eOk);
        EXPECT_EQ(indexed, scanned) << where << ": marked referrers of " << id.asString();
        EXPECT_EQ(indexedMarks, scannedMarks) << where << ": marks of " << id.asString();
    }
}

// The extension test is case-sensitive, so a file ending in .VDW is passed over. A folder without
// drawings gives 0, which lets the caller notice that nothing was compared.
int expectReferrersAsScannedInFolder(const std::string& folder) {
    int opened = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".vdw" && ext != ".vdwg") continue;
        std::unique_ptr<ZkDbDatabase> db;
        // A drawing that does not open is no failure here; it is just left out of the count.
        if (zkdbOpenDrawingFile(entry.path().string(), db) != Zkad::eOk) continue;
        ++opened;
        expectReferrersAsScanned(*db, entry.path().filename().string());
    }
    return opened;
}
