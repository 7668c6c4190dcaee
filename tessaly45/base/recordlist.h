#pragma once

// The edits of the records an implementation object keeps in one of its named collections,
// written once. Every edit tells the owner first: when it is not open for write the edit answers
// eWasNotOpen and changes nothing. A null record is refused with 15 before the owner is told. An
// index outside the list is the collection's answer (24), given after the owner was told. The
// collection takes a record it accepts.
//
// A class answers each edit of its list in one line:
//
//   Zkad::ErrorStatus TevbImpThing::addPart(TevbPart* part) {
//       return tevbAddRecord(*this, parts_, part);
//   }

#include "zk/errorstatus.h"

#include <cstdint>

class TevImpObj;
class TevNamedCollection;

Zkad::ErrorStatus tevbAddRecord(TevImpObj& owner, TevNamedCollection& records, TevImpObj* record);
Zkad::ErrorStatus tevbInsertRecord(TevImpObj& owner, TevNamedCollection& records, int32_t index,
                                   TevImpObj* record);
Zkad::ErrorStatus tevbRemoveRecord(TevImpObj& owner, TevNamedCollection& records, int32_t index);
// Every record, the last first; the owner is told even when there is none.
Zkad::ErrorStatus tevbRemoveAllRecords(TevImpObj& owner, TevNamedCollection& records);
