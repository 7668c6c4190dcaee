/*
 * Puts a text log in front of any stream base, so that a test can compare what was drawn with
 * expected lines instead of pixels. Each override first adds one line to the log and then hands
 * the call, unchanged, to the same method of Base, whose answer it returns. Numbers and points go
 * through num and pt, and whole entities through describe, so expected strings must follow their
 * format exactly. The log is only ever appended to here, so lines stand in call order, and a
 * stream used for several draws keeps them all.
 */
#pragma once

#include "tevdisplay/stream.h"
#include "zk/db/annotation.h"
#include "zk/db/ray.h"
#include "zk/db/text.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// A stream of any kind that writes down, one line each, what a representation hands it (points
// rounded to 1e-6), and passes everything on to the context it may have.
template <class Base> class RecordingStream : public Base {
public:
    using Base::Base;
    std::vector<std::string> log;

    // "%g" prints six significant digits, so 6.283185307 becomes "6.28319". Anything smaller than
    // 5e-7 in size is printed as 0, which keeps rounding dust such as -1e-17, and a negative zero,
    // from showing up as "-1e-17" or "-0".
    static std::string num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 5e-7 ? 0.0 : v);
        return buf;
    }
    static std::string pt(const ZkGePoint3d& p) {
        return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")";
    }
    static std::string pt(const ZkGePoint2d& p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }

    void pushColor(std::int16_t c) override {
        log.push_back("color+ " + std::to_string(c));
        Base::pushColor(c);
    }
    // The line is written whatever the base answers, so the log counts calls to pop, not pops that
    // succeeded.
    bool popColor() override {
        log.push_back("color-");
        return Base::popColor();
    }
    // The matrix itself is not logged. The coordinates in later lines are those handed to the
    // stream, without this transform worked in.
    void pushTransform(const ZkGeMatrix3d& m) override {
        log.push_back("xform+");
        Base::pushTransform(m);
    }
    bool popTransform() override {
        log.push_back("xform-");
        return Base::popTransform();
    }
    void pushMarker(int m) override {
        log.push_back("marker+ " + std::to_string(m));
        Base::pushMarker(m);
    }
    bool popMarker() override {
        log.push_back("marker-");
        return Base::popMarker();
    }
    bool drawLineSeg2d(const ZkGeLineSeg2d& s, int flags) override {
        log.push_back("seg2d " + pt(s.startPoint()) + "-" + pt(s.endPoint()));
        return Base::drawLineSeg2d(s, flags);
    }
    bool drawLineSeg3d(const ZkGeLineSeg3d& s, int flags) override {
        log.push_back("seg3d " + pt(s.startPoint()) + "-" + pt(s.endPoint()));
        return Base::drawLineSeg3d(s, flags);
    }
    bool drawLine3d(const ZkGePoint3d& a, const ZkGePoint3d& b) override {
        log.push_back("line3d " + pt(a) + "-" + pt(b));
        return Base::drawLine3d(a, b);
    }
    bool drawCircArc2d(const ZkGeCircArc2d& a) override {
        log.push_back("arc2d " + pt(a.center()) + " r" + num(a.radius()));
        return Base::drawCircArc2d(a);
    }
    // The angles are left out, so an arc and a full circle with the same centre and radius give
    // the same line.
    bool drawCircArc3d(const ZkGeCircArc3d& a) override {
        log.push_back("circle " + pt(a.center()) + " r" + num(a.radius()));
        return Base::drawCircArc3d(a);
    }
    bool drawEllipArc3d(const ZkGeEllipArc3d& e) override {
        log.push_back("ellipse " + pt(e.center()) + " R" + num(e.majorRadius()) + " r" +
                      num(e.minorRadius()) + " " + num(e.startAng()) + ".." + num(e.endAng()));
        return Base::drawEllipArc3d(e);
    }
    bool drawCurve3d(const ZkGeCurve3d& c) override {
        log.push_back("curve");
        return Base::drawCurve3d(c);
    }
    bool drawPolyline(const std::vector<ZkGePoint3d>& points) override {
        log.push_back("polyline " + std::to_string(points.size()));
        return Base::drawPolyline(points);
    }
    bool drawBlock(const ZkDbObjectId& id, int flags) override {
        log.push_back("block");
        return Base::drawBlock(id, flags);
    }
    bool drawEntity(const ZkDbEntity* e, int flags) override {
        log.push_back("entity " + describe(e));
        return Base::drawEntity(e, flags);
    }

    // Tries the more telling classes first and falls back to class name and colour. That fallback
    // reads e's class, so e must not be null. Directions are added to the origin because pt takes
    // points: a unit direction along x prints as "(1,0,0)".
    static std::string describe(const ZkDbEntity* e) {
        if (const auto* x = ZkDbXline::cast(e))
            return "xline " + pt(x->basePoint()) + " " + pt(ZkGePoint3d::kOrigin + x->unitDir());
        if (const auto* r = ZkDbRay::cast(e))
            return "ray " + pt(r->basePoint()) + " " + pt(ZkGePoint3d::kOrigin + r->unitDir());
        if (const auto* l = ZkDbLeader::cast(e)) {
            std::string s = "leader";
            for (const ZkGePoint3d& p : l->vertices())
                s += " " + pt(p);
            return s;
        }
        if (const auto* t = ZkDbMText::cast(e))
            return "mtext '" + t->contents() + "' at " + pt(t->location()) + " along " +
                   pt(ZkGePoint3d::kOrigin + t->direction());
        if (const auto* d = ZkDbDimension::cast(e)) {
            std::string s = std::string(e->isA()->name()) + " '" + d->dimensionText() + "' scale " +
                            num(d->dimscale()) + " units " + std::to_string(d->dimlunit()) +
                            " colour " + std::to_string(e->colorIndex());
            if (const auto* r = ZkDbRadialDimension::cast(e))
                s += " chord " + pt(r->chordPoint()) + " leader " + num(r->leaderLength());
            return s;
        }
        return std::string(e->isA()->name()) + " colour " + std::to_string(e->colorIndex());
    }
};
