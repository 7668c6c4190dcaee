#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>
#include <vector>

class TevbPartStyleData;
class ZkDbDatabase;

// The exported creators of cable tray and conduit styles and of their related definitions. A
// null drawing means the services' current drawing (the working drawing without services).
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

// Fitting styles and part-catalog preference styles of the two families. Their classes and
// dictionaries come with the fittings and the part-catalog preferences; until then there is no
// dictionary to add to, and every call answers 3 with nothing made (the records given stay the
// caller's).
Zkad::ErrorStatus tevbCreateCableTrayFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                                  const std::string& name, uint16_t fittingType,
                                                  const std::vector<TevbPartStyleData*>& data,
                                                  double angle, double dimension1,
                                                  double dimension2, double dimension3,
                                                  double dimension4);
Zkad::ErrorStatus tevbCreateConduitFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                                const std::string& name, uint16_t fittingType,
                                                const std::vector<TevbPartStyleData*>& data,
                                                double angle, double dimension1, double dimension2,
                                                double dimension3, double dimension4);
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
