#pragma once

#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/profileshape.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <memory>
#include <string>
#include <vector>

class TevListWriter;
class TevProfile;
class TevbGeCurveSweep;
class TevbPartStyleData;
class ZkGeCurve3d;
struct ZkGeVector3d;
class ZkDbDatabase;

// Adds a definition of the outline of a lightweight polyline entity. The open status when the entity
// does not open; 46 when it is no lightweight polyline; 3 (after printing the message that a
// closed outline is needed) when it neither is closed nor ends on its start, or when its
// outline makes no closed ring.
Zkad::ErrorStatus tevbAddProfileDefFromPolyline(ZkDbObjectId& id, const std::string& name,
                                                const ZkDbObjectId& polylineId, ZkDbDatabase* db,
                                                int kind, double nominalWidth,
                                                double nominalHeight);

// The generated name of a definition: the kind's base text followed by "_%.3f" of each size.
Zkad::ErrorStatus tevbProfileDefName(std::string& name, int kind, const std::vector<double>& sizes);
Zkad::ErrorStatus tevbProfileDefNameOfSize(std::string& name, double width, double height,
                                           int kind);
// Adds a definition of a made shape under its generated name; nominal sizes that are 0 within
// 1e-8 become the width and height. The add's status is passed on (23 when a definition of
// that name exists; the name is returned all the same).
Zkad::ErrorStatus tevbAddNamedProfileDef(std::string& name, ZkDbObjectId& id, ZkDbDatabase* db,
                                         int kind, double width, double height, double nominalWidth,
                                         double nominalHeight);
Zkad::ErrorStatus tevbAddSizedProfileDef(ZkDbObjectId& id, ZkDbDatabase* db, int kind, double width,
                                         double height, double nominalWidth, double nominalHeight);

// What a definition holds: name, description, shape type, nominal sizes and the size of its
// shape. 3 for a null id, an id that is no profile definition, or a definition without shape.
Zkad::ErrorStatus tevbGetProfileDefData(const ZkDbObjectId* id, std::string& name,
                                        std::string& description, int& shapeType,
                                        double& nominalWidth, double& nominalHeight,
                                        double& shapeWidth, double& shapeHeight);

// Part style data over profile definitions looked up by name in the drawing's
// "TEVB_PROFILE_DEFS": the start profile, the end profile (the start one for an empty name),
// the two rotations and the dimension. 0 with a new record owned by the caller; 3 (out
// untouched) when the dictionary is unusable or a name is not there.
Zkad::ErrorStatus tevbCreatePartStyleData(std::unique_ptr<TevbPartStyleData>& out, double dimension,
                                          const std::string& startName, double startRotation,
                                          const std::string& endName, double endRotation,
                                          ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreatePartStyleDataStart(std::unique_ptr<TevbPartStyleData>& out,
                                               double dimension, const std::string& startName,
                                               ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreatePartStyleDataStartRotation(std::unique_ptr<TevbPartStyleData>& out,
                                                       double dimension,
                                                       const std::string& startName,
                                                       double startRotation, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreatePartStyleDataStartEnd(std::unique_ptr<TevbPartStyleData>& out,
                                                  double dimension, const std::string& startName,
                                                  const std::string& endName, ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreatePartStyleDataFull(std::unique_ptr<TevbPartStyleData>& out,
                                              double dimension, const std::string& startName,
                                              double startRotation, const std::string& endName,
                                              double endRotation, ZkDbDatabase* db);

// A swept path along a line segment or circular arc (the curve is copied): the path with the
// normal (normalised), the start profile copied from the start definition and the end profile
// from the end definition when their id pointers are not null, then the two rotations. 0 with
// a new sweep owned by the caller; 3 (out untouched) for a null curve or one the sweep does
// not take.
Zkad::ErrorStatus tevbCreateCurveSweep(std::unique_ptr<TevbGeCurveSweep>& out,
                                       const ZkGeCurve3d* curve, const ZkGeVector3d& normal,
                                       const ZkDbObjectId* startProfileId, double startRotation,
                                       const ZkDbObjectId* endProfileId, double endRotation);
Zkad::ErrorStatus tevbCreateCurveSweepStart(std::unique_ptr<TevbGeCurveSweep>& out,
                                            const ZkGeCurve3d* curve, const ZkGeVector3d& normal,
                                            const ZkDbObjectId* startProfileId,
                                            double startRotation, double endRotation);
// Plan paths: the normal is +Z. An arc path first prints that it is drawn as a plan path.
Zkad::ErrorStatus tevbCreatePlanCurveSweep(std::unique_ptr<TevbGeCurveSweep>& out,
                                           const ZkGeCurve3d* curve,
                                           const ZkDbObjectId* startProfileId, double startRotation,
                                           double endRotation);
Zkad::ErrorStatus
tevbCreatePlanCurveSweepStartEnd(std::unique_ptr<TevbGeCurveSweep>& out, const ZkGeCurve3d* curve,
                                 const ZkDbObjectId* startProfileId, double startRotation,
                                 const ZkDbObjectId* endProfileId, double endRotation);
