/*
 * Checks that drawings render to SVG correctly, both by calling vhRenderDrawing in process and by
 * running the vellumhost command in a shell. A test builds its drawing in memory, renders it to
 * text, parses the text back into elements and compares their attributes. Paths are looked up by
 * index, so the order in which they come out, hatches first and then drawing order, is itself part
 * of what is checked. Y grows downwards in SVG, so a drawing's y of 5 is expected as -5. The
 * command tests exchange drawings with the child process through temporary files, which they
 * remove at the end.
 */
#include "host/host.h"
#include "vellum_test_paths.h"

#include "platform/zk/gi/xmlreader.h"
#include "support/drawing.h"
#include "support/files.h"
#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/entity.h"
#include "zk/db/hatch.h"
#include "zk/db/line.h"
#include "zk/db/linetype.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/gi/gi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace render_test {

using testxml::Element;
using testxml::named;
using testxml::numbers;
using testxml::parseXml;

namespace {

// A test entity drawing one primitive of each kind the drawings hold: a line, a polyline, an
// arc, a circle, a text and a hatch (a filled outline).
class RenderShape : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(RenderShape);

public:
    enum Kind { kLine, kPolyline, kArc, kCircle, kText, kHatch, kHeavyLine };
    // Handed to ZK_RX_DEFINE_MEMBERS below as the way to make an instance from nothing; such a
    // shape has the default kind, a line.
    static ZkRxObject* create() { return new RenderShape; }
    RenderShape() = default;
    RenderShape(Kind k, ZkGePoint3d at) : kind(k), at(at) {}
    // Turns the kind into one geometry call and passes on that call's result. No colour is set
    // here, so what the tests see comes from the entity's own colour, given in add(), or from its
    // layer.
    bool worldDraw(ZkGiWorldDraw* wd) const override {
        ZkGiWorldGeometry& geo = wd->geometry();
        const ZkGeVector3d z = ZkGeVector3d::kZAxis;
        switch (kind) {
        case kLine: {
            // Ten units along x from the insertion point: at (0, 0) the path's four numbers are 0,
            // 0, 10, 0.
            const ZkGePoint3d pts[] = {at, at + ZkGeVector3d(10, 0, 0)};
            return geo.polyline(2, pts);
        }
        case kPolyline: {
            // An open L of three points: placed at (0, 5) it runs (0, 5), (4, 5), (4, 8), so its
            // last y is expected as -8.
            const ZkGePoint3d pts[] = {at, at + ZkGeVector3d(4, 0, 0), at + ZkGeVector3d(4, 3, 0)};
            return geo.polyline(3, pts);
        }
        case kArc:
            // Radius 2, starting along x and sweeping half a turn: centred on (20, 0) it starts at
            // (22, 0) and ends at (18, 0).
            return geo.circularArc(at, 2.0, z, ZkGeVector3d::kXAxis, 3.141592653589793);
        case kCircle:
            return geo.circle(at, 1.5, z);
        case kText:
            return geo.text(at, z, ZkGeVector3d::kXAxis, 1.0, "Valve V-1");
        case kHeavyLine: {
            wd->subEntityTraits().setLineWeight(100); // 1 mm, as a display component gives it
            const ZkGePoint3d pts[] = {at, at + ZkGeVector3d(10, 0, 0)};
            return geo.polyline(2, pts);
        }
        case kHatch: {
            // Traits act on what is drawn after them, so the fill has to be set before the
            // polygon; without it only the outline would be asked for.
            wd->subEntityTraits().setFillType(kZkGiFillAlways);
            const ZkGePoint3d pts[] = {at, at + ZkGeVector3d(3, 0, 0), at + ZkGeVector3d(3, 3, 0),
                                       at + ZkGeVector3d(0, 3, 0)};
            return geo.polygon(4, pts);
        }
        }
        // Reached only when kind holds a value that is none of the enumerators, since each case
        // above returns.
        return false;
    }
    Kind kind = kLine;
    ZkGePoint3d at;
};

ZK_RX_DEFINE_MEMBERS(RenderShape, ZkDbEntity, &RenderShape::create)

ZkDbObjectId add(TestDrawing& drawing, RenderShape::Kind kind, double x, double y,
                 std::int16_t color) {
    // The shape is not deleted here: it is handed to the drawing. The z is fixed at 0, which is
    // why the front view later sees everything edge on.
    auto* shape = new RenderShape(kind, ZkGePoint3d(x, y, 0));
    shape->setColorIndex(color);
    return drawing.appendToModelSpace(shape);
}

// Captures standard output only, so callers add 2>&1 to see error messages or 2>/dev/null to keep
// them out of an SVG. If the shell can't be started, the result is empty and status keeps the
// caller's value, which is why callers start it at -1.
std::string run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    // fgets stores at most 511 characters and a terminator, so a longer line arrives in several
    // pieces that are simply joined again.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    // The pipe is read to its end before it is closed; closing earlier could cut the child off
    // while it is still writing and change its exit status.
    int rc = pclose(pipe);
    // The raw wait status is not the exit code. A child ended by a signal has no exit code and is
    // reported as -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

// Only makes a name, for example render_in-4321.vdwg for process 4321; no file is created. The
// process id keeps test processes running side by side apart, but the same name and extension give
// the same path again within one process.
std::string tempPath(const std::string& name, const char* ext) {
    return ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ext;
}

} // namespace

TEST(HostRender, ModelSpaceDrawsEachPrimitiveInPlace) {
    TestDrawing drawing;
    add(drawing, RenderShape::kLine, 0, 0, 1);
    add(drawing, RenderShape::kPolyline, 0, 5, 2);
    add(drawing, RenderShape::kArc, 20, 0, 3);
    add(drawing, RenderShape::kCircle, 30, 0, 4);
    add(drawing, RenderShape::kText, 0, 10, 7);
    add(drawing, RenderShape::kHatch, 10, 10, 5);
    ZkDbObjectId block = drawing.addBlock("VALVE");
    // Given in the block's own coordinates: x 1 inside the block plus the reference's x 50 gives
    // the centre 51 expected below.
    drawing.appendToBlock(block, new RenderShape(RenderShape::kCircle, ZkGePoint3d(1, 0, 0)));
    auto* ref = new ZkDbBlockReference(ZkGePoint3d(50, 0, 0), block);
    ref->setColorIndex(6); // the block's circle is by layer: it keeps its own colour
    drawing.appendToModelSpace(ref);

    std::ostringstream svg;
    std::size_t count = 0;
    ASSERT_EQ(vhRenderDrawing(drawing.get(), 1, ZkGeVector3d(0, 0, 1), svg, &count), Zkad::eOk);
    // Six shapes and the one circle reached through the block reference make 7; the reference adds
    // nothing of its own.
    EXPECT_EQ(count, 7u);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svg.str(), elements)) << svg.str();
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "svg");

    const auto paths = named(elements, "path"); // the hatch behind the line, polyline and arc
    // Hatch, line, polyline and arc become paths. The two circles and the text have elements of
    // their own and are looked up separately.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0]->attributes.at("fill"), "#0000ff"); // the hatch is filled
    EXPECT_EQ(paths[0]->attributes.at("d").back(), 'Z');
    // Two points give four numbers in the order x0, y0, x1, y1, so index 2 is the x of the far
    // end.
    const std::vector<double> line = numbers(paths[1]->attributes.at("d"));
    ASSERT_EQ(line.size(), 4u);
    EXPECT_DOUBLE_EQ(line[0], 0.0);
    EXPECT_DOUBLE_EQ(line[2], 10.0);
    EXPECT_EQ(paths[1]->attributes.at("stroke"), "#ff0000");
    const std::vector<double> poly = numbers(paths[2]->attributes.at("d"));
    ASSERT_EQ(poly.size(), 6u);
    EXPECT_DOUBLE_EQ(poly[1], -5.0); // y flipped
    EXPECT_DOUBLE_EQ(poly[4], 4.0);
    EXPECT_DOUBLE_EQ(poly[5], -8.0);
    const std::vector<double> arc = numbers(paths[3]->attributes.at("d"));
    // How the curve between the ends is written is left open. The start x is the first number and
    // the end x the last but one, so both are read without knowing what lies between.
    ASSERT_GE(arc.size(), 4u);
    EXPECT_NEAR(arc[0], 22.0, 1e-9); // from (22, 0) over the top to (18, 0)
    EXPECT_NEAR(arc[arc.size() - 2], 18.0, 1e-9);

    const auto circles = named(elements, "circle");
    // Circles come out in the order they were appended: the one at 30 first, then the one inside
    // the block.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("cx")), 30.0);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("r")), 1.5);
    EXPECT_DOUBLE_EQ(std::stod(circles[1]->attributes.at("cx")), 51.0); // in the block at 50
    const auto texts = named(elements, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Valve V-1");
    EXPECT_DOUBLE_EQ(std::stod(texts[0]->attributes.at("y")), -10.0);

    // A front view projects along Y: x stays where it was.
    std::ostringstream front;
    ASSERT_EQ(vhRenderDrawing(drawing.get(), 2, ZkGeVector3d(0, -1, 0), front), Zkad::eOk);
    std::vector<Element> frontElements;
    ASSERT_TRUE(parseXml(front.str(), frontElements));
    const auto frontPaths = named(frontElements, "path"); // the hatch, edge on, then the line
    ASSERT_GE(frontPaths.size(), 2u);
    EXPECT_DOUBLE_EQ(numbers(frontPaths[1]->attributes.at("d"))[2], 10.0);

    // A missing drawing and a direction of no length are told apart by their status. The stream
    // still holds the first plan and is not looked at again.
    EXPECT_EQ(vhRenderDrawing(nullptr, 1, ZkGeVector3d(0, 0, 1), svg), Zkad::eNoDatabase);
    EXPECT_EQ(vhRenderDrawing(drawing.get(), 1, ZkGeVector3d(0, 0, 0), svg), Zkad::eInvalidInput);
}

// What the drawing says is drawn: a line of a dashed linetype of the drawing's table dashes at
// the drawing's linetype scale times its own, at two global scales; a heavy line is drawn wider;
// a hatch of a pattern fills with the pattern's lines, a solid one solid; the reflected view is
// mirrored to line up with the plan; and the same drawing renders to the same bytes.
TEST(HostRender, LinetypesPatternsAndTheReflectedViewAreDrawn) {
    TestDrawing drawing;
    // The linetype has to be in the drawing's table before a line can use it. It is loaded as
    // DASHED and set as Dashed, so names match whatever their case.
    ASSERT_EQ(zkdbLoadLineTypeFile("DASHED", kZkDefaultLinetypeFile, drawing.get()), Zkad::eOk);
    auto* dashed = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(dashed->setLinetype("Dashed"), Zkad::eOk);
    ASSERT_EQ(dashed->setLinetypeScale(2.0), Zkad::eOk);
    drawing.appendToModelSpace(dashed);
    auto* plain = new ZkDbLine(ZkGePoint3d(0, 5, 0), ZkGePoint3d(10, 5, 0));
    drawing.appendToModelSpace(plain);
    add(drawing, RenderShape::kHeavyLine, 0, 7, 1);
    auto* patterned = new ZkDbHatch;
    patterned->appendLoop(
        {ZkGePoint2d(10, 10), ZkGePoint2d(13, 10), ZkGePoint2d(13, 13), ZkGePoint2d(10, 13)});
    ASSERT_EQ(patterned->setPattern("ANSI37"), Zkad::eOk);
    drawing.appendToModelSpace(patterned);
    // Given no pattern, so it is the hatch expected to come out with a plain colour fill.
    auto* solid = new ZkDbHatch;
    solid->appendLoop(
        {ZkGePoint2d(20, 10), ZkGePoint2d(23, 10), ZkGePoint2d(23, 13), ZkGePoint2d(20, 13)});
    drawing.appendToModelSpace(solid);

    // Renders one view kind from its default direction, fills elements with the parsed result and
    // returns the raw text for byte comparison. It uses EXPECT and not ASSERT because ASSERT
    // returns without a value, which a lambda returning a string can't do.
    auto render = [&](int kind, std::vector<Element>& elements) {
        std::ostringstream svg;
        EXPECT_EQ(vhRenderDrawing(drawing.get(), kind, vhDefaultViewDirection(kind), svg),
                  Zkad::eOk);
        EXPECT_TRUE(parseXml(svg.str(), elements)) << svg.str();
        return svg.str();
    };
    // The entities stay as they are and only the drawing's scale changes between rounds, so the
    // dash lengths have to be worked out at each render.
    for (double ltscale : {1.0, 3.0}) {
        SCOPED_TRACE(ltscale);
        ASSERT_EQ(drawing.get()->setLtscale(ltscale), Zkad::eOk);
        std::vector<Element> elements;
        const std::string plan = render(1, elements);
        std::vector<Element> again;
        // Rendering twice and comparing the text catches anything that varies from run to run,
        // such as an id or an unordered container leaking into the output.
        EXPECT_EQ(render(1, again), plan);
        // The line's own scale 2: the library's dash of 0.5 and gap of 0.25, twice the global.
        const auto paths = named(elements, "path");
        ASSERT_GE(paths.size(), 2u);
        // A second dashed path sets the pointer back to null, so the assertion after the loop
        // fails both when no path is dashed and when two are.
        const Element* line = nullptr;
        for (const Element* p : paths)
            if (p->attributes.count("stroke-dasharray")) line = line ? nullptr : p;
        ASSERT_NE(line, nullptr);
        const std::vector<double> dashes = numbers(line->attributes.at("stroke-dasharray"));
        ASSERT_EQ(dashes.size(), 2u);
        // Library length times the line's scale times the global one: the dash is 0.5 * 2 * 1 = 1
        // in the first round and 0.5 * 2 * 3 = 3 in the second; the gap is 0.5 and then 1.5.
        EXPECT_DOUBLE_EQ(dashes[0], 1.0 * ltscale);
        EXPECT_DOUBLE_EQ(dashes[1], 0.5 * ltscale);
        // The plain line at the default width, the heavy one four times as wide (1 mm).
        std::vector<double> widths;
        // Leaves out the hatches, which have a fill, and the dashed line. What remains is the
        // plain line and the heavy one in drawing order, so widths[0] is the plain one.
        for (const Element* p : paths)
            if (p->attributes.count("data-linetype") && p->attributes.at("fill") == "none" &&
                !p->attributes.count("stroke-dasharray"))
                widths.push_back(std::stod(p->attributes.at("stroke-width")));
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_DOUBLE_EQ(widths[1], 4 * widths[0]);
        EXPECT_EQ(named(elements, "pattern").size(), 2u); // ANSI37: two families
        std::size_t patternFills = 0, solidFills = 0;
        for (const Element* p : paths) {
            const std::string& fill = p->attributes.at("fill");
            // Searching backwards from position 0 can only match at the start, so this is a
            // "begins with" test. The comparison yields true or false, which adds 1 or 0 to the
            // count.
            patternFills += fill.rfind("url(#", 0) == 0;
            solidFills += fill == "#000000";
        }
        // Each line family of the pattern has a filled path of its own, so one ANSI37 hatch makes
        // two. The solid hatch is the only path filled with plain black.
        EXPECT_EQ(patternFills, 2u);
        EXPECT_EQ(solidFills, 1u);

        // The reflected view, looking up, lines up with the plan.
        std::vector<Element> reflected;
        // The whole text is compared, not just some coordinates: seen from below, x would run the
        // other way unless the view were mirrored back.
        EXPECT_EQ(render(4, reflected), plan);
    }
    // A scale of zero would leave dashes without length, so it is refused with a status.
    ASSERT_EQ(drawing.get()->setLtscale(0.0), Zkad::eInvalidInput);
}

// A line and a text coloured by layer take their layer's colour from the drawing's layer table;
// a hatch's inner loop is a hole in it: its loops are one path, the inner one running against the
// outer one (SVG's nonzero rule leaves it empty).
TEST(HostRender, ByLayerColoursAndHatchHoles) {
    TestDrawing drawing;
    {
        // The inner braces end this pointer's life, and with it the write access to the layer
        // table, before the entities below look up the layer by name.
        ZkDbObjectPointer<ZkDbLayerTable> layers(drawing.get()->layerTableId(), ZkDb::kForWrite);
        auto* red = new ZkDbLayerTableRecord;
        ASSERT_EQ(red->setName("Red"), Zkad::eOk);
        ASSERT_EQ(red->setColorIndex(1), Zkad::eOk);
        ZkDbObjectId id;
        ASSERT_EQ(layers->add(id, red), Zkad::eOk);
        // After the add the record belongs to the table, so it is closed here and not deleted.
        red->close();
    }
    auto* line = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    // Makes sure that a new line starts out coloured by layer. Otherwise the red found below might
    // not come from the layer.
    ASSERT_EQ(line->colorIndex(), kZkGiColorByLayer);
    ASSERT_EQ(line->setLayer("Red"), Zkad::eOk);
    drawing.appendToModelSpace(line);
    auto* holed = new ZkDbHatch;
    ASSERT_EQ(holed->appendLoop(
                  {ZkGePoint2d(0, 5), ZkGePoint2d(10, 5), ZkGePoint2d(10, 15), ZkGePoint2d(0, 15)}),
              Zkad::eOk);
    // Both loops are given counter-clockwise. The opposite directions checked at the end therefore
    // have to be made by the renderer, not by the input.
    ASSERT_EQ(holed->appendLoop(
                  {ZkGePoint2d(4, 9), ZkGePoint2d(6, 9), ZkGePoint2d(6, 11), ZkGePoint2d(4, 11)}),
              Zkad::eOk);
    ASSERT_EQ(holed->setLayer("Red"), Zkad::eOk);
    drawing.appendToModelSpace(holed);

    std::ostringstream svg;
    ASSERT_EQ(vhRenderDrawing(drawing.get(), 1, ZkGeVector3d(0, 0, 1), svg), Zkad::eOk);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svg.str(), elements)) << svg.str();
    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), 2u) << svg.str(); // the hatch behind the line
    EXPECT_EQ(paths[1]->attributes.at("stroke"), "#ff0000");
    EXPECT_EQ(paths[0]->attributes.at("fill"), "#ff0000");
    const std::string& d = paths[0]->attributes.at("d");
    // Each loop starts with its own M. Searching from index 1 skips the outer loop's, so the match
    // is where the hole begins.
    const std::size_t inner = d.find('M', 1);
    ASSERT_NE(inner, std::string::npos);
    // Twice the signed area by the shoelace formula, over numbers stored as x, y pairs. The
    // remainder wraps the last point round to the first: with 8 numbers and k = 6, the next point
    // is read at indices 0 and 1. The 10 by 10 loop gives 200 and the 2 by 2 hole 8, each with a
    // sign that tells its direction.
    auto area = [](const std::vector<double>& v) {
        double a = 0.0;
        for (std::size_t k = 0; k < v.size(); k += 2)
            a += v[k] * v[(k + 3) % v.size()] - v[(k + 2) % v.size()] * v[k + 1];
        return a;
    };
    const std::vector<double> outer = numbers(d.substr(0, inner)), hole = numbers(d.substr(inner));
    // Eight numbers are four corners, so the first corner is not repeated at the end of a loop.
    ASSERT_EQ(outer.size(), 8u);
    ASSERT_EQ(hole.size(), 8u);
    // Only the signs matter: the product is negative exactly when the loops run in opposite
    // directions, here -1600.
    EXPECT_LT(area(outer) * area(hole), 0.0);
}

// A view kind is a known word in upper or lower case or a positive number, and a direction is
// exactly three finite numbers, not all zero. The last part fixes the direction each kind is seen
// from by default.
TEST(HostRender, ViewKindAndDirectionArguments) {
    struct KindCase {
        const char* text;
        bool ok;
        int kind;
    };
    for (const KindCase& c :
         {KindCase{"plan", true, 1}, KindCase{"MODEL", true, 2}, KindCase{"Reflected", true, 4},
          KindCase{"7", true, 7}, KindCase{"0", false, 0}, KindCase{"-1", false, 0},
          KindCase{"elevation", false, 0}, KindCase{"", false, 0},
          KindCase{"99999999999", false, 0}}) {
        SCOPED_TRACE(c.text);
        // A value that no case expects, so a parser that reports success without storing a kind is
        // caught.
        int kind = -5;
        EXPECT_EQ(vhParseViewKind(c.text, kind), c.ok);
        if (c.ok) {
            EXPECT_EQ(kind, c.kind);
        }
    }
    struct DirCase {
        const char* text;
        bool ok;
        ZkGeVector3d dir;
    };
    for (const DirCase& c :
         {DirCase{"0,0,1", true, {0, 0, 1}}, DirCase{"1,-2.5,3e1", true, {1, -2.5, 30}},
          DirCase{"0,0,0", false, {}}, DirCase{"1,2", false, {}}, DirCase{"1,2,3,4", false, {}},
          DirCase{"1,x,3", false, {}}, DirCase{"1,,3", false, {}}, DirCase{"nan,0,1", false, {}},
          DirCase{"inf,0,1", false, {}}, DirCase{"1e999,0,1", false, {}},
          // Numbers whose length overflows or underflows still give their direction.
          DirCase{"1e308,1e308,1e308", true, {1, 1, 1}}, DirCase{"0,0,1e-320", true, {0, 0, 1}}}) {
        SCOPED_TRACE(c.text);
        // A recognisable start value: refused text must leave the caller's direction untouched,
        // which is checked below.
        ZkGeVector3d d(7, 7, 7);
        EXPECT_EQ(vhParseDirection(c.text, d), c.ok);
        if (c.ok) {
            // Ordinary numbers come back unscaled, so 1,-2.5,3e1 gives (1, -2.5, 30). The extreme
            // cases can't be handled by plain squaring, as 1e308 squared is infinite and 1e-320
            // squared is zero.
            EXPECT_EQ(d, c.dir);
        }
        if (!c.ok) {
            EXPECT_EQ(d, ZkGeVector3d(7, 7, 7));
        }
    }
    // The model from the south-west, the reflected plan from below, the plan and the drawing
    // kinds (1-line, 2-line, haloed line, plan kind, schematic) from above.
    EXPECT_EQ(vhDefaultViewDirection(1), ZkGeVector3d(0, 0, 1));
    EXPECT_EQ(vhDefaultViewDirection(4), ZkGeVector3d(0, 0, -1));
    EXPECT_EQ(vhDefaultViewDirection(2), ZkGeVector3d(-1, -1, 1));
    // The kinds 3 and 99 stand among the drawing kinds to show that a kind without a direction of
    // its own falls back to the view from above.
    for (int kind : {11, 12, 13, 14, 15, 3, 99})
        EXPECT_EQ(vhDefaultViewDirection(kind), ZkGeVector3d(0, 0, 1)) << kind;
}

// Runs the command from making a drawing to its failures: 0 for a render, 2 for arguments it can't
// use and 1 for a drawing file that isn't there.
TEST(Vellumhost, RenderWritesAnSvgDocument) {
    std::string bin = std::string(VELLUM_BIN_DIR) + "/vellumhost";
    std::string drawing = tempPath("render_in", ".vdwg"), out = tempPath("render_out", ".svg");
    // The renders below read this file, so the test stops here if it wasn't created.
    ASSERT_NE(run(bin + " new " + drawing + " 2>/dev/null").find("created"), std::string::npos);
    int status = -1;
    // The document goes to standard output, so messages are dropped to keep the XML parser from
    // meeting them.
    std::string printed = run(bin + " render " + drawing + " --view plan 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(printed, elements)) << printed;
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "svg");

    run(bin + " render " + drawing + " --view model --direction 1,1,1 -o " + out + " 2>&1",
        &status);
    EXPECT_EQ(status, 0);
    // Cleared so that the check for content speaks of the file just written and not of the first
    // render.
    elements.clear();
    EXPECT_TRUE(parseXml(fileContent(out), elements));
    EXPECT_FALSE(elements.empty());

    // The message has to repeat the word that was not understood. The macro evaluates its
    // arguments once, so the command runs once and status belongs to that run.
    EXPECT_NE(run(bin + " render " + drawing + " --view sideways 2>&1", &status).find("sideways"),
              std::string::npos);
    EXPECT_EQ(status, 2);
    run(bin + " render " + drawing + " --view plan --direction 0,0,0 2>&1", &status);
    EXPECT_EQ(status, 2);
    run(bin + " render " + tempPath("missing", ".vdwg") + " --view plan 2>&1", &status);
    EXPECT_EQ(status, 1);
    std::remove(drawing.c_str());
    std::remove(out.c_str());
}

// The host's own entities, saved in a drawing file and drawn by the command: each primitive
// comes out once, where the entity puts it, in the entity's colour.
TEST(Vellumhost, RenderDrawsTheHostEntitiesOfASavedDrawing) {
    const double kPi = 3.141592653589793;
    TestDrawing drawing;
    // Returns the same pointer it was given, as the base type, so an entity can be made, coloured
    // and appended in one expression.
    auto colored = [](ZkDbEntity* entity, std::int16_t color) {
        entity->setColorIndex(color);
        return entity;
    };
    drawing.appendToModelSpace(
        colored(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)), 1));
    auto* polyline = new ZkDbPolyline;
    polyline->addVertexAt(0, ZkGePoint2d(0, 5));
    polyline->addVertexAt(1, ZkGePoint2d(4, 5));
    polyline->addVertexAt(2, ZkGePoint2d(4, 8));
    drawing.appendToModelSpace(colored(polyline, 2));
    // The angles are in radians: from 0 to pi is the upper half circle, from (22, 0) to (18, 0).
    drawing.appendToModelSpace(
        colored(new ZkDbArc(ZkGePoint3d(20, 0, 0), ZkGeVector3d::kZAxis, 2.0, 0.0, kPi), 3));
    drawing.appendToModelSpace(
        colored(new ZkDbCircle(ZkGePoint3d(30, 0, 0), ZkGeVector3d::kZAxis, 1.5), 4));
    drawing.appendToModelSpace(colored(new ZkDbText(ZkGePoint3d(0, 10, 0), "Riser R-2", 1.0), 7));
    auto* hatch = new ZkDbHatch;
    hatch->appendLoop(
        {ZkGePoint2d(10, 10), ZkGePoint2d(13, 10), ZkGePoint2d(13, 13), ZkGePoint2d(10, 13)});
    drawing.appendToModelSpace(colored(hatch, 5));
    ZkDbObjectId block = drawing.addBlock("TAP");
    drawing.appendToBlock(block, new ZkDbCircle(ZkGePoint3d(1, 0, 0), ZkGeVector3d::kZAxis, 0.5));
    drawing.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d(50, 0, 0), block));

    const std::string path = tempPath("render_entities", ".vdwg");
    // The drawing is written here and read by another process, so the checks below cover the
    // saving and loading of each entity as well as its drawing.
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    int status = -1;
    const std::string bin = std::string(VELLUM_BIN_DIR) + "/vellumhost";
    const std::string printed = run(bin + " render " + path + " --view plan 2>/dev/null", &status);
    // Removed before the status is asserted, so that a failed render doesn't leave the file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(status, 0);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(printed, elements)) << printed;

    // The hatch behind the line, polyline and arc, in drawing order.
    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), 4u) << printed;
    const std::vector<double> line = numbers(paths[1]->attributes.at("d"));
    ASSERT_EQ(line.size(), 4u);
    EXPECT_DOUBLE_EQ(line[2], 10.0);
    EXPECT_EQ(paths[1]->attributes.at("stroke"), "#ff0000");
    const std::vector<double> poly = numbers(paths[2]->attributes.at("d"));
    ASSERT_EQ(poly.size(), 6u);
    EXPECT_DOUBLE_EQ(poly[5], -8.0); // y flipped
    const std::vector<double> arc = numbers(paths[3]->attributes.at("d"));
    ASSERT_GE(arc.size(), 4u);
    EXPECT_NEAR(arc[0], 22.0, 1e-9);
    EXPECT_NEAR(arc[arc.size() - 2], 18.0, 1e-9);
    EXPECT_EQ(paths[0]->attributes.at("fill"), "#0000ff");
    const std::vector<double> fill = numbers(paths[0]->attributes.at("d"));
    ASSERT_GE(fill.size(), 8u);
    // The outline starts at the hatch's first vertex: (10, 10) becomes (10, -10) once y is
    // flipped.
    EXPECT_DOUBLE_EQ(fill[0], 10.0);
    EXPECT_DOUBLE_EQ(fill[1], -10.0);

    const auto circles = named(elements, "circle");
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("cx")), 30.0);
    EXPECT_DOUBLE_EQ(std::stod(circles[1]->attributes.at("cx")), 51.0); // in the block at 50
    EXPECT_DOUBLE_EQ(std::stod(circles[1]->attributes.at("r")), 0.5);
    const auto texts = named(elements, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Riser R-2");
}

} // namespace render_test
