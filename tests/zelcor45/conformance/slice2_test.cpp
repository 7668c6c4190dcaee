// Slice 2 of 3 of Zelcor45's filing conformance test (classes.h): the classes at places
// 2, 5, 8, ... of the class list, counted from 0.
#include "zelcor45/conformance/classes.h"

namespace conformance_slice2_test {

INSTANTIATE_TYPED_TEST_SUITE_P(Zelcor45, PersistentClassConformance, ZelcorConformanceSlice<2>,
                               ClassListNames);

} // namespace conformance_slice2_test
