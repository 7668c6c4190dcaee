/*
 * Keeps the id and the curve distance of one layout node and files them in DWG and DXF. The
 * setters go through setField, while copying and reading assign the fields directly. walkDwg
 * states the DWG field order once for both directions, but the DXF reader and writer each spell
 * out their groups, so a new field has to be added to walkDwg, to both DXF methods and to
 * copyFrom.
 */
#include "tevbase/layoutcurvenode.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevLayoutCurveNode, TevImpObj, &zkrxCreate<TevLayoutCurveNode>)

const TevDatabaseDataPartKey TevLayoutSuspension::kPartKey{"TevLayoutSuspension"};

TevLayoutCurveNode::~TevLayoutCurveNode() = default;

Zkad::ErrorStatus TevLayoutCurveNode::setId(int32_t id) {
    return setField(id_, id);
}

Zkad::ErrorStatus TevLayoutCurveNode::setDistance(double distance) {
    return setField(distance_, distance);
}

Zkad::ErrorStatus TevLayoutCurveNode::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevLayoutCurveNode::cast(other);
    // The base part is already copied at this point; only the id and distance stay as they were.
    if (!src) return Zkad::eInvalidInput;
    id_ = src->id_;
    distance_ = src->distance_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevLayoutCurveNode::walkDwg(Self& self, Io& io) {
    io.int32(self.id_);
    io.real(self.distance_);
    return io.status();
}

Zkad::ErrorStatus TevLayoutCurveNode::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, desc(), filer);
}

Zkad::ErrorStatus TevLayoutCurveNode::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevLayoutCurveNode::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpObj>(this, desc(), filer, [&](const ZkDbDxfItem& item) {
        // Fields are matched by group code, so a group that does not come leaves its field
        // unchanged.
        if (item.groupCode == 90) {
            id_ = static_cast<int32_t>(item.integer);
            return Zkad::eOk;
        }
        if (item.groupCode == 40) {
            distance_ = item.real;
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
}

Zkad::ErrorStatus TevLayoutCurveNode::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        filer->writeInt32(90, id_);
        filer->writeDouble(40, distance_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevLayoutCurveNode::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!data.hasScale) return Zkad::eOk;
    // Only the distance is a length: with a factor of 25.4, 10 becomes 254.
    return setField(distance_, distance_ * data.lengthFactor());
}
