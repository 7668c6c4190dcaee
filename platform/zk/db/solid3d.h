#pragma once

#include "zk/db/entity.h"

// A 3d solid: an entity holding a solid-kernel body. The runtime knows the body only as an
// opaque pointer; the kernel library installs the hooks that delete, copy, draw and transform
// it when it is loaded. Without hooks a solid accepts no body.
//
// The body is not filed: a solid files its entity part only and reads back empty.
class ZkDb3dSolid : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDb3dSolid);

public:
    // What the kernel library supplies; each hook takes the opaque body.
    struct KernelHooks {
        void (*destroy)(void* body) = nullptr;
        void* (*copy)(const void* body) = nullptr;
        // Draws the body's edges into wd; false when nothing was drawn.
        bool (*draw)(const void* body, ZkGiWorldDraw* wd) = nullptr;
        // Applies the matrix; false when the kernel refuses it.
        bool (*transform)(void* body, const ZkGeMatrix3d& matrix) = nullptr;
        // The body's world-axis box; false for an empty body.
        bool (*extents)(const void* body, ZkGePoint3d& low, ZkGePoint3d& high) = nullptr;
    };
    static void setKernelHooks(const KernelHooks& hooks);
    static KernelHooks kernelHooks();
    static bool hasKernelHooks();

    ZkDb3dSolid() = default;
    ~ZkDb3dSolid() override;
    ZkDb3dSolid(const ZkDb3dSolid&) = delete;
    ZkDb3dSolid& operator=(const ZkDb3dSolid&) = delete;

    // Takes the body over (the solid deletes it); the body held before is deleted. A null body
    // empties the solid. 2 when no kernel is loaded (the body stays the caller's).
    Zkad::ErrorStatus setBody(void* body);
    const void* body() const { return body_; }
    bool isNull() const { return body_ == nullptr; }

    bool worldDraw(ZkGiWorldDraw* wd) const override;
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG and DXF: the entity's part (DXF adds group 100 "ZkDb3dSolid").
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    void* body_ = nullptr;
};
