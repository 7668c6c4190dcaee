// Model dimensions and length dimensions: a parameter drives a length dimension, which drives
// its extrusion's length; model dimensions take angles unconverted; a parameter moves a
// reference work plane, keeping the side of its offset.
#include "structure_support.h"
#include "tevbase/dbrecord.h"
#include "tevbase/msgobject.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/workplaneref.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace objects_modellimits_test {

using namespace structure;

namespace {

struct ModelLimits : ::testing::Test, ExtrudedRectangle {

    ZkDbObjectId addParameter(const std::string& name, int32_t type, const ZkDbObjectId& driven,
                              double value) {
        TevbDictColParameters dict(drawing.get());
        auto* p = new TevbDbColParameter;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, p, id), Zkad::eOk);
        p->setName(name);
        p->setType(type);
        p->setDrivenObjectId(driven);
        p->setValue(value);
        p->close();
        return id;
    }
    ZkDbObjectId addLength(const ZkDbObjectId& of) {
        auto* d = new TevbDbColDimLength;
        d->setExtrusionId(of);
        return drawing.appendToModelSpace(d);
    }
    double lengthOf(const ZkDbObjectId& e) {
        ZkDbObjectPointer<TevbDbColModExtrusion> open(e, ZkDb::kForRead);
        return open->length();
    }
};

} // namespace

TEST_F(ModelLimits, AParameterDrivesALengthDimensionAndItsExtrusion) {
    const ZkDbObjectId dim = addLength(extrusion);
    const ZkDbObjectId p = addParameter("len", 0, dim, 25.0);
    EXPECT_DOUBLE_EQ(lengthOf(extrusion), 25.0);
    EXPECT_NEAR(measure(extrusion).volume, 8.0 * 25.0, 1e-6);
    ZkDbObjectPointer<TevbDbColDimLength> d(dim, ZkDb::kForRead);
    EXPECT_DOUBLE_EQ(d->value(), 25.0);
    EXPECT_EQ(d->parameterId(), p);
    EXPECT_EQ(d->parameterName(), "len");
    std::vector<ZkDbObjectId> deps;
    ASSERT_EQ(d->registerDependencies(deps), Zkad::eOk);
    EXPECT_EQ(deps, (std::vector<ZkDbObjectId>{extrusion, p}));
}

TEST_F(ModelLimits, TheLengthReachesTheExtrusionEvenWhenTheDimensionHoldsIt) {
    const ZkDbObjectId dim = addLength(extrusion);
    ZkDbObjectPointer<TevbDbColDimLength> d(dim, ZkDb::kForWrite);
    ASSERT_EQ(d->setValue(2.5), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> e(extrusion, ZkDb::kForWrite);
        e->setLength(7.0);
    }
    EXPECT_EQ(d->setValue(2.5), Zkad::eOk);
    EXPECT_DOUBLE_EQ(lengthOf(extrusion), 2.5);
    // Zero, and a value that is no usable number, change neither.
    for (double v : {0.0, double(NAN), double(INFINITY), -double(INFINITY), 1e300}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(d->setValue(v), Zkad::eInvalidInput);
        EXPECT_DOUBLE_EQ(d->value(), 2.5);
        EXPECT_DOUBLE_EQ(lengthOf(extrusion), 2.5);
    }
    // An id that is no extrusion: the value is kept, the open's answer returned.
    ASSERT_EQ(d->setExtrusionId(profile), Zkad::eOk);
    EXPECT_EQ(d->setValue(4.0), Zkad::eWrongObjectType);
    EXPECT_DOUBLE_EQ(d->value(), 4.0);
}

TEST_F(ModelLimits, AModelDimensionTakesAnAngleUnconverted) {
    const ZkDbObjectId dim = drawing.appendToModelSpace(new TevbDbColModelDimension);
    const ZkDbObjectId p = addParameter("turn", 101, dim, 45.0);
    ZkDbObjectPointer<TevbDbColModelDimension> d(dim, ZkDb::kForRead);
    EXPECT_DOUBLE_EQ(d->value(), 45.0);
    EXPECT_EQ(d->parameterId(), p);
    EXPECT_EQ(d->parameterType(), 101);
}

// The reference plane keeps the side of its offset; it gets no name from the parameter.
TEST_F(ModelLimits, AParameterMovesAReferencePlaneOnTheSideOfItsOffset) {
    struct Case {
        double offset, value, expected;
    };
    const Case cases[] = {{-10.0, 25.0, -25.0}, {10.0, 25.0, 25.0}, {10.0, -4.0, 4.0}};
    int n = 0;
    for (const Case& c : cases) {
        auto* ref = new TevbDbColWorkPlaneRef;
        ref->setReferenceWorkPlaneId(plane);
        const ZkDbObjectId id = drawing.appendToModelSpace(ref);
        {
            ZkDbObjectPointer<TevbDbColWorkPlaneRef> w(id, ZkDb::kForWrite);
            ASSERT_EQ(w->setOffset(c.offset), Zkad::eOk);
        }
        addParameter("depth" + std::to_string(n++), 0, id, c.value);
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForRead);
        EXPECT_DOUBLE_EQ(r->offset(), c.expected);
        EXPECT_NEAR(r->plane().pointOnPlane().z, c.expected, 1e-9);
        EXPECT_EQ(r->parameterName(), "");
    }
}

TEST_F(ModelLimits, ACopyTakesTheExtrusionAndTheParameter) {
    TevbImpColDimLength a, b;
    a.setExtrusionId(extrusion);
    a.TevbImpColModelDimension::setParameterId(plane);
    ASSERT_EQ(b.copyFrom(&a), Zkad::eOk);
    EXPECT_EQ(b.extrusionId(), extrusion);
    EXPECT_EQ(b.parameterId(), plane);
    TevbImpColModelDimension plain;
    EXPECT_EQ(b.copyFrom(&plain), Zkad::eInvalidInput);
}

// A new extrusion is told at once to whoever listens to the dimension (the dependency graph
// re-links it); the one it holds already changes nothing and tells nobody.
TEST_F(ModelLimits, ANewExtrusionIsToldAsAChange) {
    struct Heard : TevMsgObject {
        std::vector<int> codes;
        void onMessage(ZkDbObject*, int code) override { codes.push_back(code); }
    } heard;
    const ZkDbObjectId dim = addLength(extrusion);
    TevDbRecord* record = tevDbRecordOf(drawing.get());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->subscribeId(&heard, dim), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColDimLength> d(dim, ZkDb::kForWrite);
        EXPECT_EQ(d->setExtrusionId(extrusion), Zkad::eOk);
        EXPECT_TRUE(heard.codes.empty());
        EXPECT_EQ(d->setExtrusionId(plane), Zkad::eOk);
        EXPECT_EQ(heard.codes, std::vector<int>{kTevMsgUnerased});
        EXPECT_EQ(d->extrusionId(), plane);
    }
    record->removeReceiver(&heard);
}

// The graph's walks pass through an extrusion to the length dimension that measures it (kept
// by the dimension filter on any plane) and to its profile (kept on its own plane only), and
// stop at a reference plane placed on it.
TEST_F(ModelLimits, TheGraphsWalksMeetTheStructuresClasses) {
    const ZkDbObjectId dim = addLength(extrusion);
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(plane);
    ref->setModifierId(extrusion);
    const ZkDbObjectId refId = drawing.appendToModelSpace(ref);
    ZelcorGraphManager* graph = data()->graphManager();
    ASSERT_NE(graph, nullptr);
    std::vector<ZkDbObjectId> connected;
    graph->collectConnected(extrusion, connected);
    EXPECT_NE(std::find(connected.begin(), connected.end(), dim), connected.end());
    EXPECT_EQ(std::find(connected.begin(), connected.end(), refId), connected.end());
    std::vector<ZkDbObjectId> dims;
    graph->collectConnectedDimensionsOnPlane(extrusion, plane, dims);
    EXPECT_EQ(dims, std::vector<ZkDbObjectId>{dim});
    std::vector<ZkDbObjectId> profiles, elsewhere;
    graph->collectConnectedProfilesOnPlane(extrusion, plane, profiles);
    EXPECT_EQ(profiles, std::vector<ZkDbObjectId>{profile});
    graph->collectConnectedProfilesOnPlane(extrusion, addPlane(drawing), elsewhere);
    EXPECT_TRUE(elsewhere.empty());
}

} // namespace objects_modellimits_test
