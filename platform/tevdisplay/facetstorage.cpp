/*
 * Stores one facet body, replaced whole by setBody.
 */
#include "tevdisplay/facetstorage.h"

#include "tevmodeler/body.h"

ZK_RX_DEFINE_MEMBERS(TevStorageFacetBody, TevGraphicsStorage)

TevStorageFacetBody::TevStorageFacetBody() = default;
// Defined here, where Body is complete, because deleting it needs that.
TevStorageFacetBody::~TevStorageFacetBody() = default;

void TevStorageFacetBody::setBody(std::unique_ptr<Facetmodeler::Body> body) {
    assertWriteEnabled();
    body_ = std::move(body);
}
