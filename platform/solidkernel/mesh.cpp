// The mesher: faces as triangles and edges as polylines, from OpenCASCADE's incremental mesh.
// Also installs the kernel's hooks into the host's 3d solid entity, with the body's stored form.

#include "solidkernel/api.h"

#include "internal.h"
#include "zk/db/solid3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ShapeSet.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

outcome api_facet_body(const BODY* body, double tolerance, std::vector<ZkGePoint3d>& vertices,
                       std::vector<int>& triangles) {
    vertices.clear();
    triangles.clear();
    return api_guarded([&] {
        if (!body || !sk::finite(tolerance) || !(tolerance > 0.0)) return kFailed;
        const TopoDS_Shape& shape = body->rep().shape;
        if (sk::isEmptyShape(shape)) return outcome();
        BRepMesh_IncrementalMesh mesher(shape, tolerance, Standard_False, 0.5, Standard_False);
        for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& face = TopoDS::Face(ex.Current());
            TopLoc_Location location;
            Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
            if (mesh.IsNull()) continue;
            if (static_cast<long long>(triangles.size()) / 3 + mesh->NbTriangles() > max_triangles)
                return kFailed;
            const int base = static_cast<int>(vertices.size());
            const gp_Trsf trsf = location.Transformation();
            for (int i = 1; i <= mesh->NbNodes(); ++i)
                vertices.push_back(sk::point(mesh->Node(i).Transformed(trsf)));
            const bool reversed = face.Orientation() == TopAbs_REVERSED;
            for (int i = 1; i <= mesh->NbTriangles(); ++i) {
                int a = 0, b = 0, c = 0;
                mesh->Triangle(i).Get(a, b, c);
                if (reversed) std::swap(b, c);
                triangles.push_back(base + a - 1);
                triangles.push_back(base + b - 1);
                triangles.push_back(base + c - 1);
            }
        }
        return outcome();
    });
}

outcome api_facet_body_edges(const BODY* body, double tolerance,
                             std::vector<std::vector<ZkGePoint3d>>& polylines) {
    return api_guarded([&] {
        if (!body || !sk::finite(tolerance) || !(tolerance > 0.0)) return kFailed;
        ENTITY_LIST edges;
        if (!api_get_edges(const_cast<BODY*>(body), edges).ok()) return kFailed;
        for (int i = 0; i < edges.count(); ++i) {
            ENTITY* e = edges[i];
            if (!e) continue;
            const TopoDS_Edge& edge = TopoDS::Edge(e->rep().shape);
            if (BRep_Tool::Degenerated(edge)) continue;
            BRepAdaptor_Curve adaptor(edge);
            std::vector<ZkGePoint3d> line;
            if (adaptor.GetType() == GeomAbs_Line) {
                line.push_back(sk::point(adaptor.Value(adaptor.FirstParameter())));
                line.push_back(sk::point(adaptor.Value(adaptor.LastParameter())));
            } else {
                GCPnts_QuasiUniformDeflection sampler(adaptor, tolerance);
                if (!sampler.IsDone()) continue;
                for (int k = 1; k <= sampler.NbPoints(); ++k)
                    line.push_back(sk::point(sampler.Value(k)));
            }
            polylines.push_back(std::move(line));
        }
        return outcome();
    });
}

// --- the host's 3d solid ---------------------------------------------------------------------

namespace {

void destroyBody(void* body) {
    api_del_entity(static_cast<BODY*>(body));
}

void* copyBody(const void* body) {
    BODY* copy = nullptr;
    if (!api_copy_body(static_cast<const BODY*>(body), copy).ok()) return nullptr;
    return copy;
}

bool drawBody(const void* body, ZkGiWorldDraw* wd) {
    std::vector<std::vector<ZkGePoint3d>> lines;
    if (!api_facet_body_edges(static_cast<const BODY*>(body), 0.01, lines).ok()) return false;
    bool drew = false;
    for (const auto& line : lines)
        if (line.size() >= 2)
            drew = wd->geometry().polyline(static_cast<std::uint32_t>(line.size()), line.data()) ||
                   drew;
    return drew;
}

bool transformBody(void* body, const ZkGeMatrix3d& matrix) {
    double m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = matrix(r, c);
    return api_apply_transf(static_cast<BODY*>(body), transf(m)).ok();
}

bool bodyExtents(const void* body, ZkGePoint3d& low, ZkGePoint3d& high) {
    const box b = get_body_box(static_cast<const BODY*>(body));
    if (b.empty()) return false;
    low = b.low();
    high = b.high();
    return true;
}

// The stored form is OpenCASCADE's text form of the body's shape, without triangulations (the
// mesher makes them again), in the format version spelt out so that what is written does not
// change with the library. It holds the reader's header line first.
constexpr char kStoredHeader[] = "CASCADE Topology V";

// The text writer puts each shape's own numbers (a vertex's point, tolerances, an edge's range and
// its ends on faces) at 15 significant digits where curves and surfaces get 17: a vertex 1e7 from
// the origin would come back up to 5e-8 from where it was, off its own edges' curves. Written at
// 17 digits, every number reads back as the double it was; the reader takes either.
class ExactShapeSet : public BRepTools_ShapeSet {
public:
    ExactShapeSet() : BRepTools_ShapeSet(Standard_False, Standard_False) {}
    using BRepTools_ShapeSet::WriteGeometry;
    void WriteGeometry(const TopoDS_Shape& shape, Standard_OStream& out) const override {
        const std::streamsize was = out.precision(17);
        BRepTools_ShapeSet::WriteGeometry(shape, out);
        out.precision(was);
    }
};

bool saveBody(const void* body, std::vector<uint8_t>& bytes) {
    bytes.clear();
    try {
        const TopoDS_Shape& shape = static_cast<const BODY*>(body)->rep().shape;
        if (sk::isEmptyShape(shape)) return true;
        std::ostringstream out;
        out.imbue(std::locale::classic());
        // As BRepTools::Write writes it, with the shapes' own numbers exact.
        ExactShapeSet set;
        set.SetFormatNb(TopTools_FormatVersion_VERSION_3);
        set.Add(shape);
        set.Write(out);
        set.Write(shape, out);
        if (!out) return false;
        const std::string text = out.str();
        bytes.assign(text.begin(), text.end());
        return !bytes.empty();
    } catch (...) {
        bytes.clear();
        return false;
    }
}

// The reader trusts the counts it reads (they size arrays and drive loops), so what reaches it
// is only what the solid was asked to use: restoring happens on first use, never on opening a
// drawing. Within the reader, a read that fails or runs past the end throws instead of going on
// with zeros, and the shape it makes must pass the kernel's check.
void* restoreBody(const uint8_t* data, size_t size) {
    // The writer puts a line break before the header.
    size_t at = 0;
    while (at < size && (data[at] == '\n' || data[at] == '\r' || data[at] == ' '))
        ++at;
    const size_t header = sizeof(kStoredHeader) - 1;
    if (!data || size - at < header || std::memcmp(data + at, kStoredHeader, header) != 0)
        return nullptr;
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        in.imbue(std::locale::classic());
        in.exceptions(std::ios::failbit | std::ios::badbit);
        TopoDS_Shape shape;
        BRep_Builder builder;
        BRepTools::Read(shape, in, builder);
        if (sk::isEmptyShape(shape) || !BRepCheck_Analyzer(shape).IsValid()) return nullptr;
        return sk::newBody(shape);
    } catch (...) {
        return nullptr;
    }
}

// Installed when the kernel library is loaded and taken out again when it is unloaded, so that
// the runtime never calls into a library that is gone.
struct HookInstaller {
    HookInstaller() {
        ZkDb3dSolid::KernelHooks hooks;
        hooks.destroy = &destroyBody;
        hooks.copy = &copyBody;
        hooks.draw = &drawBody;
        hooks.transform = &transformBody;
        hooks.extents = &bodyExtents;
        hooks.save = &saveBody;
        hooks.restore = &restoreBody;
        ZkDb3dSolid::setKernelHooks(hooks);
    }
    ~HookInstaller() { ZkDb3dSolid::setKernelHooks(ZkDb3dSolid::KernelHooks()); }
};
const HookInstaller kHookInstaller;

} // namespace
