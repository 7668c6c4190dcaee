#pragma once

#include "tevbase/impobj.h"

#include <string>

class ZkDbDxfFiler;
struct ZkDbExtents;

// The base of a connector of a layout tool: an embedded record that knows where it lies and
// answers whether it may connect to another connector. The base holds and files nothing of its
// own; it lies nowhere and connects to nothing.
class TevConnectionComponent : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevConnectionComponent);

public:
    TevConnectionComponent() = default;
    ~TevConnectionComponent() override;

    // The world box of the connector; 2 (nothing to measure) here.
    virtual Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const;
    // Whether this connector may connect to other under the named rule set; false here.
    virtual bool mayConnect(const std::string& ruleSetName,
                            const TevConnectionComponent* other) const;
};

// A text item of a record's DXF form: group 1 with the text. Reading takes the next item,
// which must be group 1 (51 otherwise, the item pushed back).
Zkad::ErrorStatus tevDxfOutStringItem(ZkDbDxfFiler* filer, const std::string& text);
Zkad::ErrorStatus tevDxfInStringItem(ZkDbDxfFiler* filer, std::string& text);
