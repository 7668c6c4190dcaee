// The filing conformance test over every persistent class in Tessaly45's class list. A new
// persistent class is its row in the class list (and its header here, when it has a new one).
#include "support/conformance.h"

#include "tessaly45/base/settings.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/member.h"

// The test program's environment has initialised the module already.
void conformanceModuleReady() {}

// The settings object is a variables object without an implementation: its change is one of
// its settings.
template <> struct ConformanceChange<TevbDbVarsTessaly> {
    static void apply(TevbDbVarsTessaly* vars) { EXPECT_EQ(vars->setCollisionColor(3), Zkad::eOk); }
};

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2)              \
    VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)
#include "tessaly45/frame/classes.def"

#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2) , CLASS
using TessalyPersistentClasses = WithoutFirstType<::testing::Types<void
#include "tessaly45/frame/classes.def"
                                                                   >>::type;

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyPersistentClasses,
                               ClassListNames);
