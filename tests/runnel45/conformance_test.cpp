// The filing conformance test over every persistent class in Runnel45's class list. A new
// persistent class is its row in the class list (and its header here, when it has a new one).
#include "support/conformance.h"

#include "frame/loaded_module.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/display/fittingdisp.h"
#include "runnel45/display/pipedisp.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/definitions/risedropstyle.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/frame/vars.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/tables/fixtureunittable.h"
#include "runnel45/tables/sanitarytable.h"
#include "runnel45/tables/supplytable.h"

void conformanceModuleReady() {
    runnelLoadedApp();
}

// The variables object has no implementation: its change is a flag.
template <> struct ConformanceChange<TevbDbVarsRunnel> {
    static void apply(TevbDbVarsRunnel* vars) { vars->setFlag1(true); }
};

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)
#include "runnel45/frame/classes.def"

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS) , CLASS
using RunnelPersistentClasses = WithoutFirstType<::testing::Types<void
#include "runnel45/frame/classes.def"
                                                                  >>::type;

INSTANTIATE_TYPED_TEST_SUITE_P(Runnel45, PersistentClassConformance, RunnelPersistentClasses,
                               ClassListNames);
