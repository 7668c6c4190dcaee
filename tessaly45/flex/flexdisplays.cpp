#include "tessaly45/flex/flexdisplays.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/runprops.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve2d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace {

const std::vector<TevbFlexRepShape> kShapes{
#define TEVB_FLEX_REP_ROW(CLASS, KIND, PROPS, FLEX, STYLE, SYSTEM, COMPATIBLE, DUCT, CUSTOM)       \
    {{#CLASS, #PROPS, #FLEX, #STYLE, #SYSTEM, COMPATIBLE}, DUCT, CUSTOM},
#include "tessaly45/flex/flexdisplays.def"
};

// The member classes in the order the representation lists name them, and whether each shows its
// 2-line representation first.
const std::vector<TevbRepListMember> kListed{{"TevbDbDuctFlex", true},
                                             {"TevbDbPipeFlex", false},
                                             {"TevbDbDuctCustomFitting", true},
                                             {"TevbDbPipeCustomFitting", false}};

// The run properties of the draw when they are of the representation's class.
const TevbDbDispPropsRun* propsOf(const TevDbDispRep& rep,
                                  const TevbDispRepTDataMultiSegment* data) {
    return tevbFamilyPropsOf(rep, data ? data->displayProps : nullptr);
}

const TevDispComp* componentAt(const TevbDbDispPropsRun* props, int index) {
    return tevbFamilyComponentAt(props, index);
}

bool visible(const TevbDbDispPropsRun* props, int index) {
    const TevDispComp* c = componentAt(props, index);
    return c && c->isVisible();
}

TevbImpMultiSegment* memberOf(const TevbDispRepTDataMultiSegment* data) {
    const TevbDbMultiSegment* member = data ? data->member : nullptr;
    // The member's haloed lines and bodies are drawn graphics kept in caches beside its filed
    // data, which a draw may fill.
    return member ? const_cast<TevbImpMultiSegment*>(member->getImpForRead()) : nullptr;
}

bool reduced(const TevbDispRepTDataMultiSegment* data) {
    return data->drawContext && data->drawContext->isReducedDetail();
}

bool plain(const TevbDispRepTDataMultiSegment* data) {
    const TevbImpMultiSegment* imp = memberOf(data);
    return imp && imp->isPlainDisplay();
}

// A pair of haloed-line components: the visible lines of the kind in the first, the hidden
// ones in the second.
void haloedPair(TevbDispRepTDataMultiSegment* data, const TevbDbDispPropsRun* props, int first,
                int kind, double offset) {
    TevbImpMultiSegment* imp = memberOf(data);
    if (!imp) return;
    tevbHaloedPair(data->drawContext, data->entity, props, first, [&](bool hidden) {
        imp->drawHaloedLines(data->drawContext, kind, hidden, offset);
    });
}

// The 2-line and haloed-line rule: a chain that is not smooth draws no segments in a reduced
// draw while the outline component (index) shows.
bool segmentsHeldBack(const TevbDispRepTDataMultiSegment* data, const TevbDbDispPropsRun* props,
                      int outline) {
    const TevbImpMultiSegment* imp = memberOf(data);
    return imp && !imp->isSmoothPath() && reduced(data) && visible(props, outline);
}

// The flexible pattern along the member's sampled path, single-line or double-line. A path the
// view sees as no more than a point (a run seen along itself) has no sampled path: the pattern
// is drawn along the member itself then.
void drawFlexPattern(TevbDbDispRepMultiSegment& rep, TevbDispRepTDataMultiSegment* data,
                     bool doubleLine) {
    TevDrawContext* ctx = data->drawContext;
    const auto* run = dynamic_cast<const TevbImpFlexRun*>(memberOf(data));
    if (!ctx || !run) return;
    const int32_t code = doubleLine ? run->getDoubleLinePattern() : run->getSingleLinePattern();
    if (code == -1) return;
    const TevProfile* profile = run->getStartProfile(0);
    if (!profile || profile->isEmpty()) return;
    double spacing = doubleLine ? run->getDoubleLineSpacing() : run->getSingleLineSpacing();
    if (tevbIsZero(spacing)) spacing = tevbAnnotationScaleOf(ctx->database());
    const double width = profile->width();
    const double height = profile->height();
    if (tevbIsZero(width)) return;
    const bool alongZ = tevbViewAlongZ(*ctx);
    const bool flat = data->drawMode == 2 && alongZ;
    const double elevation = doubleLine && data->drawMode == 1 && alongZ ? height : 0.0;
    // The path lies in the member's own frame, so the pattern takes the view in that frame
    // too: seen through a turned, tilted or mirrored block reference the world's differs.
    const ZkGeVector3d up = ctx->viewDirectionInModel();
    std::vector<ZkGePoint3d> points;
    if (rep.getSamplePolyline(data, points) != Zkad::eOk) {
        if (data->member)
            tevbDrawFlexGraphics(ctx, data->member, up, &spacing, &width, code, 0.0, 0.0, flat,
                                 elevation);
        return;
    }
    const ZkDb3dPolyline path(points, false);
    tevbDrawFlexGraphics(ctx, &path, up, &spacing, &width, code, 0.0, 0.0, flat, elevation);
}

// The duct hatch of the member's body outline, in the hatch component's bracket. The body is
// held here and goes with this function on every path. A custom fitting hatches its own body
// (kind 1) and, seen from behind with a hatch not oriented to the object, is turned over first.
void drawBodyHatch(TevbDispRepTDataMultiSegment* data, const TevbDbDispPropsRun* props,
                   bool custom) {
    const TevDispCompHatch* hatch = props ? props->getHatchComponent() : nullptr;
    TevDrawContext* ctx = data->drawContext;
    TevbImpMultiSegment* imp = memberOf(data);
    if (!hatch || !ctx || !imp || ctx->isReducedDetail()) return;
    // The outline is traced on the solid as built in the chain's own frame, seen along the view
    // carried into it, as the chain's visible lines are: the same outline wherever the chain
    // stands. A solid placed far out and carried back lies a rounding of its place off the
    // solid as built, and its curved faces are outlined otherwise.
    auto body = std::make_unique<TevbAcisBody>();
    if (imp->getSolidBodyInOwnFrame(*body, custom ? 1 : 0) != Zkad::eOk) return;
    tevbDrawOwnFrameBodyHatch(ctx, data->entity, hatch, body.get(), data->member->database(),
                              data->placement, custom);
}

template <class Kind>
constexpr bool kOneLine = std::is_same_v<Kind, TevbDbDispRepMultiSegment1Line>;
template <class Kind>
constexpr bool kTwoLine = std::is_same_v<Kind, TevbDbDispRepMultiSegment2Line>;
template <class Kind>
constexpr bool kHaloed = std::is_same_v<Kind, TevbDbDispRepMultiSegmentHaloedLine>;
template <class Kind> constexpr bool kModel = std::is_same_v<Kind, TevbDbDispRepMultiSegmentModel>;

} // namespace

const std::vector<TevbFlexRepShape>& tevbFlexRepShapes() {
    return kShapes;
}

const std::vector<TevbRepresentationList>& tevbFlexRepresentationLists() {
    return TevbFlexRepRows::representationLists(kListed, "TevbDbMultiSegment",
                                                "TevbDbDispRepMultiSegment");
}

// ---------------------------------------------------------------------------------------------
// The haloed lines other displays ask a flexible run for

TevbHaloedLines* tevbMultiSegmentDisplayHaloedLines(TevbImpMultiSegment& member,
                                                    const ZkGeVector3d& viewDirection,
                                                    bool& fromCache, const ZkGeMatrix3d& xform,
                                                    int32_t mode) {
    fromCache = false;
    ZkDbObject* owner = member.ownerObject();
    ZkDbDatabase* db = tevbHaloedDrawingOf(owner);
    if (!db) return nullptr;
    // The family's haloed-line row.
    const TevbFlexRepShape* row = nullptr;
    for (const TevbFlexRepShape& s : kShapes) {
        ZkRxClass* repClass = tevbRepClassNamed(s.className);
        ZkRxClass* memberClass = tevbRepClassNamed(s.memberClass);
        if (repClass && memberClass && owner->isA() == memberClass &&
            repClass->isDerivedFrom(TevbDbDispRepMultiSegmentHaloedLine::desc()))
            row = &s;
    }
    if (!row) return nullptr;
    ZkRxClass* repClass = tevbHaloedRepClassInUse(db, tevbRepClassNamed(row->memberClass),
                                                  tevbRepClassNamed(row->className));
    if (!repClass) return nullptr;
    // The member and, when it opens as one of the family's, its system definition.
    ZkDbObjectId systemId;
    {
        ZkDbObjectPointer<ZkDbObject> system(member.getSystemId(), ZkDb::kForRead);
        ZkRxClass* systemClass = tevbRepClassNamed(row->systemClass);
        if (system && systemClass && system->isKindOf(systemClass)) systemId = member.getSystemId();
    }
    TevbHaloedComponents shown;
    if (!tevbHaloedComponentsShown(db, repClass, owner->objectId(), systemId, row->propsClass, true,
                                   member.getInsulationThickness(), shown))
        return nullptr;
    bool body = shown.body, other = false;
    const bool insulation = shown.insulation;
    const double thickness = shown.thickness;
    if (row->custom) {
        other = shown.ends;
    } else {
        const auto* flex = dynamic_cast<const TevbImpFlexRun*>(&member);
        body = body || (flex && flex->getDoubleLinePattern() != -1 && shown.pattern);
    }
    if (!body && !insulation && !other) return nullptr;
    if (body && !insulation && !other)
        return member.getHaloedLines(viewDirection, fromCache, 1, xform, mode != 0, 0.0);
    return member.getHaloedLines(viewDirection, fromCache, 0, xform, mode != 0, thickness);
}

TevbHaloedLines* TevbImpFlexRun::getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                       bool& fromCache, ZkGeMatrix3d xform,
                                                       int32_t mode) {
    return tevbMultiSegmentDisplayHaloedLines(*this, viewDirection, fromCache, xform, mode);
}

// ---------------------------------------------------------------------------------------------
// The template

template <class Kind>
void TevbFlexRepOf<Kind>::drawFlaggedSegments(TevbDispRepTDataMultiSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    if constexpr (kOneLine<Kind>) {
        if (const TevDispComp* symbols = componentAt(props, shape().duct ? 6 : 5))
            data->endSymbolsOn = symbols->isVisible();
        tevbInComponent(data, componentAt(props, 1), [&] { Kind::drawFlaggedSegments(data); });
    } else {
        // Custom fittings: only the reduced draw holds back, and not in the model.
        if (shape().custom ? (!kModel<Kind> && reduced(data)) : (reduced(data) || plain(data)))
            return;
        if constexpr (kHaloed<Kind>) {
            TevbImpMultiSegment* imp = memberOf(data);
            if (imp && imp->hasFlaggedSegments()) haloedPair(data, props, 2, 2, 0.0);
        } else {
            tevbInComponent(data, componentAt(props, 1), [&] { Kind::drawFlaggedSegments(data); });
        }
    }
}

template <class Kind> void TevbFlexRepOf<Kind>::drawSegments(TevbDispRepTDataMultiSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const bool duct = shape().duct;
    if constexpr (kOneLine<Kind>) {
        if (const TevDispComp* symbols = componentAt(props, duct ? 6 : 5))
            data->endSymbolsOn = symbols->isVisible();
        tevbInComponent(data, componentAt(props, 0), [&] { Kind::drawSegments(data); });
    } else if constexpr (kHaloed<Kind>) {
        const bool custom = shape().custom;
        if (!custom && segmentsHeldBack(data, props, 6)) return;
        const TevbImpMultiSegment* imp = memberOf(data);
        if (!imp) return;
        haloedPair(data, props, 0, 1, 0.0);
        // Custom fittings: the reduced draw holds back the insulation and lining only.
        if (custom && reduced(data)) return;
        if (tevbInsulated(memberOf(data)))
            haloedPair(data, props, 8, 0, imp->getInsulationThickness());
        if (duct && tevbLined(memberOf(data)))
            haloedPair(data, props, 10, 0, -imp->getLiningThickness());
    } else {
        const bool custom = shape().custom;
        if (!custom) {
            if constexpr (kTwoLine<Kind>) {
                if (segmentsHeldBack(data, props, 3)) return;
            } else {
                if (reduced(data)) return;
            }
        }
        tevbInComponent(data, componentAt(props, 0), [&] { Kind::drawSegments(data); });
        // Custom fittings (2-line): the reduced draw holds back the insulation and lining only.
        if constexpr (kTwoLine<Kind>) {
            if (custom && reduced(data)) return;
        }
        if (tevbInsulated(memberOf(data)))
            tevbInComponent(data, componentAt(props, 4), [&] { Kind::drawInsulation(data); });
        if (duct && tevbLined(memberOf(data)))
            tevbInComponent(data, componentAt(props, 5), [&] { Kind::drawLining(data); });
    }
}

template <class Kind> void TevbFlexRepOf<Kind>::drawOutline(TevbDispRepTDataMultiSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    if constexpr (kHaloed<Kind>) {
        haloedPair(data, props, 6, TevbImpMultiSegment::kOutlineKind, 0.0);
    } else {
        if constexpr (kOneLine<Kind>) {
            if (reduced(data) || (!shape().duct && !shape().custom && plain(data))) return;
        }
        tevbInComponent(data, componentAt(props, 3), [&] { Kind::drawOutline(data); });
    }
}

template <class Kind> void TevbFlexRepOf<Kind>::drawPattern(TevbDispRepTDataMultiSegment* data) {
    if constexpr (kModel<Kind>) {
        return;
    } else {
        if (shape().custom) return;
        // The draw-mode override leaves out the 1-line and 2-line patterns; the haloed-line
        // pattern only a reduced draw and the plain display hold back.
        if ((!kHaloed<Kind> && data->drawMode == 3) || reduced(data) || plain(data)) return;
        const TevbDbDispPropsRun* props = propsOf(*this, data);
        if (!props) return;
        if constexpr (kHaloed<Kind>) {
            haloedPair(data, props, 4, TevbImpMultiSegment::kPatternKind, 0.0);
        } else {
            tevbInComponent(data, componentAt(props, 2),
                            [&] { drawFlexPattern(*this, data, kTwoLine<Kind>); });
        }
    }
}

template <class Kind>
void TevbFlexRepOf<Kind>::drawCustomSegmentBlocks(TevbDispRepTDataMultiSegment* data) {
    tevbDrawCustomSegmentBlocks(data, propsOf(*this, data),
                                [&](const TevbCustomSegmentBlock* block) {
                                    this->drawSegmentBlocksAlongPath(data, block->drawData());
                                });
}

template <class Kind> void TevbFlexRepOf<Kind>::drawHatch(TevbDispRepTDataMultiSegment* data) {
    if (!shape().duct) return;
    if constexpr (kTwoLine<Kind> || kHaloed<Kind>) {
        if constexpr (kHaloed<Kind>) {
            if (data->viewIndex != 0 && data->viewIndex != 1) return;
        }
        drawBodyHatch(data, propsOf(*this, data), shape().custom);
    }
}

template class TevbFlexRepOf<TevbDbDispRepMultiSegment1Line>;
template class TevbFlexRepOf<TevbDbDispRepMultiSegment2Line>;
template class TevbFlexRepOf<TevbDbDispRepMultiSegmentHaloedLine>;
template class TevbFlexRepOf<TevbDbDispRepMultiSegmentModel>;

// ---------------------------------------------------------------------------------------------
// The classes

#define TEVB_FLEX_REP_ROW(CLASS, KIND, ...) TEVB_FAMILY_REP_DEFINE(CLASS, KIND, TevbFlexRepRows)
#include "tessaly45/flex/flexdisplays.def"
