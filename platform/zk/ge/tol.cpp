#include "zk/ge/tol.h"

// Constant-initialised: no code runs before main to set it up.
ZkGeTol ZkGeContext::gTol;
