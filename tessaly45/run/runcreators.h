#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>
#include <vector>

class TevbPartStyleData;
class ZkDbDatabase;

// The exported creators of cable tray and conduit styles and of their related definitions. A
// null drawing means the services' current drawing (3 when there is none).
//
// Styles: a style of the family with the drawing's object defaults, the named profile
// definition (when a name is given) and the profile rotation, added under name to the family's
// style dictionary; the id of the new style is given out. A non-empty profile name that the
// drawing's profile definitions do not hold answers their lookup status (22) before anything
// is made; without a profile dictionary the style gets no profile. 3 without a usable style
// dictionary; 23 (the id untouched) when the name is taken; the dictionary's status when it
// refuses the style, which is then deleted.
Zkad::ErrorStatus tevbCreateCableTrayStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                      const std::string& profileName,
                                                      double rotation, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateCableTrayStyle(ZkDbObjectId& id, const std::string& name,
                                           const std::string& profileName, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateConduitStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                    const std::string& profileName, double rotation,
                                                    ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateConduitStyle(ZkDbObjectId& id, const std::string& name,
                                         const std::string& profileName, ZkDbDatabase* db);

// Part-catalog preference styles of the two families: a style with its object defaults added
// under name; the value forms also set the domain code (5 cable tray, 6 conduit) and the
// second code to value. 3 without a usable dictionary, for a taken name (the id untouched) or
// when the dictionary refuses the style (then deleted). The fitting-style creators of the two
// families are the fitting family's (fitting/fittingfamilies.h).
Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                      ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyleWithValue(ZkDbObjectId& id,
                                                               const std::string& name,
                                                               uint16_t value, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                    ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyleWithValue(ZkDbObjectId& id,
                                                             const std::string& name,
                                                             uint16_t value, ZkDbDatabase* db);

// The creators of the duct and pipe families (their fitting-style creators are the fitting
// family's). A null drawing means the host's working drawing. Each opens the family's
// dictionary (3 when it cannot be had), refuses a taken name, makes the record with the
// drawing's object defaults (given the drawing before the record is added, so that a system
// definition gets the drawing's default rise and drop style among its members), sets what its
// arguments give and adds it under the name; the new
// record's id is given out. A taken name answers 3 (system definitions, preference styles) or
// 23 (styles), and the out id names the entry already there. A record the dictionary refuses is
// deleted; its status is answered (3 by the preference creators).
//
// System definitions: nothing set.
Zkad::ErrorStatus tevbCreatePipeSystemDef(const std::string& name, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDuctSystemDef(const std::string& name, ZkDbDatabase* db);
// Flexible-run and custom-fitting styles: tessaly45/flex/flexruns.h and
// tessaly45/flex/customfittings.h.
// Preference styles: the domain's object defaults only.
Zkad::ErrorStatus tevbCreatePipePartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                 ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDuctPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                 ZkDbDatabase* db);
// With keys, set in this order: a pipe style's domain 2, second code, first code and text 3; a
// duct style's domain 1, first code and second code.
Zkad::ErrorStatus tevbCreatePipePartCatPrefStyleWithKeys(ZkDbObjectId& id, const std::string& name,
                                                         const std::string& text3,
                                                         int32_t firstCode, int32_t secondCode,
                                                         ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDuctPartCatPrefStyleWithKeys(ZkDbObjectId& id, const std::string& name,
                                                         int32_t firstCode, int32_t secondCode,
                                                         ZkDbDatabase* db);
// Run styles: a non-empty profile name is looked up first in the drawing's profile definitions;
// when they exist and lack it, the lookup's status is answered and nothing is made. The style
// gets the profile found and the rotation.
Zkad::ErrorStatus tevbCreatePipeStyle(ZkDbObjectId& id, const std::string& name,
                                      const std::string& profileName, double rotation,
                                      ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDuctStyle(ZkDbObjectId& id, const std::string& name,
                                      const std::string& profileName, double rotation,
                                      ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreatePipeStyleUnrotated(ZkDbObjectId& id, const std::string& name,
                                               const std::string& profileName, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDuctStyleUnrotated(ZkDbObjectId& id, const std::string& name,
                                               const std::string& profileName, ZkDbDatabase* db);
