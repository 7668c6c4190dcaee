#include "zk/gi/svg.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

// Projects world points onto the view plane: u along the view's x axis, v along its y axis.
struct Projection {
    ZkGeVector3d xAxis, yAxis, zAxis;

    double u(const ZkGePoint3d& p) const { return p.asVector().dotProduct(xAxis); }
    double v(const ZkGePoint3d& p) const { return p.asVector().dotProduct(yAxis); }
};

struct Bounds {
    double minU = 0, minV = 0, maxU = 0, maxV = 0;
    bool empty = true;

    void add(double u, double v) {
        if (!std::isfinite(u) || !std::isfinite(v)) {
            return;
        }
        if (empty) {
            minU = maxU = u;
            minV = maxV = v;
            empty = false;
            return;
        }
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
};

void writeEscaped(std::ostream& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        case '&':
            out << "&amp;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '\'':
            out << "&apos;";
            break;
        default:
            // Control characters other than tab, newline and return are not allowed in XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                out << ' ';
            } else {
                out << c;
            }
        }
    }
}

// Whether the primitive is a circle that projects to a circle: an undistorted transform and a
// normal along the view direction.
bool circleStaysCircle(const ZkGiPrimitive& p, const Projection& proj) {
    if (!p.transform.isUniScaledOrtho()) {
        return false;
    }
    ZkGeVector3d n = p.normal;
    n.transformBy(p.transform);
    return n.isParallelTo(proj.zAxis);
}

std::vector<ZkGePoint3d> outline(const ZkGiPrimitive& p, const ZkGiSvgOptions& options) {
    switch (p.kind) {
    case ZkGiPrimitiveKind::kPolyline:
    case ZkGiPrimitiveKind::kPolygon:
        return p.worldPoints();
    case ZkGiPrimitiveKind::kCircle:
        return p.worldSamples(std::max(options.curveSegments, 8));
    case ZkGiPrimitiveKind::kCircularArc: {
        const double turns = std::min(std::fabs(p.sweepAngle) / (2.0 * 3.141592653589793), 1.0);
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
// non-scaling stroke).
void writeStyle(std::ostream& out, const ZkGiPrimitive& p, double strokeWidth) {
    const char* colour = zkgiSvgColor(p.traits.color);
    out << " stroke=\"" << colour << "\" stroke-width=\"" << strokeWidth
        << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" fill=\""
        << (p.isFilled() ? colour : "none") << "\" data-layer=\"";
    writeEscaped(out, p.traits.layer);
    out << "\" data-linetype=\"";
    writeEscaped(out, p.traits.linetype);
    out << "\"";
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

bool zkgiWriteSvg(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& viewDirection,
                  std::ostream& out, const ZkGiSvgOptions& options) {
    if (viewDirection.isZeroLength() || !std::isfinite(viewDirection.lengthSqrd())) {
        return false;
    }
    Projection proj;
    proj.zAxis = viewDirection.normal();
    if (proj.zAxis.isParallelTo(ZkGeVector3d::kZAxis)) {
        proj.xAxis = ZkGeVector3d::kXAxis;
    } else {
        proj.xAxis = ZkGeVector3d::kZAxis.crossProduct(proj.zAxis).normal();
    }
    proj.yAxis = proj.zAxis.crossProduct(proj.xAxis);

    // The outlines once, for the bounds and for the output.
    std::vector<std::vector<ZkGePoint3d>> outlines;
    outlines.reserve(recording.size());
    Bounds bounds;
    for (const ZkGiPrimitive& p : recording) {
        outlines.push_back(outline(p, options));
        for (const ZkGePoint3d& q : outlines.back()) {
            bounds.add(proj.u(q), proj.v(q));
        }
        if (p.kind == ZkGiPrimitiveKind::kText) {
            // The text's extent is not known here; its height around the start point is.
            const double h = p.radius * p.transform.scale();
            const ZkGePoint3d c = p.worldCenter();
            bounds.add(proj.u(c) + h, proj.v(c) + h);
            bounds.add(proj.u(c) - h, proj.v(c) - h);
        }
    }
    double minX = 0, minY = 0, width = 1, height = 1;
    if (!bounds.empty) {
        const double extent = std::max(bounds.maxU - bounds.minU, bounds.maxV - bounds.minV);
        const double pad = extent > 0.0 ? extent * std::max(options.margin, 0.0) : 1.0;
        minX = bounds.minU - pad;
        minY = -bounds.maxV - pad;
        width = bounds.maxU - bounds.minU + 2 * pad;
        height = bounds.maxV - bounds.minV + 2 * pad;
    }

    const double strokeWidth = options.strokeWidth * std::max(width, height) / 1000.0;
    const auto oldPrecision = out.precision(12);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << minX << ' ' << minY << ' '
        << width << ' ' << height << "\">\n";
    out << "<rect x=\"" << minX << "\" y=\"" << minY << "\" width=\"" << width << "\" height=\""
        << height << "\" fill=\"" << options.background << "\"/>\n";

    for (std::size_t i = 0; i < recording.size(); ++i) {
        const ZkGiPrimitive& p = recording[i];
        const std::vector<ZkGePoint3d>& pts = outlines[i];
        if (p.kind == ZkGiPrimitiveKind::kText) {
            const ZkGePoint3d c = p.worldCenter();
            ZkGeVector3d d = p.startVector;
            d.transformBy(p.transform);
            const double du = d.dotProduct(proj.xAxis), dv = d.dotProduct(proj.yAxis);
            const double angle =
                (du == 0.0 && dv == 0.0) ? 0.0 : -std::atan2(dv, du) * 180.0 / 3.141592653589793;
            const double x = proj.u(c), y = 0.0 - proj.v(c);
            out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\""
                << p.radius * p.transform.scale() << "\" fill=\"" << zkgiSvgColor(p.traits.color)
                << "\" data-layer=\"";
            writeEscaped(out, p.traits.layer);
            out << "\"";
            // A slant shears the glyphs about the start point, after the turn (the picture's y
            // runs downwards, so a slant towards the direction is a negative skew).
            const double slant = -p.oblique * 180.0 / 3.141592653589793;
            if (angle != 0.0 || slant != 0.0) {
                out << " transform=\"";
                if (angle != 0.0) out << "rotate(" << angle << ' ' << x << ' ' << y << ")";
                if (slant != 0.0) {
                    out << (angle != 0.0 ? " " : "") << "translate(" << x << ' ' << y << ") skewX("
                        << slant << ") translate(" << -x << ' ' << -y << ")";
                }
                out << "\"";
            }
            out << ">";
            writeEscaped(out, p.string);
            out << "</text>\n";
            continue;
        }
        if (p.kind == ZkGiPrimitiveKind::kCircle && circleStaysCircle(p, proj)) {
            const ZkGePoint3d c = p.worldCenter();
            out << "<circle cx=\"" << proj.u(c) << "\" cy=\"" << 0.0 - proj.v(c) << "\" r=\""
                << p.radius * p.transform.scale() << "\"";
            writeStyle(out, p, strokeWidth);
            out << "/>\n";
            continue;
        }
        if (pts.empty()) {
            continue;
        }
        out << "<path d=\"";
        for (std::size_t k = 0; k < pts.size(); ++k) {
            out << (k == 0 ? "M" : " L") << proj.u(pts[k]) << ' ' << 0.0 - proj.v(pts[k]);
        }
        if (p.kind == ZkGiPrimitiveKind::kPolygon || p.kind == ZkGiPrimitiveKind::kCircle) {
            out << " Z";
        }
        out << "\"";
        writeStyle(out, p, strokeWidth);
        out << "/>\n";
    }
    out << "</svg>\n";
    out.precision(oldPrecision);
    return true;
}
