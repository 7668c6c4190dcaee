#pragma once

#include "tevbase/impobj.h"

// The base of what a member keeps in a graphics cache cell: an implementation object that holds
// expensive display geometry (a body, a set of haloed lines) and is filed with the member's
// cached graphics.
class TevGraphicsStorage : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevGraphicsStorage);

public:
    TevGraphicsStorage() = default;
    ~TevGraphicsStorage() override;
};
