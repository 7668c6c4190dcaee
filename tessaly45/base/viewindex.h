#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <vector>

// View indices of block-based parts: which of a part's view blocks a viewing direction shows.
// Directions are in the block's own frame; only a direction that is an axis within the host's
// global tolerance gets one of 0 to 5.
enum TevbViewIndex {
    kTevbViewTop = 0,    // +Z
    kTevbViewBottom = 1, // -Z
    kTevbViewFront = 2,  // -Y
    kTevbViewBack = 3,   // +Y
    kTevbViewLeft = 4,   // -X
    kTevbViewRight = 5,  // +X
    kTevbViewOther = 6,
};

// Isometric planes of schematic symbols.
enum TevbIsoPlane { kTevbIsoLeft = 0, kTevbIsoTop = 1, kTevbIsoRight = 2 };

int tevbViewIndexOfDirection(const ZkGeVector3d& direction);

class TevDrawContext;

// The view index of the current view direction seen in the frame of a block placed with
// blockTransform. With a draw context, the block's frame is the context's current model
// transform followed by blockTransform and the direction is the context's view direction;
// without one, the frame is blockTransform alone and the direction is the current view's
// (tevdisplay/display.h; plan, +Z, until a view is set).
int tevbViewIndexOfObject(const TevDrawContext* context, const ZkGeMatrix3d& blockTransform);

// The view index an isometric symbol turned by angle (radians) shows on its isometric plane:
// one of 5, 0, 4 and 1 by the plane's sectors; 0 for a plane other than 0 to 2 or an angle
// outside 0 to a full turn.
int tevbIsoViewIndex(double angle, int plane);

// A symbol's rotation brought within one turn for the choice above: an angle from 0 to a full
// turn as it stands, any other finite angle reduced into [0, a full turn). A rotation below 0 or
// beyond a turn places the symbol as the angle a turn round does (a symbol placed by two axes
// gets one from -half a turn to half a turn, a file or a setter may hold any), so it shows the
// same face. An angle within 1e-9 of a degree of a whole degree is taken as that degree, where
// the sectors meet (a turn by transformBy lands a unit of the last place beside it). What is
// stored is left as it is; a value that is not finite stays as it is.
double tevbIsoTurnAngle(double angle);

// Selects the view blocks of an isometric symbol: walks the definition's view definitions in
// order and takes each one that is not an annotation, whose view kind can be read and equals
// the plane, and whose view-direction mask holds the index of tevbIsoViewIndex. 0 with `out`
// replaced by the taken block ids; 3 (out untouched) when none is taken.
//
// Def answers getViewDefCount() and getViewDef(i) (null is skipped) on a const definition; a
// view definition answers isAnnotation(), getViewKind(int&) (eOk when a kind is set),
// hasViewDirection(int) and getBlockId(). The part definition (tessaly45/definitions/partdef.h) is
// such a Def through its reading forms, so a definition open for read serves; that header
// declares the form callers use.
template <class Def>
Zkad::ErrorStatus tevbIsoViewBlocks(const Def* definition, double angle, int plane,
                                    std::vector<ZkDbObjectId>& out) {
    if (!definition) return Zkad::eInvalidInput;
    int index = tevbIsoViewIndex(angle, plane);
    std::vector<ZkDbObjectId> found;
    for (int i = 0; i < static_cast<int>(definition->getViewDefCount()); ++i) {
        const auto* view = definition->getViewDef(i);
        if (!view || view->isAnnotation()) continue;
        int kind = -1;
        if (view->getViewKind(kind) != Zkad::eOk || kind != plane) continue;
        if (!view->hasViewDirection(index)) continue;
        found.push_back(view->getBlockId());
    }
    if (found.empty()) return Zkad::eInvalidInput;
    out = std::move(found);
    return Zkad::eOk;
}
