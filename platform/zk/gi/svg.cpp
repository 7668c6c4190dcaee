#include "zk/gi/svg.h"

#include "zk/gi/hatchpattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <strings.h>

namespace {

const double kPi = 3.141592653589793;
// Stand for the stroke width in the kept text until the whole picture's extent is known: the
// start mark, a factor of the width (none: 1) and the end mark. The escaping turns control
// characters of layer names and texts into spaces, so the marks are never text.
const char kWidthMarkStart = '\x01';
const char kWidthMarkEnd = '\x02';
// The widest lineweight, in hundredths of a millimetre, and the one the default width stands for.
const int kMaxLineWeight = 211;
const double kDefaultLineWeight = 25.0;
// The pixels across the picture's larger extent.
const double kPictureSize = 1000.0;
// The most rows of lines a hatch pattern's tile holds.
const int kMaxTileRows = 16;

// Numbers as an output stream of precision 12 writes them.
void appendNumber(std::string& out, double value) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.12g", value);
    out.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Two numbers separated by a space: a point of a path, or the arguments of a transform.
void appendPair(std::string& out, double a, double b) {
    appendNumber(out, a);
    out += ' ';
    appendNumber(out, b);
}

void appendEscaped(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than tab, newline and return are not allowed in XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                out += ' ';
            } else {
                out += c;
            }
        }
    }
}

// Whether the primitive is a circle that projects to a circle: an undistorted transform and a
// normal along the view direction.
bool circleStaysCircle(const ZkGiPrimitive& p, const ZkGeVector3d& zAxis) {
    if (!p.transform.isUniScaledOrtho()) {
        return false;
    }
    ZkGeVector3d n = p.normal;
    n.transformBy(p.transform);
    return n.isParallelTo(zAxis);
}

std::vector<ZkGePoint3d> outline(const ZkGiPrimitive& p, const ZkGiSvgOptions& options) {
    switch (p.kind) {
    case ZkGiPrimitiveKind::kPolyline:
    case ZkGiPrimitiveKind::kPolygon:
        return p.worldPoints();
    case ZkGiPrimitiveKind::kCircle:
        return p.worldSamples(std::max(options.curveSegments, 8));
    case ZkGiPrimitiveKind::kCircularArc: {
        const double turns = std::min(std::fabs(p.sweepAngle) / (2.0 * kPi), 1.0);
        const int n = std::max(1, static_cast<int>(std::ceil(options.curveSegments * turns)));
        return p.worldSamples(n);
    }
    case ZkGiPrimitiveKind::kText:
        return {p.worldCenter()};
    }
    return {};
}

// The stroke width times factor, marked.
void appendWidth(std::string& out, double factor) {
    out += kWidthMarkStart;
    if (factor != 1.0) appendNumber(out, factor);
    out += kWidthMarkEnd;
}

// How many times the default width a lineweight draws.
double lineWeightFactor(int lineWeight) {
    return lineWeight > 0 && lineWeight <= kMaxLineWeight ? lineWeight / kDefaultLineWeight : 1.0;
}

// strokeWidth is in the drawing's units: a pixel of a picture 1000 pixels across the drawing's
// larger extent, so lines look alike whatever renders the file (not every renderer keeps a
// non-scaling stroke). It is marked here and filled in when the document is written. A dashed
// line ends its dashes square, so that they keep their lengths.
void appendStyle(std::string& out, const ZkGiPrimitive& p, const char* colour, double widthFactor,
                 const std::string& dashes) {
    out += " stroke=\"";
    out += colour;
    out += "\" stroke-width=\"";
    appendWidth(out, widthFactor);
    out += "\" stroke-linejoin=\"round\" stroke-linecap=\"";
    out += dashes.empty() ? "round" : "butt";
    if (!dashes.empty()) {
        out += "\" stroke-dasharray=\"";
        out += dashes;
    }
    out += "\" fill=\"";
    out += p.isFilled() ? colour : "none";
    out += "\" data-layer=\"";
    appendEscaped(out, p.traits.layer);
    out += "\" data-linetype=\"";
    appendEscaped(out, p.traits.linetype);
    out += "\"";
}

// Twice the signed area of a closed outline of picture points (the shoelace formula).
double signedArea(const std::vector<std::pair<double, double>>& loop) {
    double a = 0.0;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        a += loop[j].first * loop[i].second - loop[i].first * loop[j].second;
    return a;
}

// Whether the closed outline holds every point of the other one (each inside it, a ray to +x
// crossing it an odd number of times, or on it, within tol): a hole, not an outline that only
// overlaps it.
bool holds(const std::vector<std::pair<double, double>>& loop,
           const std::vector<std::pair<double, double>>& other, double tol) {
    for (const auto& p : other) {
        bool inside = false, on = false;
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size() && !on; j = i++) {
            const auto& a = loop[i];
            const auto& b = loop[j];
            const double ex = b.first - a.first, ey = b.second - a.second;
            const double len2 = ex * ex + ey * ey;
            const double t =
                len2 > 0.0 ? ((p.first - a.first) * ex + (p.second - a.second) * ey) / len2 : 0.0;
            const double t1 = std::min(std::max(t, 0.0), 1.0);
            on = std::hypot(a.first + t1 * ex - p.first, a.second + t1 * ey - p.second) <= tol;
            if ((a.second > p.second) != (b.second > p.second) &&
                p.first < ex * (p.second - a.second) / ey + a.first)
                inside = !inside;
        }
        if (!inside && !on) return false;
    }
    return true;
}

// 64-bit FNV-1a: names a pattern by its definition, so that equal patterns share one and the
// names do not depend on the order primitives arrive in.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The SVG dash array of a dash pattern scaled by scale: drawn and gap lengths in turn, starting
// with a drawn one, a dot drawn as long as the line is thick (widthFactor times the width).
// Empty when the pattern draws solid: no dashes, no gap, or a scale that leaves no finite length.
std::string svgDashArray(const std::vector<double>& dashes, double scale, double widthFactor) {
    struct Entry {
        bool drawn;
        double length;
        bool dot;
    };
    std::vector<Entry> entries;
    bool anyGap = false;
    for (double d : dashes) {
        const double length = std::fabs(d) * scale;
        if (!std::isfinite(length)) return {};
        const bool drawn = d >= 0.0;
        if (!drawn && length > 0.0) anyGap = true;
        // Gaps in a row are one gap; a dash next to a dot or a dash keeps a gap of 0 between.
        if (!entries.empty() && !drawn && !entries.back().drawn) {
            entries.back().length += length;
            continue;
        }
        if (!entries.empty() && drawn && entries.back().drawn)
            entries.push_back({false, 0.0, false});
        entries.push_back({drawn, length, d == 0.0});
    }
    if (!anyGap) return {};
    if (!entries.front().drawn) entries.insert(entries.begin(), {true, 0.0, false});
    if (entries.size() % 2 != 0) entries.push_back({false, 0.0, false});
    std::string out;
    for (const Entry& e : entries) {
        if (!out.empty()) out += ' ';
        if (e.dot)
            appendWidth(out, widthFactor);
        else
            appendNumber(out, e.length);
    }
    return out;
}

} // namespace

bool ZkGiNameLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

// The standard colour table, computed: the nine named colours; then each hue of 24, 15 degrees
// apart from red, as ten indices: the shades 255, 165, 127, 76 and 38 (the brightest channel),
// each full (the dimmest channel 0) and half saturated (the dimmest channel half the
// brightest), the channel between them in proportion to the hue's place in its sixth of the
// circle; then six greys from 51 to 255. Index 0 (by block) is black.
struct ColourTable {
    char rgb[256][8];

    ColourTable() {
        auto set = [this](int index, int r, int g, int b) {
            std::snprintf(rgb[index], sizeof rgb[index], "#%02x%02x%02x", r, g, b);
        };
        static const int kNamed[10][3] = {
            {0, 0, 0},   {255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {0, 255, 255},
            {0, 0, 255}, {255, 0, 255}, {0, 0, 0},     {128, 128, 128}, {192, 192, 192}};
        for (int i = 0; i < 10; ++i)
            set(i, kNamed[i][0], kNamed[i][1], kNamed[i][2]);
        static const int kShades[5] = {255, 165, 127, 76, 38};
        for (int i = 10; i < 250; ++i) {
            const int hue = (i - 10) / 10 * 15; // degrees
            const int high = kShades[(i - 10) % 10 / 2];
            const int low = (i - 10) % 2 == 0 ? 0 : high / 2;
            const int sixth = hue / 60;
            const double along = (hue % 60) / 60.0;
            const int rising = low + static_cast<int>((high - low) * along);
            const int falling = low + static_cast<int>((high - low) * (1.0 - along));
            // Red, yellow, green, cyan, blue, magenta: the brightest channel, the one rising
            // towards the next sixth or falling from the last, and the dimmest.
            const int channels[6][3] = {{high, rising, low}, {falling, high, low},
                                        {low, high, rising}, {low, falling, high},
                                        {rising, low, high}, {high, low, falling}};
            set(i, channels[sixth][0], channels[sixth][1], channels[sixth][2]);
        }
        for (int i = 250; i < 256; ++i) {
            const int grey = static_cast<int>(51 + (i - 250) * 40.8);
            set(i, grey, grey, grey);
        }
    }
};

} // namespace

const char* zkgiSvgColor(int colorIndex) {
    static const ColourTable kTable;
    if (colorIndex >= 1 && colorIndex <= 255) return kTable.rgb[colorIndex];
    return kTable.rgb[0];
}

ZkGiTextPlacement zkgiReadablePlacement(double dx, double dy, bool mirrored, bool mirrorText) {
    ZkGiTextPlacement placed;
    placed.dx = dx;
    placed.dy = dy;
    if (mirrored && mirrorText) {
        placed.mirrored = true;
        return placed;
    }
    // Unmirrored, the text reads the other way along its baseline; reading leftwards it is then
    // upside down, and turned half round.
    const double kTol = 1e-9;
    placed.lifted = (mirrored ? -dx : dx) < -kTol;
    placed.fromEnd = mirrored != placed.lifted;
    if (placed.fromEnd) {
        placed.dx = -dx;
        placed.dy = -dy;
    }
    return placed;
}

// A mark may be cut in two by the pieces the text comes in; the writer keeps the part it has seen.
class ZkGiSvgWriter::MarkedWriter {
public:
    MarkedWriter(std::ostream& out, double width) : out_(out), width_(width) {}

    void write(const char* text, std::size_t size) {
        const char* end = text + size;
        while (text < end) {
            const char wanted = inMark_ ? kWidthMarkEnd : kWidthMarkStart;
            const char* mark = static_cast<const char*>(std::memchr(text, wanted, end - text));
            const char* stop = mark ? mark : end;
            if (inMark_)
                factor_.append(text, stop - text);
            else
                out_.write(text, stop - text);
            if (!mark) return;
            if (inMark_) {
                const double factor = factor_.empty() ? 1.0 : std::strtod(factor_.c_str(), nullptr);
                std::string number;
                appendNumber(number, width_ * factor);
                out_ << number;
                factor_.clear();
            }
            inMark_ = !inMark_;
            text = mark + 1;
        }
    }

private:
    std::ostream& out_;
    double width_;
    bool inMark_ = false;
    std::string factor_;
};

ZkGiSvgWriter::ZkGiSvgWriter(const ZkGeVector3d& viewDirection, const ZkGiSvgOptions& options)
    : options_(options) {
    if (viewDirection.isZeroLength() || !std::isfinite(viewDirection.lengthSqrd())) return;
    valid_ = true;
    zAxis_ = viewDirection.normal();
    if (zAxis_.isParallelTo(ZkGeVector3d::kZAxis)) {
        xAxis_ = ZkGeVector3d::kXAxis;
    } else {
        xAxis_ = ZkGeVector3d::kZAxis.crossProduct(zAxis_).normal();
    }
    yAxis_ = zAxis_.crossProduct(xAxis_);
    if (options_.mirrored) yAxis_ = -yAxis_;
}

ZkGiSvgWriter::~ZkGiSvgWriter() = default;

std::string& ZkGiSvgWriter::target(Part part) {
    return slot_ < slotText_.size() ? slotText_[slot_][part] : bodies_[part].held();
}

void ZkGiSvgWriter::spillIfFull() {
    if (slot_ == kNoSlot && heldBytes() >= spillThreshold_) spill();
}

void ZkGiSvgWriter::add(const ZkGiPrimitive& p) {
    if (!valid_) return;
    const bool joins = p.joinsPrevious && p.kind == ZkGiPrimitiveKind::kPolygon &&
                       !regionLoops_.empty() && p.isFilled();
    if (!joins) flushRegion();
    auto u = [&](const ZkGePoint3d& q) { return q.asVector().dotProduct(xAxis_); };
    auto v = [&](const ZkGePoint3d& q) { return q.asVector().dotProduct(yAxis_); };
    auto grow = [&](double pu, double pv) {
        if (!std::isfinite(pu) || !std::isfinite(pv)) return;
        if (empty_) {
            minU_ = maxU_ = pu;
            minV_ = maxV_ = pv;
            empty_ = false;
            return;
        }
        minU_ = std::min(minU_, pu);
        maxU_ = std::max(maxU_, pu);
        minV_ = std::min(minV_, pv);
        maxV_ = std::max(maxV_, pv);
    };
    outline_ = outline(p, options_);
    for (const ZkGePoint3d& q : outline_)
        grow(u(q), v(q));
    if (p.kind == ZkGiPrimitiveKind::kText) {
        // The text's extent is not known here; its height around the start point is.
        const double h = p.radius * p.transform.scale();
        const ZkGePoint3d c = p.worldCenter();
        grow(u(c) + h, v(c) + h);
        grow(u(c) - h, v(c) - h);
        writeText(p);
        spillIfFull();
        return;
    }
    // The element's shape, then its style. A filled polygon waits for the other outlines of its
    // region: the region is one path of them all.
    if (p.kind == ZkGiPrimitiveKind::kPolygon && p.isFilled()) {
        if (outline_.empty()) return;
        if (!joins) region_ = p;
        regionLoops_.emplace_back();
        for (const ZkGePoint3d& q : outline_)
            regionLoops_.back().emplace_back(u(q), 0.0 - v(q));
        return;
    }
    std::string shape;
    if (p.kind == ZkGiPrimitiveKind::kCircle && circleStaysCircle(p, zAxis_)) {
        const ZkGePoint3d c = p.worldCenter();
        shape += "<circle cx=\"";
        appendNumber(shape, u(c));
        shape += "\" cy=\"";
        appendNumber(shape, 0.0 - v(c));
        shape += "\" r=\"";
        appendNumber(shape, p.radius * p.transform.scale());
        shape += "\"";
    } else if (!outline_.empty()) {
        shape += "<path d=\"";
        for (std::size_t k = 0; k < outline_.size(); ++k) {
            shape += k == 0 ? "M" : " L";
            appendPair(shape, u(outline_[k]), 0.0 - v(outline_[k]));
        }
        if (p.kind == ZkGiPrimitiveKind::kPolygon || p.kind == ZkGiPrimitiveKind::kCircle) {
            shape += " Z";
        }
        shape += "\"";
    }
    if (!shape.empty()) writeShape(target(p.isFilled() ? kFills : kLines), p, shape);
    spillIfFull();
}

void ZkGiSvgWriter::writeText(const ZkGiPrimitive& p) {
    std::string& out = target(kLines);
    const double h = p.radius * p.transform.scale();
    const ZkGePoint3d c = p.worldCenter();
    const double x0 = c.asVector().dotProduct(xAxis_), y0 = c.asVector().dotProduct(yAxis_);
    // The text's direction and the side its letters stand on (the normal across the direction),
    // in the picture (y up).
    ZkGeVector3d d = p.startVector;
    d.transformBy(p.transform);
    ZkGeVector3d up = p.normal.crossProduct(p.startVector);
    up.transformBy(p.transform);
    double dx = d.dotProduct(xAxis_), dy = d.dotProduct(yAxis_);
    const double len = std::hypot(dx, dy);
    if (len > 0.0 && std::isfinite(len)) {
        dx /= len;
        dy /= len;
    } else {
        dx = 1.0;
        dy = 0.0;
    }
    const bool mirrored = dx * up.dotProduct(yAxis_) - dy * up.dotProduct(xAxis_) < 0.0;
    const ZkGiTextPlacement placed = zkgiReadablePlacement(dx, dy, mirrored, options_.mirrorText);
    const double angle = (placed.dx == 1.0 && placed.dy == 0.0)
                             ? 0.0
                             : -std::atan2(placed.dy, placed.dx) * 180.0 / kPi;
    // A lifted text moves across to the side its letters stand on as drawn: the left of the
    // direction, or its right in a mirrored text.
    const double sideX = mirrored ? dy : -dy, sideY = mirrored ? -dx : dx;
    const double x = placed.lifted ? x0 + h * sideX : x0;
    const double y = 0.0 - (placed.lifted ? y0 + h * sideY : y0);
    out += "<text x=\"";
    appendNumber(out, x);
    out += "\" y=\"";
    appendNumber(out, y);
    out += "\" font-size=\"";
    appendNumber(out, h);
    out += "\" fill=\"";
    out += zkgiSvgColor(colorOf(p));
    out += "\" data-layer=\"";
    appendEscaped(out, p.traits.layer);
    out += "\"";
    if (placed.fromEnd) out += " text-anchor=\"end\"";
    // A slant shears the glyphs about the start point, after the turn (the picture's y
    // runs downwards, so a slant towards the direction is a negative skew); a mirrored text
    // stands its letters on the other side of the baseline.
    const double slant = -p.oblique * 180.0 / kPi;
    if (angle != 0.0 || slant != 0.0 || placed.mirrored) {
        out += " transform=\"";
        if (angle != 0.0) {
            out += "rotate(";
            appendNumber(out, angle);
            out += ' ';
            appendPair(out, x, y);
            out += ")";
        }
        if (slant != 0.0 || placed.mirrored) {
            out += angle != 0.0 ? " translate(" : "translate(";
            appendPair(out, x, y);
            out += ")";
            if (placed.mirrored) out += " scale(1 -1)";
            if (slant != 0.0) {
                out += " skewX(";
                appendNumber(out, slant);
                out += ")";
            }
            out += " translate(";
            appendPair(out, -x, -y);
            out += ")";
        }
        out += "\"";
    }
    out += ">";
    appendEscaped(out, p.string);
    out += "</text>\n";
}

void ZkGiSvgWriter::writeShape(std::string& out, const ZkGiPrimitive& p, const std::string& shape) {
    // A patterned fill is the shape once per line family of its pattern, filled by that family
    // and not stroked (a hatch is its lines).
    const double widthFactor = lineWeightFactor(p.traits.lineWeight);
    const std::vector<std::string> fills =
        p.isFilled() ? fillPatterns(p, widthFactor) : std::vector<std::string>();
    for (const std::string& id : fills) {
        out += shape;
        out += " stroke=\"none\" fill=\"url(#";
        out += id;
        out += ")\" data-layer=\"";
        appendEscaped(out, p.traits.layer);
        out += "\" data-hatch=\"";
        appendEscaped(out, p.traits.fillPattern);
        out += "\"/>\n";
    }
    if (fills.empty()) {
        out += shape;
        appendStyle(out, p, zkgiSvgColor(colorOf(p)), widthFactor, dashArray(p, widthFactor));
        out += "/>\n";
    }
}

void ZkGiSvgWriter::flushRegion() {
    if (regionLoops_.empty()) return;
    // Several outlines: each one inside an odd number of the others runs against the rest (a
    // hole under the nonzero rule); one outline is written as it came.
    const std::size_t n = regionLoops_.size();
    std::vector<bool> reversed(n, false);
    if (n > 1) {
        // Points this close to an outline are on it: a millionth of the region's extent.
        double lo = regionLoops_[0][0].first, hi = lo;
        for (const auto& loop : regionLoops_)
            for (const auto& q : loop) {
                lo = std::min({lo, q.first, q.second});
                hi = std::max({hi, q.first, q.second});
            }
        const double tol = (hi - lo) * 1e-6;
        for (std::size_t i = 0; i < n; ++i) {
            int depth = 0;
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && holds(regionLoops_[j], regionLoops_[i], tol)) ++depth;
            reversed[i] = (signedArea(regionLoops_[i]) > 0.0) != (depth % 2 == 0);
        }
    }
    std::string shape = "<path d=\"";
    for (std::size_t i = 0; i < n; ++i) {
        const auto& loop = regionLoops_[i];
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const auto& q = loop[reversed[i] ? loop.size() - 1 - k : k];
            shape += k == 0 ? (i == 0 ? "M" : " M") : " L";
            appendPair(shape, q.first, q.second);
        }
        shape += " Z";
    }
    shape += "\"";
    regionLoops_.clear();
    writeShape(target(kFills), region_, shape);
    spillIfFull();
}

std::int16_t ZkGiSvgWriter::colorOf(const ZkGiPrimitive& p) const {
    if (p.traits.color != kZkGiColorByLayer) return p.traits.color;
    if (!options_.layerColors) return 7;
    const auto it = options_.layerColors->find(p.traits.layer);
    return it == options_.layerColors->end() ? 7 : it->second;
}

void ZkGiSvgWriter::spill() {
    for (Body& body : bodies_) {
        if (failed_) return;
        failed_ = !body.spill();
    }
}

std::size_t ZkGiSvgWriter::reserveSlot() {
    flushRegion();
    for (Body& body : bodies_)
        body.reserveSlot();
    slotText_.emplace_back();
    return slotText_.size() - 1;
}

void ZkGiSvgWriter::beginSlot(std::size_t slot) {
    flushRegion();
    slot_ = slot < slotText_.size() ? slot : kNoSlot;
}

void ZkGiSvgWriter::endSlot() {
    flushRegion();
    slot_ = kNoSlot;
}

bool ZkGiSvgWriter::finish(std::ostream& out) {
    if (valid_) flushRegion();
    if (!valid_ || failed_) return false;
    double minX = 0, minY = 0, width = 1, height = 1;
    if (!empty_) {
        const double extent = std::max(maxU_ - minU_, maxV_ - minV_);
        const double pad = extent > 0.0 ? extent * std::max(options_.margin, 0.0) : 1.0;
        minX = minU_ - pad;
        minY = -maxV_ - pad;
        width = maxU_ - minU_ + 2 * pad;
        height = maxV_ - minV_ + 2 * pad;
    }
    const double strokeWidth = options_.strokeWidth * std::max(width, height) / 1000.0;
    MarkedWriter marked(out, strokeWidth);
    const auto oldPrecision = out.precision(12);
    // The picture's size in pixels: kPictureSize across its larger extent, the size the stroke
    // width is given for, so that a renderer asked for no size draws the lines as wide as their
    // lineweights say whatever the drawing's units.
    const double pixels = kPictureSize / std::max(width, height);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width * pixels << "\" height=\""
        << height * pixels << "\" viewBox=\"" << minX << ' ' << minY << ' ' << width << ' '
        << height << "\">\n";
    out.precision(oldPrecision);
    if (!patterns_.empty()) {
        out << "<defs>\n";
        for (const auto& pattern : patterns_) {
            const PatternDef& p = pattern.second;
            const std::string& def =
                !p.solid.empty() && p.spacing <= strokeWidth * p.widthFactor ? p.solid : p.lines;
            marked.write(def.data(), def.size());
        }
        out << "</defs>\n";
    }
    out.precision(12);
    out << "<rect x=\"" << minX << "\" y=\"" << minY << "\" width=\"" << width << "\" height=\""
        << height << "\" fill=\"" << options_.background << "\"/>\n";
    out.precision(oldPrecision);

    // Each part's kept text in order, each slot's elements at their place: the filled areas,
    // then the lines and texts over them.
    for (int part = kFills; part < kParts; ++part)
        if (!bodies_[part].copyOut(marked, slotText_, part)) return false;
    out << "</svg>\n";
    return true;
}

ZkGiSvgWriter::Body::~Body() {
    if (spilled_) std::fclose(spilled_);
}

bool ZkGiSvgWriter::Body::spill() {
    if (held_.empty()) return true;
    if (!spilled_) spilled_ = std::tmpfile();
    if (!spilled_ || std::fwrite(held_.data(), 1, held_.size(), spilled_) != held_.size())
        return false;
    spilledBytes_ += held_.size();
    held_.clear();
    return true;
}

bool ZkGiSvgWriter::Body::copyOut(MarkedWriter& out,
                                  const std::vector<std::array<std::string, kParts>>& slots,
                                  int part) const {
    std::size_t nextSlot = 0;
    std::uint64_t at = 0; // the offset in the body of what is written next
    // Writes the slots kept at the offset `at`.
    auto writeSlotsHere = [&]() {
        while (nextSlot < slotAt_.size() && slotAt_[nextSlot] == at) {
            const std::string& text = slots[nextSlot][part];
            out.write(text.data(), text.size());
            ++nextSlot;
        }
    };
    // Writes the body's text from `at` on, stopping at each slot's place to write the slot.
    auto write = [&](const char* text, std::size_t size) {
        const std::uint64_t end = at + size;
        while (size > 0) {
            writeSlotsHere();
            const std::uint64_t stop =
                nextSlot < slotAt_.size() && slotAt_[nextSlot] < end ? slotAt_[nextSlot] : end;
            const std::size_t n = static_cast<std::size_t>(stop - at);
            out.write(text, n);
            text += n;
            size -= n;
            at = stop;
        }
    };
    if (spilled_) {
        std::rewind(spilled_);
        std::vector<char> buffer(kSpillBuffer);
        std::uint64_t left = spilledBytes_;
        while (left > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (std::fread(buffer.data(), 1, want, spilled_) != want) return false;
            write(buffer.data(), want);
            left -= want;
        }
    }
    write(held_.data(), held_.size());
    writeSlotsHere();
    return true;
}

std::string ZkGiSvgWriter::dashArray(const ZkGiPrimitive& p, double widthFactor) {
    if (!options_.linetypes) return {};
    if (!lastDashes_ || p.traits.linetype != lastLinetype_) {
        const auto it = options_.linetypes->find(p.traits.linetype);
        lastLinetype_ = p.traits.linetype;
        static const std::vector<double> kSolid;
        lastDashes_ = it == options_.linetypes->end() ? &kSolid : &it->second;
    }
    const double scale = options_.linetypeScale * p.traits.linetypeScale;
    if (lastDashes_->empty() || !(scale > 0.0) || !std::isfinite(scale)) return {};
    return svgDashArray(*lastDashes_, scale, widthFactor);
}

std::vector<std::string> ZkGiSvgWriter::fillPatterns(const ZkGiPrimitive& p, double widthFactor) {
    std::vector<std::string> ids;
    std::vector<ZkGiHatchPatternLine> lines;
    const double scale = p.traits.fillPatternScale, angle = p.traits.fillPatternAngle;
    if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(angle) ||
        !zkgiHatchPatternLines(p.traits.fillPattern, lines))
        return ids;
    const char* colour = zkgiSvgColor(colorOf(p));
    for (const ZkGiHatchPatternLine& line : lines) {
        // A tile of the family in the line's own frame, as long as the dash pattern (a
        // continuous line: as long as a line spacing), holding the rows of lines it takes for the
        // offset along the line to come round to the tile's length again (up to kMaxTileRows),
        // each across the middle of its strip, each shifted along by the offset from the one
        // before. An offset that never comes round makes the tile's rows shift by a shear instead
        // (which slants the dashes' ends).
        const double h = std::fabs(line.offsetAcross);
        if (!(h > 0.0) || !std::isfinite(h)) continue;
        double pattern = 0.0;
        for (double d : line.dashes)
            pattern += std::fabs(d);
        const bool dashed = pattern > 0.0;
        const double w = dashed ? pattern : h;
        const double along = line.offsetAcross < 0.0 ? -line.offsetAlong : line.offsetAlong;
        int rows = 1;
        double shear = 0.0;
        if (dashed && along != 0.0) {
            rows = 0;
            for (int m = 1; m <= kMaxTileRows && rows == 0; ++m) {
                const double turns = m * along / w;
                if (std::fabs(turns - std::round(turns)) < 1e-9) rows = m;
            }
            if (rows == 0) {
                rows = 1;
                shear = along / h;
            }
        }
        const double ca = std::cos(angle), sa = std::sin(angle);
        const double ct = std::cos(line.angle), st = std::sin(line.angle);
        // Tile point (a, c) to the picture: the line's frame, the pattern's, the scale and turn
        // of the hatch, the primitive's plane, the view.
        auto image = [&](double a, double c, double& x, double& y) {
            const double along = a + shear * (c - h / 2), across = c - h / 2;
            const double px = scale * (line.originX + ct * along - st * across);
            const double py = scale * (line.originY + st * along + ct * across);
            const ZkGePoint3d q =
                p.transform * ZkGePoint3d(ca * px - sa * py, sa * px + ca * py, 0);
            x = q.asVector().dotProduct(xAxis_);
            y = 0.0 - q.asVector().dotProduct(yAxis_);
        };
        double ex, ey, ax, ay, bx, by;
        image(0, 0, ex, ey);
        image(1, 0, ax, ay);
        image(0, 1, bx, by);
        ax -= ex, ay -= ey, bx -= ex, by -= ey;
        const double det = std::fabs(ax * by - ay * bx);
        // A plane seen edge on shows no pattern.
        if (!(det > 1e-9 * std::hypot(ax, ay) * std::hypot(bx, by)) || !std::isfinite(det))
            continue;
        const double tileWidth = widthFactor / std::sqrt(det);
        std::string def = "<pattern id=\"@\" patternUnits=\"userSpaceOnUse\" width=\"";
        appendNumber(def, w);
        def += "\" height=\"";
        appendNumber(def, rows * h);
        def += "\" patternTransform=\"matrix(";
        const double matrix[] = {ax, ay, bx, by, ex, ey};
        for (int k = 0; k < 6; ++k) {
            appendNumber(def, matrix[k]);
            def += k == 5 ? ")" : " ";
        }
        def += "\">\n<path d=\"";
        bool first = true;
        auto segment = [&](double from, double to, double y) {
            // Only what reaches into the tile.
            if (to <= 0.0 || from >= w) return;
            def += first ? "M" : " M";
            first = false;
            appendPair(def, from, y);
            def += " L";
            appendPair(def, to, y);
        };
        std::vector<std::pair<double, double>> dots; // along, across
        for (int r = 0; r < rows; ++r) {
            const double y = (r + 0.5) * h;
            const double shift = std::fmod(r * along, w);
            // A dash or a dot cut by the tile's end goes on at its start: each is drawn a tile's
            // length before and after as well.
            for (double copy : {shift - w, shift, shift + w}) {
                double at = copy;
                for (double d : line.dashes) {
                    if (d > 0.0) segment(at, at + d, y);
                    if (d == 0.0) dots.emplace_back(at, y);
                    at += std::fabs(d);
                }
            }
            if (!dashed) segment(0, w, y);
        }
        def += "\" stroke=\"";
        def += colour;
        def += "\" stroke-width=\"";
        appendWidth(def, tileWidth);
        def += "\" stroke-linecap=\"butt\" fill=\"none\"/>\n";
        for (const auto& dot : dots) {
            def += "<circle cx=\"";
            appendNumber(def, dot.first);
            def += "\" cy=\"";
            appendNumber(def, dot.second);
            def += "\" r=\"";
            appendWidth(def, tileWidth / 2);
            def += "\" fill=\"";
            def += colour;
            def += "\"/>\n";
        }
        def += "</pattern>\n";
        char id[24];
        std::snprintf(id, sizeof id, "zkh%016llx", static_cast<unsigned long long>(fnv1a(def)));
        def.replace(def.find('@'), 1, id);
        PatternDef& kept = patterns_[id];
        // Continuous lines as close as they are wide cover the tile: the tile filled solid is
        // the same picture, and it stays drawn where a renderer drops a tile smaller than a
        // pixel.
        if (!dashed) {
            kept.solid = def.substr(0, def.find("<path"));
            kept.solid += "<rect width=\"";
            appendNumber(kept.solid, w);
            kept.solid += "\" height=\"";
            appendNumber(kept.solid, rows * h);
            kept.solid += "\" fill=\"";
            kept.solid += colour;
            kept.solid += "\"/>\n</pattern>\n";
        }
        kept.lines = std::move(def);
        kept.spacing = h * det / std::hypot(ax, ay);
        kept.widthFactor = widthFactor;
        ids.emplace_back(id);
    }
    return ids;
}

bool zkgiWriteSvg(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& viewDirection,
                  std::ostream& out, const ZkGiSvgOptions& options) {
    ZkGiSvgWriter writer(viewDirection, options);
    if (!writer.valid()) return false;
    for (const ZkGiPrimitive& p : recording)
        writer.add(p);
    return writer.finish(out);
}
