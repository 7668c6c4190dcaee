// Bodies from numbers and from point lists.
#include "zelcor45/body/acisbody.h"

#include "zelcor45/body/kernelcall.h"

#include "solidkernel/api.h"
#include "tevbase/planefit.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <cstdlib>
#include <memory>

// The held body is replaced only when the kernel made a new one; a partial result is deleted.
template <class Make> Zkad::ErrorStatus ZelcorAcisBody::makeBody(Make make) {
    // The call object is created before the kernel is first used and lives until the return, so
    // making the body, judging its outcome and handing it to hold all fall within it.
    ZelcorKernelCall call;
    BODY* made = nullptr;
    const outcome result = make(made);
    if (Zkad::ErrorStatus es = outcomeToStatus(result, made); es != Zkad::eOk) return es;
    hold(made);
    return Zkad::eOk;
}

// The classification runs once the block exists. If either step fails, the block counts as a
// partial result and the held body stays as it was.
Zkad::ErrorStatus ZelcorAcisBody::createManifoldBlock(const ZkGePoint3d& corner,
                                                      const ZkGeVector3d& size) {
    return makeBody([&](BODY*& made) {
        outcome r = api_solid_block(corner, corner + size, made);
        if (r.ok()) r = api_manifold_class(made);
        return r;
    });
}

// The block starts at the segment's start and runs along +x; of the end point just the distance
// counts, not the direction. Width is centred on the start in y and height in z. A segment from
// (0,0,0) to (3,4,0) with width 2 and height 1 gives length 5 and corners (0,-1,-0.5) and
// (5,1,0.5).
Zkad::ErrorStatus ZelcorAcisBody::createBlockAlongSegment(const ZkGeLineSeg3d& segment,
                                                          double width, double height) {
    const ZkGePoint3d s = segment.startPoint();
    const double length = s.distanceTo(segment.endPoint());
    const ZkGePoint3d low(s.x, s.y - width / 2, s.z - height / 2);
    const ZkGePoint3d high(s.x + length, s.y + width / 2, s.z + height / 2);
    return makeBody([&](BODY*& made) { return api_solid_block(low, high, made); });
}

Zkad::ErrorStatus ZelcorAcisBody::createBlock(const ZkGePoint3d& corner, const ZkGeVector3d& size) {
    return makeBody([&](BODY*& made) { return api_solid_block(corner, corner + size, made); });
}

Zkad::ErrorStatus ZelcorAcisBody::createCone(const ZkGeLineSeg3d& axis, double baseRadius,
                                             double topRadius) {
    return makeBody([&](BODY*& made) {
        return api_solid_cylinder_cone(axis.startPoint(), axis.endPoint(), baseRadius, baseRadius,
                                       topRadius, nullptr, made);
    });
}

// A cylinder is the cone call of createCone with all three radii equal.
Zkad::ErrorStatus ZelcorAcisBody::createCylinder(const ZkGeLineSeg3d& axis, double radius) {
    return makeBody([&](BODY*& made) {
        return api_solid_cylinder_cone(axis.startPoint(), axis.endPoint(), radius, radius, radius,
                                       nullptr, made);
    });
}

Zkad::ErrorStatus ZelcorAcisBody::createSphere(const ZkGePoint3d& centre, double radius) {
    return makeBody([&](BODY*& made) { return api_solid_sphere(centre, radius, made); });
}

Zkad::ErrorStatus ZelcorAcisBody::createPyramid(double height, double majorRadius,
                                                double minorRadius) {
    return makeBody([&](BODY*& made) {
        return api_make_pyramid(height, majorRadius, minorRadius, 0.0, 4, made);
    });
}

// --- point lists -------------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::makePointWire(BODY*& wire,
                                                const std::vector<ZkGePoint3d>& points) {
    wire = nullptr;
    if (points.empty()) return Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> positions = points;
    // The ring is closed by repeating the first point, unless the list already ends there: four
    // corners become five positions, while five points whose last equals the first stay five.
    if (!zkgeSamePoint(points.front(), points.back())) positions.push_back(points.front());
    ZelcorKernelCall call;
    return outcomeToStatus(
        api_make_wire(nullptr, static_cast<int>(positions.size()), positions.data(), wire), wire);
}

Zkad::ErrorStatus ZelcorAcisBody::makePolygonSheet(BODY*& sheet,
                                                   const std::vector<ZkGePoint3d>& points) {
    sheet = nullptr;
    ZelcorKernelCall call;
    // The points go in as given, without the repeated first point that makePointWire adds. From
    // here each step works on the same body and runs only if the one before succeeded, so the
    // first failure is the outcome that decides the status.
    outcome r =
        api_build_wire(nullptr, true, static_cast<int>(points.size()), points.data(), sheet);
    // This check comes before covering, so an outline that fails it never gets a face.
    if (r.ok()) r = api_check_wire_self_inters(sheet);
    ENTITY_LIST faces;
    if (r.ok()) r = api_cover_wires(sheet, nullptr, faces);
    if (r.ok()) r = api_body_to_2d(sheet);
    return outcomeToStatus(r, sheet);
}

Zkad::ErrorStatus ZelcorAcisBody::makePlanarSheet(BODY*& sheet,
                                                  const std::vector<ZkGePoint3d>& points) {
    if (Zkad::ErrorStatus es = makePointWire(sheet, points); es != Zkad::eOk) return es;
    ZkGePlane fitted;
    if (Zkad::ErrorStatus es =
            tevPlaneOfPoints(points.data(), static_cast<int>(points.size()), fitted);
        es != Zkad::eOk) {
        // The wire already exists here and belongs to this method, so it is deleted, and the
        // pointer is cleared so that the caller is not left with a deleted body.
        deleteEntity(sheet);
        sheet = nullptr;
        return es;
    }
    ZelcorKernelCall call;
    const plane surface{fitted.pointOnPlane(), fitted.normal()};
    ENTITY_LIST faces;
    // Both covering steps get the same fitted surface, and they turn the wire body into the sheet
    // in place. extrudePlanarFace later expects two faces in its first shell.
    outcome r = api_cover_wires(sheet, &surface, faces);
    if (r.ok()) r = api_cover_sheet(sheet, &surface, faces, false);
    return outcomeToStatus(r, sheet);
}

Zkad::ErrorStatus ZelcorAcisBody::coverWire(BODY* wire, bool tolerateFailure) {
    if (!wire) return Zkad::eInvalidInput;
    ZelcorKernelCall call;
    ENTITY_LIST faces;
    const outcome r = api_cover_wires(wire, nullptr, faces);
    // On eOk the wire still belongs to the caller, even if covering failed and that was tolerated.
    // On eKernelFailure it has been deleted and the caller must not use its pointer again.
    if (tolerateFailure || r.ok()) return Zkad::eOk;
    deleteEntity(wire);
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus ZelcorAcisBody::extrudeAlongSegment(const std::vector<ZkGePoint3d>& points,
                                                      const ZkGeLineSeg3d& path) {
    BODY* wire = nullptr;
    if (Zkad::ErrorStatus es = makePointWire(wire, points); es != Zkad::eOk) return es;
    // A path without length gives no sweep direction. The wire is made by now, so it has to be
    // deleted before leaving.
    if (zkgeSamePoint(path.startPoint(), path.endPoint())) {
        deleteEntity(wire);
        return Zkad::eInvalidInput;
    }
    ZelcorKernelCall call;
    BODY* unused = nullptr;
    const outcome r =
        api_sweep_with_options(wire, path.endPoint() - path.startPoint(), nullptr, unused);
    // The swept result is taken from the wire body itself, not from the sweep's last argument, so
    // the wire is what a failure hands over and what is held below.
    if (Zkad::ErrorStatus es = outcomeToStatus(r, wire); es != Zkad::eOk) return es;
    // The outcome of cleaning does not decide the result: the swept body is held either way.
    api_clean_body(wire);
    hold(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::extrudePointProfile(const std::vector<ZkGePoint3d>& points) {
    if (points.size() < 3) return Zkad::eInvalidInput;
    return extrudeAlongSegment(points, ZkGeLineSeg3d(points.front(), points.back()));
}

Zkad::ErrorStatus ZelcorAcisBody::extrudePlanarFace(const std::vector<ZkGePoint3d>& points,
                                                    const ZkGeVector3d& vector) {
    BODY* sheet = nullptr;
    if (Zkad::ErrorStatus es = makePlanarSheet(sheet, points); es != Zkad::eOk) return es;
    ZkGePlane fitted;
    // makePlanarSheet does not hand back its plane, so the same points are fitted again to get the
    // normal that picks the face below.
    if (Zkad::ErrorStatus es =
            tevPlaneOfPoints(points.data(), static_cast<int>(points.size()), fitted);
        es != Zkad::eOk) {
        deleteEntity(sheet);
        return es;
    }
    ZelcorKernelCall call;
    FACE* first = nullptr;
    FACE* second = nullptr;
    // Each link may be null, and both faces stay null if the walk stops early, which the check
    // below turns into eCoverNeedsTwoFaces.
    api_guarded([&] {
        LUMP* lump = sheet->lump();
        SHELL* shell = lump ? lump->shell() : nullptr;
        first = shell ? shell->face() : nullptr;
        second = first ? first->next() : nullptr;
    });
    if (!first || !second) {
        deleteEntity(sheet);
        return Zkad::eCoverNeedsTwoFaces;
    }
    // The sweep takes just a length, so the vector's direction counts only in choosing the face.
    // With normal (0,0,1), the vector (0,0,5) sweeps the first face by 5 and (0,0,-5) sweeps the
    // second by 5.
    FACE* swept = vector.isCodirectionalTo(fitted.normal()) ? first : second;
    const outcome r = api_sw_face_norm(swept, 0, vector.length(), 0.0, 2);
    if (Zkad::ErrorStatus es = outcomeToStatus(r, sheet); es != Zkad::eOk) return es;
    hold(sheet);
    return Zkad::eOk;
}

// The list holds runs of a count followed by that many vertex indices. A positive count makes a
// face, a negative one a hole in the latest face. The list 4 0 1 2 3 -4 4 5 6 7 is thus one face
// with one hole.
Zkad::ErrorStatus ZelcorAcisBody::createFromFaceList(int vertexCount, const ZkGePoint3d* vertices,
                                                     unsigned listLength, const int32_t* faceList) {
    // Unlike the makers that go through makeBody, this drops the held body first, so any failure
    // below leaves the wrapper without one.
    deleteBody();
    if ((listLength && !faceList) || (vertexCount > 0 && !vertices) || vertexCount < 0)
        return Zkad::eInvalidInput;
    ZelcorKernelCall call;
    std::vector<BODY*> faces;
    // The sheets belong to this method until they are united, so each early return before that
    // must call this.
    auto dropFaces = [&] {
        for (BODY* f : faces)
            deleteEntity(f);
        faces.clear();
    };
    BODY* current = nullptr;
    size_t index = 0;
    while (index < listLength) {
        // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow. A count of
        // zero gives n = 0 and is refused below.
        const int64_t c = faceList[index];
        const uint64_t n = static_cast<uint64_t>(c < 0 ? -c : c);
        // A face needs four corners, all of them inside the list and among the vertices.
        if (n <= 3 || n > listLength - index - 1) {
            dropFaces();
            return Zkad::eInvalidInput;
        }
        std::vector<ZkGePoint3d> corners;
        corners.reserve(n);
        for (uint64_t k = 1; k <= n; ++k) {
            const int32_t v = faceList[index + k];
            if (v < 0 || v >= vertexCount) {
                dropFaces();
                return Zkad::eInvalidInput;
            }
            corners.push_back(vertices[v]);
        }
        BODY* sheet = nullptr;
        if (Zkad::ErrorStatus es = makePolygonSheet(sheet, corners); es != Zkad::eOk) {
            dropFaces();
            return es;
        }
        // A successful subtraction consumes the hole's sheet, so it is deleted here only on
        // failure. A hole that comes before any face has nothing to be cut from and fails as well.
        if (c > 0) {
            faces.push_back(sheet);
            current = sheet;
        } else if (!current || !api_subtract(sheet, current).ok()) {
            deleteEntity(sheet);
            dropFaces();
            return Zkad::eKernelFailure;
        }
        // Steps over the count and its corners: a run of four moves the index from 0 to 5.
        index += n + 1;
    }
    BODY* made = nullptr;
    if (!api_body(made).ok()) {
        dropFaces();
        return outcomeToStatus(outcome(SK_KERNEL_FAILURE), made);
    }
    // A face the kernel refuses to unite is deleted and the rest carry on; a united one now
    // belongs to the new body.
    for (BODY* face : faces)
        if (!api_unite(face, made).ok()) deleteEntity(face);
    faces.clear();
    // The result needs a lump with a shell. An empty list skips the loops, leaves the new body
    // empty and so ends in eInvalidInput.
    bool shelled = false;
    if (api_manifold_class(made).ok())
        api_guarded([&] { shelled = made->lump() && made->lump()->shell(); });
    if (!shelled) {
        deleteEntity(made);
        return Zkad::eInvalidInput;
    }
    // Plain assignment is enough because the old body was dropped at the start.
    body_ = made;
    return Zkad::eOk;
}
