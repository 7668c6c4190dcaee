#pragma once

#include "zk/gi/recorder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// Writes a recording as an SVG document, projected orthographically along a view direction.
// The view direction points from the drawing towards the viewer, so (0, 0, 1) is the plan
// (looking down -Z). The view's x axis is world X for views along Z, else Z x direction; its
// y axis is direction x (view x), turned round in a mirrored picture. The viewBox fits the
// projected primitives with a margin; SVG's y runs downwards, so view y is written negated. The
// document is 1000 pixels across its larger extent.
//
// What the traits say is drawn: a linetype of the drawing's table as a dash array (its dashes
// times the global linetype scale times the primitive's own, in drawing units; a dot a dash as
// long as the line is thick), a lineweight as the stroke's width (the default width stands for
// 0.25 mm, so a lineweight of w hundredths of a millimetre draws w / 25 times as wide; 0, by layer,
// by block, the default and values past 211 draw at the default width), and a filled primitive's
// hatch pattern as one SVG pattern per line family of the pattern, in the primitive's plane (a
// solid hatch and a pattern the host does not know fill solid; continuous lines at least as wide
// as they lie apart in the picture fill their tile solid). A colour by layer is the layer's
// colour. The outlines of one region (ZkGiPrimitive::joinsPrevious) are one path: each outline
// turned so that one inside an odd number of the others is a hole and outlines that overlap
// without holding each other fill together (SVG's nonzero rule).
//
// Filled areas are painted first, in the order they were drawn, and every line and text after
// them, in theirs: a hatch lies behind the boundary it fills and behind every other line, as a
// host draws a hatch behind its boundary, so that a member drawing its outline before its hatch
// keeps its outline in sight.
//
// Texts are written readable. One that the view shows mirrored (a mirroring transform, or its
// plane seen from behind) reads the right way round while the drawing's MIRRTEXT is 0
// (ZkGiSvgOptions::mirrorText), and one that would read upside down (leftwards) is turned half
// round; either keeps the box the text covers, so that it stays beside what it names.

// Names compared ignoring case, as the drawing's tables compare them.
struct ZkGiNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
// Dash patterns by linetype name (positive drawn, negative a gap, 0 a dot).
using ZkGiLinetypeDashes = std::map<std::string, std::vector<double>, ZkGiNameLess>;
// Colour indices by layer name: what by-layer graphics on each layer are drawn in.
using ZkGiLayerColors = std::map<std::string, std::int16_t, ZkGiNameLess>;

struct ZkGiSvgOptions {
    double margin = 0.05; // of the larger extent, on each side
    // In pixels of the picture, which is 1000 pixels across its larger extent (the document's
    // width and height).
    double strokeWidth = 1.0;
    int curveSegments = 64; // segments of a full circle where a curve is written as a path
    const char* background = "white";
    // The dash patterns of the drawing's linetypes, as its linetype table holds them. A linetype
    // not in it (ByLayer, ByBlock, Continuous, one the drawing lacks) draws solid; null draws
    // every line solid. Not owned.
    const ZkGiLinetypeDashes* linetypes = nullptr;
    // The drawing's global linetype scale (LTSCALE).
    double linetypeScale = 1.0;
    // The colours of the drawing's layers: a primitive coloured by layer takes its layer's
    // colour; one whose layer is not in it, or with null, draws black (7). Not owned.
    const ZkGiLayerColors* layerColors = nullptr;
    // Turns the view's y axis round: a reflected view, seen from below, then lines up with the
    // plan, as a reflected ceiling plan is drawn.
    bool mirrored = false;
    // The drawing's MIRRTEXT: a text the view shows mirrored is written mirrored (true) or
    // reading the right way round (false, the default).
    bool mirrorText = false;
};

// The RGB colour ("#rrggbb") of a colour index of the standard 256-colour table on a white
// background: 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta, 7 black (the picture's sheet
// is white), 8 dark grey, 9 light grey; 10 to 249 twenty-four hues 15 degrees apart from red, ten
// indices each: five shades from full to dark, each full and half saturated; 250 to 255 greys
// from dark to white. By block, by layer and any index outside 1 to 255 are written black. The
// writer takes a by-layer primitive's colour from its layer first (ZkGiSvgOptions::layerColors).
const char* zkgiSvgColor(int colorIndex);

// How a text is laid so that it reads the right way round, keeping the box it covers as drawn.
// Given its baseline's direction in the picture (a unit vector, y up), whether the view shows it
// mirrored, and the drawing's MIRRTEXT: a mirrored text is drawn mirrored while MIRRTEXT is 1;
// else it is read the other way along its baseline (ending where it started), and a text that
// would then read leftwards (upside down; straight up or down reads from a side) is turned half
// round and moved across by its height onto the far side of its box.
struct ZkGiTextPlacement {
    double dx = 1.0, dy = 0.0; // the reading direction in the picture (y up)
    bool fromEnd = false;      // the text ends at its insertion point
    bool lifted = false;       // moved across by its height
    bool mirrored = false;     // its letters drawn mirrored
};
ZkGiTextPlacement zkgiReadablePlacement(double dx, double dy, bool mirrored, bool mirrorText);

// False when the view direction has no length (nothing is written).
bool zkgiWriteSvg(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& viewDirection,
                  std::ostream& out, const ZkGiSvgOptions& options = ZkGiSvgOptions());

// The same document written as primitives arrive, so that a large drawing need not be kept as a
// recording: each primitive is turned into its element at once and its text goes on to a
// temporary file as it is written (through a small buffer), while the bounds grow, so that the
// memory the writer holds does not grow with the drawing. The header (the viewBox) and the
// stroke width depend on every primitive, so finish() writes the header first and then copies
// the elements from the file with the stroke width filled in. The filled areas and the lines
// are kept apart (a body and a file each) and written in that order. A slot reserves a place in
// the order for primitives that can only be drawn later (an entity sized from the whole view);
// add() between beginSlot(i) and endSlot() fills it (a slot's text stays in memory).
class ZkGiSvgWriter {
public:
    explicit ZkGiSvgWriter(const ZkGeVector3d& viewDirection,
                           const ZkGiSvgOptions& options = ZkGiSvgOptions());
    ~ZkGiSvgWriter();
    ZkGiSvgWriter(const ZkGiSvgWriter&) = delete;
    ZkGiSvgWriter& operator=(const ZkGiSvgWriter&) = delete;

    // False when the view direction has no length.
    bool valid() const { return valid_; }
    void add(const ZkGiPrimitive& primitive);
    // Keeps a place at this point of the order; answers its index.
    std::size_t reserveSlot();
    void beginSlot(std::size_t slot);
    void endSlot();
    // Writes the document; false when the view direction has no length or the kept text was
    // lost (a temporary file that failed).
    bool finish(std::ostream& out);
    // The most of the body held in memory before it goes on to the temporary file (tests
    // lower it to write every element through the file, or raise it to keep the body in memory).
    void setSpillThreshold(std::size_t bytes) { spillThreshold_ = bytes; }
    // The body text held in memory now (not yet written to the temporary files).
    std::size_t heldBytes() const { return bodies_[0].heldBytes() + bodies_[1].heldBytes(); }

    // The default most of the body held in memory: a buffer's worth, written on at once.
    static constexpr std::size_t kSpillBuffer = std::size_t(64) << 10;

private:
    // The two parts of the picture, painted in this order.
    enum Part : int { kFills = 0, kLines = 1, kParts = 2 };
    // Copies kept text to the output with the stroke width in place of its marks.
    class MarkedWriter;
    // The elements of one part: the text held in memory, what went on to its temporary file
    // before, and each slot's offset in it.
    class Body {
    public:
        Body() = default;
        ~Body();
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;

        std::string& held() { return held_; }
        std::size_t heldBytes() const { return held_.size(); }
        // Moves the held text on to the temporary file; false when the file failed.
        bool spill();
        // Keeps a slot's place at the end of what the body holds now.
        void reserveSlot() { slotAt_.push_back(spilledBytes_ + held_.size()); }
        // Writes the body in order, the text of part `part` of each slot at the slot's place;
        // false when the temporary file could not be read back.
        bool copyOut(MarkedWriter& out, const std::vector<std::array<std::string, kParts>>& slots,
                     int part) const;

    private:
        std::string held_;
        std::FILE* spilled_ = nullptr;
        std::uint64_t spilledBytes_ = 0;
        std::vector<std::uint64_t> slotAt_;
    };

    // Where the elements of a part go now: the slot being filled, else the part's body.
    std::string& target(Part part);
    // Sends the bodies on to their files once they hold the threshold (not while a slot fills).
    void spillIfFull();
    void spill();
    // Writes a text element, readable (see above).
    void writeText(const ZkGiPrimitive& p);
    // Writes the region being gathered, if any.
    void flushRegion();
    // Writes a shape element: filled by its patterns, or stroked (and filled solid when filled).
    void writeShape(std::string& out, const ZkGiPrimitive& p, const std::string& shape);
    // The colour index p is drawn in: its layer's for by layer.
    std::int16_t colorOf(const ZkGiPrimitive& p) const;
    // The dash array of the primitive's linetype (empty: solid).
    std::string dashArray(const ZkGiPrimitive& p, double widthFactor);
    // The ids of the patterns filling the primitive, one per line family (empty: solid fill).
    std::vector<std::string> fillPatterns(const ZkGiPrimitive& p, double widthFactor);

    bool valid_ = false;
    bool failed_ = false;
    ZkGiSvgOptions options_;
    ZkGeVector3d xAxis_, yAxis_, zAxis_;
    double minU_ = 0, minV_ = 0, maxU_ = 0, maxV_ = 0;
    bool empty_ = true;
    Body bodies_[kParts];
    std::size_t spillThreshold_ = kSpillBuffer;
    std::vector<std::array<std::string, kParts>> slotText_; // each slot's elements, by part
    std::size_t slot_ = kNoSlot;                            // the slot being filled
    static constexpr std::size_t kNoSlot = ~std::size_t(0);
    std::vector<ZkGePoint3d> outline_;
    // The region being gathered: its first outline's primitive and its outlines so far, in the
    // picture's coordinates (empty: none).
    ZkGiPrimitive region_;
    std::vector<std::vector<std::pair<double, double>>> regionLoops_;
    // A pattern's definition: its lines, and for continuous lines the tile filled solid, written
    // instead when the lines, spacing apart in the picture, are at least as wide (the stroke
    // width times widthFactor).
    struct PatternDef {
        std::string lines, solid;
        double spacing = 0.0;
        double widthFactor = 1.0;
    };
    std::map<std::string, PatternDef> patterns_; // by id
    std::string lastLinetype_;                   // the linetype looked up last, and its dashes
    const std::vector<double>* lastDashes_ = nullptr;
};
