#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/geometry/bodydraw.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/outlinecache.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/traypattern.h"
#include "tessaly45/family/runprops.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/arc.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace {

constexpr const char* kPlanList = kTevbPlanCompatibleReps;
constexpr const char* kModelList = kTevbModelCompatibleReps;

constexpr TevbDomain kDuct = TevbDomain::Duct;
constexpr TevbDomain kPipe = TevbDomain::Pipe;
constexpr TevbDomain kTray = TevbDomain::CableTray;
constexpr TevbDomain kConduit = TevbDomain::Conduit;

const std::vector<TevbFittingRepShape> kShapes{
// clang-format off
#define TEVB_FITTING_REP_ROW(CLASS, KIND, PROPS, FITTING, STYLE, SYSTEM, FAMILY, FIRST,            \
                             COMPATIBLE, SEGMENT, WHOLE, SECOND, BODY, ENDS, SYMBOL, INSULATION,   \
                             LINING, PATTERN, HATCH)                                               \
    {{#CLASS, #PROPS, #FITTING, #STYLE, #SYSTEM, COMPATIBLE},                                      \
     FAMILY, FIRST, SEGMENT, WHOLE, SECOND, BODY, ENDS, SYMBOL, INSULATION, LINING, PATTERN, HATCH},
// clang-format on
#include "tessaly45/fitting/fittingdisplays.def"
};

// The member classes in the order the representation lists name them, and whether each shows its
// 2-line representation first.
const std::vector<TevbRepListMember> kListed{{"TevbDbDuctFitting", true},
                                             {"TevbDbCableTrayFitting", true},
                                             {"TevbDbConduitFitting", false},
                                             {"TevbDbPipeFitting", false}};

ZkRxClass* classNamed(const char* name) {
    return tevbRepClassNamed(name);
}

// The family's properties of the draw when they are of the representation's class.
const TevbDbDispPropsRun* propsOf(const TevDbDispRep& rep, const TevbDispRepTDataFitting* data) {
    return tevbFamilyPropsOf(rep, data ? data->displayProps : nullptr);
}

const TevDispComp* componentAt(const TevbDbDispPropsRun* props, int index) {
    return tevbFamilyComponentAt(props, index);
}

const TevbImpFitting* impOf(const TevbDispRepTDataFitting* data) {
    return data->fitting ? data->fitting->getImpForRead() : nullptr;
}

bool reduced(const TevbDispRepTDataFitting* data) {
    return data->drawContext && data->drawContext->isReducedDetail();
}

// The part subtype of the fitting's style (0 for a style of another class).
int32_t styleSubtype(const TevbDispRepTDataFitting* data) {
    const auto* style = TevbDbFittingStyle::cast(data->style);
    const TevbImpFittingStyle* imp = style ? style->getImpForRead() : nullptr;
    return imp ? imp->getPartSubtype() : 0;
}

// The fitting's haloed drawing operations by name.
using HaloedDraw = Zkad::ErrorStatus (TevbDbFitting::*)(TevDrawContext*, bool);

// A pair of components: the first with the flag clear, the second with it set.
void haloedPair(TevbDispRepTDataFitting* data, const TevbDbDispPropsRun* props, int first,
                HaloedDraw draw) {
    TevbDbFitting* fitting = data->fitting;
    if (!fitting) return;
    tevbHaloedPair(data->drawContext, data->entity, props, first,
                   [&](bool hidden) { (fitting->*draw)(data->drawContext, hidden); });
}

// The symbol of a duct fitting shows only with its symbol flag set.
bool symbolShown(const TevbDispRepTDataFitting* data) {
    const auto* duct = TevbDbDuctFitting::cast(data->fitting);
    return !duct || duct->isSymbolShown();
}

// The duct hatch of the fitting's body section seen along the view, in the hatch component's
// bracket; the outline is shared between equal fittings.
void drawHatch(TevbDispRepTDataFitting* data, const TevbDbDispPropsRun* props) {
    const TevDispCompHatch* hatch = props ? props->getHatchComponent() : nullptr;
    TevDrawContext* ctx = data->drawContext;
    auto* imp = const_cast<TevbImpFitting*>(impOf(data));
    if (!hatch || !ctx || !imp || ctx->isReducedDetail()) return;
    // The body lies in the frame of what is drawn now (a block's, seen through its reference).
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    const ZkGeMatrix3d placement = imp->coordSystem();
    ZkDbDatabase* db = data->fitting->database();
    // The outline is traced in the fitting's own frame, and its loops too, only their points
    // carried into the view plane: far from the origin the kernel's outline of the placed body,
    // and the cuts and merges of line work lying there, follow its coordinates' round-off, and
    // the fill was not the fill at the origin carried, nor the same at each draw. The body is
    // the definition's as it lies where that is the whole solid: placed and brought back, it
    // would carry the rounding of where it stood, and the merges of a sliver of its outline
    // thinner than their tolerance (an end face seen edge-on) would fall otherwise after a move
    // away and back.
    auto ownBody = [&]() -> std::unique_ptr<TevbAcisBody> {
        auto body = std::make_unique<TevbAcisBody>();
        if (imp->getOwnUnmarkedSolid(body.get()) == Zkad::eOk) return body;
        if (imp->getSolid(body.get(), 1) != Zkad::eOk) return nullptr;
        if (body->transformBy(placement.inverse()) != Zkad::eOk) return nullptr;
        return body;
    };
    TevbOutlineKey key;
    key.bodyKind = 1;
    const bool shared = tevbFittingSharedKey(*imp, *data->fitting, view, key);
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    const bool outlined = tevbSharedOutline(
        shared ? &key : nullptr, data->fitting->objectId(), curves,
        [&](std::vector<std::unique_ptr<ZkGeCurve2d>>& made) {
            const std::unique_ptr<TevbAcisBody> body = ownBody();
            return body && tevbOwnFrameOutlineCurves(body.get(), placement, view, db, made);
        });
    if (outlined &&
        tevbDrawOwnFrameOutlineHatch(ctx, data->entity, hatch, curves, data->placement, true))
        return;
    // A placement that is no rigid motion: the body placed, hatched as it lies.
    auto placed = std::make_unique<TevbAcisBody>();
    if (imp->getSolid(placed.get(), 1) != Zkad::eOk) return;
    tevbDrawBodyHatch(ctx, data->entity, hatch, placed.get(), db, data->placement, true);
}

// The x extent of a profile (0 without one).
double widthOf(const TevProfile* profile) {
    return profile && !profile->isEmpty() ? profile->width() : 0.0;
}

} // namespace

bool tevbFittingSharedKey(const TevbImpFitting& imp, const ZkDbObject& fitting,
                          const ZkGeVector3d& view, TevbOutlineKey& key) {
    if (!fitting.database() || !imp.solidIsDefinitions()) return false;
    ZkDbObjectPointer<TevbDbFittingDef> def(imp.getFittingDefId(), ZkDb::kForRead);
    const TevbImpFittingDef* defImp = def ? def->getImpForRead() : nullptr;
    if (!defImp) return false;
    key.db = fitting.database();
    key.definition = imp.getFittingDefId().handle();
    key.style = defImp->getFittingStyleId().handle();
    return tevbOutlineKeyFor(key, imp.coordSystem(), view);
}

const std::vector<TevbFittingRepShape>& tevbFittingRepShapes() {
    return kShapes;
}

const std::vector<TevbRepresentationList>& tevbFittingRepresentationLists() {
    return TevbFittingRepRows::representationLists(kListed, "TevbDbFitting",
                                                   "TevbDbDispRepFitting");
}

namespace {

// The haloed-line representation and properties of each family.
struct HaloedFamily {
    const char* fittingClass;
    const char* repClass;
    const char* propsClass;
    bool insulation; // ducts and pipes: the insulation and the system definition count
};
constexpr HaloedFamily kHaloedFamilies[] = {
    {"TevbDbDuctFitting", "TevbDbDispRepDuctFittingHaloedLine", "TevbDbDispPropsDuctHaloedLine",
     true},
    {"TevbDbPipeFitting", "TevbDbDispRepPipeFittingHaloedLine", "TevbDbDispPropsPipeHaloedLine",
     true},
    {"TevbDbCableTrayFitting", "TevbDbDispRepCableTrayFittingHaloedLine",
     "TevbDbDispPropsCableTrayHaloedLine", false},
    {"TevbDbConduitFitting", "TevbDbDispRepConduitFittingHaloedLine",
     "TevbDbDispPropsConduitHaloedLine", false},
};

} // namespace

TevbFittingHaloedLineChoice tevbFittingHaloedLineChoice(const TevbImpFitting& fitting) {
    TevbFittingHaloedLineChoice choice;
    ZkDbObject* owner = fitting.ownerObject();
    ZkDbDatabase* db = tevbHaloedDrawingOf(owner);
    if (!db) return choice;
    const HaloedFamily* family = nullptr;
    for (const HaloedFamily& f : kHaloedFamilies) {
        ZkRxClass* cls = classNamed(f.fittingClass);
        if (cls && owner->isKindOf(cls)) family = &f;
    }
    if (!family) return choice;
    ZkRxClass* repClass =
        tevbHaloedRepClassInUse(db, classNamed(family->fittingClass), classNamed(family->repClass));
    if (!repClass) return choice;
    TevbHaloedComponents shown;
    if (!tevbHaloedComponentsShown(db, repClass, owner->objectId(),
                                   family->insulation ? fitting.getSystemId() : ZkDbObjectId(),
                                   family->propsClass, family->insulation,
                                   fitting.getInsulationThickness(), shown))
        return choice;
    if (family->insulation) {
        if (shown.insulation || shown.ends) {
            choice = {true, 0, shown.insulation ? shown.thickness : 0.0};
        } else if (shown.body) {
            choice = {true, 1, 0.0};
        }
        return choice;
    }
    if (shown.ends)
        choice = {true, 0, 0.0};
    else if (shown.body)
        choice = {true, 1, 0.0};
    return choice;
}

bool tevbTrayPatternSteps(double length, double spacing, long& count, double& step) {
    count = 0;
    step = 0.0;
    if (!std::isfinite(length) || !std::isfinite(spacing) || tevbIsZero(length) ||
        tevbIsZero(spacing))
        return false;
    // A length of one whole spacing, measured a unit of the last place short, still takes one.
    const double ratio = tevbWholeStrides(length, spacing, tevbLengthTolerance(length));
    if (!(ratio >= 1.0) || ratio > static_cast<double>(kTevbMaxFittingTraySteps)) return false;
    // Rounded as a run's pattern is, so that a fitting placed anywhere takes the same steps.
    const long n = tevbTrayStepCount(length, spacing);
    count = n;
    step = length / static_cast<double>(n);
    return true;
}

Zkad::ErrorStatus tevbDrawTrayPatternAlongCurve(TevbDispRepTDataFitting* data, int32_t index,
                                                int32_t code, double spacing) {
    const TevbImpFitting* imp = data ? impOf(data) : nullptr;
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!imp || !ctx) return Zkad::eInvalidInput;
    // The walk runs in the fitting's own frame, on the definition's segment as it is drawn
    // there: where a probe meets the outline, and how many probes the walk takes, are decided
    // on the same numbers wherever the fitting stands. Only the strokes drawn are placed.
    const ZkGeMatrix3d place = imp->placement();
    ZkGeMatrix3d toOwn;
    if (!place.inverse(toOwn)) return Zkad::eOk;
    double ws = 0.0, we = 0.0;
    std::unique_ptr<ZkGeCurve3d> c;
    {
        TevbDbFittingDef* def = nullptr;
        const Zkad::ErrorStatus es =
            TevbDbFittingDef::openAndCast(def, imp->getFittingDefId(), ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        if (const TevbImpFittingDef* d = def->getImpForRead())
            ws = widthOf(d->getSegmentStartProfile(index));
        // The bound curve's rule: an index out of range takes the first segment.
        const int32_t segment = index < 0 || index >= def->getSegmentCount() ? 0 : index;
        c = def->getSegmentGeCurve(segment);
        def->close();
        we = widthOf(imp->getSegmentEndProfile(index).get());
    }
    if (!c || tevbIsZero(spacing)) return Zkad::eOk;
    const ZkGeInterval range = c->interval();
    const double t0 = range.lowerBound(), t1 = range.upperBound();
    const ZkGeVector3d n = (toOwn * imp->normal()).normal();
    const ZkGeVector3d u0 = n.crossProduct(c->firstDeriv(t0).normal()).normal();
    const ZkGeVector3d u1 = n.crossProduct(c->firstDeriv(t1).normal()).normal();
    ZkGePoint3d p0, p1;
    if (!c->hasStartPoint(p0) || !c->hasEndPoint(p1)) return Zkad::eInvalidInput;

    // The outline of the tray run as host curves: caps and sides.
    std::vector<std::unique_ptr<ZkDbCurve>> outline;
    outline.push_back(std::make_unique<ZkDbLine>(p0 + u0 * (ws / 2.0), p0 - u0 * (ws / 2.0)));
    outline.push_back(std::make_unique<ZkDbLine>(p1 + u1 * (we / 2.0), p1 - u1 * (we / 2.0)));
    if (c->type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*c);
        // The host arc counts its angles from its normal's perpendicular, the curve's from its
        // reference vector.
        const ZkGeVector3d normal = arc.normal().normal();
        const double turn = normal.perpVector().angleTo(arc.refVec(), normal);
        for (const double offset : {ws / 2.0, -ws / 2.0})
            outline.push_back(std::make_unique<ZkDbArc>(arc.center(), normal, arc.radius() + offset,
                                                        arc.startAng() + turn,
                                                        arc.endAng() + turn));
    } else {
        outline.push_back(std::make_unique<ZkDbLine>(p0 + u0 * (ws / 2.0), p1 + u1 * (we / 2.0)));
        outline.push_back(std::make_unique<ZkDbLine>(p0 - u0 * (ws / 2.0), p1 - u1 * (we / 2.0)));
    }

    const double length = c->length(t0, t1);
    long count = 0;
    double step = 0.0;
    if (!tevbTrayPatternSteps(length, spacing, count, step)) return Zkad::eOk;
    const double u0Param = ws > 0.0 ? c->paramAtLength(t0, ws, false) : t0;
    const double u1Param = we > 0.0 ? c->paramAtLength(t1, we, true) : t1;
    const bool flat = data->drawMode == 2 && tevbViewAlongZ(*ctx);
    // Lengths and points here are of the fitting's size: hits closer than this are one point,
    // and a probe landing on the walk's end within it still draws.
    const double tolerance = tevbLengthTolerance(std::max({length, ws, we}));
    const double paramTolerance =
        std::max(kTevbIntervalTolerance, tolerance * std::fabs(u1Param - u0Param) /
                                             std::max(length + ws + we, kTevbTolerance));
    // Every probe advances by step along the curve; the walk is bounded by the whole length
    // from one width before the start to one width after the end.
    const long maxProbes = count + 3 + static_cast<long>((ws + we) / step);
    double u = u0Param;
    for (long probe = 0; probe < maxProbes && u <= u1Param + paramTolerance; ++probe) {
        const ZkGePoint3d q = c->evalPoint(u);
        const double clamped = std::min(std::max(u, t0), t1);
        const ZkGeVector3d t = c->firstDeriv(clamped).normal();
        const ZkGeVector3d k = n.crossProduct(t).normal();
        // The probe through q, extended (so only its direction counts); the outline pieces are
        // not.
        const ZkGeVector3d along = code == 6 ? t + k : k;
        const ZkDbLine probeLine(q + along, q - along);
        std::vector<ZkGePoint3d> hits;
        for (const auto& piece : outline)
            probeLine.intersectExtendingThis(piece.get(), hits);
        // A probe through a corner meets both pieces there: one point, counted once. Otherwise
        // which of the two equally near copies came first, and so whether the stroke is drawn
        // or shrinks to a dot, turns on round-off.
        std::vector<ZkGePoint3d> distinct;
        for (const ZkGePoint3d& hit : hits)
            if (std::none_of(distinct.begin(), distinct.end(), [&](const ZkGePoint3d& p) {
                    return p.distanceTo(hit) <= tolerance;
                }))
                distinct.push_back(hit);
        if (distinct.size() >= 2) {
            auto nearest = [&q](std::vector<ZkGePoint3d>& list) {
                auto it = std::min_element(list.begin(), list.end(),
                                           [&q](const ZkGePoint3d& a, const ZkGePoint3d& b) {
                                               return a.distanceTo(q) < b.distanceTo(q);
                                           });
                const ZkGePoint3d p = *it;
                list.erase(it);
                return p;
            };
            ZkGePoint3d a = place * nearest(distinct);
            ZkGePoint3d b = place * nearest(distinct);
            if (flat) a.z = b.z = 0.0;
            ctx->drawPolyline({a, b});
        }
        const double next = c->paramAtLength(u, step, true);
        if (!(next > u)) break; // every step must advance
        u = next;
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The template

template <class Kind>
void TevbFittingRepOf<Kind>::drawCustomSegmentBlocks(TevbDispRepTDataFitting* data) {
    tevbDrawCustomSegmentBlocks(
        data, propsOf(*this, data),
        [&](const TevbCustomSegmentBlock* block) { this->drawCustomSegmentBlock(block, data); });
}

template <class Kind>
void TevbFittingRepOf<Kind>::drawSegmentGraphics(TevbDispRepTDataFitting* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbFittingRepShape& s = shape();
    if constexpr (std::is_same_v<Kind, TevbDbDispRepFittingHaloedLine>) {
        if (s.family == kPipe && data->orientation != 0 && !tevbInsulated(impOf(data))) return;
        haloedPair(data, props, s.segment, &TevbDbFitting::drawHaloedMarkedBody);
    } else {
        if constexpr (std::is_same_v<Kind, TevbDbDispRepFitting1Line>) {
            if (const TevDispComp* ends = componentAt(props, s.ends))
                data->showEndGraphics = ends->isVisible();
        }
        tevbInComponent(data, componentAt(props, s.segment), [&] {
            if constexpr (std::is_same_v<Kind, TevbDbDispRepFitting1Line>) {
                if (s.family == kDuct || s.family == kPipe) data->partSubtype = styleSubtype(data);
            }
            Kind::drawSegmentGraphics(data);
        });
    }
}

template <class Kind>
void TevbFittingRepOf<Kind>::drawFittingGraphics(TevbDispRepTDataFitting* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbFittingRepShape& s = shape();
    if constexpr (std::is_same_v<Kind, TevbDbDispRepFittingHaloedLine>) {
        TevbDbFitting* fitting = data->fitting;
        if (!fitting) return;
        if (s.family == kPipe) {
            const bool insulation = tevbInsulated(impOf(data));
            HaloedDraw first = reduced(data) || insulation ? &TevbDbFitting::drawHaloedUnmarkedBody
                                                           : &TevbDbFitting::drawHaloedBody;
            HaloedDraw second = insulation ? &TevbDbFitting::drawHaloedUnmarkedBody
                                           : &TevbDbFitting::drawHaloedBody;
            tevbHaloedPair(data->drawContext, data->entity, props, s.whole, [&](bool hidden) {
                (fitting->*(hidden ? second : first))(data->drawContext, hidden);
            });
        } else {
            haloedPair(data, props, s.whole, &TevbDbFitting::drawHaloedUnmarkedBody);
        }
        if (s.insulation >= 0 && tevbInsulated(impOf(data)))
            haloedPair(data, props, s.insulation, &TevbDbFitting::drawHaloedShell);
        if (s.lining >= 0 && tevbLined(impOf(data)))
            haloedPair(data, props, s.lining, &TevbDbFitting::drawHaloedLining);
    } else if constexpr (std::is_same_v<Kind, TevbDbDispRepFitting1Line>) {
        if (const TevDispComp* ends = componentAt(props, s.ends))
            data->showEndGraphics = ends->isVisible();
        tevbInComponent(data, componentAt(props, s.whole), [&] {
            data->partSubtype = styleSubtype(data);
            if (s.second >= 0) data->usePlanGraphics = true;
            if (s.family == kConduit && data->partSubtype == 1027) {
                // The conduit fitting's solid; its generic graphics when none can be had.
                auto* imp = const_cast<TevbImpFitting*>(impOf(data));
                auto solid = std::make_unique<TevbAcisBody>();
                if (imp && imp->getSolid(solid.get(), 1) == Zkad::eOk) {
                    tevbDrawAcisBody(data->drawContext, solid.release());
                    return;
                }
            }
            Kind::drawFittingGraphics(data);
        });
        // The second pass, in the fittings component, draws the takeoff and subtype pictures;
        // a fitting without pictures draws its plain graphics there too, so that component
        // shows the fitting whatever the body component's visibility.
        if (s.second >= 0)
            tevbInComponent(data, componentAt(props, s.second), [&] {
                data->partSubtype = styleSubtype(data);
                data->usePlanGraphics = false;
                Kind::drawFittingGraphics(data);
            });
    } else {
        tevbInComponent(data, componentAt(props, s.whole),
                        [&] { Kind::drawFittingGraphics(data); });
        if (s.insulation >= 0 && tevbInsulated(impOf(data)))
            tevbInComponent(data, componentAt(props, s.insulation),
                            [&] { Kind::drawShellGraphics(data); });
        if (s.lining >= 0 && tevbLined(impOf(data)))
            tevbInComponent(data, componentAt(props, s.lining),
                            [&] { Kind::drawLiningGraphics(data); });
    }
}

template <class Kind> void TevbFittingRepOf<Kind>::drawBodyGraphics(TevbDispRepTDataFitting* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbFittingRepShape& s = shape();
    if constexpr (std::is_same_v<Kind, TevbDbDispRepFittingHaloedLine>) {
        haloedPair(data, props, s.body, &TevbDbFitting::drawHaloedBodyKind5);
    } else {
        if constexpr (std::is_same_v<Kind, TevbDbDispRepFitting1Line>) {
            if (reduced(data)) return;
        }
        tevbInComponent(data, componentAt(props, s.body),
                        [&] { TevbDbDispRepFitting::drawBodyGraphics(data); });
    }
}

template <class Kind>
void TevbFittingRepOf<Kind>::drawSymbolGraphics(TevbDispRepTDataFitting* data) {
    const TevbFittingRepShape& s = shape();
    if (s.symbol < 0 || !symbolShown(data)) return;
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    tevbInComponent(data, componentAt(props, s.symbol), [&] { this->drawDefinitionSymbol(data); });
}

template <class Kind>
void TevbFittingRepOf<Kind>::drawHatchGraphics(TevbDispRepTDataFitting* data) {
    if (!shape().hatch) return;
    if constexpr (std::is_same_v<Kind, TevbDbDispRepFittingHaloedLine>) {
        if (data->viewIndex != 0 && data->viewIndex != 1) return;
    }
    drawHatch(data, propsOf(*this, data));
}

template <class Kind>
void TevbFittingRepOf<Kind>::drawPatternGraphics(TevbDispRepTDataFitting* data) {
    const TevbFittingRepShape& s = shape();
    if (s.pattern < 0 || reduced(data) || data->orientation != 0) return;
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    tevbInComponent(data, componentAt(props, s.pattern), [&] {
        const auto* tray = TevbDbCableTrayFitting::cast(data->fitting);
        const TevbImpFitting* imp = impOf(data);
        if (!tray || !imp) return;
        const int32_t code = tray->getPatternCode();
        const double spacing = tray->getPatternSpacing();
        if (code == -1) return;
        std::vector<ZkGePoint3d> ends;
        if (imp->getEndPoints(ends) != Zkad::eOk) return;
        const int32_t count = imp->getBoundCurveCount();
        for (const ZkGePoint3d& end : ends)
            for (int32_t i = 0; i < count; ++i) {
                std::unique_ptr<ZkGeCurve3d> curve = imp->getBoundCurve(i);
                ZkGePoint3d a, b;
                if (!curve || !curve->hasStartPoint(a) || !curve->hasEndPoint(b)) continue;
                curve.reset();
                if (a.isEqualTo(end) || b.isEqualTo(end))
                    tevbDrawTrayPatternAlongCurve(data, i, code, spacing);
            }
    });
}

template class TevbFittingRepOf<TevbDbDispRepFitting1Line>;
template class TevbFittingRepOf<TevbDbDispRepFitting2Line>;
template class TevbFittingRepOf<TevbDbDispRepFittingHaloedLine>;
template class TevbFittingRepOf<TevbDbDispRepFittingModel>;

// ---------------------------------------------------------------------------------------------
// The classes

#define TEVB_FITTING_REP_ROW(CLASS, KIND, ...)                                                     \
    TEVB_FAMILY_REP_DEFINE(CLASS, KIND, TevbFittingRepRows)
#include "tessaly45/fitting/fittingdisplays.def"
