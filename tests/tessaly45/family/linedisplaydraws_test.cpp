// The lines that hop or gap where they cross (wires, schematic lines) ask which of two lines is
// drawn first: drawn between an undo and a redo, they record no change.
#include "samples.h"

#include "support/drawing.h"
#include "support/misc_drawsrecordnothing.h"
#include "tevdisplay/dispconfig.h"

#include <gtest/gtest.h>

#include <functional>

namespace family_linedisplaydraws_test {

TEST(LineDisplayDraws, CrossingLinesDrawnBetweenUndoAndRedoRecordNothing) {
    struct Case {
        const char* name;
        std::function<ZkDbObjectId(ZkDbDatabase*)> build; // answers an object to change
    } cases[] = {
        {"wiring", [](ZkDbDatabase* db) { return sampleBuildWiring(db).crossing; }},
        {"riser diagram", [](ZkDbDatabase* db) { return sampleBuildRiserDiagram(db).crossing; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        const ZkDbObjectId touched = c.build(drawing.get());
        ASSERT_FALSE(touched.isNull());
        expectDrawsBetweenUndoAndRedoRecordNothing(drawing.get(), touched,
                                                   {kTevViewKindPlan, kTevViewKindModel});
    }
}

} // namespace family_linedisplaydraws_test
