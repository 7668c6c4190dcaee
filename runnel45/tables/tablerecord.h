#pragma once

#include "tevbase/impobj.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>

class ZkDbDwgFiler;
class ZkDbDxfFiler;
struct ZkDbDxfItem;

// The rows of the plumbing tables are records embedded in their table's collections and filed
// at their own class version 40: after the base object's fields, DWG an Int16 version (above
// 40: 301; 20 to 29: one legacy Boolean dropped) and the row's items; DXF group 100 with the
// class name, 170 with 40 (not for a bag filer) and the row's groups. Reading DXF takes the
// row's groups in any order until another one comes, which is pushed back.
constexpr int16_t kRunnelTableRowVersion = 40;

// A table row's numbers and code setters refuse what a 16-bit field cannot keep.
constexpr int64_t kRunnelLargestCode = 0xFFFF;

Zkad::ErrorStatus runnelRowDwgIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDwgFiler* filer,
                                 const std::function<void(ZkDbDwgFiler*)>& readItems);
Zkad::ErrorStatus runnelRowDwgOut(const TevImpObj* row, ZkDbDwgFiler* filer,
                                  const std::function<void(ZkDbDwgFiler*)>& writeItems);
// applyGroup answers 0 for a group it took and 41 for one that is not the row's.
Zkad::ErrorStatus runnelRowDxfIn(TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                 const std::function<Zkad::ErrorStatus(const ZkDbDxfItem&)>& applyGroup);
Zkad::ErrorStatus runnelRowDxfOut(const TevImpObj* row, const ZkRxClass* cls, ZkDbDxfFiler* filer,
                                  const std::function<void(ZkDbDxfFiler*)>& writeGroups);

class TevNamedCollection;

// A table's collections read from DXF: item by item, the item is offered to each collection in
// turn and the first that recognises it as its own start reads its groups; the first item none
// recognises is pushed back and ends the table. A read failure other than the end: 51.
Zkad::ErrorStatus runnelReadCollectionsDxf(ZkDbDxfFiler* filer, TevNamedCollection* const* collections,
                                           int count);
