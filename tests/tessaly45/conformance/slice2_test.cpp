// Slice 2 of 8 of Tessaly45's filing conformance test (classes.h): the classes at places
// 2, 10, 18, ... of the class list, counted from 0.
#include "tessaly45/conformance/classes.h"

namespace conformance_slice2_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyConformanceSlice<2>,
                               ClassListNames);

} // namespace conformance_slice2_test
