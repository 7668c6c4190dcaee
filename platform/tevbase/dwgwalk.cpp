/*
 * Carries out the list and range-checked items of a level's DWG walk. Text lists are filed here
 * item by item, while id, integer and double lists pass on to the collection functions with the
 * stream's own filer. A refused value is marked on the filer, so the level fails even if its walk
 * ignores the answer.
 */
#include "tevbase/dwgwalk.h"

#include "tevbase/collection.h"

Zkad::ErrorStatus TevDwgReader::list(std::vector<std::string>& entries) {
    entries.clear();
    int16_t n = 0;
    f_->readInt16(&n);
    // The status is tested before each entry, so a failed count read ends the loop at once.
    for (int i = 0; i < n && f_->filerStatus() == Zkad::eOk; ++i) {
        std::string entry;
        if (f_->readString(&entry) != Zkad::eOk) break;
        entries.push_back(entry);
    }
    return f_->filerStatus();
}

// Both ends are allowed: -1 and 1048576 pass, -2 and 1048577 do not.
bool tevFiledIndexInRange(int64_t index) {
    return index >= -1 && index <= kTevMaxFiledIndex;
}

Zkad::ErrorStatus TevDwgReader::refuse() {
    f_->setFilerStatus(Zkad::eFilerError);
    return Zkad::eFilerError;
}

Zkad::ErrorStatus tevDwgInCount(ZkDbDwgFiler* filer, int32_t& n) {
    Zkad::ErrorStatus es = filer->readInt32(&n);
    if (es != Zkad::eOk) return es;
    // On refusal n already holds the bad count, so callers must check the status before using it.
    if (n >= 0 && n <= kTevMaxFiledCount) return Zkad::eOk;
    filer->setFilerStatus(Zkad::eFilerError);
    return Zkad::eFilerError;
}

Zkad::ErrorStatus TevDwgReader::count(int32_t& n) {
    return tevDwgInCount(f_, n);
}

Zkad::ErrorStatus TevDwgReader::idList(std::vector<ZkDbObjectId>& ids, TevIdKind kind) {
    return tevDwgInIdList(f_, ids, kind);
}

Zkad::ErrorStatus TevDwgWriter::list(const std::vector<std::string>& entries) {
    f_->writeInt16(static_cast<int16_t>(entries.size()));
    for (const std::string& e : entries)
        f_->writeString(e);
    return f_->filerStatus();
}

Zkad::ErrorStatus TevDwgWriter::idList(const std::vector<ZkDbObjectId>& ids, TevIdKind kind) {
    return tevDwgOutIdList(f_, ids, kind);
}

Zkad::ErrorStatus TevDwgReader::int32List(std::vector<int32_t>& values) {
    return tevDwgInInt32List(f_, values);
}

Zkad::ErrorStatus TevDwgWriter::int32List(const std::vector<int32_t>& values) {
    return tevDwgOutInt32List(f_, values);
}

Zkad::ErrorStatus TevDwgReader::doubleList(std::vector<double>& values) {
    return tevDwgInDoubleList(f_, values);
}

Zkad::ErrorStatus TevDwgWriter::doubleList(const std::vector<double>& values) {
    return tevDwgOutDoubleList(f_, values);
}
