#pragma once

#include "tevbase/impobj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZkDbDwgFiler;
class ZkDbDxfFiler;
struct ZkDbDxfItem;

// A named, ordered collection of embedded records, owned by the collection. The records may be
// of any filed class: each is filed with its class name, so a read makes each one of its own
// class. The records belong to the database object of the collection's owner: every access
// that hands one out (and every add) points it at that object, so its setters mark the right
// object modified even when the owner was attached to its object after the record was added.
//
// DWG: Int32 count, then per record its class name (string) and its fields.
// DXF: 102 "{<name>" starts the collection; per record 102 with its class name, then its
// groups; 102 "}" ends it.
class TevNamedCollection {
public:
    explicit TevNamedCollection(std::string name);
    ~TevNamedCollection();
    TevNamedCollection(const TevNamedCollection&) = delete;
    TevNamedCollection& operator=(const TevNamedCollection&) = delete;

    const std::string& name() const { return name_; }
    TevImpObj* owner() const { return owner_; }
    void setOwner(TevImpObj* owner) { owner_ = owner; }

    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // Null outside 0 ... count - 1.
    TevImpObj* at(int32_t index);
    const TevImpObj* at(int32_t index) const;
    // Takes ownership. 15 for null.
    Zkad::ErrorStatus append(TevImpObj* record);
    // Takes ownership; index 0 ... count. 15 for null, 24 for another index (the record stays
    // the caller's).
    Zkad::ErrorStatus insertAt(int32_t index, TevImpObj* record);
    // Deletes the record at index; 24 outside the list.
    Zkad::ErrorStatus removeAt(int32_t index);
    // Hands the record at index to the caller; null outside the list.
    TevImpObj* detachAt(int32_t index);
    Zkad::ErrorStatus removeAll();

    // Replaces the records by copies of other's. 3 when a record's class cannot make a copy
    // (the records copied so far stay).
    Zkad::ErrorStatus copyFrom(const TevNamedCollection& other);

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;
    // Reads the collection from its start item on, replacing the records. 51 when the start
    // item is missing or the items between it and the end are not records; a record's own
    // failure is returned as it is.
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const;
    // Whether item is the start of this collection in DXF.
    bool isStartItem(const ZkDbDxfItem& item) const;

    // Each record in order, every one of them; the first failure is returned.
    Zkad::ErrorStatus audit(TevAuditInfo* info);
    Zkad::ErrorStatus validate(bool deep) const;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data);
    void collectReferences(TevReferenceCollector& ids) const;

private:
    void adopt(TevImpObj* record) const;

    std::string name_;
    TevImpObj* owner_ = nullptr;
    std::vector<std::unique_ptr<TevImpObj>> items_;
};

// Points an embedded record at the database object its container belongs to.
void tevAdoptEmbedded(const TevImpObj* container, TevImpObj* record);

// An embedded object filed in place: its class version word (45), then its fields. Reading
// refuses a newer version with 301 and drops the legacy Boolean of versions 20 to 29.
Zkad::ErrorStatus tevDwgOutEmbedded(ZkDbDwgFiler* filer, const TevImpObj& record);
Zkad::ErrorStatus tevDwgInEmbedded(ZkDbDwgFiler* filer, TevImpObj& record);

// Lists of 32-bit integers and of object ids: an Int32 count, then the entries. A negative
// count read is a filer error. Ids are filed as the kind given.
enum class TevIdKind { HardPointer, SoftPointer, HardOwnership, SoftOwnership };
Zkad::ErrorStatus tevDwgOutInt32List(ZkDbDwgFiler* filer, const std::vector<int32_t>& values);
Zkad::ErrorStatus tevDwgInInt32List(ZkDbDwgFiler* filer, std::vector<int32_t>& values);
Zkad::ErrorStatus tevDwgOutIdList(ZkDbDwgFiler* filer, const std::vector<ZkDbObjectId>& ids,
                                  TevIdKind kind);
Zkad::ErrorStatus tevDwgInIdList(ZkDbDwgFiler* filer, std::vector<ZkDbObjectId>& ids,
                                 TevIdKind kind);

// A list of doubles: an Int32 count, then the entries. Reading appends the entries one by one
// as they are read, so a stored count sizes nothing: a count larger than the stream ends at
// the filer's first failure, and a negative count is a filer error. The list read replaces
// values only when the whole list was read.
Zkad::ErrorStatus tevDwgOutDoubleList(ZkDbDwgFiler* filer, const std::vector<double>& values);
Zkad::ErrorStatus tevDwgInDoubleList(ZkDbDwgFiler* filer, std::vector<double>& values);
