// Rendering a plan at scale: networks of runs and fittings (ducts joined by elbows and tees, two
// fittings in every five members) of 1,000, 10,000 and 100,000 members, built through the module's
// API, saved, opened again and drawn through the plan view as `vellumhost render` draws it. For
// each size it prints the CPU time of the render per member beside its reference, a small writer
// that writes the same SVG primitives (the picture's projected points, colours and layers,
// computed before the clock starts) directly; the ratio of the two; the render's peak memory
// beside the memory of the opened drawing; and the per-member time as a ratio to the first
// size's. Each size runs in its own process, so that its peak memory is its own.
//
//   build-rel/bench/render_bench            1k, 10k and 100k
//   build-rel/bench/render_bench 1000 5000  chosen sizes (the first is the reference)
//   build-rel/bench/render_bench -o DIR     keeps each size's drawing and SVG in DIR

#include "benchstyles.h"
#include "benchutil.h"
#include "kit.h"

#include "host/host.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/gi/recorder.h"
#include "zk/gi/svg.h"
#include "zk/rx/event.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Forgets the peak resident size so far, so that the next peak is the render's.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The drawing as the fitting display tests lay it out: a 20 x 10 profile, a duct style on it,
// a quarter elbow definition and the standard tee, the display configuration drawing ducts and duct
// fittings by their 2-line representations in plan, their hatch light grey.
struct Network {
    ZkDbDatabase* db = nullptr;
    ZkDbObjectId profile, style, elbow, tee;
};

ZkDbObjectId addElbowDef(ZkDbDatabase* db) {
    TevbDictFittingDef dict(db);
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    dict.add("ELBOW", def, id);
    auto path = std::unique_ptr<ZkGeCurve3d>(new ZkGeCircArc3d(
        ZkGePoint3d(0, 20, 0), ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1, 0), 20.0, 0.0, M_PI / 2));
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis);
    auto section = std::make_unique<TevProfile>();
    section->makeRectangle(20.0, 10.0);
    sweep->setStartProfile(std::move(section));
    sweep->setStartRotation(0.0);
    sweep->setEndRotation(kTevbSweepUnsetRotation);
    def->addSegment(sweep.release());
    def->close();
    return id;
}

Network prepare(TessalyServices* services, ZkDbDatabase* db) {
    Network net;
    net.db = db;
    TevbDatabaseDataTessaly* data = services->getDatabaseData(db);
    data->getMessageObject()->subscribeClasses({TevbDbBuildingServiceMember::desc()});
    data->getMessageObject()->setGraphTracking(true);
    data->graphManager()->setCollectionsFlag(false);
    data->openProcessed = true;
    tevbAddSizedProfileDef(net.profile, db, 0, 20, 10, 20, 10);
    auto* style = new TevbDbDuctStyle;
    style->getImpForWrite()->setProfileId(net.profile);
    TevbDictDuctStyle(db).add(TevbDbDuctStyle::desc()->name(), style, net.style);
    style->close();
    tevDisplayConfigId(db, true);
    net.elbow = addElbowDef(db);
    net.tee = TevbDictFittingDef(db).getDefaultId();
    for (ZkRxClass* repClass :
         {TevbDbDispRepDuct2Line::desc(), TevbDbDispRepDuctFitting2Line::desc()}) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                            ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                ZkDb::kForWrite);
        if (props)
            if (TevDispComp* hatch = props->propsForWrite()->hatchComponent(0)) hatch->setColor(9);
    }
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    config->configForWrite()->setRepresentation(1, "TevbDbDuct", "TevbDbDispRepDuct2Line");
    config->configForWrite()->setRepresentation(1, "TevbDbDuctFitting",
                                                "TevbDbDispRepDuctFitting2Line");
    return net;
}

void addDuct(const Network& net, const ZkGePoint3d& at, double length,
             const ZkGeVector3d& direction) {
    auto* run = new TevbDbDuct;
    TevbImpSegment* imp = run->getImpForWrite();
    imp->setLocation(at);
    imp->setStyleId(net.style);
    imp->setProfile(net.profile);
    imp->setPathDirection(direction);
    imp->setLineLength(length);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(net.db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    space->appendZkDbEntity(id, run);
    run->close();
}

// A fitting of the definition turned by `angle` about Z; its ends (turned, at the origin).
TevbDbDuctFitting* newFitting(const Network& net, const ZkDbObjectId& def, double angle,
                              std::vector<ZkGePoint3d>& ends) {
    auto* fitting = new TevbDbDuctFitting;
    fitting->setDatabaseDefaults(net.db);
    fitting->setFittingDefId(def);
    TevbImpFitting* imp = fitting->getImpForWrite();
    {
        // The definition builds its bodies with the fitting's style.
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        if (open && open->getImpForRead()->getFittingStyleId().isNull())
            open->getImpForWrite()->setFittingStyleId(imp->getStyleId());
    }
    imp->setRotation(angle);
    ends.clear();
    imp->getEndPoints(ends);
    return fitting;
}

void append(const Network& net, TevbDbDuctFitting* fitting, const ZkGeVector3d& shift) {
    TevbImpFitting* imp = fitting->getImpForWrite();
    imp->setLocation(imp->location() + shift);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(net.db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    space->appendZkDbEntity(id, fitting);
    fitting->close();
}

// An elbow whose first end lies at `from`, turned about Z so that its path leaves that end along
// `along`; answers its other end.
ZkGePoint3d addElbow(const Network& net, const ZkGePoint3d& from, const ZkGeVector3d& along) {
    std::vector<ZkGePoint3d> ends;
    TevbDbDuctFitting* fitting = newFitting(net, net.elbow, 0.0, ends);
    sampleTurnFittingToLeave(fitting->getImpForWrite(), along, ends);
    if (ends.size() != 2) {
        append(net, fitting, ZkGeVector3d());
        return from;
    }
    const ZkGeVector3d shift = from - ends[0];
    append(net, fitting, shift);
    return ends[1] + shift;
}

// The drawing's standard tee (round legs) with its run along +Y from `from`; answers the end of
// its run.
ZkGePoint3d addTee(const Network& net, const ZkGePoint3d& from) {
    std::vector<ZkGePoint3d> ends;
    TevbDbDuctFitting* fitting = newFitting(net, net.tee, M_PI / 2, ends);
    if (ends.empty()) {
        append(net, fitting, ZkGeVector3d());
        return from;
    }
    auto byY = [](const ZkGePoint3d& a, const ZkGePoint3d& b) { return a.y < b.y; };
    const ZkGePoint3d low = *std::min_element(ends.begin(), ends.end(), byY);
    const ZkGePoint3d high = *std::max_element(ends.begin(), ends.end(), byY);
    const ZkGeVector3d shift = from - low;
    append(net, fitting, shift);
    return high + shift;
}

// n members in units of five on a square grid: a duct along +X, an elbow up +Y, a duct, a tee
// and a last duct.
void buildNetwork(const Network& net, int64_t n) {
    const int64_t units = (n + 4) / 5;
    const int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(units))));
    int64_t left = n;
    for (int64_t u = 0; u < units && left > 0; ++u) {
        ZkGePoint3d at(300.0 * static_cast<double>(u % side), 300.0 * static_cast<double>(u / side),
                       0);
        addDuct(net, at, 60, ZkGeVector3d::kXAxis);
        at += ZkGeVector3d(60, 0, 0);
        if (--left == 0) break;
        at = addElbow(net, at, ZkGeVector3d::kXAxis);
        if (--left == 0) break;
        addDuct(net, at, 60, ZkGeVector3d::kYAxis);
        at += ZkGeVector3d(0, 60, 0);
        if (--left == 0) break;
        at = addTee(net, at);
        if (--left == 0) break;
        addDuct(net, at, 60, ZkGeVector3d::kYAxis);
        --left;
    }
}

// The reference: the picture's primitives projected once (untimed), then written as the same
// SVG elements by a plain writer.
struct Flat {
    char tag = 'p'; // p path, c circle, t text
    bool closed = false, filled = false;
    const char* colour = "#000000";
    std::string layer, linetype, text;
    std::vector<double> numbers; // path: u v pairs; circle: cx cy r; text: x y size
};

std::vector<Flat> flatten(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& view) {
    const ZkGeVector3d z = view.normal();
    const ZkGeVector3d x = z.isParallelTo(ZkGeVector3d::kZAxis)
                               ? ZkGeVector3d::kXAxis
                               : ZkGeVector3d::kZAxis.crossProduct(z).normal();
    const ZkGeVector3d y = z.crossProduct(x);
    std::vector<Flat> out;
    for (const ZkGiPrimitive& p : recording) {
        Flat f;
        f.colour = zkgiSvgColor(p.traits.color);
        f.layer = p.traits.layer;
        f.linetype = p.traits.linetype;
        f.filled = p.isFilled();
        f.closed = p.kind == ZkGiPrimitiveKind::kPolygon || p.kind == ZkGiPrimitiveKind::kCircle;
        std::vector<ZkGePoint3d> pts;
        if (p.kind == ZkGiPrimitiveKind::kText) {
            f.tag = 't';
            const ZkGePoint3d c = p.worldCenter();
            f.numbers = {c.asVector().dotProduct(x), -c.asVector().dotProduct(y), p.radius};
            f.text = p.string;
        } else if (p.kind == ZkGiPrimitiveKind::kCircle) {
            f.tag = 'c';
            const ZkGePoint3d c = p.worldCenter();
            f.numbers = {c.asVector().dotProduct(x), -c.asVector().dotProduct(y), p.radius};
        } else {
            // Arcs cut as the picture cuts them: 64 pieces to a full turn.
            const double turns = std::min(std::fabs(p.sweepAngle) / (2.0 * M_PI), 1.0);
            pts = p.kind == ZkGiPrimitiveKind::kCircularArc
                      ? p.worldSamples(std::max(1, static_cast<int>(std::ceil(64 * turns))))
                      : p.worldPoints();
            for (const ZkGePoint3d& q : pts) {
                f.numbers.push_back(q.asVector().dotProduct(x));
                f.numbers.push_back(-q.asVector().dotProduct(y));
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

void writeFlat(const std::vector<Flat>& flat, std::ostream& out) {
    double lo = 1e300, hi = -1e300;
    for (const Flat& f : flat)
        for (double v : f.numbers) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    const double stroke = (hi - lo) / 1000.0;
    char buf[64];
    auto number = [&](double v) {
        const int n = std::snprintf(buf, sizeof buf, "%.12g", v);
        out.write(buf, n);
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "viewBox=\"";
    number(lo);
    out << ' ';
    number(lo);
    out << ' ';
    number(hi - lo);
    out << ' ';
    number(hi - lo);
    out << "\">\n";
    for (const Flat& f : flat) {
        if (f.tag == 't') {
            out << "<text x=\"";
            number(f.numbers[0]);
            out << "\" y=\"";
            number(f.numbers[1]);
            out << "\" font-size=\"";
            number(f.numbers[2]);
            out << "\" fill=\"" << f.colour << "\" data-layer=\"" << f.layer << "\">" << f.text
                << "</text>\n";
            continue;
        }
        if (f.tag == 'c') {
            out << "<circle cx=\"";
            number(f.numbers[0]);
            out << "\" cy=\"";
            number(f.numbers[1]);
            out << "\" r=\"";
            number(f.numbers[2]);
            out << "\"";
        } else {
            out << "<path d=\"";
            for (std::size_t k = 0; k + 1 < f.numbers.size(); k += 2) {
                out << (k == 0 ? "M" : " L");
                number(f.numbers[k]);
                out << ' ';
                number(f.numbers[k + 1]);
            }
            if (f.closed) out << " Z";
            out << "\"";
        }
        out << " stroke=\"" << f.colour << "\" stroke-width=\"";
        number(stroke);
        out << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" fill=\""
            << (f.filled ? f.colour : "none") << "\" data-layer=\"" << f.layer
            << "\" data-linetype=\"" << f.linetype << "\"/>\n";
    }
    out << "</svg>\n";
}

struct Figures {
    int64_t size = 0;
    double render = 0, reference = 0; // CPU seconds
    long openKb = 0, peakKb = 0;      // resident: with the drawing opened, at the render's peak
    std::size_t primitives = 0, bytes = 0;
    std::size_t refPrimitives = 0, refBytes = 0; // what the reference writes
    bool ok = false;
};

// Counts what is written without keeping it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
};

// In a child process: opens the drawing as the host does and renders its plan.
Figures measure(TessalyServices* services, const std::string& file, int64_t n,
                const std::string& keep) {
    Figures f;
    f.size = n;
    std::unique_ptr<ZkDbDatabase> db;
    if (zkdbOpenDrawingFile(file, db) != Zkad::eOk) return f;
    ZkDbDatabase* raw = db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, file); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    zkdbSetWorkingDatabase(raw);
    zkrxEntryPoint(ZkRx::kLoadDwgMsg, raw);
    (void)services;
    f.openKb = bench::processStatusKb("VmRSS:");
    const ZkGeVector3d view(0, 0, 1);

    resetPeak();
    CountingBuffer sink;
    std::ostream counted(&sink);
    std::ofstream kept;
    if (!keep.empty()) kept.open(keep + "/plan_" + std::to_string(n) + ".svg");
    const double t0 = bench::processCpuSeconds();
    const Zkad::ErrorStatus es =
        vhRenderDrawing(raw, kTevViewKindPlan, view, keep.empty() ? counted : kept, &f.primitives);
    f.render = bench::processCpuSeconds() - t0;
    f.peakKb = bench::processStatusKb("VmHWM:");
    f.ok = es == Zkad::eOk;
    if (keep.empty()) {
        f.bytes = sink.count;
    } else {
        // The kept file's size is what was written to it (the counter saw none of it).
        kept.flush();
        const std::streamoff at = kept.tellp();
        f.bytes = at > 0 ? static_cast<std::size_t>(at) : 0;
        f.ok = f.ok && kept.good();
    }

    // The reference's primitives: the same draw into one recording, projected, before its clock.
    std::vector<ZkGiPrimitive> recording;
    {
        ZkGiRecorder recorder;
        TevView previous = tevCurrentView();
        tevSetCurrentView(TevView{view, kTevViewKindPlan});
        TevDrawContext ctx(&recorder, raw, view, TevDrawContextClass::kViewportDraw);
        ctx.setViewKind(kTevViewKindPlan);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(raw->modelSpaceId(), ZkDb::kForRead);
        const std::vector<ZkDbObjectId> ids = space->entityIds();
        space.close();
        for (const ZkDbObjectId& id : ids)
            ctx.drawEntity(id);
        tevSetCurrentView(previous);
        recording = recorder.primitives();
    }
    f.refPrimitives = recording.size();
    const std::vector<Flat> flat = flatten(recording, view);
    recording.clear();
    recording.shrink_to_fit();
    CountingBuffer refSink;
    std::ostream refOut(&refSink);
    const double t1 = bench::processCpuSeconds();
    writeFlat(flat, refOut);
    f.reference = bench::processCpuSeconds() - t1;
    f.refBytes = refSink.count;
    zkdbSetWorkingDatabase(nullptr);
    services->setCurrentDatabase(nullptr);
    // The process ends here; the drawing is not closed (its close is not what is measured).
    (void)db.release();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> sizes;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            keep = argv[++i];
            continue;
        }
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    if (zkrxEntryPoint(ZkRx::kInitAppMsg, nullptr) != ZkRx::kRetOK) {
        std::fprintf(stderr, "the module did not initialise\n");
        return 1;
    }
    TessalyServices* services = TessalyServices::instance();
    bench::BenchStyles styles;
    tevbSetMemberConnectivity(tevbGraphConnectivity());
    tevbGraphSetStyleCalls(&styles);
    tevInitPlatformClasses();
    tevInitDisplayClasses();

    const std::string dir = keep.empty() ? (std::filesystem::temp_directory_path() /
                                            ("render_bench_" + std::to_string(::getpid())))
                                               .string()
                                         : keep;
    std::filesystem::create_directories(dir);

    std::vector<Figures> all;
    for (int64_t n : sizes) {
        const std::string file = dir + "/network_" + std::to_string(n) + ".vdwg";
        // Built and saved in a child, so that the measuring child starts from the file alone.
        pid_t builder = fork();
        if (builder == 0) {
            auto db = std::make_unique<ZkDbDatabase>();
            zkdbSetWorkingDatabase(db.get());
            Network net = prepare(services, db.get());
            buildNetwork(net, n);
            services->processMemberUpdates(db.get(), 0);
            _exit(zkdbSaveDrawingFile(db.get(), file) == Zkad::eOk ? 0 : 1);
        }
        int status = 0;
        waitpid(builder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the network of %lld did not build\n", static_cast<long long>(n));
            return 1;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            Figures f = measure(services, file, n, keep);
            ssize_t w = write(pipeFds[1], &f, sizeof f);
            _exit(w == static_cast<ssize_t>(sizeof f) ? 0 : 1);
        }
        close(pipeFds[1]);
        Figures f;
        const bool got = read(pipeFds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        close(pipeFds[0]);
        waitpid(child, &status, 0);
        if (!got || !f.ok) {
            std::fprintf(stderr, "the render of %lld failed\n", static_cast<long long>(n));
            return 1;
        }
        all.push_back(f);
        if (keep.empty()) std::filesystem::remove(file);
    }
    if (keep.empty()) std::filesystem::remove_all(dir);

    const Figures& first = all.front();
    std::printf("%-40s %14s | %14s | %7s\n", "figure (members)", "render", "reference", "ratio");
    for (const Figures& f : all) {
        const std::string n = " (" + std::to_string(f.size) + ")";
        const double members = static_cast<double>(f.size);
        bench::printRatio("plan, per member, CPU" + n, f.render / members, f.reference / members);
        bench::printRatio("per member to the first size's" + n, f.render / members,
                          first.render / static_cast<double>(first.size));
        std::printf("%-40s %11.1f MB | %11.1f MB | %6.2fx\n",
                    ("peak memory : opened drawing (process)" + n).c_str(), f.peakKb / 1024.0,
                    f.openKb / 1024.0, f.openKb > 0 ? double(f.peakKb) / f.openKb : 0.0);
        std::printf("%-40s %14zu | %14zu | %6.2fx\n", ("primitives" + n).c_str(), f.primitives,
                    f.refPrimitives,
                    f.refPrimitives ? double(f.primitives) / double(f.refPrimitives) : 0.0);
        std::printf("%-40s %11.1f MB | %11.1f MB | %6.2fx\n", ("SVG size" + n).c_str(),
                    f.bytes / 1048576.0, f.refBytes / 1048576.0,
                    f.refBytes ? double(f.bytes) / double(f.refBytes) : 0.0);
    }
    zkrxEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
    return 0;
}
