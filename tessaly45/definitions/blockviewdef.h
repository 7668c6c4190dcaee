#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class TevbMvPartConnector;
class ZkDbEntity;
struct ZkGePoint3d;
struct ZkGeVector3d;

// Appends the entities, in order, to the block of the id (a null drawing means the working
// drawing); each appended entity stays open for the caller. The first one the block refuses is
// deleted and its error reported and answered; the ones after it are not appended and stay the
// caller's. The open's status when the block does not open for write (16 for a null id). The
// block is closed on every path.
Zkad::ErrorStatus tevbAppendEntitiesToBlock(std::vector<ZkDbEntity*> entities,
                                            const ZkDbObjectId* blockId, ZkDbDatabase* db);

// A new part connector (the caller owns it) at the position, along the direction, turned by the
// rotation, with the profile definition of that name in the drawing's profile definitions
// (none for an empty name). 3 when a name is given and the dictionary is not usable or lacks
// it.
Zkad::ErrorStatus tevbCreateMvPartConnector(std::unique_ptr<TevbMvPartConnector>& out,
                                            const ZkGePoint3d& position,
                                            const ZkGeVector3d& direction,
                                            const std::string& profileName, double rotation,
                                            ZkDbDatabase* db);

// A part style of the class named className (a kind of part definition), added under name to the
// dictionary dictionaryName of the drawing with the drawing's object defaults, holding the
// connectors and then the view definitions given (null entries are passed over). Answers 3 when
// the class is not registered or the dictionary cannot be had, 23 when the name is taken, and 3
// when both lists hold nothing: all checked before anything is made, so a refused call leaves
// the dictionary as it was. 3 also when the dictionary refuses the style (which is deleted). On
// 0 the style owns every record given; otherwise they stay the caller's.
Zkad::ErrorStatus tevbCreatePartStyleOfClass(const char* className, const char* dictionaryName,
                                             const std::string& name,
                                             const std::vector<TevbMvPartViewDef*>& views,
                                             const std::vector<TevbMvPartConnector*>& connectors,
                                             ZkDbDatabase* db);
// The multi-view part style ("TevbDbMvPartStyle" in "TEVB_MVPART_STYLES") and the schematic
// symbol style ("TevbDbSchematicSymbolStyle" in "TEVB_SCHEMATICSYMBOL_STYLES").
Zkad::ErrorStatus tevbCreateMvPartStyle(const std::string& name,
                                        const std::vector<TevbMvPartViewDef*>& views,
                                        const std::vector<TevbMvPartConnector*>& connectors,
                                        ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateSchematicSymbolStyle(
    const std::string& name, const std::vector<TevbMvPartViewDef*>& views,
    const std::vector<TevbMvPartConnector*>& connectors, ZkDbDatabase* db);

class TevbMvPartAnnotationBlock;

// The annotation blocks a part takes from its definition (a null drawing means the working
// drawing): one record per annotation view definition with a block, appended to out (the caller
// owns them). Each view definition's scale M is the drawing's annotation scale over its
// reference scale (a reference of 0 counts as 1) when it scales by annotation scale, times its
// own scale when it has one. A block whose base point lies off the origin is placed at -M·base;
// a block based at the origin is centred first: its base point moves to the centre of its
// entities' extents under M (Z 0) taken back through M, its entities move along with it, and
// the record sits at that centre. Records are shown, scale with the part and follow the
// annotation scale; they take the view definition's annotation-scale and text flags and its
// reference scale. 16 for a null id; 3 when the id does not open as a part definition.
Zkad::ErrorStatus
tevbMakeAnnotationBlocks(const ZkDbObjectId* definitionId, ZkDbDatabase* db,
                         std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>>& out);
