// The tags (annotation blocks) a device, a panel and a schematic symbol take from their style,
// made in a drawing of annotation scale 2 whatever drawing the services hold as current: none
// (between commands), another one at another scale, or the part's own. Each tag sits where its
// own drawing's scale places it.

#include "support/currentdrawing.h"
#include "support/drawing.h"

#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/rx/appmsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace mvpart_parttags_test {

namespace {

// A style of the class with one annotation view definition of a tag block whose line spans x 10
// to 14, y 20 to 22, based at the origin (it is centred when the first part takes it), scaled by
// the annotation scale or not.
template <class Style>
ZkDbObjectId addTaggedStyle(TestDrawing& drawing, const std::string& name, bool annotationScaled) {
    const ZkDbObjectId block = drawing.addBlock(name + "_TAG");
    drawing.appendToBlock(block, new ZkDbLine({10, 20, 0}, {14, 22, 0}));
    auto* style = new Style;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setIsAnnotation(1);
    view->setUsesAnnotationScale(annotationScaled ? 1 : 0);
    view->setReferenceScale(1.0);
    EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
    return drawing.addToNamedObjects(name, style);
}

// A new part of the family given its style before it is added to the drawing, as the style's
// entity creation does.
template <class Part> ZkDbObjectId addPartOfStyle(TestDrawing& drawing, const ZkDbObjectId& style) {
    auto* part = new Part;
    EXPECT_EQ(part->getImpForWrite()->setStyleId(style), Zkad::eOk);
    return drawing.appendToModelSpace(part);
}

ZkGePoint3d tagPosition(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    if (!part) return ZkGePoint3d(1e300, 0, 0);
    const TevbMvPartAnnotationBlock* tag = part->getImpForRead()->getAnnotationBlockAt(0);
    return tag ? tag->getPosition() : ZkGePoint3d(1e300, 0, 0);
}

} // namespace

// The tag block centred at (12, 21) under its scale: there at scale 1, at (24, 42) when it
// scales by the drawing's annotation scale 2; its record keeps scale 2. Made between commands or
// while another drawing (scale 48) is current, a tag sat at twice (or a 24th of) that.
TEST(PartTags, ATagMadeWhileAnotherDrawingIsCurrentSitsWhereItsOwnDrawingsScalePlacesIt) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(48.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    struct Family {
        const char* name;
        std::function<ZkDbObjectId(const std::string&, bool)> style;
        std::function<ZkDbObjectId(const ZkDbObjectId&)> part;
    } families[] = {
        {"device",
         [&](const std::string& n, bool a) {
             return addTaggedStyle<TevbDbDeviceStyle>(drawing, n, a);
         },
         [&](const ZkDbObjectId& s) { return addPartOfStyle<TevbDbDevice>(drawing, s); }},
        {"panel",
         [&](const std::string& n, bool a) {
             return addTaggedStyle<TevbDbPanelStyle>(drawing, n, a);
         },
         [&](const ZkDbObjectId& s) { return addPartOfStyle<TevbDbPanel>(drawing, s); }},
        {"symbol",
         [&](const std::string& n, bool a) {
             return addTaggedStyle<TevbDbSchematicSymbolStyle>(drawing, n, a);
         },
         [&](const ZkDbObjectId& s) { return addPartOfStyle<TevbDbSchematicSymbol>(drawing, s); }},
    };
    int n = 0;
    for (const Family& f : families)
        for (bool annotationScaled : {false, true}) {
            const ZkGePoint3d want =
                annotationScaled ? ZkGePoint3d(24, 42, 0) : ZkGePoint3d(12, 21, 0);
            const ZkDbObjectId style =
                f.style(std::string("TAGGED") + std::to_string(++n), annotationScaled);
            for (const DrawingInForce& c : currentDrawingCases(db, other.get())) {
                SCOPED_TRACE(std::string(f.name) + (annotationScaled ? ", annotation-scaled" : "") +
                             ", " + c.what);
                current.set(c.drawing);
                const ZkDbObjectId id = f.part(style);
                current.set(db);
                const ZkGePoint3d at = tagPosition(id);
                EXPECT_TRUE(at.isEqualTo(want)) << at.x << ", " << at.y << ", " << at.z;
                ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
                ASSERT_TRUE(part);
                EXPECT_EQ(
                    part->getImpForRead()->getAnnotationBlockAt(0)->getStoredAnnotationScale(),
                    2.0);
            }
        }
}

} // namespace mvpart_parttags_test
