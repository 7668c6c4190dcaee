// The parts sample: a generic multi-view part, a device and a panel, each of a style with view
// blocks for plan, ceiling plan, 1-line, 2-line, schematic and model and two connectors.

#include "kit.h"
#include "samples.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/panel.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevresmgr/strings.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>;

// The lines round a loop of corners.
Lines loop(const std::vector<ZkGePoint3d>& corners) {
    Lines lines;
    for (size_t i = 0; i < corners.size(); ++i)
        lines.emplace_back(corners[i], corners[(i + 1) % corners.size()]);
    return lines;
}

// A part's look, as the catalog draws it: its outline seen from above (w x d, its corner at
// the origin) with a label and any further lines of the symbol, its outline seen from the sides
// (w x h), and a box w x d x h drawn by its edges for the model.
struct PartLook {
    std::string name;
    double w, d, h;
    std::string label;
    ZkGePoint3d labelAt;
    double labelHeight;
    Lines symbol;        // further lines seen from above
    double circle = 0.0; // the radius of a circle about the outline's centre, or none
};

struct PartBlocks {
    ZkDbObjectId top, side, box;
};

PartBlocks addPartBlocks(ZkDbDatabase* db, const PartLook& look) {
    const double w = look.w, d = look.d, h = look.h;
    PartBlocks out;
    Lines top = loop({{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}});
    top.insert(top.end(), look.symbol.begin(), look.symbol.end());
    out.top = sampleAddBlock(db, look.name + "_TOP", top);
    sampleAppendToBlock(out.top, new ZkDbText(look.labelAt, look.label, look.labelHeight));
    if (look.circle > 0.0)
        sampleAppendToBlock(out.top,
                            new ZkDbCircle({w / 2, d / 2, 0}, ZkGeVector3d::kZAxis, look.circle));
    out.side =
        sampleAddBlock(db, look.name + "_SIDE", loop({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}));
    Lines box = loop({{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}});
    for (const ZkGePoint3d& corner :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(w, 0, 0), ZkGePoint3d(w, d, 0), ZkGePoint3d(0, d, 0)})
        box.emplace_back(corner, corner + ZkGeVector3d(0, 0, h));
    const Lines lid = loop({{0, 0, h}, {w, 0, h}, {w, d, h}, {0, d, h}});
    box.insert(box.end(), lid.begin(), lid.end());
    out.box = sampleAddBlock(db, look.name + "_BOX", box);
    return out;
}

// The view definitions, by representation name (a definition for every representation would be
// taken in every view): the top outline in plan, ceiling plan, 1-line, 2-line and schematic,
// from above and below and from any other direction (view index 6), the side outline seen from
// the sides in plan, the box in model from every direction; and a connector at each end of the
// long side, half way up.
void fill(TevbDbMvPartBaseDef* style, const PartBlocks& blocks, const PartLook& look) {
    struct Row {
        ZkDbObjectId block;
        std::string rep;
        std::vector<int32_t> views;
    };
    std::vector<Row> rows;
    for (const std::string& rep :
         {tevStandardDisplayName(kTevViewKindPlan), tevStandardDisplayName(kTevViewKindReflected),
          tevLoadString(tevbResourceModule(), 620), tevLoadString(tevbResourceModule(), 621),
          tevLoadString(tevbResourceModule(), 623)})
        rows.push_back({blocks.top, rep, {0, 1, 6}});
    rows.push_back({blocks.side, tevStandardDisplayName(kTevViewKindPlan), {2, 3, 4, 5}});
    rows.push_back({blocks.box, tevStandardDisplayName(kTevViewKindModel), {0, 1, 2, 3, 4, 5, 6}});
    for (const Row& row : rows) {
        auto* view = new TevbMvPartViewDef;
        view->setBlockId(row.block);
        view->setDisplayRepName(row.rep);
        view->setAppliesToAllReps(0);
        for (int32_t v : row.views)
            view->setViewDirection(v, true);
        view->setKeepsTextReadable(1);
        if (!sampleCheck(style->addViewDef(view), "part view")) delete view;
    }
    for (double x : {0.0, look.w}) {
        auto* c = new TevbMvPartConnector;
        c->setPosition({x, look.d / 2, look.h / 2});
        c->setDirection({x > 0 ? 1.0 : -1.0, 0, 0});
        if (!sampleCheck(style->addConnector(c), "part connector")) delete c;
    }
}

template <class Style> ZkDbObjectId addStyle(ZkDbDatabase* db, const PartLook& look) {
    auto* style = new Style;
    fill(style, addPartBlocks(db, look), look);
    return sampleAddNamed(db, look.name, style);
}

// A part of the family and style at `at`; a device or panel with its wiring elevation.
template <class Part>
ZkDbObjectId addPart(ZkDbDatabase* db, const ZkDbObjectId& style, const ZkGePoint3d& at,
                     double elevation) {
    auto* part = new Part;
    TevbImpMvPartBase* imp = part->getImpForWrite();
    sampleCheck(imp->setLocation(at), "part location");
    sampleCheck(imp->setStyleId(style), "part style");
    if constexpr (!std::is_same_v<Part, TevbDbMvPart>) part->setWiringElevation(elevation);
    return sampleAppend(db, part);
}

} // namespace

const std::vector<SamplePartViewKind>& samplePartsViewKinds() {
    static const std::vector<SamplePartViewKind> kinds{
        {1, "TevbDbDispRepMvPartPlan", "TevbDbDispRepDevicePlan", "TevbDbDispRepPanelPlan"},
        {2, "TevbDbDispRepMvPartModel", "TevbDbDispRepDeviceModel", "TevbDbDispRepPanelModel"},
        {4, "TevbDbDispRepMvPart2Line", "TevbDbDispRepDeviceRcp", "TevbDbDispRepPanelRcp"},
        {11, "TevbDbDispRepMvPart1Line", "TevbDbDispRepDevicePlan", "TevbDbDispRepPanelPlan"},
        {15, "TevbDbDispRepMvPartSchematic", "TevbDbDispRepDevicePlan", "TevbDbDispRepPanelPlan"},
    };
    return kinds;
}

SampleParts sampleBuildParts(ZkDbDatabase* db) {
    SampleParts out;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (sampleCheck(config.openStatus(), "display configuration"))
            for (const SamplePartViewKind& k : samplePartsViewKinds()) {
                config->configForWrite()->setRepresentation(k.kind, "TevbDbMvPart", k.part);
                config->configForWrite()->setRepresentation(k.kind, "TevbDbDevice", k.device);
                config->configForWrite()->setRepresentation(k.kind, "TevbDbPanel", k.panel);
            }
    }
    // Each family's catalog look: an air-handling unit, a motor (a circle marked "M" in its
    // outline) and a panelboard (its outline crossed corner to corner, named beside it).
    const PartLook ahu{"AHU", 10, 6, 4, "AHU", {2, 2, 0}, 1.5, {}};
    const PartLook motor{"MOTOR", 4, 4, 3, "M", {1.45, 1.4, 0}, 1.2, {}, 1.8};
    const PartLook panel{"PANEL", 8, 2.5, 6, "LP-1", {0, 3.2, 0}, 1.2, {{{0, 0, 0}, {8, 2.5, 0}}}};
    out.part = addPart<TevbDbMvPart>(db, addStyle<TevbDbMvPartStyle>(db, ahu), {0, 0, 0}, 0.0);
    out.device = addPart<TevbDbDevice>(db, addStyle<TevbDbDeviceStyle>(db, motor), {20, 0, 0}, 2.0);
    out.panel = addPart<TevbDbPanel>(db, addStyle<TevbDbPanelStyle>(db, panel), {40, 0, 0}, 1.0);
    return out;
}
