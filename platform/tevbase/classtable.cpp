/*
 * Turns the rows of a module's class list into records and module globals, first row to last, and
 * takes them down last to first, so a row can count on the rows before it for its whole life.
 * Building the table only enters records in the base library's list; tevCreateModuleClasses
 * creates the runtime classes from them. The persistent-id functions find classes by name, so they
 * need those classes to be in the class dictionary at the time.
 */
#include "tevbase/classtable.h"

#include "tevbase/registries.h"
#include "zk/rx/dictionary.h"

struct TevClassTable::Entry {
    TevClassRecord* record = nullptr;
    void (*undo)() = nullptr;
};

TevClassTable::TevClassTable(const TevClassTableRow* rows, size_t count, void* const* moduleHandle,
                             const char* appName)
    : entries_(new Entry[count]) {
    for (size_t i = 0; i < count; ++i) {
        const TevClassTableRow& row = rows[i];
        Entry& entry = entries_[i];
        if (row.construct) {
            row.construct();
            entry.undo = row.undo;
        } else {
            // The rows are const, so the module's handle address and application name go into a
            // copy.
            TevClassRecordInfo info = row.record;
            info.moduleHandle = moduleHandle;
            if (info.listing.kind == TevClassKind::Persistent) info.listing.appName = appName;
            entry.record = new TevClassRecord(info);
        }
        count_ = i + 1;
    }
}

TevClassTable::~TevClassTable() {
    while (count_ > 0) {
        Entry& entry = entries_[--count_];
        delete entry.record;
        if (entry.undo) entry.undo();
    }
    delete[] entries_;
}

size_t TevClassTable::recordCount() const {
    size_t records = 0;
    for (size_t i = 0; i < count_; ++i)
        if (entries_[i].record) ++records;
    return records;
}

namespace {

ZkRxClass* listedClass(const char* name) {
    ZkRxObject* entry = zkrxClassDictionary()->at(name);
    // The dictionary hands out plain objects; the kind is checked before the downcast.
    return entry && entry->isKindOf(ZkRxClass::desc()) ? static_cast<ZkRxClass*>(entry) : nullptr;
}

} // namespace

void tevRegisterPersistentIds(const char* const* names, size_t count, int firstId) {
    for (size_t i = 0; i < count; ++i)
        if (ZkRxClass* cls = listedClass(names[i]))
            tevRegisterPersistentId(cls, firstId + static_cast<int>(i));
}

// Must run before the table is destroyed: once a record has deleted its class, the name finds
// nothing to unregister.
void tevUnregisterPersistentIds(const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (ZkRxClass* cls = listedClass(names[i])) tevUnregisterPersistentId(cls);
}
