// Slice 1 of 8 of Tessaly45's filing conformance test (classes.h): the classes at places
// 1, 9, 17, ... of the class list, counted from 0.
#include "tessaly45/conformance/classes.h"

namespace conformance_slice1_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyConformanceSlice<1>,
                               ClassListNames);

} // namespace conformance_slice1_test
