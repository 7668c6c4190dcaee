#include "tessaly45/geometry/outlinecache.h"

#include "tessaly45/geometry/haloedlines.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/ge/matrix2d.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// Directions are compared to a billionth: nearer directions show the same outline.
constexpr double kDirectionSteps = 1e9;
// Kept outlines in all; the cache starts over beyond it (equal members are few kinds).
constexpr std::size_t kMaxOutlines = 4096;

// The rotation turning +Z onto v (unit): the frame the outline curves of a view are given in,
// as the outline builder takes it.
ZkGeMatrix3d viewPlaneFrame(const ZkGeVector3d& v) {
    const ZkGeVector3d z = ZkGeVector3d::kZAxis;
    if (v.isCodirectionalTo(-z)) return ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis);
    if (v.isCodirectionalTo(z)) return ZkGeMatrix3d();
    return ZkGeMatrix3d::rotation(z.angleTo(v), z.crossProduct(v).normal());
}

// The view in the body's frame (unit), false for a placement that is not a rigid motion.
bool localView(const ZkGeMatrix3d& placement, const ZkGeVector3d& view, ZkGeVector3d& local) {
    if (view.isZeroLength() || !placement.isUniScaledOrtho() ||
        std::fabs(placement.scale() - 1.0) > 1e-12 || placement.det() <= 0.0)
        return false;
    // A rotation's inverse is its transpose.
    ZkGeMatrix3d transposed;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            transposed(i, j) = placement(j, i);
    local = transposed * view.normal();
    return !local.isZeroLength();
}

// The plane map from one view plane into another: from the world view plane of a body placed by
// placement to its own view plane (toLocal), or back. Both planes face the same way, so the map
// is a rigid motion of the plane; the depth between them is dropped.
ZkGeMatrix2d planeMap(const ZkGeMatrix3d& placement, const ZkGeVector3d& view,
                      const ZkGeVector3d& local, bool toLocal) {
    const ZkGeMatrix3d world = viewPlaneFrame(view.normal());
    const ZkGeMatrix3d own = viewPlaneFrame(local);
    const ZkGeMatrix3d m = toLocal ? own.inverse() * placement.inverse() * world
                                   : world.inverse() * placement * own;
    ZkGeMatrix2d out;
    out(0, 0) = m(0, 0);
    out(0, 1) = m(0, 1);
    out(0, 2) = m(0, 3);
    out(1, 0) = m(1, 0);
    out(1, 1) = m(1, 1);
    out(1, 2) = m(1, 3);
    return out;
}

std::int64_t step(double v) {
    return static_cast<std::int64_t>(std::llround(v * kDirectionSteps));
}

using Curves = std::vector<std::unique_ptr<ZkGeCurve2d>>;

// Haloed lines as one member showed them, with that member's placement.
struct KeptLines {
    std::unique_ptr<TevbHaloedLines> lines;
    ZkGeMatrix3d placement;
};

class OutlineCache;

// Drops the outlines of a definition or style that changes, and a drawing's when it goes.
class DrawingGoes : public ZkDbDatabaseReactor {
public:
    explicit DrawingGoes(OutlineCache* cache) : cache_(cache) {}
    void objectModified(const ZkDbDatabase* db, const ZkDbObject* object) override;
    void objectErased(const ZkDbDatabase* db, const ZkDbObject* object, bool) override;
    void goodbye(const ZkDbDatabase* db) override;

private:
    OutlineCache* cache_;
};

class OutlineCache {
public:
    OutlineCache() = default;
    OutlineCache(const OutlineCache&) = delete;
    OutlineCache& operator=(const OutlineCache&) = delete;
    // The drawings still open stop telling a cache that goes with its module.
    ~OutlineCache() {
        for (auto& watched : watching_)
            const_cast<ZkDbDatabase*>(watched.first)->removeReactor(watched.second.get());
    }
    const Curves* find(const TevbOutlineKey& key) const {
        auto it = outlines_.find(key);
        return it == outlines_.end() ? nullptr : &it->second;
    }
    const KeptLines* findLines(const TevbOutlineKey& key) const {
        auto it = lines_.find(key);
        return it == lines_.end() ? nullptr : &it->second;
    }
    void keep(const TevbOutlineKey& key, Curves curves) {
        watch(key);
        outlines_[key] = std::move(curves);
    }
    void keepLines(const TevbOutlineKey& key, KeptLines lines) {
        watch(key);
        lines_[key] = std::move(lines);
    }
    // The outlines a changed object was part of.
    void changed(const ZkDbDatabase* db, const ZkDbObject* object) {
        if (!object) return;
        const std::uint64_t handle = object->objectId().handle();
        auto watched = handles_.find(db);
        if (watched == handles_.end() || !watched->second.count(handle)) return;
        watched->second.erase(handle);
        auto uses = [&](const TevbOutlineKey& key) {
            return key.db == db &&
                   (key.definition == handle || key.style == handle || key.memberStyle == handle);
        };
        eraseWhere(outlines_, uses);
        eraseWhere(lines_, uses);
    }
    void forget(const ZkDbDatabase* db) {
        auto inDrawing = [&](const TevbOutlineKey& key) { return key.db == db; };
        eraseWhere(outlines_, inDrawing);
        eraseWhere(lines_, inDrawing);
        handles_.erase(db);
        auto watched = watching_.find(db);
        if (watched == watching_.end()) return;
        // The drawing is still telling its reactors: this one is freed later.
        retired_.push_back(std::move(watched->second));
        watching_.erase(watched);
    }
    std::size_t size() const { return outlines_.size(); }
    std::size_t linesSize() const { return lines_.size(); }

private:
    template <class Map, class Pred> static void eraseWhere(Map& map, Pred&& pred) {
        for (auto it = map.begin(); it != map.end();)
            it = pred(it->first) ? map.erase(it) : std::next(it);
    }
    // Watches the key's drawing and notes the handles whose change drops the key's entries;
    // past the bound, the cache starts over.
    void watch(const TevbOutlineKey& key) {
        retired_.clear(); // reactors of drawings gone before this call
        if (outlines_.size() + lines_.size() >= kMaxOutlines) {
            outlines_.clear();
            lines_.clear();
            handles_.clear();
        }
        if (key.db && !watching_.count(key.db)) {
            auto reactor = std::make_unique<DrawingGoes>(this);
            const_cast<ZkDbDatabase*>(key.db)->addReactor(reactor.get());
            watching_[key.db] = std::move(reactor);
        }
        std::set<std::uint64_t>& handles = handles_[key.db];
        for (std::uint64_t handle : {key.definition, key.style, key.memberStyle})
            if (handle) handles.insert(handle);
    }

    std::map<TevbOutlineKey, Curves> outlines_;
    std::map<TevbOutlineKey, KeptLines> lines_;
    std::map<const ZkDbDatabase*, std::set<std::uint64_t>> handles_; // of kept keys
    std::map<const ZkDbDatabase*, std::unique_ptr<DrawingGoes>> watching_;
    std::vector<std::unique_ptr<DrawingGoes>> retired_;
};

void DrawingGoes::objectModified(const ZkDbDatabase* db, const ZkDbObject* object) {
    cache_->changed(db, object);
}

void DrawingGoes::objectErased(const ZkDbDatabase* db, const ZkDbObject* object, bool) {
    cache_->changed(db, object);
}

void DrawingGoes::goodbye(const ZkDbDatabase* db) {
    cache_->forget(db);
}

OutlineCache& cache() {
    static OutlineCache kept;
    return kept;
}

} // namespace

bool operator<(const TevbOutlineKey& a, const TevbOutlineKey& b) {
    auto tie = [](const TevbOutlineKey& k) {
        return std::tie(k.db, k.definition, k.style, k.memberStyle, k.memberClass, k.offset,
                        k.bodyKind, k.view[0], k.view[1], k.view[2], k.worldView[0], k.worldView[1],
                        k.worldView[2]);
    };
    return tie(a) < tie(b);
}

bool tevbOutlineKeyFor(TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                       const ZkGeVector3d& view) {
    ZkGeVector3d local;
    if (!localView(placement, view, local)) return false;
    const ZkGeVector3d world = view.normal();
    const double localParts[3] = {local.x, local.y, local.z};
    const double worldParts[3] = {world.x, world.y, world.z};
    for (int i = 0; i < 3; ++i) {
        key.view[i] = step(localParts[i]);
        key.worldView[i] = step(worldParts[i]);
    }
    return true;
}

bool tevbFindOutline(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                     const ZkGeVector3d& view, std::vector<std::unique_ptr<ZkGeCurve2d>>& out) {
    const Curves* kept = cache().find(key);
    ZkGeVector3d local;
    if (!kept || !localView(placement, view, local)) return false;
    const ZkGeMatrix2d toWorld = planeMap(placement, view, local, false);
    for (const auto& curve : *kept) {
        out.push_back(curve->copy());
        out.back()->transformBy(toWorld);
    }
    return true;
}

void tevbKeepOutline(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                     const ZkGeVector3d& view,
                     const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves) {
    ZkGeVector3d local;
    if (!localView(placement, view, local)) return;
    const ZkGeMatrix2d toLocal = planeMap(placement, view, local, true);
    Curves kept;
    kept.reserve(curves.size());
    for (const auto& curve : curves) {
        if (!curve) continue;
        kept.push_back(curve->copy());
        kept.back()->transformBy(toLocal);
    }
    cache().keep(key, std::move(kept));
}

std::size_t tevbKeptOutlineCount() {
    return cache().size();
}

namespace {

// The line moved by m (a rigid motion keeping the unit view v): each point put back at its
// depth, moved, and projected again onto the view plane through the origin.
void moveLine(TevbHaloedLine& line, const ZkGeMatrix3d& m, const ZkGeVector3d& v) {
    std::vector<ZkGePoint3d> points = line.points();
    std::vector<double> depths = line.depths();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double depth = i < depths.size() ? depths[i] : 0.0;
        const ZkGePoint3d moved = m * (points[i] + v * depth);
        const double along = v.dotProduct(moved.asVector());
        points[i] = moved - v * along;
        if (i < depths.size()) depths[i] = along;
    }
    line.setPoints(points);
    line.setDepths(depths);
    line.setDirection1(m * line.getDirection1());
    line.setDirection2(m * line.getDirection2());
    if (!line.hasCentre()) return;
    const ZkGePoint3d centre = m * line.getReferencePoint();
    line.setReferencePoint(centre - v * v.dotProduct(centre.asVector()));
}

} // namespace

bool tevbFindOutlineLines(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                          TevbHaloedLines& out) {
    const KeptLines* kept = cache().findLines(key);
    if (!kept || !kept->lines) return false;
    const TevbHaloedLines& from = *kept->lines;
    const ZkGeMatrix3d m = placement * kept->placement.inverse();
    const ZkGeVector3d v = from.viewDirection().normal();
    out.setViewDirection(from.viewDirection());
    out.setHalfWidth(from.halfWidth());
    out.setFlags(from.flags());
    for (int list = 0; list < 2; ++list) {
        const int count = list == 0 ? from.lineCount() : from.otherLineCount();
        for (int i = 0; i < count; ++i) {
            const TevbHaloedLine* line = list == 0 ? from.lineAt(i) : from.otherLineAt(i);
            if (!line) continue;
            auto moved = std::make_unique<TevbHaloedLine>();
            moved->copyFrom(*line);
            moveLine(*moved, m, v);
            if (list == 0)
                out.appendLine(moved.release());
            else
                out.appendOtherLine(moved.release());
        }
    }
    for (const ZkGePoint3d& p : from.points()) {
        const ZkGePoint3d q = m * p;
        out.addPoint(q - v * v.dotProduct(q.asVector()));
    }
    return true;
}

void tevbKeepOutlineLines(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                          const TevbHaloedLines& lines) {
    KeptLines kept;
    kept.lines = std::make_unique<TevbHaloedLines>();
    kept.lines->copyFrom(lines);
    kept.placement = placement;
    cache().keepLines(key, std::move(kept));
}

std::size_t tevbKeptOutlineLinesCount() {
    return cache().linesSize();
}
