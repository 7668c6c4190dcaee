#include "zk/gi/svg.h"

#include "platform/zk/gi/xmlreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

    const auto paths = named(elements, "path");
    ASSERT_EQ(paths.size(), 3u); // line, square, arc
    const std::vector<double> line = numbers(paths[0]->attributes.at("d"));
    ASSERT_EQ(line.size(), 4u);
    EXPECT_DOUBLE_EQ(line[0], 0.0);
    EXPECT_DOUBLE_EQ(line[2], 4.0);
    EXPECT_DOUBLE_EQ(line[3], -3.0);
    EXPECT_EQ(paths[0]->attributes.at("stroke"), "#ff0000");
    EXPECT_EQ(paths[0]->attributes.at("fill"), "none");
    EXPECT_EQ(paths[0]->attributes.at("data-layer"), "A&amp;B");

    const std::string& squareD = paths[1]->attributes.at("d");
    EXPECT_EQ(squareD.back(), 'Z');
    const std::vector<double> square = numbers(squareD);
    ASSERT_EQ(square.size(), 8u);
    EXPECT_DOUBLE_EQ(square[0], 10.0);
    EXPECT_DOUBLE_EQ(square[4], 11.0);
    EXPECT_DOUBLE_EQ(square[5], -1.0);
    EXPECT_EQ(paths[1]->attributes.at("fill"), "#00ff00");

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
    std::ostringstream out;
    EXPECT_FALSE(zkgiWriteSvg(sample(), ZkGeVector3d(), out));
    EXPECT_TRUE(out.str().empty());
}

TEST(GiSvg, ColourTable) {
    const struct {
        int index;
        const char* rgb;
    } cases[] = {{1, "#ff0000"}, {2, "#ffff00"}, {3, "#00ff00"},   {4, "#00ffff"},
                 {5, "#0000ff"}, {6, "#ff00ff"}, {7, "#000000"},   {8, "#808080"},
                 {9, "#c0c0c0"}, {0, "#000000"}, {256, "#000000"}, {-3, "#000000"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(zkgiSvgColor(c.index), c.rgb) << c.index;
    }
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
