#include "tevbase/classtable.h"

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
