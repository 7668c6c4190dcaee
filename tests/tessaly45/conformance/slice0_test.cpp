// Slice 0 of 8 of Tessaly45's filing conformance test (classes.h): the classes at places
// 0, 8, 16, ... of the class list, counted from 0.
#include "tessaly45/conformance/classes.h"

// Declared by the conformance header, so outside this file's namespace. The test program's
// environment has initialised the module already.
void conformanceModuleReady() {}

namespace conformance_slice0_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyConformanceSlice<0>,
                               ClassListNames);

} // namespace conformance_slice0_test
