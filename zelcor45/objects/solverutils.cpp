#include "zelcor45/objects/solverutils.h"

#include "dcm2d/dcm2d.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

#include <algorithm>
#include <memory>

namespace {

// The plane's system, null when the plane does not open (status in `es`) or has none.
DCM_dimension_system* systemOf(const ZkDbObjectId& planeId, Zkad::ErrorStatus* es = nullptr) {
    TevbDbColWorkPlane* plane = nullptr;
    Zkad::ErrorStatus status = TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead);
    if (es) *es = status;
    if (status != Zkad::eOk) return nullptr;
    DCM_dimension_system* system = plane->dimensionSystem();
    plane->close();
    return system;
}

// Only the slots of geometries with a node are handed over.
void moveNodes(DCM_dimension_system* system, const std::vector<DCM_g_node*>& nodes,
               const std::vector<ZkGeMatrix2d>& matrices) {
    std::vector<DCM_g_node*> used;
    std::vector<size_t> from;
    for (size_t i = 0; i < nodes.size() && i < matrices.size(); ++i)
        if (nodes[i]) {
            used.push_back(nodes[i]);
            from.push_back(i);
        }
    if (used.empty()) return;
    std::unique_ptr<double[][3][3]> transforms(new double[used.size()][3][3]);
    for (size_t k = 0; k < used.size(); ++k)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transforms[k][r][c] = matrices[from[k]](r, c);
    DCM_move_and_evaluate(system, static_cast<int>(used.size()), used.data(), transforms.get(),
                          nullptr, nullptr, 3);
}

} // namespace

Zkad::ErrorStatus tevbConstraintBalance(const ZkDbObjectId& planeId, int& balance) {
    TevbDbColWorkPlane* plane = nullptr;
    Zkad::ErrorStatus es = TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    if (DCM_dimension_system* system = plane->dimensionSystem()) {
        int freedoms = 0, dimensions = 0, fixed = 0;
        DCM_constraint_balance(system, &freedoms, &dimensions, &fixed);
        balance = freedoms - dimensions - fixed;
    }
    plane->close();
    return Zkad::eOk;
}

void tevbAutodimension(const ZkDbObjectId& planeId) {
    if (planeId.isNull()) return;
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    DCM_add_autodimension_mask(system, 5, 5, 8, 0, nullptr, 0, nullptr, 0, nullptr);
    DCM_autodimension(system);
    DCM_evaluate(system, 0, nullptr, 1);
}

void tevbAutoconstrain(const ZkDbObjectId& planeId) {
    if (planeId.isNull()) return;
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    DCM_autoconstrain(system, 1e-8, 1e-8 / 1000.0, 511, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                      nullptr);
    DCM_evaluate(system, 0, nullptr, 1);
}

void tevbMoveGeometriesByVector(const ZkDbObjectId& planeId, const std::vector<ZkDbObjectId>& ids,
                                const ZkGeVector2d& vector) {
    DCM_dimension_system* system = systemOf(planeId);
    if (!system) return;
    std::vector<DCM_g_node*> nodes;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
        nodes.push_back(g ? static_cast<DCM_g_node*>(g->solverNode()) : nullptr);
    }
    ZkGeMatrix2d move;
    move.setToTranslation(vector);
    moveNodes(system, nodes, std::vector<ZkGeMatrix2d>(nodes.size(), move));
}

void tevbMoveGeometry(TevbDbColGeometry* geometry, const ZkGeVector2d& vector) {
    if (!geometry || vector.isZeroLength()) return;
    auto* node = static_cast<DCM_g_node*>(geometry->solverNode());
    if (!node) return;
    DCM_dimension_system* system = systemOf(geometry->workPlaneId());
    ZelcorSession* session = tevbGetSession(geometry->database());
    if (!system || !session) return;
    ZkGeMatrix2d move;
    move.setToTranslation(vector);
    session->begin();
    moveNodes(system, {node}, {move});
    session->end();
}

void tevbMoveGeometries(const std::vector<ZkDbObjectId>& ids,
                        const std::vector<ZkGeMatrix2d>& matrices) {
    if (ids.empty()) return;
    DCM_dimension_system* system = nullptr;
    ZelcorSession* session = nullptr;
    {
        ZkDbObjectPointer<TevbDbColGeometry> first(ids.front(), ZkDb::kForRead);
        if (!first) return;
        system = systemOf(first->workPlaneId());
        session = tevbGetSession(first->database());
    }
    if (!system || !session) return;
    std::vector<DCM_g_node*> nodes;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
        nodes.push_back(g ? static_cast<DCM_g_node*>(g->solverNode()) : nullptr);
    }
    session->begin();
    moveNodes(system, nodes, matrices);
    session->end();
}

Zkad::ErrorStatus tevbDebugTransmit(const ZkDbObjectId& planeId, const std::string& fileName) {
    if (planeId.isNull() || fileName.empty()) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = Zkad::eOk;
    DCM_dimension_system* system = systemOf(planeId, &es);
    if (system) DCM_debug_xmit(system, fileName.c_str(), 10);
    return es;
}
