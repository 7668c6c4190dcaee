#pragma once

// The filing conformance test over every persistent class in Zelcor45's class list, instantiated
// in slices (slice*.cpp beside this file). A new persistent class is its row in the class list
// (and its header here, when it has a new one).
#include "support/conformance.h"

#include "../frame/loaded_module.h"
#include "zelcor45/display/disprep.h"
#include "zelcor45/frame/vars.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/objects/workplaneref.h"

// The variables object has no implementation: its change is a dependency added.
template <> struct ConformanceChange<TevbDbVarsZelcor> {
    static void apply(TevbDbVarsZelcor* vars) {
        ZkDbDatabase* db = vars->database();
        EXPECT_EQ(vars->addDependency(db->modelSpaceId(), db->paperSpaceId()), Zkad::eOk);
    }
};

// A parametric object's change: the parameter name it carries.
template <> struct ConformanceChange<TevbDbColObject> {
    static void apply(TevbDbColObject* obj) {
        EXPECT_EQ(obj->setParameterName("Width"), Zkad::eOk);
    }
};

// Every other parametric class changes the same way.
#define PARAMETRIC_CHANGE(CLASS)                                                                   \
    template <> struct ConformanceChange<CLASS> : ConformanceChange<TevbDbColObject> {             \
        static void apply(CLASS* obj) { ConformanceChange<TevbDbColObject>::apply(obj); }          \
    };
PARAMETRIC_CHANGE(TevbDbColGeometry)
PARAMETRIC_CHANGE(TevbDbColPoint2d)
PARAMETRIC_CHANGE(TevbDbColLine2d)
PARAMETRIC_CHANGE(TevbDbColCircArc2d)
PARAMETRIC_CHANGE(TevbDbColEllipArc2d)
PARAMETRIC_CHANGE(TevbDbColWorkPlane)
PARAMETRIC_CHANGE(TevbDbColWorkPlaneLimit)
PARAMETRIC_CHANGE(TevbDbColConstraint)
PARAMETRIC_CHANGE(TevbDbColConCoincident)
PARAMETRIC_CHANGE(TevbDbColConConcentric)
PARAMETRIC_CHANGE(TevbDbColConEqualRadius)
PARAMETRIC_CHANGE(TevbDbColConNormal)
PARAMETRIC_CHANGE(TevbDbColConParallel)
PARAMETRIC_CHANGE(TevbDbColConPerpendicular)
PARAMETRIC_CHANGE(TevbDbColDimension)
PARAMETRIC_CHANGE(TevbDbColDimDistance)
PARAMETRIC_CHANGE(TevbDbColDimAngle)
PARAMETRIC_CHANGE(TevbDbColDimRadius)
PARAMETRIC_CHANGE(TevbDbColDimDiameter)
PARAMETRIC_CHANGE(TevbDbColDimMajorRadius)
PARAMETRIC_CHANGE(TevbDbColDimMinorRadius)
PARAMETRIC_CHANGE(TevbDbColProfile)
PARAMETRIC_CHANGE(TevbDbColModifier)
PARAMETRIC_CHANGE(TevbDbColModExtrusion)
PARAMETRIC_CHANGE(TevbDbColConMidpoint)
PARAMETRIC_CHANGE(TevbDbColConEqualDistance)
PARAMETRIC_CHANGE(TevbDbColConSymmetric)
PARAMETRIC_CHANGE(TevbDbColConTangent)
PARAMETRIC_CHANGE(TevbDbColModelLimit)
PARAMETRIC_CHANGE(TevbDbColModelDimension)
PARAMETRIC_CHANGE(TevbDbColDimLength)
PARAMETRIC_CHANGE(TevbDbColModAdd)
PARAMETRIC_CHANGE(TevbDbColModSubtract)
PARAMETRIC_CHANGE(TevbDbColModGroup)
PARAMETRIC_CHANGE(TevbDbColModPath)
PARAMETRIC_CHANGE(TevbDbColModTransition)
PARAMETRIC_CHANGE(TevbDbColModCutPlane)
PARAMETRIC_CHANGE(TevbDbColWorkPlaneRef)
PARAMETRIC_CHANGE(TevbDbColLayoutData)
PARAMETRIC_CHANGE(TevbDbColBlock)
PARAMETRIC_CHANGE(TevbDbColConnector)
#undef PARAMETRIC_CHANGE

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)
#include "zelcor45/frame/classes.def"

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS) , CLASS
using ZelcorPersistentClasses = WithoutFirstType<::testing::Types<void
#include "zelcor45/frame/classes.def"
                                                                  >>::type;

// Slice k of the classes, of kZelcorConformanceSlices; one file instantiates each.
constexpr size_t kZelcorConformanceSlices = 3;
template <size_t K>
using ZelcorConformanceSlice =
    typename ConformanceSlice<ZelcorPersistentClasses, K, kZelcorConformanceSlices>::type;
