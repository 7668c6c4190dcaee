#include "zk/gi/svg.h"

#include "platform/zk/gi/xmlreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gi_svg_test {

namespace {

const double kPi = 3.141592653589793;

using testxml::Element;
using testxml::named;
using testxml::numbers;
using testxml::parseXml;

// A drawing of a few primitives: a red line, a filled green square moved by (10, 0, 0), a
// circle, a quarter arc and a text.
std::vector<ZkGiPrimitive> sample() {
    ZkGiRecorder rec;
    ZkGiWorldGeometry& geo = rec.geometry();
    ZkGiSubEntityTraits& traits = rec.subEntityTraits();
    traits.setColor(1);
    traits.setLayer("A&B");
    const ZkGePoint3d line[] = {{0, 0, 0}, {4, 3, 0}};
    geo.polyline(2, line);
    traits.setColor(3);
    traits.setFillType(kZkGiFillAlways);
    geo.pushModelTransform(ZkGeMatrix3d::translation({10, 0, 0}));
    const ZkGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    geo.polygon(4, square);
    geo.popModelTransform();
    traits.setFillType(kZkGiFillNever);
    traits.setColor(7);
    geo.circle({5, 5, 0}, 2, ZkGeVector3d::kZAxis);
    geo.circularArc({0, 10, 0}, 1, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, kPi / 2);
    geo.text({2, 8, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kYAxis, 0.5, "Pump <P1>");
    return rec.primitives();
}

std::string svgOf(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& view) {
    std::ostringstream out;
    EXPECT_TRUE(zkgiWriteSvg(recording, view, out));
    return out.str();
}

} // namespace

TEST(GiSvg, PlanViewWritesEachPrimitiveInPlaceWithYFlipped) {
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgOf(sample(), ZkGeVector3d::kZAxis), elements));

    // The viewBox covers every primitive: x from 0 to 11, y (flipped) from -11 to 0 and more.
    const std::vector<double> box = numbers(elements[0].attributes["viewBox"]);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_LT(box[0], 0.0);
    EXPECT_GT(box[0] + box[2], 11.0);
    EXPECT_LT(box[1], -11.0);
    EXPECT_GT(box[1] + box[3], 0.0);

    // The document is 1000 pixels across its larger extent, in the viewBox's proportions: a
    // renderer asked for no size draws the default line a pixel wide.
    EXPECT_DOUBLE_EQ(std::stod(elements[0].attributes["height"]), 1000.0);
    EXPECT_NEAR(std::stod(elements[0].attributes["width"]), 1000.0 * box[2] / box[3], 1e-6);

    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), 3u); // the filled square behind the line and the arc
    const std::vector<double> line = numbers(paths[1]->attributes.at("d"));
    ASSERT_EQ(line.size(), 4u);
    EXPECT_DOUBLE_EQ(line[0], 0.0);
    EXPECT_DOUBLE_EQ(line[2], 4.0);
    EXPECT_DOUBLE_EQ(line[3], -3.0);
    EXPECT_EQ(paths[1]->attributes.at("stroke"), "#ff0000");
    EXPECT_EQ(paths[1]->attributes.at("fill"), "none");
    EXPECT_EQ(paths[1]->attributes.at("data-layer"), "A&amp;B");

    const std::string& squareD = paths[0]->attributes.at("d");
    EXPECT_EQ(squareD.back(), 'Z');
    const std::vector<double> square = numbers(squareD);
    ASSERT_EQ(square.size(), 8u);
    EXPECT_DOUBLE_EQ(square[0], 10.0);
    EXPECT_DOUBLE_EQ(square[4], 11.0);
    EXPECT_DOUBLE_EQ(square[5], -1.0);
    EXPECT_EQ(paths[0]->attributes.at("fill"), "#00ff00");

    const std::vector<double> arc = numbers(paths[2]->attributes.at("d"));
    ASSERT_GE(arc.size(), 4u);
    EXPECT_NEAR(arc[0], 1.0, 1e-9);
    EXPECT_NEAR(arc[1], -10.0, 1e-9);
    EXPECT_NEAR(arc[arc.size() - 2], 0.0, 1e-9);
    EXPECT_NEAR(arc.back(), -11.0, 1e-9);

    const auto circles = named(elements, "circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("cx")), 5.0);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("cy")), -5.0);
    EXPECT_DOUBLE_EQ(std::stod(circles[0]->attributes.at("r")), 2.0);
    EXPECT_EQ(circles[0]->attributes.at("stroke"), "#000000");

    const auto texts = named(elements, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Pump &lt;P1&gt;");
    EXPECT_DOUBLE_EQ(std::stod(texts[0]->attributes.at("x")), 2.0);
    EXPECT_DOUBLE_EQ(std::stod(texts[0]->attributes.at("y")), -8.0);
    EXPECT_DOUBLE_EQ(std::stod(texts[0]->attributes.at("font-size")), 0.5);
    // Text running along +Y reads upwards: a quarter turn counter-clockwise on screen.
    const std::vector<double> rotate = numbers(texts[0]->attributes.at("transform"));
    ASSERT_EQ(rotate.size(), 3u);
    EXPECT_NEAR(rotate[0], -90.0, 1e-9);
}

TEST(GiSvg, FrontViewProjectsAlongY) {
    // Looking along +Y (from the front): a circle lying in the XY plane shows edge-on as a
    // path, and world Z is up.
    ZkGiRecorder rec;
    rec.geometry().circle({0, 0, 3}, 2, ZkGeVector3d::kZAxis);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgOf(rec.primitives(), {0, -1, 0}), elements));
    EXPECT_TRUE(named(elements, "circle").empty());
    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<double> d = numbers(paths[0]->attributes.at("d"));
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
        EXPECT_LE(std::fabs(d[i]), 2.0 + 1e-9);
        EXPECT_NEAR(d[i + 1], -3.0, 1e-9);
    }
}

TEST(GiSvg, EmptyRecordingAndZeroDirection) {
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgOf({}, ZkGeVector3d::kZAxis), elements));
    EXPECT_EQ(elements[0].attributes["viewBox"], "0 0 1 1");
    EXPECT_EQ(elements[0].attributes["width"], "1000");
    EXPECT_EQ(elements[0].attributes["height"], "1000");
    std::ostringstream out;
    EXPECT_FALSE(zkgiWriteSvg(sample(), ZkGeVector3d(), out));
    EXPECT_TRUE(out.str().empty());
}

// The standard 256-colour table: the named colours, twenty-four hues of ten shades from 10 on,
// greys from 250; 7 is black on the white sheet, and by block, by layer and indices outside the
// table are black.
TEST(GiSvg, ColourTable) {
    const struct {
        int index;
        const char* rgb;
    } cases[] = {
        {1, "#ff0000"},   {2, "#ffff00"},   {3, "#00ff00"},   {4, "#00ffff"},   {5, "#0000ff"},
        {6, "#ff00ff"},   {7, "#000000"},   {8, "#808080"},   {9, "#c0c0c0"},   {0, "#000000"},
        {256, "#000000"}, {-3, "#000000"},  {10, "#ff0000"},  {11, "#ff7f7f"},  {12, "#a50000"},
        {13, "#a55252"},  {14, "#7f0000"},  {16, "#4c0000"},  {18, "#260000"},  {19, "#261313"},
        {20, "#ff3f00"},  {21, "#ff9f7f"},  {30, "#ff7f00"},  {40, "#ffbf00"},  {50, "#ffff00"},
        {60, "#bfff00"},  {90, "#00ff00"},  {130, "#00ffff"}, {140, "#00bfff"}, {150, "#007fff"},
        {170, "#0000ff"}, {171, "#7f7fff"}, {210, "#ff00ff"}, {240, "#ff003f"}, {249, "#261317"},
        {250, "#333333"}, {251, "#5b5b5b"}, {252, "#848484"}, {253, "#adadad"}, {254, "#d6d6d6"},
        {255, "#ffffff"}, {1000, "#000000"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(zkgiSvgColor(c.index), c.rgb) << c.index;
    }
    // Every index of the table past the named ones has a colour of its own but the hues' first
    // shades, which repeat the named primaries and secondaries.
    int black = 0;
    for (int i = 10; i <= 255; ++i)
        if (std::string(zkgiSvgColor(i)) == "#000000") ++black;
    EXPECT_EQ(black, 0);
}

// A colour past the named nine draws in its colour, in lines, fills and texts alike.
TEST(GiSvg, ColoursPastNineDrawInTheirColours) {
    ZkGiRecorder rec;
    rec.subEntityTraits().setColor(30);
    const ZkGePoint3d line[] = {{0, 0, 0}, {4, 0, 0}};
    rec.geometry().polyline(2, line);
    rec.subEntityTraits().setColor(253);
    rec.subEntityTraits().setFillType(kZkGiFillAlways);
    const ZkGePoint3d square[] = {{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    rec.geometry().polygon(4, square);
    rec.subEntityTraits().setColor(150);
    rec.geometry().text({0, 3, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.5, "A");
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgOf(rec.primitives(), ZkGeVector3d::kZAxis), elements));
    const auto paths = named(elements, "path"); // the fill, then the line
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->attributes.at("fill"), "#adadad");
    EXPECT_EQ(paths[1]->attributes.at("stroke"), "#ff7f00");
    EXPECT_EQ(named(elements, "text")[0]->attributes.at("fill"), "#007fff");
}

// Filled areas are painted before every line and text, each group in the order drawn: a hatch
// drawn after its member's outline and centre line lies behind them. So it is when the elements
// go through the temporary file and when some are drawn into slots later.
TEST(GiSvg, FilledAreasLieBehindLinesAndTexts) {
    ZkGiRecorder rec;
    ZkGiWorldGeometry& geo = rec.geometry();
    ZkGiSubEntityTraits& traits = rec.subEntityTraits();
    const ZkGePoint3d outline[] = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    geo.polyline(5, outline); // outline
    const ZkGePoint3d centre[] = {{0, 1, 0}, {10, 1, 0}};
    geo.polyline(2, centre); // centre line
    traits.setColor(9);
    traits.setFillType(kZkGiFillAlways);
    geo.region({{outline[0], outline[1], outline[2], outline[3]}}); // hatch over both
    traits.setFillType(kZkGiFillNever);
    traits.setColor(1);
    geo.text({1, 3, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.5, "D-1");
    traits.setColor(2);
    traits.setFillType(kZkGiFillAlways);
    geo.circle({5, 1, 0}, 0.5, ZkGeVector3d::kZAxis); // a filled dot
    traits.setFillType(kZkGiFillNever);
    geo.circle({8, 1, 0}, 0.5, ZkGeVector3d::kZAxis); // a ring
    const std::vector<ZkGiPrimitive>& recording = rec.primitives();

    const std::string whole = svgOf(recording, ZkGeVector3d::kZAxis);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(whole, elements));
    std::vector<std::string> order; // each drawn element's fill, or "text"
    for (const Element& e : elements) {
        if (e.name == "text") order.push_back("text");
        if ((e.name == "path" || e.name == "circle") && e.attributes.count("data-layer"))
            order.push_back(e.attributes.at("fill"));
    }
    const std::vector<std::string> expected = {"#c0c0c0", "#ffff00", "none",
                                               "none",    "text",    "none"};
    EXPECT_EQ(order, expected);

    // Streamed through the file or drawn into slots, the same document.
    for (std::size_t threshold : {std::size_t(1), std::size_t(1) << 30}) {
        ZkGiSvgWriter slotted(ZkGeVector3d::kZAxis);
        slotted.setSpillThreshold(threshold);
        const std::size_t first = slotted.reserveSlot(); // the outline
        slotted.add(recording[1]);
        const std::size_t hatch = slotted.reserveSlot();
        for (std::size_t i = 3; i < recording.size(); ++i)
            slotted.add(recording[i]);
        slotted.beginSlot(hatch);
        slotted.add(recording[2]);
        slotted.endSlot();
        slotted.beginSlot(first);
        slotted.add(recording[0]);
        slotted.endSlot();
        std::ostringstream out;
        ASSERT_TRUE(slotted.finish(out));
        EXPECT_EQ(out.str(), whole) << threshold;
    }
}

namespace {

// The one text of a picture of a text drawn with the given frame, under a transform.
struct WrittenText {
    double x = 0, y = 0, angle = 0; // the picture's position and turn (degrees, SVG's sense)
    bool anchoredAtEnd = false;
    bool mirrored = false; // written with its letters turned over
};

WrittenText writtenText(const ZkGeVector3d& direction, const ZkGeVector3d& normal,
                        const ZkGeMatrix3d& transform, const ZkGeVector3d& view,
                        bool mirrorText = false) {
    ZkGiRecorder rec;
    rec.geometry().pushModelTransform(transform);
    rec.geometry().text({2, 3, 0}, normal, direction, 1.0, "Zone");
    ZkGiSvgOptions options;
    options.mirrorText = mirrorText;
    std::vector<Element> elements;
    WrittenText out;
    std::ostringstream svg;
    EXPECT_TRUE(zkgiWriteSvg(rec.primitives(), view, svg, options));
    EXPECT_TRUE(parseXml(svg.str(), elements));
    const auto texts = named(elements, "text");
    EXPECT_EQ(texts.size(), 1u);
    if (texts.size() != 1) return out;
    const auto& a = texts[0]->attributes;
    out.x = std::stod(a.at("x"));
    out.y = std::stod(a.at("y"));
    out.anchoredAtEnd = a.count("text-anchor") && a.at("text-anchor") == "end";
    if (a.count("transform")) {
        const std::string& t = a.at("transform");
        if (t.rfind("rotate(", 0) == 0) out.angle = numbers(t)[0];
        out.mirrored = t.find("scale(1 -1)") != std::string::npos;
    }
    return out;
}

} // namespace

// Texts are written readable and in the box they cover as drawn: one reading leftwards is turned
// half round (read the other way, ending where it started, its baseline moved across by its
// height), one reading straight up or down stays; one the view shows mirrored (a mirroring
// transform, or seen from behind) reads the right way round, unless the drawing's MIRRTEXT asks
// for mirrored text.
// The placement alone, by the direction's quadrant in the picture: a text reading leftwards is
// turned half round and lifted; a mirrored one reads back along its baseline, unless MIRRTEXT
// keeps it mirrored.
TEST(GiSvg, ReadablePlacementTurnsOnlyTextsThatWouldReadBackwards) {
    struct Case {
        const char* what;
        double dx, dy;
        bool mirrored, mirrorText;
        double readX, readY;
        bool fromEnd, lifted, drawnMirrored;
    };
    const Case cases[] = {
        {"rightwards", 1, 0, false, false, 1, 0, false, false, false},
        {"straight up", 0, 1, false, false, 0, 1, false, false, false},
        {"straight down", 0, -1, false, false, 0, -1, false, false, false},
        {"leftwards", -1, 0, false, false, 1, 0, true, true, false},
        {"down and left", -0.6, -0.8, false, false, 0.6, 0.8, true, true, false},
        {"mirrored, rightwards", 1, 0, true, false, 1, 0, false, true, false},
        {"mirrored, leftwards", -1, 0, true, false, 1, 0, true, false, false},
        {"mirrored, straight up", 0, 1, true, false, 0, -1, true, false, false},
        {"mirrored, MIRRTEXT 1", 1, 0, true, true, 1, 0, false, false, true},
        {"MIRRTEXT 1, unmirrored leftwards", -1, 0, false, true, 1, 0, true, true, false},
        {"a hair left of straight up", -1e-12, 1, false, false, -1e-12, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkGiTextPlacement placed =
            zkgiReadablePlacement(c.dx, c.dy, c.mirrored, c.mirrorText);
        EXPECT_EQ(placed.dx, c.readX);
        EXPECT_EQ(placed.dy, c.readY);
        EXPECT_EQ(placed.fromEnd, c.fromEnd);
        EXPECT_EQ(placed.lifted, c.lifted);
        EXPECT_EQ(placed.mirrored, c.drawnMirrored);
    }
}

TEST(GiSvg, TextsAreWrittenReadable) {
    const ZkGeVector3d x = ZkGeVector3d::kXAxis, y = ZkGeVector3d::kYAxis, z = ZkGeVector3d::kZAxis;
    const ZkGeMatrix3d none;
    ZkGeMatrix3d mirrorX, mirrorY, zone;
    mirrorX.setCoordSystem(ZkGePoint3d::kOrigin, -x, y, z);
    mirrorY.setCoordSystem(ZkGePoint3d::kOrigin, x, -y, z);
    // A mirrored zone's frame (normal down) and its name's frame in it.
    zone.setCoordSystem(ZkGePoint3d::kOrigin, x, y, -z);
    struct Case {
        const char* what;
        ZkGeVector3d direction, normal;
        ZkGeMatrix3d transform;
        bool mirrorText;
        double x, y, angle; // the picture's y is the drawing's turned round
        bool atEnd, mirrored;
    };
    const Case cases[] = {
        {"reads rightwards", x, z, none, false, 2, -3, 0, false, false},
        {"reads upwards", y, z, none, false, 2, -3, -90, false, false},
        {"upside down", -x, z, none, false, 2, -2, 0, true, false},
        {"reads downwards", -y, z, none, false, 2, -3, 90, false, false},
        {"mirrored across y", x, z, mirrorX, false, -2, -3, 0, true, false},
        {"mirrored across x", x, z, mirrorY, false, 2, 4, 0, false, false},
        {"seen from behind", x, -z, none, false, 2, -2, 0, false, false},
        {"mirrored zone's name", -x, -z, zone, false, 2, -3, 0, true, false},
        {"MIRRTEXT 1 keeps it mirrored", x, z, mirrorX, true, -2, -3, 180, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WrittenText t = writtenText(c.direction, c.normal, c.transform, z, c.mirrorText);
        EXPECT_NEAR(t.x, c.x, 1e-9);
        EXPECT_NEAR(t.y, c.y, 1e-9);
        EXPECT_NEAR(std::remainder(t.angle - c.angle, 360.0), 0.0, 1e-9);
        EXPECT_EQ(t.anchoredAtEnd, c.atEnd);
        EXPECT_EQ(t.mirrored, c.mirrored);
    }
    // A dimension along Y seen from the south-west would read leftwards and up: it reads
    // rightwards and down along the same line instead.
    const WrittenText iso = writtenText(y, z, none, {-1, -1, 1});
    EXPECT_NEAR(iso.angle, 30.0, 1e-9);
    EXPECT_TRUE(iso.anchoredAtEnd);
    EXPECT_NEAR(writtenText(x, z, none, {-1, -1, 1}).angle, -30.0, 1e-9);
}

// The streaming writer gives the document zkgiWriteSvg gives, byte for byte, whether its body
// stays in memory or goes to a temporary file after every element; a slot reserved in the order
// and filled later writes its elements at its place.
TEST(GiSvg, StreamingWriterKeepsTheDocumentAndItsOrder) {
    const std::vector<ZkGiPrimitive> recording = sample();
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1)}) {
        const std::string whole = svgOf(recording, view);
        for (std::size_t threshold : {std::size_t(1) << 30, std::size_t(1)}) {
            SCOPED_TRACE(threshold);
            ZkGiSvgWriter writer(view);
            writer.setSpillThreshold(threshold);
            for (const ZkGiPrimitive& p : recording)
                writer.add(p);
            std::ostringstream out;
            ASSERT_TRUE(writer.finish(out));
            EXPECT_EQ(out.str(), whole);

            // The second and the last primitives drawn into slots after the others.
            ZkGiSvgWriter slotted(view);
            slotted.setSpillThreshold(threshold);
            std::vector<std::size_t> slots;
            for (std::size_t i = 0; i < recording.size(); ++i) {
                if (i == 1 || i + 1 == recording.size()) {
                    slots.push_back(slotted.reserveSlot());
                    continue;
                }
                slotted.add(recording[i]);
            }
            slotted.beginSlot(slots[1]);
            slotted.add(recording.back());
            slotted.endSlot();
            slotted.beginSlot(slots[0]);
            slotted.add(recording[1]);
            slotted.endSlot();
            std::ostringstream again;
            ASSERT_TRUE(slotted.finish(again));
            EXPECT_EQ(again.str(), whole);
        }
    }
    std::ostringstream none;
    EXPECT_FALSE(ZkGiSvgWriter(ZkGeVector3d()).finish(none));
}

// A drawing larger than the writer's buffer goes through the temporary file as it is drawn: the
// writer never holds more than a buffer and an element in memory, and the document is the one
// the body kept whole in memory gives, byte for byte, a slot's elements at their place.
TEST(GiSvg, LargeDrawingStreamsThroughTheFileWithTheSameBytes) {
    const std::vector<ZkGiPrimitive> one = sample();
    std::vector<ZkGiPrimitive> recording;
    for (int copy = 0; copy < 800; ++copy)
        for (ZkGiPrimitive p : one) {
            p.transform = ZkGeMatrix3d::translation({copy * 13.0, copy * 0.5, 0}) * p.transform;
            recording.push_back(p);
        }
    const std::size_t middle = recording.size() / 2;
    auto write = [&](ZkGiSvgWriter& writer, std::size_t& mostHeld) {
        mostHeld = 0;
        std::size_t slot = 0;
        for (std::size_t i = 0; i < recording.size(); ++i) {
            if (i == middle) {
                slot = writer.reserveSlot();
                continue;
            }
            writer.add(recording[i]);
            mostHeld = std::max(mostHeld, writer.heldBytes());
        }
        writer.beginSlot(slot);
        writer.add(recording[middle]);
        writer.endSlot();
        std::ostringstream out;
        EXPECT_TRUE(writer.finish(out));
        return out.str();
    };
    ZkGiSvgWriter inMemory(ZkGeVector3d::kZAxis);
    inMemory.setSpillThreshold(std::size_t(1) << 30);
    std::size_t heldInMemory = 0;
    const std::string whole = write(inMemory, heldInMemory);
    ASSERT_GT(heldInMemory, 4 * ZkGiSvgWriter::kSpillBuffer);

    ZkGiSvgWriter streamed(ZkGeVector3d::kZAxis);
    std::size_t heldStreaming = 0;
    EXPECT_EQ(write(streamed, heldStreaming), whole);
    EXPECT_LT(heldStreaming, ZkGiSvgWriter::kSpillBuffer + 4096);
    EXPECT_EQ(svgOf(recording, ZkGeVector3d::kZAxis).size(), whole.size());
}

namespace {

// A line from (0, 0) to (10, 0) drawn with the given traits.
ZkGiPrimitive lineWith(const ZkGiTraits& traits, double y = 0.0) {
    ZkGiRecorder rec;
    rec.subEntityTraits().setTraits(traits);
    const ZkGePoint3d pts[] = {{0, y, 0}, {10, y, 0}};
    rec.geometry().polyline(2, pts);
    return rec.primitives().front();
}

// A filled square of side 4 at (x, 0) in the given hatch pattern, scale and angle.
ZkGiPrimitive squareIn(const std::string& pattern, double scale, double angle, double x = 0.0) {
    ZkGiRecorder rec;
    rec.subEntityTraits().setFillType(kZkGiFillAlways);
    rec.subEntityTraits().setFillPattern(pattern, scale, angle);
    rec.subEntityTraits().setColor(3);
    const ZkGePoint3d pts[] = {{x, 0, 0}, {x + 4, 0, 0}, {x + 4, 4, 0}, {x, 4, 0}};
    rec.geometry().polygon(4, pts);
    return rec.primitives().front();
}

std::string svgWith(const std::vector<ZkGiPrimitive>& recording, const ZkGiSvgOptions& options,
                    const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
    std::ostringstream out;
    EXPECT_TRUE(zkgiWriteSvg(recording, view, out, options));
    return out.str();
}

const ZkGiLinetypeDashes kLinetypes = {
    {"DASHED", {0.5, -0.25}},    {"DOT", {0, -0.25}},      {"GAPFIRST", {-0.25, 1.0, -0.5}},
    {"DASHDOT", {1.0, 0, -0.5}}, {"ALLDRAWN", {1.0, 2.0}},
};

} // namespace

// A linetype of the table draws as a dash array: its dashes times the global scale times the
// line's own, drawn and gap lengths in turn from a drawn one, a dot as long as the line is
// thick, dashes ended square; a linetype the table lacks (or one with no gap) draws solid.
TEST(GiSvg, LinetypesDrawAsDashArraysScaledByBothScales) {
    struct Case {
        const char* linetype;
        double globalScale, ownScale;
        // The dash array's numbers; a negative one stands for the stroke width (a dot).
        std::vector<double> dashes;
    };
    const Case cases[] = {
        {"DASHED", 1.0, 1.0, {0.5, 0.25}},
        {"dashed", 2.0, 1.0, {1.0, 0.5}}, // names ignore case
        {"DASHED", 2.0, 3.0, {3.0, 1.5}},
        {"DOT", 4.0, 1.0, {-1, 1.0}},
        {"GAPFIRST", 1.0, 2.0, {0.0, 0.5, 2.0, 1.0}},
        {"DASHDOT", 1.0, 1.0, {1.0, 0.0, -1, 0.5}},
        {"ALLDRAWN", 1.0, 1.0, {}},
        {"ByLayer", 1.0, 1.0, {}},
        {"MISSING", 1.0, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.linetype) + " " + std::to_string(c.globalScale) + " " +
                     std::to_string(c.ownScale));
        ZkGiTraits traits;
        traits.linetype = c.linetype;
        traits.linetypeScale = c.ownScale;
        ZkGiSvgOptions options;
        options.linetypes = &kLinetypes;
        options.linetypeScale = c.globalScale;
        std::vector<Element> elements;
        ASSERT_TRUE(parseXml(svgWith({lineWith(traits)}, options), elements));
        const auto paths = named(elements, "path");
        ASSERT_EQ(paths.size(), 1u);
        const auto& a = paths[0]->attributes;
        if (c.dashes.empty()) {
            EXPECT_EQ(a.count("stroke-dasharray"), 0u);
            EXPECT_EQ(a.at("stroke-linecap"), "round");
            continue;
        }
        ASSERT_EQ(a.count("stroke-dasharray"), 1u);
        EXPECT_EQ(a.at("stroke-linecap"), "butt");
        const double width = std::stod(a.at("stroke-width"));
        const std::vector<double> got = numbers(a.at("stroke-dasharray"));
        ASSERT_EQ(got.size(), c.dashes.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.dashes[i] < 0 ? width : c.dashes[i]) << i;
    }
    // Without a table every line is solid.
    ZkGiTraits dashed;
    dashed.linetype = "DASHED";
    EXPECT_EQ(svgWith({lineWith(dashed)}, ZkGiSvgOptions()).find("dasharray"), std::string::npos);
}

// A lineweight draws w / 25 times the default width (0.25 mm is the default); 0, by layer, by
// block, the default and a weight past the widest draw at the default width.
TEST(GiSvg, LineweightsGiveTheStrokeItsWidth) {
    struct Case {
        int lineWeight;
        double times;
    };
    const Case cases[] = {{kZkGiLineWeightByLayer, 1.0},
                          {kZkGiLineWeightByBlock, 1.0},
                          {kZkGiLineWeightDefault, 1.0},
                          {0, 1.0},
                          {25, 1.0},
                          {50, 2.0},
                          {211, 211.0 / 25.0},
                          {212, 1.0},
                          {1000000, 1.0},
                          {13, 13.0 / 25.0}};
    std::vector<ZkGiPrimitive> recording = {lineWith(ZkGiTraits())};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ZkGiTraits t;
        t.lineWeight = cases[i].lineWeight;
        recording.push_back(lineWith(t, 1.0 + i));
    }
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgWith(recording, ZkGiSvgOptions()), elements));
    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), recording.size());
    const double base = std::stod(paths[0]->attributes.at("stroke-width"));
    EXPECT_GT(base, 0.0);
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].lineWeight);
        EXPECT_NEAR(std::stod(paths[i + 1]->attributes.at("stroke-width")), base * cases[i].times,
                    1e-12 * base);
    }
}

// A patterned fill is one SVG pattern per line family of the pattern, laid in the primitive's
// plane at the hatch's scale and angle, each holding its line (dashes and dots for a dashed
// family); the outline is filled once per family and not stroked. A solid hatch and a pattern
// the host does not know fill solid and write no pattern.
TEST(GiSvg, HatchPatternsFillWithTheirLines) {
    const double kHalfRoot2 = std::sqrt(0.5);
    {
        std::vector<Element> elements;
        const std::string doc = svgWith({squareIn("ansi31", 2.0, 0.0)}, ZkGiSvgOptions());
        ASSERT_TRUE(parseXml(doc, elements)) << doc;
        const auto patterns = named(elements, "pattern");
        ASSERT_EQ(patterns.size(), 1u);
        const auto& p = patterns[0]->attributes;
        EXPECT_EQ(p.at("patternUnits"), "userSpaceOnUse");
        EXPECT_DOUBLE_EQ(std::stod(p.at("height")), 0.125); // the line spacing, at scale 1
        // Lines at 45 degrees, twice the size: the tile's axes in the picture (y down).
        const std::vector<double> m = numbers(p.at("patternTransform"));
        ASSERT_EQ(m.size(), 6u);
        const double expected[] = {2 * kHalfRoot2, -2 * kHalfRoot2, -2 * kHalfRoot2,
                                   -2 * kHalfRoot2};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-10) << i;
        // The line through the origin: the middle of the tile's strip lies on it.
        EXPECT_NEAR(m[4] + m[2] * 0.0625, 0.0, 1e-10);
        EXPECT_NEAR(m[5] + m[3] * 0.0625, 0.0, 1e-10);
        const auto paths = named(elements, "path"); // the pattern's line, then the fill
        ASSERT_EQ(paths.size(), 2u);
        const std::vector<double> line = numbers(paths[0]->attributes.at("d"));
        ASSERT_EQ(line.size(), 4u);
        EXPECT_DOUBLE_EQ(line[1], 0.0625);
        EXPECT_DOUBLE_EQ(line[3], 0.0625);
        EXPECT_EQ(paths[0]->attributes.at("stroke"), "#00ff00");
        EXPECT_EQ(paths[1]->attributes.at("fill"), "url(#" + p.at("id") + ")");
        EXPECT_EQ(paths[1]->attributes.at("stroke"), "none");
        EXPECT_EQ(paths[1]->attributes.at("data-hatch"), "ansi31");
    }
    {
        // Two families, two patterns, the outline twice; the dotted pattern's dots are circles.
        std::vector<Element> elements;
        ASSERT_TRUE(parseXml(
            svgWith({squareIn("NET", 1.0, 0.3), squareIn("DOTS", 1.0, 0.0, 10)}, ZkGiSvgOptions()),
            elements));
        const auto patterns = named(elements, "pattern");
        ASSERT_EQ(patterns.size(), 3u);
        std::size_t filled = 0;
        for (const Element* path : named(elements, "path"))
            if (path->attributes.at("fill").rfind("url(#", 0) == 0) ++filled;
        EXPECT_EQ(filled, 3u);
        // The dots come round in two rows, each dot with its copies a tile away.
        EXPECT_EQ(named(elements, "circle").size(), 6u);
    }
    for (const char* solid : {"SOLID", "solid", "NO-SUCH-PATTERN"}) {
        SCOPED_TRACE(solid);
        std::vector<Element> elements;
        ASSERT_TRUE(parseXml(svgWith({squareIn(solid, 1.0, 0.0)}, ZkGiSvgOptions()), elements));
        EXPECT_TRUE(named(elements, "pattern").empty());
        const auto paths = named(elements, "path");
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0]->attributes.at("fill"), "#00ff00");
    }
    // Continuous lines lying closer than they are wide (ANSI31's eighth of a unit in a picture
    // 1000 units across) cover their tile: it is filled solid; a picture where they lie apart
    // keeps its lines, and so does a dashed family however close.
    for (const double far : {1000.0, 10.0}) {
        SCOPED_TRACE(far);
        for (const char* name : {"ANSI31", "DASH"}) {
            ZkGiRecorder rec;
            const ZkGePoint3d corner[] = {{far, far, 0}, {far + 1, far, 0}};
            rec.geometry().polyline(2, corner); // stretches the picture
            std::vector<ZkGiPrimitive> recording = rec.primitives();
            recording.push_back(squareIn(name, 1.0, 0.0));
            std::vector<Element> elements;
            ASSERT_TRUE(parseXml(svgWith(recording, ZkGiSvgOptions()), elements));
            const auto patterns = named(elements, "pattern");
            ASSERT_EQ(patterns.size(), 1u);
            const bool solid = far > 100.0 && std::string(name) == "ANSI31";
            EXPECT_EQ(named(elements, "rect").size(), solid ? 2u : 1u) << name; // and the sheet
            if (solid) {
                const Element* tile = named(elements, "rect").front();
                EXPECT_EQ(tile->attributes.at("fill"), "#00ff00");
                EXPECT_EQ(tile->attributes.at("width"), patterns[0]->attributes.at("width"));
            }
        }
    }
    // A plane seen edge on shows no pattern.
    std::vector<Element> side;
    ASSERT_TRUE(parseXml(
        svgWith({squareIn("ANSI31", 1.0, 0.0)}, ZkGiSvgOptions(), ZkGeVector3d::kYAxis), side));
    EXPECT_TRUE(named(side, "pattern").empty());
}

// A mirrored picture turns the view's y axis round: a reflected view from below lines up with the
// plan, point for point.
TEST(GiSvg, MirroredViewLinesUpWithThePlan) {
    ZkGiRecorder rec;
    const ZkGePoint3d pts[] = {{0, 0, 3}, {4, 3, 3}};
    rec.geometry().polyline(2, pts);
    rec.geometry().text({1, 2, 3}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.5, "A");
    ZkGiSvgOptions mirrored;
    mirrored.mirrored = true;
    const std::string plan = svgWith(rec.primitives(), ZkGiSvgOptions());
    const std::string reflected = svgWith(rec.primitives(), mirrored, -ZkGeVector3d::kZAxis);
    EXPECT_EQ(reflected, plan);
    // Unmirrored, the view from below turns y over.
    std::vector<Element> below;
    ASSERT_TRUE(
        parseXml(svgWith(rec.primitives(), ZkGiSvgOptions(), -ZkGeVector3d::kZAxis), below));
    EXPECT_DOUBLE_EQ(numbers(named(below, "path")[0]->attributes.at("d"))[3], 3.0);
}

// Dashes, weights and patterns keep the document's bytes: written twice, streamed through a
// temporary file, or drawn into slots out of order, the document is the same.
TEST(GiSvg, DashesWeightsAndPatternsKeepTheirBytes) {
    std::vector<ZkGiPrimitive> recording;
    for (const char* linetype : {"DASHED", "DOT", "DASHDOT"}) {
        ZkGiTraits t;
        t.linetype = linetype;
        t.lineWeight = 50;
        recording.push_back(lineWith(t, recording.size()));
    }
    recording.push_back(squareIn("INSUL", 2.0, 0.5));
    recording.push_back(squareIn("DOTS", 1.0, 0.0, 10));
    recording.push_back(squareIn("INSUL", 2.0, 0.5, 20)); // shares the first square's patterns
    ZkGiSvgOptions options;
    options.linetypes = &kLinetypes;
    const std::string whole = svgWith(recording, options);
    EXPECT_EQ(svgWith(recording, options), whole);
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(whole, elements));
    EXPECT_EQ(named(elements, "pattern").size(), 4u); // three insulation families and the dots

    ZkGiSvgWriter slotted(ZkGeVector3d::kZAxis, options);
    slotted.setSpillThreshold(1);
    std::vector<std::size_t> slots;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        if (i % 2 == 0) {
            slots.push_back(slotted.reserveSlot());
            continue;
        }
        slotted.add(recording[i]);
    }
    for (std::size_t k = slots.size(); k-- > 0;) {
        slotted.beginSlot(slots[k]);
        slotted.add(recording[2 * k]);
        slotted.endSlot();
    }
    std::ostringstream again;
    ASSERT_TRUE(slotted.finish(again));
    EXPECT_EQ(again.str(), whole);
}

// A colour by layer is the layer's colour, for lines, texts and a hatch's pattern lines alike
// (layer names ignore case); a layer the table lacks, or no table, draws black, and a colour of
// its own stays.
TEST(GiSvg, ByLayerTakesTheLayersColour) {
    const ZkGiLayerColors layers = {{"Walls", 1}, {"Pipes", 5}};
    ZkGiRecorder rec;
    ZkGiWorldGeometry& geo = rec.geometry();
    ZkGiSubEntityTraits& traits = rec.subEntityTraits();
    traits.setColor(kZkGiColorByLayer);
    const struct {
        const char* layer;
        std::int16_t color;
    } lines[] = {{"WALLS", kZkGiColorByLayer}, {"Missing", kZkGiColorByLayer}, {"Walls", 3}};
    for (const auto& line : lines) {
        traits.setLayer(line.layer);
        traits.setColor(line.color);
        const ZkGePoint3d pts[] = {{0, 0, 0}, {10, 0, 0}};
        geo.polyline(2, pts);
    }
    traits.setLayer("Pipes");
    traits.setColor(kZkGiColorByLayer);
    geo.text({0, 2, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 1.0, "P-1");
    traits.setFillType(kZkGiFillAlways);
    traits.setFillPattern("ANSI31");
    const ZkGePoint3d square[] = {{0, 4, 0}, {4, 4, 0}, {4, 8, 0}, {0, 8, 0}};
    geo.polygon(4, square);

    ZkGiSvgOptions options;
    options.layerColors = &layers;
    std::vector<Element> elements;
    ASSERT_TRUE(parseXml(svgWith(rec.primitives(), options), elements));
    const auto paths = named(elements, "path"); // the pattern's line, the fill, the three lines
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0]->attributes.at("stroke"), "#0000ff");
    EXPECT_EQ(paths[2]->attributes.at("stroke"), "#ff0000");
    EXPECT_EQ(paths[3]->attributes.at("stroke"), "#000000");
    EXPECT_EQ(paths[4]->attributes.at("stroke"), "#00ff00");
    EXPECT_EQ(named(elements, "text")[0]->attributes.at("fill"), "#0000ff");

    std::vector<Element> unresolved;
    ASSERT_TRUE(parseXml(svgWith(rec.primitives(), ZkGiSvgOptions()), unresolved));
    EXPECT_EQ(named(unresolved, "path")[2]->attributes.at("stroke"), "#000000");
}

// The signed area of each outline of a path (its subpaths, by the shoelace formula).
std::vector<double> outlineAreas(const std::string& d) {
    std::vector<double> areas;
    std::size_t at = d.find('M');
    while (at != std::string::npos) {
        const std::size_t next = d.find('M', at + 1);
        const std::vector<double> v =
            numbers(d.substr(at, next == std::string::npos ? next : next - at));
        double a = 0.0;
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            const std::size_t m = (k + 2) % v.size();
            a += v[k] * v[m + 1] - v[m] * v[k + 1];
        }
        areas.push_back(a / 2);
        at = next;
    }
    return areas;
}

// The outlines of one region are one path, solid or patterned: an outline inside an odd number of
// the others runs against the outer ones (a hole under SVG's nonzero rule) however it was given,
// and outlines that overlap without holding each other run alike (filled together, as two parts
// of a flexible duct meeting at a joint). A polygon drawn on its own is not joined to the one
// before, and a single outline writes the path it always did.
TEST(GiSvg, RegionOutlinesAreOnePathWithTheirHoles) {
    using Loop = std::vector<ZkGePoint3d>;
    auto square = [](double x, double y, double side, bool turned) {
        Loop loop = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
        if (turned) std::reverse(loop.begin(), loop.end());
        return loop;
    };
    struct Case {
        const char* what;
        std::vector<Loop> loops;
        std::vector<int> signs; // of each outline's area, against the first's
    };
    const Case cases[] = {
        {"hole given alike", {square(0, 0, 10, false), square(4, 4, 2, false)}, {1, -1}},
        {"hole given turned", {square(0, 0, 10, false), square(4, 4, 2, true)}, {1, -1}},
        {"island in a hole",
         {square(0, 0, 10, true), square(2, 2, 6, true), square(4, 4, 2, true)},
         {1, -1, 1}},
        {"overlapping parts", {square(0, 0, 4, false), square(3, 1, 4, true)}, {1, 1}},
        {"too few points", {square(0, 0, 10, false), {{1, 1, 0}}, square(4, 4, 2, false)}, {1, -1}},
    };
    for (const Case& c : cases)
        for (const char* pattern : {"SOLID", "ANSI31"}) {
            SCOPED_TRACE(std::string(c.what) + " " + pattern);
            ZkGiRecorder rec;
            rec.subEntityTraits().setFillType(kZkGiFillAlways);
            rec.subEntityTraits().setFillPattern(pattern);
            EXPECT_TRUE(rec.geometry().region(c.loops));
            const ZkGePoint3d other[] = {{20, 0, 0}, {22, 0, 0}, {22, 2, 0}};
            rec.geometry().polygon(3, other);
            const auto& prims = rec.primitives();
            ASSERT_EQ(prims.size(), c.signs.size() + 1);
            for (std::size_t k = 0; k < prims.size(); ++k)
                EXPECT_EQ(prims[k].joinsPrevious, k > 0 && k < c.signs.size()) << k;

            std::vector<Element> elements;
            ASSERT_TRUE(parseXml(svgWith(prims, ZkGiSvgOptions()), elements));
            std::vector<const Element*> fills;
            for (const Element* p : named(elements, "path"))
                if (p->attributes.count("data-layer")) fills.push_back(p);
            ASSERT_EQ(fills.size(), 2u);
            const std::vector<double> areas = outlineAreas(fills[0]->attributes.at("d"));
            ASSERT_EQ(areas.size(), c.signs.size());
            for (std::size_t k = 0; k < areas.size(); ++k)
                EXPECT_EQ((areas[k] > 0) == (areas[0] > 0), c.signs[k] > 0) << k;
            EXPECT_EQ(fills[0]->attributes.count("fill-rule"), 0u); // nonzero
            EXPECT_EQ(outlineAreas(fills[1]->attributes.at("d")).size(), 1u);
        }
    // One outline keeps its points' order: the path of a lone polygon.
    ZkGiRecorder lone, alone;
    for (ZkGiRecorder* rec : {&lone, &alone})
        rec->subEntityTraits().setFillType(kZkGiFillAlways);
    const Loop turned = square(0, 0, 3, true);
    lone.geometry().region({turned});
    alone.geometry().polygon(4, turned.data());
    EXPECT_EQ(svgWith(lone.primitives(), ZkGiSvgOptions()),
              svgWith(alone.primitives(), ZkGiSvgOptions()));
    ZkGiRecorder none;
    EXPECT_FALSE(none.geometry().region({{{0, 0, 0}, {1, 0, 0}}}));
    EXPECT_TRUE(none.primitives().empty());
}

} // namespace gi_svg_test
