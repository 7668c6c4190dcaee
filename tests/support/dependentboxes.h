#pragma once

// Dependents as plain host solids, for the tests of the walks that cut the bodies of an object's
// dependents out of its own body: a 3D solid holding a box, and the member kind that answers
// the box of a solid's extents as the body the walk cuts. A solid on layer "SKIP" asks to be
// passed over. Header-only: only the module test programs that link Tessaly45 include it.

#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/memberkind.h"
#include "tevmodeler/body.h"
#include "zk/db/solid3d.h"

#include <gtest/gtest.h>

// A new host solid holding the box between two corners, on a layer.
inline ZkDb3dSolid* boxSolid(const ZkGePoint3d& a, const ZkGePoint3d& b, const char* layer = "0") {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    auto* solid = new ZkDb3dSolid;
    EXPECT_EQ(solid->setBody(body), Zkad::eOk);
    solid->setLayer(layer);
    return solid;
}

// The body a dependent host solid gives the walk: the box of its extents. The walk asks while it
// visits dependents.
inline Zkad::ErrorStatus solidBoxBuilder(const ZkDbObject* dependent, const ZkDbObject*,
                                         Facetmodeler::Body& body) {
    EXPECT_TRUE(tevbServiceState() && tevbServiceState()->visitingDependents);
    const auto* solid = ZkDb3dSolid::cast(dependent);
    if (!solid || solid->layer() == "SKIP") return Zkad::eNotApplicable;
    ZkDbExtents e;
    if (solid->getGeomExtents(e) != Zkad::eOk) return Zkad::eNotApplicable;
    body = Facetmodeler::Body::box(e.minPoint, e.maxPoint - e.minPoint);
    return Zkad::eOk;
}

// The host solids' member kind: their dependent bodies are solidBoxBuilder's.
class SolidBoxKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body, bool) const override {
        return solidBoxBuilder(dependent, object, body);
    }
};

// Host solids answer as SolidBoxKind while the scope lasts.
class SolidBoxKindScope {
public:
    SolidBoxKindScope() { tevbRegisterMemberKind(ZkDb3dSolid::desc(), &kind_); }
    ~SolidBoxKindScope() { tevbUnregisterMemberKind(ZkDb3dSolid::desc(), &kind_); }
    SolidBoxKindScope(const SolidBoxKindScope&) = delete;
    SolidBoxKindScope& operator=(const SolidBoxKindScope&) = delete;

private:
    SolidBoxKind kind_;
};
