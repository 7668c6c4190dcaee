#pragma once

#include "tevbase/graphicsstorage.h"

#include <memory>

namespace Facetmodeler {
class Body;
}

// A graphics cache that holds a facet body (a member's body, or a part of it). It is never
// filed: a member builds the body again after its drawing is read.
class TevStorageFacetBody : public TevGraphicsStorage {
    ZK_RX_DECLARE_MEMBERS(TevStorageFacetBody);

public:
    TevStorageFacetBody();
    ~TevStorageFacetBody() override;

    // The held body; null when none is held.
    Facetmodeler::Body* body() const { return body_.get(); }
    // Marks the cache modified and takes ownership of the body, dropping any held before.
    void setBody(std::unique_ptr<Facetmodeler::Body> body);

private:
    std::unique_ptr<Facetmodeler::Body> body_;
};
