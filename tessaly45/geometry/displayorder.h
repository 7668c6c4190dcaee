#pragma once

#include "zk/db/objectid.h"

#include <vector>

// The draw order of the entities in their own drawing's model space, kept by the host's
// sort-entities table in the model space's extension dictionary ("ZKAD_SORTENTS"), made by the
// first move. An entity's key is the table's sort handle for it, else its own handle; the
// smaller key is drawn first.
class TevbDisplayOrder {
public:
    TevbDisplayOrder() = default;
    virtual ~TevbDisplayOrder() = default;

    // Does nothing: the draw order keeps no state of its own (the table lives in the drawing),
    // so there is nothing to set up before the first comparison or move. Out of line, so that
    // the module exports it with the moves.
    static void initialize();

    // Each entity is moved on its own through the table of the drawing it is in (the target's,
    // else the first id's; the working drawing when no id is in one): to the top, to the bottom,
    // above or below the target, in array order, except moveBelow, which goes from the last id
    // to the first. Ids the table refuses are passed over. Always 1 (with no table nothing
    // moves).
    static int moveToTop(const std::vector<ZkDbObjectId>& ids);
    static int moveToBottom(const std::vector<ZkDbObjectId>& ids);
    static int moveAbove(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target);
    static int moveBelow(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target);
};

// Whether entity a is drawn before entity b, by the model-space table of a's drawing: false when
// either id is null or a is in no drawing. It only reads: without a table the keys are the
// entities' own handles, and no table is made (draws ask it, and a draw changes nothing in the
// drawing).
bool tevbDrawOrderBefore(const ZkDbObjectId& a, const ZkDbObjectId& b);
