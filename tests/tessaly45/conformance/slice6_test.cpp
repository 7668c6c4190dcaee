// Slice 6 of 8 of Tessaly45's filing conformance test (classes.h): the classes at places
// 6, 14, 22, ... of the class list, counted from 0.
#include "tessaly45/conformance/classes.h"

namespace conformance_slice6_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, TessalyConformanceSlice<6>,
                               ClassListNames);

} // namespace conformance_slice6_test
