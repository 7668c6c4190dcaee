#pragma once

// The filing conformance test over every persistent class in Tessaly45's class list, instantiated
// in slices (slice*.cpp beside this file). A new persistent class is its row in the class list
// (and its header here, when it has a new one).
#include "support/conformance.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wiredisp.h"
#include "tessaly45/schematic/labelcurvedisp.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatpref.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/flex/multisegmentdisp.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/mvpartdisp.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentstyle.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicdisp.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tessaly45/schematic/schematicsymboldisp.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/espacestyle.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacedisp.h"
#include "tevbase/profile.h"
#include "zk/ge/line3d.h"

// The settings object is a variables object without an implementation: its change is one of
// its settings.
template <> struct ConformanceChange<TevbDbVarsTessaly> {
    static void apply(TevbDbVarsTessaly* vars) { EXPECT_EQ(vars->setCollisionColor(3), Zkad::eOk); }
};

// A part definition's change is a record in each of its lists and its part type, so that every
// filer carries the records.
template <> struct ConformanceChange<TevbDbMvPartBaseDef> {
    static void apply(TevbDbMvPartBaseDef* def) {
        auto* view = new TevbMvPartViewDef;
        view->setName("Plan");
        view->setViewDirection(0, true);
        EXPECT_EQ(def->addViewDef(view), Zkad::eOk);
        auto* connector = new TevbMvPartConnector;
        connector->setPosition(ZkGePoint3d(1, 2, 3));
        connector->setUpVector(ZkGeVector3d(0, 0, 1));
        EXPECT_EQ(def->addConnector(connector), Zkad::eOk);
        EXPECT_EQ(def->setPartType(7), Zkad::eOk);
    }
};

// A fitting definition's change is a segment (the frame placed by it) and its anchor point, so
// that every filer carries the segment list.
template <> struct ConformanceChange<TevbDbFittingDef> {
    static void apply(TevbDbFittingDef* def) {
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 0), ZkGePoint3d(1, 6, 0));
        EXPECT_EQ(def->appendSegmentFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_EQ(def->setAnchorPoint(ZkGePoint3d(0.5, 0, 0)), Zkad::eOk);
    }
};

// A fitting style's change is a dimension and a part-style record.
// The anchors' change is their rotation, flip and position, kept by the implementation.
template <> struct ConformanceChange<TevbDbAnchorEntToCurve> {
    static void apply(TevbDbAnchorEntToCurve* anchor) {
        EXPECT_EQ(anchor->setZRotation(0.5), Zkad::eOk);
        EXPECT_EQ(anchor->setFlippedY(true), Zkad::eOk);
        EXPECT_EQ(anchor->getPosition()->setDistance(2.5), Zkad::eOk);
    }
};
template <> struct ConformanceChange<TevbDbAnchorEntToBSMember> {
    static void apply(TevbDbAnchorEntToBSMember* anchor) {
        ConformanceChange<TevbDbAnchorEntToCurve>::apply(anchor);
    }
};
template <> struct ConformanceChange<TevbDbAnchorFittingToCurve> {
    static void apply(TevbDbAnchorFittingToCurve* anchor) {
        EXPECT_EQ(anchor->setXRotation(0.25), Zkad::eOk);
        EXPECT_EQ(anchor->setSideCode(3), Zkad::eOk);
        EXPECT_EQ(anchor->setOffset(0.02), Zkad::eOk);
        auto* profile = new TevProfile;
        profile->makeRectangle(0.4, 0.2);
        EXPECT_EQ(anchor->setProfile(profile), Zkad::eOk);
    }
};

template <> struct ConformanceChange<TevbDbFittingStyle> {
    static void apply(TevbDbFittingStyle* style) {
        EXPECT_EQ(style->setDimension2(4.5), Zkad::eOk);
        EXPECT_EQ(style->setDimensionAt(2.0, 1), Zkad::eOk);
    }
};

// A label curve's change is a node with an offset and a rotation, and its spacing, so that
// every filer carries the node collection.
template <> struct ConformanceChange<TevbDbLabelCurve> {
    static void apply(TevbDbLabelCurve* label) {
        EXPECT_EQ(label->addNode(2.5), Zkad::eOk);
        TevbLayoutCurveNode* node = label->getNodeAt(0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->setDirection(3, ZkGeVector3d(1, 2, 3)), Zkad::eOk);
        EXPECT_EQ(node->setRotation(5, 0.25), Zkad::eOk);
        EXPECT_EQ(label->setSpacing(1.5), Zkad::eOk);
    }
};

template <> struct ConformanceChange<TevbDbLabelCurveStyle> {
    static void apply(TevbDbLabelCurveStyle* style) {
        EXPECT_EQ(style->setText("LABEL"), Zkad::eOk);
        EXPECT_EQ(style->setFlagBit7(1), Zkad::eOk);
        EXPECT_EQ(style->setOffset(0.75), Zkad::eOk);
    }
};

// A run's change is in its implementation: an insulation thickness.
template <> struct ConformanceChange<TevbDbSegment> {
    static void apply(TevbDbSegment* run) {
        EXPECT_EQ(run->setInsulationThickness(2.5), Zkad::eOk);
    }
};

// A fitting's change is in its implementation: an insulation thickness.
template <> struct ConformanceChange<TevbDbFitting> {
    static void apply(TevbDbFitting* fitting) {
        EXPECT_EQ(fitting->setShellThickness(2.5), Zkad::eOk);
    }
};

// The bare part base has no implementation: its change is the entity's own colour.
template <> struct ConformanceChange<TevbDbMvPartBase> {
    static void apply(TevbDbMvPartBase* part) { EXPECT_EQ(part->setColorIndex(3), Zkad::eOk); }
};

// A generic part's change is in the part base: its own scale.
template <> struct ConformanceChange<TevbDbMvPart> {
    static void apply(TevbDbMvPart* part) {
        EXPECT_EQ(part->setScale(ZkGeScale3d(2.0, 2.0, 2.0)), Zkad::eOk);
    }
};

// A part style's change is its kind code.
template <> struct ConformanceChange<TevbDbMvPartStyle> {
    static void apply(TevbDbMvPartStyle* style) { EXPECT_EQ(style->setKind(7), Zkad::eOk); }
};

// A device's and a panel's change is their elevation; their styles' their kind.
template <> struct ConformanceChange<TevbDbDevice> {
    static void apply(TevbDbDevice* part) { EXPECT_EQ(part->setWiringElevation(2.0), Zkad::eOk); }
};
template <> struct ConformanceChange<TevbDbPanel> {
    static void apply(TevbDbPanel* part) { EXPECT_EQ(part->setWiringElevation(2.0), Zkad::eOk); }
};
template <> struct ConformanceChange<TevbDbSchematicSymbol> {
    static void apply(TevbDbSchematicSymbol* symbol) {
        EXPECT_EQ(symbol->setAnnotation("V-1"), Zkad::eOk);
        EXPECT_EQ(symbol->setIsoPlaneFixed(true), Zkad::eOk);
    }
};
template <> struct ConformanceChange<TevbDbSchematicSymbolStyle> {
    static void apply(TevbDbSchematicSymbolStyle* style) { EXPECT_EQ(style->setCode(7), Zkad::eOk); }
};
template <> struct ConformanceChange<TevbDbDeviceStyle> {
    static void apply(TevbDbDeviceStyle* style) {
        EXPECT_EQ(style->setDeviceKind(2000), Zkad::eOk);
    }
};
template <> struct ConformanceChange<TevbDbPanelStyle> {
    static void apply(TevbDbPanelStyle* style) { EXPECT_EQ(style->setKind(3), Zkad::eOk); }
};

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, ...)                     \
    VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)
#include "tessaly45/frame/classes.def"

#define TEV_PERSISTENT_CLASS(CLASS, ...) , CLASS
using TessalyPersistentClasses = WithoutFirstType<::testing::Types<void
#include "tessaly45/frame/classes.def"
                                                                   >>::type;

// Slice k of the classes, of kTessalyConformanceSlices; one file instantiates each.
constexpr size_t kTessalyConformanceSlices = 8;
template <size_t K>
using TessalyConformanceSlice =
    typename ConformanceSlice<TessalyPersistentClasses, K, kTessalyConformanceSlices>::type;
