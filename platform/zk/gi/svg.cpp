#include "zk/gi/svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace {

const double kPi = 3.141592653589793;
// Stands for the stroke width in the kept text until the whole picture's extent is known; the
// escaping turns control characters of layer names and texts into spaces, so it is never text.
const char kStrokeWidthMark = '\x01';

// Numbers as an output stream of precision 12 writes them.
void appendNumber(std::string& out, double value) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.12g", value);
    out.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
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

// strokeWidth is in the drawing's units: a pixel of a picture 1000 pixels across the drawing's
// larger extent, so lines look alike whatever renders the file (not every renderer keeps a
// non-scaling stroke). It is marked here and filled in when the document is written.
void appendStyle(std::string& out, const ZkGiPrimitive& p) {
    const char* colour = zkgiSvgColor(p.traits.color);
    out += " stroke=\"";
    out += colour;
    out += "\" stroke-width=\"";
    out += kStrokeWidthMark;
    out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" fill=\"";
    out += p.isFilled() ? colour : "none";
    out += "\" data-layer=\"";
    appendEscaped(out, p.traits.layer);
    out += "\" data-linetype=\"";
    appendEscaped(out, p.traits.linetype);
    out += "\"";
}

// Copies kept text to the output with the stroke width in place of its marks.
void writeMarked(std::ostream& out, const char* text, std::size_t size, const std::string& width) {
    const char* end = text + size;
    while (text < end) {
        const char* mark =
            static_cast<const char*>(std::memchr(text, kStrokeWidthMark, end - text));
        if (!mark) {
            out.write(text, end - text);
            return;
        }
        out.write(text, mark - text);
        out << width;
        text = mark + 1;
    }
}

} // namespace

const char* zkgiSvgColor(int colorIndex) {
    static const char* const kTable[] = {"#000000", "#ff0000", "#ffff00", "#00ff00", "#00ffff",
                                         "#0000ff", "#ff00ff", "#000000", "#808080", "#c0c0c0"};
    if (colorIndex >= 1 && colorIndex <= 9) {
        return kTable[colorIndex];
    }
    return "#000000";
}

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
}

ZkGiSvgWriter::~ZkGiSvgWriter() {
    if (spilled_) std::fclose(spilled_);
}

void ZkGiSvgWriter::add(const ZkGiPrimitive& p) {
    if (!valid_) return;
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
    std::string& out = *target_;
    if (p.kind == ZkGiPrimitiveKind::kText) {
        // The text's extent is not known here; its height around the start point is.
        const double h = p.radius * p.transform.scale();
        const ZkGePoint3d c = p.worldCenter();
        grow(u(c) + h, v(c) + h);
        grow(u(c) - h, v(c) - h);
        ZkGeVector3d d = p.startVector;
        d.transformBy(p.transform);
        const double du = d.dotProduct(xAxis_), dv = d.dotProduct(yAxis_);
        const double angle = (du == 0.0 && dv == 0.0) ? 0.0 : -std::atan2(dv, du) * 180.0 / kPi;
        const double x = u(c), y = 0.0 - v(c);
        out += "<text x=\"";
        appendNumber(out, x);
        out += "\" y=\"";
        appendNumber(out, y);
        out += "\" font-size=\"";
        appendNumber(out, h);
        out += "\" fill=\"";
        out += zkgiSvgColor(p.traits.color);
        out += "\" data-layer=\"";
        appendEscaped(out, p.traits.layer);
        out += "\"";
        // A slant shears the glyphs about the start point, after the turn (the picture's y
        // runs downwards, so a slant towards the direction is a negative skew).
        const double slant = -p.oblique * 180.0 / kPi;
        if (angle != 0.0 || slant != 0.0) {
            out += " transform=\"";
            if (angle != 0.0) {
                out += "rotate(";
                appendNumber(out, angle);
                out += ' ';
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                out += ")";
            }
            if (slant != 0.0) {
                out += angle != 0.0 ? " translate(" : "translate(";
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                out += ") skewX(";
                appendNumber(out, slant);
                out += ") translate(";
                appendNumber(out, -x);
                out += ' ';
                appendNumber(out, -y);
                out += ")";
            }
            out += "\"";
        }
        out += ">";
        appendEscaped(out, p.string);
        out += "</text>\n";
    } else if (p.kind == ZkGiPrimitiveKind::kCircle && circleStaysCircle(p, zAxis_)) {
        const ZkGePoint3d c = p.worldCenter();
        out += "<circle cx=\"";
        appendNumber(out, u(c));
        out += "\" cy=\"";
        appendNumber(out, 0.0 - v(c));
        out += "\" r=\"";
        appendNumber(out, p.radius * p.transform.scale());
        out += "\"";
        appendStyle(out, p);
        out += "/>\n";
    } else if (!outline_.empty()) {
        out += "<path d=\"";
        for (std::size_t k = 0; k < outline_.size(); ++k) {
            out += k == 0 ? "M" : " L";
            appendNumber(out, u(outline_[k]));
            out += ' ';
            appendNumber(out, 0.0 - v(outline_[k]));
        }
        if (p.kind == ZkGiPrimitiveKind::kPolygon || p.kind == ZkGiPrimitiveKind::kCircle) {
            out += " Z";
        }
        out += "\"";
        appendStyle(out, p);
        out += "/>\n";
    }
    if (target_ == &body_ && body_.size() >= spillThreshold_) spill();
}

void ZkGiSvgWriter::spill() {
    if (failed_ || body_.empty()) return;
    if (!spilled_) spilled_ = std::tmpfile();
    if (!spilled_ || std::fwrite(body_.data(), 1, body_.size(), spilled_) != body_.size()) {
        failed_ = true;
        return;
    }
    spilledBytes_ += body_.size();
    body_.clear();
}

std::size_t ZkGiSvgWriter::reserveSlot() {
    slotAt_.push_back(spilledBytes_ + body_.size());
    slotText_.emplace_back();
    return slotAt_.size() - 1;
}

void ZkGiSvgWriter::beginSlot(std::size_t slot) {
    target_ = slot < slotText_.size() ? &slotText_[slot] : &body_;
}

void ZkGiSvgWriter::endSlot() {
    target_ = &body_;
}

bool ZkGiSvgWriter::finish(std::ostream& out) {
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
    std::string widthText;
    appendNumber(widthText, strokeWidth);
    const auto oldPrecision = out.precision(12);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << minX << ' ' << minY << ' '
        << width << ' ' << height << "\">\n";
    out << "<rect x=\"" << minX << "\" y=\"" << minY << "\" width=\"" << width << "\" height=\""
        << height << "\" fill=\"" << options_.background << "\"/>\n";
    out.precision(oldPrecision);

    // The kept text in order, each slot's elements at its place.
    std::size_t nextSlot = 0;
    std::uint64_t at = 0; // offset in the body of what is written next
    auto emitSlotsAt = [&](std::uint64_t offset) {
        while (nextSlot < slotAt_.size() && slotAt_[nextSlot] == offset) {
            writeMarked(out, slotText_[nextSlot].data(), slotText_[nextSlot].size(), widthText);
            ++nextSlot;
        }
    };
    auto emit = [&](const char* text, std::size_t size) {
        const std::uint64_t end = at + size;
        while (size > 0) {
            emitSlotsAt(at);
            const std::uint64_t stop =
                nextSlot < slotAt_.size() && slotAt_[nextSlot] < end ? slotAt_[nextSlot] : end;
            const std::size_t n = static_cast<std::size_t>(stop - at);
            writeMarked(out, text, n, widthText);
            text += n;
            size -= n;
            at = stop;
        }
    };
    if (spilled_) {
        std::rewind(spilled_);
        std::vector<char> buffer(std::size_t(1) << 20);
        std::uint64_t left = spilledBytes_;
        while (left > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (std::fread(buffer.data(), 1, want, spilled_) != want) return false;
            emit(buffer.data(), want);
            left -= want;
        }
    }
    emit(body_.data(), body_.size());
    emitSlotsAt(at);
    out << "</svg>\n";
    return true;
}

bool zkgiWriteSvg(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& viewDirection,
                  std::ostream& out, const ZkGiSvgOptions& options) {
    ZkGiSvgWriter writer(viewDirection, options);
    if (!writer.valid()) return false;
    for (const ZkGiPrimitive& p : recording)
        writer.add(p);
    return writer.finish(out);
}
