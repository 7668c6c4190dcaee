#pragma once

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/definitions/dictrecord.h" // tevbStyleDisplayName
#include "zk/db/object.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

class TevListWriter;
class ZkDbDatabase;

// Names and texts of styles and definitions, lengths for display, and the newer-release test.
// A null drawing means the host's working drawing throughout.

// Name, display name and description of a dictionary record; 3 when the id is null or opens as
// no dictionary record.
Zkad::ErrorStatus tevbGetDictRecordNames(const ZkDbObjectId* id, std::string& name,
                                         std::string& displayName, std::string& description);
// Name, description, system group and layer key of a system definition; 3 when the id is null or
// opens as no system definition.
Zkad::ErrorStatus tevbGetSystemDefStrings(const ZkDbObjectId* id, std::string& name,
                                          std::string& description, std::string& systemGroup,
                                          std::string& layerKey);
// The layer key of a system definition: the open's status, else the key query's (22 for an
// empty key).
Zkad::ErrorStatus tevbGetSystemDefLayerKey(const ZkDbObjectId* id, std::string& layerKey);

// A length in the drawing's linear units (modes above 3 shown as fractional) and precision; an
// architectural drawing's length ends in an inch mark.
void tevbFormatLength(std::string& out, const double* length, ZkDbDatabase* db);
// One length, or two joined by the separator, in the unit mode of the drawing setup (2 without
// one; modes above 3 as fractional).
void tevbFormatSizeText(std::string& out, ZkDbDatabase* db, const int* single, const double* a,
                        const std::string& separator, const double* b);
