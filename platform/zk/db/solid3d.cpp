/*
 * Keeps solids whose geometry belongs to a modelling kernel, reached only through a table of
 * function hooks shared by all solids. A solid holds a kernel body, or the stored bytes read for
 * it, or neither, but not both. Reading keeps just the bytes; the first draw, transform or extents
 * call turns them into a body through restore(). Writing goes through storedForm(), which asks the
 * kernel for a body's bytes or hands back the kept ones as they are. Hooks must therefore be in
 * place before a body is given or restored, and while bodies exist.
 */
#include "zk/db/solid3d.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <utility>

namespace {
ZkRxObject* createSolid() {
    return new ZkDb3dSolid;
}
// Built on first use, so hooks can be set during static initialization whatever the order of the
// files.
ZkDb3dSolid::KernelHooks& hooks() {
    static ZkDb3dSolid::KernelHooks h;
    return h;
}

ZkRxObject* createBody() {
    return new ZkDbBody;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDb3dSolid, ZkDbEntity, createSolid)
ZK_RX_DEFINE_MEMBERS(ZkDbBody, ZkDb3dSolid, createBody)

void ZkDb3dSolid::setKernelHooks(const KernelHooks& h) {
    // Replaces the whole table: bodies already held are from now on drawn, saved and destroyed
    // through the new one.
    hooks() = h;
}

ZkDb3dSolid::KernelHooks ZkDb3dSolid::kernelHooks() {
    return hooks();
}

bool ZkDb3dSolid::hasKernelHooks() {
    // destroy stands for the whole table; the other hooks are each tested where they are called.
    return hooks().destroy != nullptr;
}

ZkDb3dSolid::~ZkDb3dSolid() {
    if (body_ && hooks().destroy) hooks().destroy(body_);
}

// The solid takes ownership of body. When refused for lack of hooks, body stays the caller's and
// the solid is unchanged. Null empties the solid, kept bytes included.
Zkad::ErrorStatus ZkDb3dSolid::setBody(void* body) {
    if (body && !hasKernelHooks()) return Zkad::eNotApplicable;
    stored_.clear();
    restoreFailed_ = false;
    // The body already held must not be destroyed here, or body_ would dangle.
    if (body == body_) return Zkad::eOk;
    if (body_ && hooks().destroy) hooks().destroy(body_);
    body_ = body;
    return Zkad::eOk;
}

// Without hooks this returns without marking a failure, so a call after they are set still tries.
void ZkDb3dSolid::restore() const {
    if (body_ || stored_.empty() || restoreFailed_ || !hasKernelHooks() || !hooks().restore) return;
    void* body = hooks().restore(stored_.data(), stored_.size());
    if (!body) {
        // Not tried again: the bytes stay as they were read, to be written back.
        restoreFailed_ = true;
        return;
    }
    body_ = body;
    // The body may change from here on, which would leave these bytes stale.
    stored_.clear();
    stored_.shrink_to_fit();
}

const void* ZkDb3dSolid::body() const {
    restore();
    return body_;
}

Zkad::ErrorStatus ZkDb3dSolid::bodyStatus() const {
    restore();
    if (body_ || stored_.empty()) return Zkad::eOk;
    return restoreFailed_ ? Zkad::eKernelFailure : Zkad::eNotApplicable;
}

bool ZkDb3dSolid::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || !body() || !hooks().draw) return false;
    return hooks().draw(body_, wd);
}

Zkad::ErrorStatus ZkDb3dSolid::transformBy(const ZkGeMatrix3d& transform) {
    // An empty solid answers eOk, having nothing to move; bytes that could not be restored answer
    // an error instead.
    if (!body()) return bodyStatus();
    if (!hooks().transform || !hooks().transform(body_, transform)) return Zkad::eInvalidInput;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dSolid::getGeomExtents(ZkDbExtents& extents) const {
    ZkGePoint3d low, high;
    if (!body() || !hooks().extents || !hooks().extents(body_, low, high))
        return Zkad::eNotApplicable;
    extents = ZkDbExtents(low, high);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDb3dSolid::storedForm(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    // Tests body_ rather than calling body(), so filing never triggers a restore, and bytes the
    // kernel refused are written back intact.
    if (!body_) {
        bytes = stored_;
        return Zkad::eOk;
    }
    // A body that cannot be written is an error, never an empty solid in the file.
    if (!hooks().save || !hooks().save(body_, bytes) || bytes.size() > kMaxStoredForm) {
        bytes.clear();
        return Zkad::eFilerError;
    }
    return Zkad::eOk;
}

// Both readers call this last, after their checks, so a failed read leaves the former body or
// bytes in place.
void ZkDb3dSolid::takeStoredForm(std::vector<uint8_t> bytes) {
    if (body_ && hooks().destroy) hooks().destroy(body_);
    body_ = nullptr;
    stored_ = std::move(bytes);
    restoreFailed_ = false;
}

Zkad::ErrorStatus ZkDb3dSolid::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<uint8_t> form;
    es = storedForm(form);
    if (es != Zkad::eOk) {
        filer->setFilerStatus(es);
        return es;
    }
    // Written even when empty, because dwgInFields expects the item from format 3 on.
    filer->writeBytes(form.data(), form.size());
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dSolid::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<uint8_t> form;
    // Data written before solids filed their bodies has none.
    if (filer->dataFormat() >= 3) {
        // The item's length is checked against the stream before anything is allocated.
        es = filer->readBytes(&form);
        if (es != Zkad::eOk) return es;
        if (form.size() > kMaxStoredForm) {
            filer->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
    }
    takeStoredForm(std::move(form));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dSolid::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<uint8_t> form;
    es = storedForm(form);
    if (es != Zkad::eOk) {
        filer->setError(es, "the solid's body cannot be stored");
        return es;
    }
    filer->writeString(100, "ZkDb3dSolid");
    if (!form.empty()) {
        filer->writeInt32(90, static_cast<int32_t>(form.size()));
        // A form of two chunks and 5 bytes gives three groups, the last holding 5 bytes.
        for (size_t at = 0; at < form.size(); at += kDxfChunk)
            filer->writeBytes(310, form.data() + at, std::min(kDxfChunk, form.size() - at));
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dSolid::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDb3dSolid")) return Zkad::eWrongSubclassMarker;
    // The size comes first and bounds the chunks; each chunk is one whole group, none empty,
    // and together they make exactly the size.
    bool sized = false;
    size_t size = 0;
    std::vector<uint8_t> form;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 90) {
            // The sign is tested before the cast, which would turn a negative size into a huge
            // one.
            if (sized || item.integer <= 0 || static_cast<uint64_t>(item.integer) > kMaxStoredForm)
                return Zkad::eBadDxfSequence;
            sized = true;
            size = static_cast<size_t>(item.integer);
            return Zkad::eOk;
        }
        if (item.groupCode == 310) {
            // form never outgrows size, so the subtraction cannot wrap: with size 10 and 8 bytes
            // held, a chunk of 3 is refused.
            if (!sized || item.bytes.empty() || item.bytes.size() > kDxfChunk ||
                item.bytes.size() > size - form.size())
                return Zkad::eBadDxfSequence;
            form.insert(form.end(), item.bytes.begin(), item.bytes.end());
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
    if (es != Zkad::eOk) return es;
    // Catches missing chunks; an empty solid, filed without groups 90 and 310, passes as 0 against
    // 0.
    if (form.size() != size) return Zkad::eBadDxfSequence;
    takeStoredForm(std::move(form));
    return filer->filerStatus();
}
