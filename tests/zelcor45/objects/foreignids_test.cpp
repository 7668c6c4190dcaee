// A sketch geometry's end points and source name objects of its own drawing: each setter refuses
// an object of another drawing (3) and keeps what it held, before it takes anything from it.

#include "objects_support.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <functional>

namespace objects_foreignids_test {

// Builds two drawings, puts a line, an arc and points in the first and one point in the second,
// then runs a table of setter and getter pairs against the first drawing's objects. Each row opens
// its object, reads the id it holds, offers it the foreign point, and checks both the status and
// the id still held. A last step gives the line a point from its own drawing, so a setter that
// refused everything would fail too.
TEST(ZelcorForeignIds, EndPointsAndSourcesRefuseAnotherDrawingsObject) {
    ZelcorModuleReady ready;
    TestDrawing here;
    TestDrawing there(false);
    auto point = [](TestDrawing& d, double x) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(ZkGePoint2d(x, 0));
        return d.appendToModelSpace(p);
    };
    // Both points sit at (0, 0) and are made by the same helper, so the refusals below can't come
    // from a difference in class or position.
    const ZkDbObjectId own = point(here, 0), foreign = point(there, 0);
    auto* segment = new TevbDbColLine2d;
    segment->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(5, 0)));
    const ZkDbObjectId line = here.appendToModelSpace(segment);
    const ZkDbObjectId arc = here.appendToModelSpace(new TevbDbColCircArc2d);
    const ZkDbObjectId lone = point(here, 3);
    // Guards the table: an id that didn't belong to the second drawing might be refused for some
    // other reason.
    ASSERT_EQ(foreign.database(), there.get());

    // The functions take the base class so that one loop serves every row; rows for end points
    // cast down and use the result unchecked, so object must be of the class they cast to.
    struct Case {
        const char* name;
        ZkDbObjectId object;
        std::function<Zkad::ErrorStatus(TevbDbColGeometry&, const ZkDbObjectId&)> set;
        std::function<ZkDbObjectId(const TevbDbColGeometry&)> held;
    };
    const Case cases[] = {
        {"a line's start point", line,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) {
             return TevbDbColLine2d::cast(&g)->setStartPointId(id);
         },
         [](const TevbDbColGeometry& g) { return TevbDbColLine2d::cast(&g)->startPointId(); }},
        {"a line's end point", line,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) {
             return TevbDbColLine2d::cast(&g)->setEndPointId(id);
         },
         [](const TevbDbColGeometry& g) { return TevbDbColLine2d::cast(&g)->endPointId(); }},
        {"an arc's start point", arc,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) {
             return TevbDbColCircArc2d::cast(&g)->setStartPointId(id);
         },
         [](const TevbDbColGeometry& g) { return TevbDbColCircArc2d::cast(&g)->startPointId(); }},
        {"an arc's end point", arc,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) {
             return TevbDbColCircArc2d::cast(&g)->setEndPointId(id);
         },
         [](const TevbDbColGeometry& g) { return TevbDbColCircArc2d::cast(&g)->endPointId(); }},
        {"a point's source", lone,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) { return g.setSource(id, 0); },
         [](const TevbDbColGeometry& g) { return g.sourceId(); }},
        {"a line's source", line,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) { return g.setSource(id, 0); },
         [](const TevbDbColGeometry& g) { return g.sourceId(); }},
        {"an arc's source", arc,
         [](TevbDbColGeometry& g, const ZkDbObjectId& id) { return g.setSource(id, 0); },
         [](const TevbDbColGeometry& g) { return g.sourceId(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer lives for one pass and closes the object at its end, which lets later rows,
        // and the check after the loop, open the same line again.
        ZkDbObjectPointer<TevbDbColGeometry> g(c.object, ZkDb::kForWrite);
        ASSERT_TRUE(g);
        // Read before the set, so the comparison holds whether the object starts with a null id or
        // not.
        const ZkDbObjectId before = c.held(*g.object());
        EXPECT_EQ(c.set(*g.object(), foreign), Zkad::eInvalidInput);
        EXPECT_EQ(c.held(*g.object()), before);
    }
    // The end points take a point of their own drawing.
    ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForWrite);
    EXPECT_EQ(l->setStartPointId(own), Zkad::eOk);
    EXPECT_EQ(l->startPointId(), own);
}

} // namespace objects_foreignids_test
