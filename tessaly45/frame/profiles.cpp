/*
 * Builds profile definitions, part style data and swept paths, and reads a definition's data back.
 * A definition's shape comes either from a polyline's outline or from a kind with a width and
 * height, and both routes end in tevbAddProfileDef. Part style data finds its profiles by name in
 * the drawing's dictionary, while sweeps take them by id. The shorter variants only fill in
 * defaults and forward to one general function, so a change of behaviour belongs there. New
 * objects are built locally and moved to the caller's pointer as the last step, so a failure
 * leaves that pointer as it was.
 */
#include "tessaly45/frame/profiles.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/names.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/profile.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/polyline.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/pointtol.h"
#include "tessaly45/base/strings.h"

#include <algorithm>
#include <cstdio>

namespace {

// String ids of the base texts of generated names, and of listing labels and messages.
constexpr int kNameTextOther = 231;
constexpr int kNameTextOval = 232;
constexpr int kNameTextRectangular = 233;
constexpr int kNameTextRound = 234;
constexpr int kNameTextRectangular2 = 235;
constexpr int kMessageOpenPolyline = 220;
constexpr int kMessagePlanArcPath = 221;

// Used only for the dictionary lookup of part style data; the functions that add definitions hand
// their drawing on as given, null included.
ZkDbDatabase* drawingOrWorking(ZkDbDatabase* db) {
    return db ? db : zkdbWorkingDatabase();
}

// The host's command line is the stand-in host's standard output.
void printToCommandLine(const std::string& text) {
    std::printf("%s\n", text.c_str());
}

} // namespace

Zkad::ErrorStatus tevbAddProfileDefFromPolyline(ZkDbObjectId& id, const std::string& name,
                                                const ZkDbObjectId& polylineId, ZkDbDatabase* db,
                                                int kind, double nominalWidth,
                                                double nominalHeight) {
    // Cleared before anything can fail, so each early return below leaves a null id instead of the
    // caller's old value.
    id = ZkDbObjectId();
    ZkDbObjectPointer<ZkDbObject> entity(polylineId, ZkDb::kForRead);
    if (!entity) {
        tevReportError(entity.openStatus(), "tevbAddProfileDefFromPolyline");
        return entity.openStatus();
    }
    // An entity that gives no outline adds nothing and is no error: the id stays null, and an
    // open outline is explained on the command line.
    const ZkDbPolyline* polyline = ZkDbPolyline::cast(entity.object());
    if (!polyline) return Zkad::eOk;
    // A polyline not flagged as closed still passes when its last vertex lies on its first. One
    // without vertices skips this test, because index numVerts() - 1 would be -1, and is left to
    // makeFromPolyline to judge.
    if (!polyline->isClosed() && polyline->numVerts() > 0) {
        ZkGePoint3d start, end;
        polyline->getPointAt(0, start);
        polyline->getPointAt(polyline->numVerts() - 1, end);
        // The tolerance is derived from the two points themselves rather than being one fixed
        // distance.
        if (!tevbIsCloserThan(start, end, zkgePointTolAt(start, end))) {
            printToCommandLine(tevbText(kMessageOpenPolyline));
            return Zkad::eOk;
        }
    }
    TevProfile shape;
    Zkad::ErrorStatus es = shape.makeFromPolyline(*polyline);
    // Closed before the status is looked at, so the entity is closed on success and failure alike
    // and is no longer open while the definition is added. The polyline pointer must not be used
    // from here on.
    entity.close();
    if (es != Zkad::eOk) return es;
    return tevbAddProfileDef(id, name, &shape, db, kind, nominalWidth, nominalHeight);
}

Zkad::ErrorStatus tevbProfileDefName(std::string& name, int kind,
                                     const std::vector<double>& sizes) {
    int textId = kNameTextOther;
    switch (kind) {
    case kTevbShapeRectangular:
        textId = kNameTextRectangular;
        break;
    case kTevbShapeRound:
        textId = kNameTextRound;
        break;
    case kTevbShapeOval:
        textId = kNameTextOval;
        break;
    case kTevbShapeRectangular2:
        textId = kNameTextRectangular2;
        break;
    // Kinds without a case of their own keep the text chosen before the switch.
    default:
        break;
    }
    name = tevbText(textId);
    for (double size : sizes) {
        char part[64];
        // snprintf cuts a very long number to the buffer instead of writing past it.
        std::snprintf(part, sizeof part, "_%.3f", size);
        name += part;
    }
    return Zkad::eOk;
}

// Both sizes are written for every kind, width first, so a round 10 by 10 shape also ends in
// "_10.000_10.000".
Zkad::ErrorStatus tevbProfileDefNameOfSize(std::string& name, double width, double height,
                                           int kind) {
    return tevbProfileDefName(name, kind, {width, height});
}

Zkad::ErrorStatus tevbAddNamedProfileDef(std::string& name, ZkDbObjectId& id, ZkDbDatabase* db,
                                         int kind, double width, double height, double nominalWidth,
                                         double nominalHeight) {
    // Each nominal size is replaced on its own: width 12 and height 8 with nominal sizes 0 and 10
    // are stored as nominal 12 and 10. This has to come before the add, which receives the
    // adjusted values.
    if (tevbIsZero(nominalWidth)) nominalWidth = width;
    if (tevbIsZero(nominalHeight)) nominalHeight = height;
    // The name is made from the real sizes, not the nominal ones, so definitions that differ only
    // in nominal size ask for the same name.
    tevbProfileDefNameOfSize(name, width, height, kind);
    // This function keeps ownership of the shape; the add gets a plain pointer that is valid only
    // until the return.
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(width, height, kind);
    // The add's own status is not passed on: whether a definition was added shows in the id,
    // which stays null when the name was taken or the size made no shape.
    tevbAddProfileDef(id, name, shape.get(), db, kind, nominalWidth, nominalHeight);
    return Zkad::eOk;
}

// For callers that need only the id; the generated name is discarded.
Zkad::ErrorStatus tevbAddSizedProfileDef(ZkDbObjectId& id, ZkDbDatabase* db, int kind, double width,
                                         double height, double nominalWidth, double nominalHeight) {
    std::string name;
    return tevbAddNamedProfileDef(name, id, db, kind, width, height, nominalWidth, nominalHeight);
}

Zkad::ErrorStatus tevbGetProfileDefData(const ZkDbObjectId* id, std::string& name,
                                        std::string& description, int& shapeType,
                                        double& nominalWidth, double& nominalHeight,
                                        double& shapeWidth, double& shapeHeight) {
    // Turns away a null id behind a valid pointer; a null pointer is passed on to
    // tevbReadRecordById.
    if (id && id->isNull()) return Zkad::eInvalidInput;
    return tevbReadRecordById<TevbDbProfileDef>(id, [&](const TevbDbProfileDef& def) {
        def.getName(name);
        description = def.description();
        shapeType = def.getShapeType();
        nominalWidth = def.getWidth();
        nominalHeight = def.getHeight();
        const double noTurn = 0.0;
        // By this point the texts, shape type and nominal sizes are already set, so a definition
        // without a shape answers eInvalidInput with those outputs filled and the shape size
        // untouched.
        const TevProfile* shape = def.getProfile();
        // The size is measured with a turn of zero, that is, for the shape as stored.
        return shape ? tevbGetShapeSize(shape, &noTurn, shapeWidth, shapeHeight)
                     : Zkad::eInvalidInput;
    });
}

Zkad::ErrorStatus tevbCreatePartStyleData(std::unique_ptr<TevbPartStyleData>& out, double dimension,
                                          const std::string& startName, double startRotation,
                                          const std::string& endName, double endRotation,
                                          ZkDbDatabase* db) {
    TevbDictProfileDef dict(drawingOrWorking(db));
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    ZkDbObjectId startId, endId;
    // Whatever the reason a lookup fails, the caller sees eInvalidInput.
    if (dict.getAt(startName, startId) != Zkad::eOk) return Zkad::eInvalidInput;
    // An empty end name reuses the start profile but not its rotation: the end rotation is still
    // the one passed in.
    if (endName.empty())
        endId = startId;
    else if (dict.getAt(endName, endId) != Zkad::eOk)
        return Zkad::eInvalidInput;
    auto data = std::make_unique<TevbPartStyleData>();
    data->setStartProfileId(startId);
    data->setStartRotation(startRotation);
    data->setEndProfileId(endId);
    data->setEndRotation(endRotation);
    data->setDimension(dimension);
    out = std::move(data);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreatePartStyleDataStart(std::unique_ptr<TevbPartStyleData>& out,
                                               double dimension, const std::string& startName,
                                               ZkDbDatabase* db) {
    return tevbCreatePartStyleData(out, dimension, startName, 0.0, std::string(), 0.0, db);
}

// The end keeps rotation 0 while sharing the start's profile, so a start rotation of 0.5 gives a
// part turned by 0.5 at its start and by 0 at its end.
Zkad::ErrorStatus tevbCreatePartStyleDataStartRotation(std::unique_ptr<TevbPartStyleData>& out,
                                                       double dimension,
                                                       const std::string& startName,
                                                       double startRotation, ZkDbDatabase* db) {
    return tevbCreatePartStyleData(out, dimension, startName, startRotation, std::string(), 0.0,
                                   db);
}

Zkad::ErrorStatus tevbCreatePartStyleDataStartEnd(std::unique_ptr<TevbPartStyleData>& out,
                                                  double dimension, const std::string& startName,
                                                  const std::string& endName, ZkDbDatabase* db) {
    return tevbCreatePartStyleData(out, dimension, startName, 0.0, endName, 0.0, db);
}

Zkad::ErrorStatus tevbCreatePartStyleDataFull(std::unique_ptr<TevbPartStyleData>& out,
                                              double dimension, const std::string& startName,
                                              double startRotation, const std::string& endName,
                                              double endRotation, ZkDbDatabase* db) {
    return tevbCreatePartStyleData(out, dimension, startName, startRotation, endName, endRotation,
                                   db);
}

Zkad::ErrorStatus tevbCreateCurveSweep(std::unique_ptr<TevbGeCurveSweep>& out,
                                       const ZkGeCurve3d* curve, const ZkGeVector3d& normal,
                                       const ZkDbObjectId* startProfileId, double startRotation,
                                       const ZkDbObjectId* endProfileId, double endRotation) {
    if (!curve) return Zkad::eInvalidInput;
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    // The sweep is handed a copy through a unique_ptr, so the caller keeps its own curve.
    std::unique_ptr<ZkGeCurve3d> path = curve->copy();
    // The normal may have any length, as it is brought to unit length here. A path that the sweep
    // refuses ends the call with the sweep's own status, before any profile is set.
    Zkad::ErrorStatus es = sweep->setPathFromCurve(path, normal.normal());
    if (es != Zkad::eOk) return es;
    // A null id pointer means that no profile is set for that end; the rotations are set either
    // way. Once the path has been accepted, nothing below leads to an error return.
    if (startProfileId) sweep->setStartProfileFromDef(*startProfileId);
    if (endProfileId) sweep->setEndProfileFromDef(*endProfileId);
    sweep->setStartRotation(startRotation);
    sweep->setEndRotation(endRotation);
    out = std::move(sweep);
    return Zkad::eOk;
}

// Sets no end profile, yet the end rotation still reaches the sweep.
Zkad::ErrorStatus tevbCreateCurveSweepStart(std::unique_ptr<TevbGeCurveSweep>& out,
                                            const ZkGeCurve3d* curve, const ZkGeVector3d& normal,
                                            const ZkDbObjectId* startProfileId,
                                            double startRotation, double endRotation) {
    return tevbCreateCurveSweep(out, curve, normal, startProfileId, startRotation, nullptr,
                                endRotation);
}

namespace {
// Only informs the user; the arc is swept all the same. It checks for null itself because it runs
// before tevbCreateCurveSweep rejects a null curve.
void notePlanArcPath(const ZkGeCurve3d* curve) {
    if (curve && curve->type() == ZkGe::kCircArc3d)
        printToCommandLine(tevbText(kMessagePlanArcPath));
}
} // namespace

Zkad::ErrorStatus tevbCreatePlanCurveSweep(std::unique_ptr<TevbGeCurveSweep>& out,
                                           const ZkGeCurve3d* curve,
                                           const ZkDbObjectId* startProfileId, double startRotation,
                                           double endRotation) {
    // Printed before the sweep is tried, so the message appears even when the sweep then fails.
    notePlanArcPath(curve);
    return tevbCreateCurveSweep(out, curve, ZkGeVector3d::kZAxis, startProfileId, startRotation,
                                nullptr, endRotation);
}

// Differs from tevbCreatePlanCurveSweep only in passing an end profile; with a null endProfileId
// the two do the same.
Zkad::ErrorStatus
tevbCreatePlanCurveSweepStartEnd(std::unique_ptr<TevbGeCurveSweep>& out, const ZkGeCurve3d* curve,
                                 const ZkDbObjectId* startProfileId, double startRotation,
                                 const ZkDbObjectId* endProfileId, double endRotation) {
    notePlanArcPath(curve);
    return tevbCreateCurveSweep(out, curve, ZkGeVector3d::kZAxis, startProfileId, startRotation,
                                endProfileId, endRotation);
}
