// Slice 0 of 3 of Zelcor45's filing conformance test (classes.h): the classes at places
// 0, 3, 6, ... of the class list, counted from 0.
#include "zelcor45/conformance/classes.h"

// Declared by the conformance header, outside this file's namespace.
void conformanceModuleReady() {
    zelcorLoadedApp();
}

namespace conformance_slice0_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Zelcor45, PersistentClassConformance, ZelcorConformanceSlice<0>,
                               ClassListNames);

} // namespace conformance_slice0_test
