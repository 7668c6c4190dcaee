/*
 * Gives the connector base its neutral answers for derived connectors to override, and files a
 * text as a single group 1 item.
 */
#include "tevbase/connectioncomponent.h"

#include "zk/db/entity.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevConnectionComponent, TevImpObj)

TevConnectionComponent::~TevConnectionComponent() = default;

Zkad::ErrorStatus TevConnectionComponent::getGeomExtents(ZkDbExtents&) const {
    return Zkad::eNotApplicable;
}

bool TevConnectionComponent::mayConnect(const std::string&, const TevConnectionComponent*) const {
    return false;
}

Zkad::ErrorStatus tevDxfOutStringItem(ZkDbDxfFiler* filer, const std::string& text) {
    filer->writeString(1, text);
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDxfInStringItem(ZkDbDxfFiler* filer, std::string& text) {
    ZkDbDxfItem item;
    Zkad::ErrorStatus es = filer->readItem(&item);
    // Whatever status the filer gave is replaced by eBadDxfSequence; text keeps its old value on
    // this path and on the next.
    if (es != Zkad::eOk) return Zkad::eBadDxfSequence;
    if (item.groupCode != 1) {
        filer->pushBackItem();
        return Zkad::eBadDxfSequence;
    }
    text = item.text;
    return filer->filerStatus();
}
