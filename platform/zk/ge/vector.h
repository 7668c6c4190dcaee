#pragma once

// The plain value types of the geometry library: points, vectors and scale factors in 2d and
// 3d. The fuller geometry (tolerances, matrices, curves) builds on these.

struct ZkGePoint2d {
    double x = 0.0, y = 0.0;
    ZkGePoint2d() = default;
    ZkGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    friend bool operator==(const ZkGePoint2d& a, const ZkGePoint2d& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend bool operator!=(const ZkGePoint2d& a, const ZkGePoint2d& b) { return !(a == b); }
};

struct ZkGeVector2d {
    double x = 0.0, y = 0.0;
    ZkGeVector2d() = default;
    ZkGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    friend bool operator==(const ZkGeVector2d& a, const ZkGeVector2d& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend bool operator!=(const ZkGeVector2d& a, const ZkGeVector2d& b) { return !(a == b); }
};

struct ZkGePoint3d {
    double x = 0.0, y = 0.0, z = 0.0;
    ZkGePoint3d() = default;
    ZkGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    friend bool operator==(const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const ZkGePoint3d& a, const ZkGePoint3d& b) { return !(a == b); }
};

struct ZkGeVector3d {
    double x = 0.0, y = 0.0, z = 0.0;
    ZkGeVector3d() = default;
    ZkGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    friend bool operator==(const ZkGeVector3d& a, const ZkGeVector3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const ZkGeVector3d& a, const ZkGeVector3d& b) { return !(a == b); }
};

struct ZkGeScale3d {
    double sx = 1.0, sy = 1.0, sz = 1.0;
    ZkGeScale3d() = default;
    ZkGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    friend bool operator==(const ZkGeScale3d& a, const ZkGeScale3d& b) {
        return a.sx == b.sx && a.sy == b.sy && a.sz == b.sz;
    }
    friend bool operator!=(const ZkGeScale3d& a, const ZkGeScale3d& b) { return !(a == b); }
};
