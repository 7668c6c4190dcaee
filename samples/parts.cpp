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

// The part's look: a 10 x 6 outline labelled "AHU" seen from above, a 10 x 4 one seen from
// the sides, and a box 4 high drawn by its edges for the model.
struct PartBlocks {
    ZkDbObjectId top, side, box;
};

PartBlocks addPartBlocks(ZkDbDatabase* db) {
    PartBlocks out;
    out.top = sampleAddBlock(db, "AHU_TOP", loop({{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}}));
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(out.top, ZkDb::kForWrite);
        if (record) {
            auto* label = new ZkDbText({2, 2, 0}, "AHU", 1.5);
            ZkDbObjectId id;
            if (sampleCheck(record->appendZkDbEntity(id, label), "part label"))
                label->close();
            else
                delete label;
        }
    }
    out.side = sampleAddBlock(db, "AHU_SIDE", loop({{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}}));
    Lines box = loop({{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}});
    for (const ZkGePoint3d& corner :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 6, 0), ZkGePoint3d(0, 6, 0)})
        box.emplace_back(corner, corner + ZkGeVector3d(0, 0, 4));
    box.emplace_back(ZkGePoint3d(0, 0, 4), ZkGePoint3d(10, 6, 4));
    out.box = sampleAddBlock(db, "AHU_BOX", box);
    return out;
}

// The view definitions, by representation name (a definition for every representation would be
// taken in every view): the top outline in plan, ceiling plan, 1-line, 2-line and schematic,
// the side outline seen from the sides in plan, the box in model; and a connector at each end
// of the long side.
void fill(TevbDbMvPartBaseDef* style, const PartBlocks& blocks) {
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
        rows.push_back({blocks.top, rep, {0, 1}});
    rows.push_back({blocks.side, tevStandardDisplayName(kTevViewKindPlan), {2, 3, 4, 5}});
    rows.push_back({blocks.box, tevStandardDisplayName(kTevViewKindModel), {0, 1, 2, 3, 4, 5}});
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
    for (double x : {0.0, 10.0}) {
        auto* c = new TevbMvPartConnector;
        c->setPosition({x, 3, 2});
        c->setDirection({x > 0 ? 1.0 : -1.0, 0, 0});
        if (!sampleCheck(style->addConnector(c), "part connector")) delete c;
    }
}

template <class Style>
ZkDbObjectId addStyle(ZkDbDatabase* db, const std::string& name, const PartBlocks& blocks) {
    auto* style = new Style;
    fill(style, blocks);
    return sampleAddNamed(db, name, style);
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
    const PartBlocks blocks = addPartBlocks(db);
    out.part =
        addPart<TevbDbMvPart>(db, addStyle<TevbDbMvPartStyle>(db, "AHU", blocks), {0, 0, 0}, 0.0);
    out.device = addPart<TevbDbDevice>(db, addStyle<TevbDbDeviceStyle>(db, "AHU_DEVICE", blocks),
                                       {20, 0, 0}, 2.0);
    out.panel = addPart<TevbDbPanel>(db, addStyle<TevbDbPanelStyle>(db, "AHU_PANEL", blocks),
                                     {40, 0, 0}, 1.0);
    return out;
}
