#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>

class TevbMvPartViewDef;
class ZkDbDatabase;

// View definitions for a block of the drawing (a null drawing means the working drawing). Each
// answers 3 when the drawing has no block table or the block is not one of its blocks, or when
// the record cannot be made; on 0 the caller owns the new record. The record names the block and
// has the view index's direction bit set; then:
// - tevbCreateBlockViewDef: the name, the representation name and the shape kind are set, and
//   scaling by annotation scale and by its own scale are off;
// - tevbCreateBlockViewDefForRep: the representation name is set;
// - tevbCreateBlockViewDefAllReps: it applies to every representation.
Zkad::ErrorStatus tevbCreateBlockViewDef(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                         int32_t viewIndex, const std::string& name,
                                         const std::string& repName, int32_t kind,
                                         ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateBlockViewDefForRep(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                               int32_t viewIndex, const std::string& repName,
                                               ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateBlockViewDefAllReps(TevbMvPartViewDef*& out,
                                                const ZkDbObjectId& blockId, int32_t viewIndex,
                                                ZkDbDatabase* db);
