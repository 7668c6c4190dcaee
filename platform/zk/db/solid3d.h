#pragma once

#include "zk/db/entity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A 3d solid: an entity holding a solid-kernel body. The runtime knows the body only as an
// opaque pointer; the kernel library installs the hooks that delete, copy, draw, transform,
// store and restore it when it is loaded. Without hooks a solid accepts no body.
//
// Filing: after the entity part, the body's stored form (the kernel's bytes; empty for no body)
// in every filer. A solid that reads a stored form keeps those bytes and restores the body from
// them only when the body is first needed (body(), isNull(), bodyStatus(), drawing,
// transforming, extents), so opening and listing a drawing never runs the kernel's reader. Until
// a body is restored, or when the bytes do not restore or no kernel is loaded, the solid writes
// the bytes it read back unchanged: nothing is lost. A solid whose bytes do not restore draws
// nothing and answers eKernelFailure from bodyStatus() and transformBy().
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
        // The body's stored form into bytes (empty for a body with nothing in it); false when
        // the kernel cannot write it.
        bool (*save)(const void* body, std::vector<uint8_t>& bytes) = nullptr;
        // A new body from a stored form; null when the bytes do not make one.
        void* (*restore)(const uint8_t* data, size_t size) = nullptr;
    };
    static void setKernelHooks(const KernelHooks& hooks);
    static KernelHooks kernelHooks();
    static bool hasKernelHooks();

    // The largest stored form filed; a larger one read is a filer error, and a body whose form
    // comes out larger is refused on writing.
    static constexpr size_t kMaxStoredForm = size_t{64} << 20;

    ZkDb3dSolid() = default;
    ~ZkDb3dSolid() override;
    ZkDb3dSolid(const ZkDb3dSolid&) = delete;
    ZkDb3dSolid& operator=(const ZkDb3dSolid&) = delete;

    // Takes the body over (the solid deletes it); the body held before, and any stored form
    // not restored yet, is dropped. A null body empties the solid. 2 when no kernel is loaded
    // (the body stays the caller's).
    Zkad::ErrorStatus setBody(void* body);
    // The body, restored from the stored form first when there is one; null when there is no
    // body or it cannot be restored (bodyStatus says which).
    const void* body() const;
    bool isNull() const { return body() == nullptr; }
    // eOk when the solid holds a body or nothing at all; with a stored form that has not become
    // a body: 2 when no kernel is loaded, eKernelFailure when the bytes do not restore.
    Zkad::ErrorStatus bodyStatus() const;
    // Whether the solid keeps a stored form it has not turned into a body.
    bool hasUnrestoredForm() const { return !body_ && !stored_.empty(); }

    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A solid whose stored form has not become a body refuses with bodyStatus().
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, then the stored form as one Bytes item (data of format 3 and
    // later; older data has none and reads as a solid without a body). DXF: the entity's part,
    // group 100 "ZkDb3dSolid", group 90 the stored form's size, then the form in group 310
    // chunks of at most kDxfChunk bytes (no groups for no body).
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
    static constexpr size_t kDxfChunk = 127;

private:
    // Turns a stored form into the body once, when a kernel is loaded.
    void restore() const;
    // The stored form to write: the body's, or the one kept unrestored.
    Zkad::ErrorStatus storedForm(std::vector<uint8_t>& bytes) const;
    // Replaces whatever the solid holds by a stored form read from a filer.
    void takeStoredForm(std::vector<uint8_t> bytes);

    // Restoring is a change of representation, not of the solid: it happens in const queries.
    mutable void* body_ = nullptr;
    mutable std::vector<uint8_t> stored_;
    mutable bool restoreFailed_ = false;
};

// A body: the host's entity for a kernel body, held, drawn and filed exactly as a 3d solid (it
// files nothing of its own). Callers that take "3d solids and bodies" test for both classes.
class ZkDbBody : public ZkDb3dSolid {
    ZK_RX_DECLARE_MEMBERS(ZkDbBody);

public:
    ZkDbBody() = default;
};
