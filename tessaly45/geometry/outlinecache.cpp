#include "tessaly45/geometry/outlinecache.h"

#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevbase/cachecell.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/ge/matrix2d.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>

namespace {

// Directions are compared to a billionth: nearer directions show the same outline.
constexpr double kDirectionSteps = 1e9;
// Kept outlines in all; the cache starts over beyond it (equal members are few kinds).
constexpr std::size_t kMaxOutlines = 4096;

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

std::int64_t step(double v) {
    return static_cast<std::int64_t>(std::llround(v * kDirectionSteps));
}

using Curves = std::vector<std::unique_ptr<ZkGeCurve2d>>;

// What a kept entry was made from: it is served while that stands (tevbase/cachecell.h).
using Sources = std::unique_ptr<TevKeptSources>;

struct KeptCurves {
    Curves curves;
    Sources sources;
};

// Haloed lines as one member showed them, with that member's placement.
struct KeptLines {
    std::unique_ptr<TevbHaloedLines> lines;
    ZkGeMatrix3d placement;
    Sources sources;
};

class OutlineCache;

// Drops the entries of a drawing when it goes: its own, and those made from what it held (the
// record of an entry names the objects it read by their drawing).
class DrawingGoes : public ZkDbDatabaseReactor {
public:
    explicit DrawingGoes(OutlineCache* cache) : cache_(cache) {}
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
    // The entry for key while what it was made from stands (its record then passes up to the
    // recorders in force); an entry that no longer stands is dropped.
    const KeptCurves* find(const TevbOutlineKey& key) { return standing(outlines_, key); }
    const KeptLines* findLines(const TevbOutlineKey& key) { return standing(lines_, key); }
    void keep(const TevbOutlineKey& key, KeptCurves kept) {
        watch(key, *kept.sources);
        outlines_[key] = std::move(kept);
    }
    void keepLines(const TevbOutlineKey& key, KeptLines kept) {
        watch(key, *kept.sources);
        lines_[key] = std::move(kept);
    }
    void forget(const ZkDbDatabase* db) {
        auto madeIn = [&](const TevbOutlineKey& key, const Sources& sources) {
            if (key.db == db) return true;
            for (const auto& read : sources->reads())
                if (read.first.database() == db) return true;
            return false;
        };
        eraseWhere(outlines_, madeIn);
        eraseWhere(lines_, madeIn);
        auto watched = watching_.find(db);
        if (watched == watching_.end()) return;
        // The drawing is still telling its reactors: this one is freed later.
        retired_.push_back(std::move(watched->second));
        watching_.erase(watched);
    }
    // The entries that still stand, those that do not dropped.
    std::size_t size() { return standingCount(outlines_); }
    std::size_t linesSize() { return standingCount(lines_); }

private:
    template <class Map, class Pred> static void eraseWhere(Map& map, Pred&& pred) {
        for (auto it = map.begin(); it != map.end();)
            it = pred(it->first, it->second.sources) ? map.erase(it) : std::next(it);
    }
    template <class Map>
    static const typename Map::mapped_type* standing(Map& map, const TevbOutlineKey& key) {
        auto it = map.find(key);
        if (it == map.end()) return nullptr;
        if (it->second.sources->stands()) return &it->second;
        map.erase(it);
        return nullptr;
    }
    template <class Map> static std::size_t standingCount(Map& map) {
        eraseWhere(map, [](const TevbOutlineKey&, const Sources& sources) {
            return !ZkDbReadRecorder::unchanged(sources->reads());
        });
        return map.size();
    }
    // Watches the drawings of the key and of what the entry read; past the bound, the cache
    // starts over.
    void watch(const TevbOutlineKey& key, const TevKeptSources& sources) {
        retired_.clear(); // reactors of drawings gone before this call
        if (outlines_.size() + lines_.size() >= kMaxOutlines) {
            outlines_.clear();
            lines_.clear();
        }
        watchDrawing(key.db);
        for (const auto& read : sources.reads())
            watchDrawing(read.first.database());
    }
    void watchDrawing(const ZkDbDatabase* db) {
        if (!db || watching_.count(db)) return;
        auto reactor = std::make_unique<DrawingGoes>(this);
        const_cast<ZkDbDatabase*>(db)->addReactor(reactor.get());
        watching_[db] = std::move(reactor);
    }

    std::map<TevbOutlineKey, KeptCurves> outlines_;
    std::map<TevbOutlineKey, KeptLines> lines_;
    std::map<const ZkDbDatabase*, std::unique_ptr<DrawingGoes>> watching_;
    std::vector<std::unique_ptr<DrawingGoes>> retired_;
};

void DrawingGoes::goodbye(const ZkDbDatabase* db) {
    cache_->forget(db);
}

OutlineCache& cache() {
    static OutlineCache kept;
    return kept;
}

// Runs make with its reads recorded, leaving out own (the member that makes the value, open
// meanwhile): what it read when it succeeds, null when it fails.
template <class Make> Sources recordedMaking(const ZkDbObjectId& own, Make&& make) {
    auto sources = std::make_unique<TevKeptSources>();
    sources->begin();
    const bool made = make();
    sources->finish(own);
    if (!made) return nullptr;
    return sources;
}

} // namespace

bool operator<(const TevbOutlineKey& a, const TevbOutlineKey& b) {
    auto tie = [](const TevbOutlineKey& k) {
        return std::tie(k.db, k.definition, k.style, k.memberStyle, k.memberClass, k.offset,
                        k.bodyKind, k.view[0], k.view[1], k.view[2], k.worldView[0], k.worldView[1],
                        k.worldView[2]);
    };
    if (tie(a) < tie(b)) return true;
    if (tie(b) < tie(a)) return false;
    return std::lexicographical_compare(std::begin(a.placement), std::end(a.placement),
                                        std::begin(b.placement), std::end(b.placement));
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

void tevbKeyToPlacement(TevbOutlineKey& key, const ZkGeMatrix3d& placement) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            key.placement[r * 4 + c] = placement(r, c);
}

bool tevbSharedOutline(
    const TevbOutlineKey* key, const ZkDbObjectId& own,
    std::vector<std::unique_ptr<ZkGeCurve2d>>& out,
    const std::function<bool(std::vector<std::unique_ptr<ZkGeCurve2d>>&)>& make) {
    if (!key) return make(out);
    if (const KeptCurves* kept = cache().find(*key)) {
        for (const auto& curve : kept->curves)
            out.push_back(curve->copy());
        return true;
    }
    // The member that makes the outline is served the kept copies too, so that it draws from
    // the same curves as at every later ask.
    std::vector<std::unique_ptr<ZkGeCurve2d>> made;
    KeptCurves kept;
    kept.sources = recordedMaking(own, [&] { return make(made); });
    if (!kept.sources) return false;
    kept.curves.reserve(made.size());
    for (auto& curve : made) {
        if (!curve) continue;
        out.push_back(curve->copy());
        kept.curves.push_back(std::move(curve));
    }
    cache().keep(*key, std::move(kept));
    return true;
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

// Lines one member showed at `from` moved onto a member placed at `to` (a rigid motion that keeps
// the view: equal keys see the body from the same side), into out: lines, depths, reference
// points, view and flags.
void moveKeptLines(const TevbHaloedLines& lines, const ZkGeMatrix3d& from, const ZkGeMatrix3d& to,
                   TevbHaloedLines& out) {
    const ZkGeMatrix3d m = to * from.inverse();
    const ZkGeVector3d v = lines.viewDirection().normal();
    out.setViewDirection(lines.viewDirection());
    out.setHalfWidth(lines.halfWidth());
    out.setFlags(lines.flags());
    for (int list = 0; list < 2; ++list) {
        const int count = list == 0 ? lines.lineCount() : lines.otherLineCount();
        for (int i = 0; i < count; ++i) {
            const TevbHaloedLine* line = list == 0 ? lines.lineAt(i) : lines.otherLineAt(i);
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
    for (const ZkGePoint3d& p : lines.points()) {
        const ZkGePoint3d q = m * p;
        out.addPoint(q - v * v.dotProduct(q.asVector()));
    }
}

} // namespace

bool tevbSharedOutlineLines(const TevbOutlineKey* key, const ZkDbObjectId& own,
                            const ZkGeMatrix3d& placement, TevbHaloedLines& out,
                            const std::function<bool(TevbHaloedLines&)>& make) {
    if (!key) return make(out);
    if (const KeptLines* kept = cache().findLines(*key)) {
        // Where the lines were shown (the member that made them, asked again), they are served as
        // made: moved by the placement times its inverse, which is the identity only up to
        // rounding, a line ending where a neighbour's does (at a joint) would halo it one way
        // when made and another way when served.
        if (kept->placement.isEqualTo(placement, ZkGeTol(0.0, 0.0)))
            out.copyFrom(*kept->lines);
        else
            moveKeptLines(*kept->lines, kept->placement, placement, out);
        return true;
    }
    KeptLines kept;
    kept.sources = recordedMaking(own, [&] { return make(out); });
    if (!kept.sources) return false;
    kept.lines = std::make_unique<TevbHaloedLines>();
    kept.lines->copyFrom(out);
    kept.placement = placement;
    cache().keepLines(*key, std::move(kept));
    return true;
}

std::size_t tevbKeptOutlineLinesCount() {
    return cache().linesSize();
}
