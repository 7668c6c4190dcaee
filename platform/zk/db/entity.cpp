/*
 * Keeps the traits that entities share (layer, colour, linetype, linetype scale, visibility),
 * files them, and does the box arithmetic of ZkDbExtents. Each setter checks write access, then
 * the value, and only then stores it and records the change. Both readers let ZkDbObject read its
 * part first, gather the traits in locals and assign the members once the checks have passed. The
 * binary form is read by position, the DXF form by group code.
 */
#include "zk/db/entity.h"
#include "zk/db/traits.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>

namespace {
// The creation function, so that a drawing being read can make entities by name.
ZkRxObject* createEntity() {
    return new ZkDbEntity;
}

// Trait values the setters take; what a file holds is checked against the same.
bool traitsFit(std::int16_t color, const std::string& linetype, double scale,
               std::int16_t visibility) {
    // Colour 256, the by-layer default, lies inside the range. A NaN scale fails scale > 0.0 and
    // an infinite one fails isfinite. Visibility arrives as the raw integer, so a filed 2 is
    // refused before it is cast to the enum.
    return color >= 0 && color <= 257 && !linetype.empty() && scale > 0.0 && std::isfinite(scale) &&
           (visibility == ZkDb::kVisible || visibility == ZkDb::kInvisible);
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbEntity, ZkDbObject, createEntity)

void ZkDbExtents::addPoint(const ZkGePoint3d& pt) {
    // The empty box starts at 1e300 and -1e300, so the first point replaces both corners: after
    // (3, 4, 0) the minimum and the maximum are both (3, 4, 0).
    minPoint = {std::min(minPoint.x, pt.x), std::min(minPoint.y, pt.y), std::min(minPoint.z, pt.z)};
    maxPoint = {std::max(maxPoint.x, pt.x), std::max(maxPoint.y, pt.y), std::max(maxPoint.z, pt.z)};
}

void ZkDbExtents::addExt(const ZkDbExtents& other) {
    // The corners of an empty box are the 1e300 markers; added as points they would stretch this
    // box over nearly everything.
    if (other.isEmpty()) return;
    addPoint(other.minPoint);
    addPoint(other.maxPoint);
}

void ZkDbExtents::transformBy(const ZkGeMatrix3d& mat) {
    if (isEmpty()) return;
    // Copied before the reset below, which overwrites both corners.
    const ZkGePoint3d lo = minPoint, hi = maxPoint;
    *this = ZkDbExtents();
    // The three bits of corner pick low or high for x, y and z: 5 (binary 101) gives hi.x, lo.y,
    // hi.z. All eight are needed, since a rotation can make any of them an extreme: the square
    // from (0, 0) to (1, 1) turned 45 degrees spans x from about -0.707 to 0.707, yet its low and
    // high corners alone both land at x = 0.
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d pt{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                             corner & 4 ? hi.z : lo.z};
        addPoint(mat * pt);
    }
}

Zkad::ErrorStatus ZkDbEntity::setLayer(const std::string& layer) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (layer.empty()) return Zkad::eInvalidInput;
    layer_ = layer;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbEntity::setColorIndex(std::int16_t color, bool /*doSubents*/) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (color < 0 || color > 257) return Zkad::eInvalidInput;
    color_ = color;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbEntity::setLinetype(const std::string& linetype, bool /*doSubents*/) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (linetype.empty()) return Zkad::eInvalidInput;
    linetype_ = linetype;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbEntity::setLinetypeScale(double scale, bool /*doSubents*/) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The negated comparison also refuses NaN, for which scale <= 0.0 would be false.
    if (!(scale > 0.0) || !std::isfinite(scale)) return Zkad::eInvalidInput;
    linetypeScale_ = scale;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbEntity::setVisibility(ZkDb::Visibility visibility, bool /*doSubents*/) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (visibility != ZkDb::kVisible && visibility != ZkDb::kInvisible) return Zkad::eInvalidInput;
    visibility_ = visibility;
    recordModified();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDbEntity::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Nothing in the record names a value, so dwgInFields must read in this same order. The status
    // returned at the end stands for all the writes.
    filer->writeString(layer_);
    filer->writeInt16(color_);
    filer->writeString(linetype_);
    filer->writeDouble(linetypeScale_);
    filer->writeInt16(static_cast<std::int16_t>(visibility_));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbEntity::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::string layer;
    es = filer->readString(&layer);
    if (es != Zkad::eOk) return es;
    // First-format data leaves these standing, so the entity ends up with them even if it held
    // other traits before the read.
    std::int16_t color = 256;
    std::string linetype = "ByLayer";
    double scale = 1.0;
    std::int16_t visibility = ZkDb::kVisible;
    // Data of the first format has no traits: the entity keeps the defaults.
    if (filer->dataFormat() >= 2) {
        filer->readInt16(&color);
        filer->readString(&linetype);
        filer->readDouble(&scale);
        filer->readInt16(&visibility);
        if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
        if (!traitsFit(color, linetype, scale, visibility)) {
            // Set on the filer as well as returned, so a caller that looks only at the filer's
            // status sees the refusal too.
            filer->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
    }
    layer_ = std::move(layer);
    color_ = color;
    linetype_ = std::move(linetype);
    linetypeScale_ = scale;
    visibility_ = static_cast<ZkDb::Visibility>(visibility);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbEntity::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbEntity");
    filer->writeString(8, layer_);
    // Traits at their defaults are left out.
    if (color_ != 256) filer->writeInt16(62, color_);
    // dxfInFields starts from the same defaults, so a group left out here reads back as the value
    // it stood for. A default changed in one place must be changed in both.
    if (linetype_ != "ByLayer") filer->writeString(6, linetype_);
    if (linetypeScale_ != 1.0) filer->writeDouble(48, linetypeScale_);
    if (visibility_ != ZkDb::kVisible)
        filer->writeInt16(60, static_cast<std::int16_t>(visibility_));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbEntity::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbEntity")) return Zkad::eWrongSubclassMarker;
    // A record without group 8 keeps the entity's present layer; the other traits fall back to
    // their defaults, because the writer leaves those out.
    std::string layer = layer_, linetype = "ByLayer";
    std::int16_t color = 256, visibility = ZkDb::kVisible;
    double scale = 1.0;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 8:
            layer = item.text;
            return Zkad::eOk;
        case 62:
            color = static_cast<std::int16_t>(item.integer);
            return Zkad::eOk;
        case 6:
            linetype = item.text;
            return Zkad::eOk;
        case 48:
            scale = item.real;
            return Zkad::eOk;
        case 60:
            visibility = static_cast<std::int16_t>(item.integer);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    // Checked once all groups are in, since they may come in any order. The members are still
    // unchanged here, so a refusal leaves the traits as they were.
    if (layer.empty() || !traitsFit(color, linetype, scale, visibility)) return Zkad::eInvalidInput;
    layer_ = std::move(layer);
    color_ = color;
    linetype_ = std::move(linetype);
    linetypeScale_ = scale;
    visibility_ = static_cast<ZkDb::Visibility>(visibility);
    return Zkad::eOk;
}

// Goes through the setters, so the target must be open for write and an override in its class
// takes effect, with doSubents at its default of true. The highlight state is not copied.
void zkdbCopyTraits(const ZkDbEntity& from, ZkDbEntity& to) {
    to.setLayer(from.layer());
    to.setColorIndex(from.colorIndex());
    to.setLinetype(from.linetype());
    to.setLinetypeScale(from.linetypeScale());
    to.setVisibility(from.visibility());
}
