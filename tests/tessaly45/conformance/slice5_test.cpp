// Slice 5 of 8 of Tessaly45's filing conformance test (classes.h): the classes at places
// 5, 13, 21, ... of the class list, counted from 0.
#include "tessaly45/conformance/classes.h"

namespace conformance_slice5_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyConformanceSlice<5>,
                               ClassListNames);

} // namespace conformance_slice5_test
