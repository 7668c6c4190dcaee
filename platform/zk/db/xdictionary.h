#pragma once

#include "zk/db/dictionary.h"

// The extension dictionary of an object: a dictionary the object owns, where applications keep
// data of their own about it (the draw order of a block, for one). Its class says what it is and
// its owner whose it is, so the object it extends files nothing for it: the drawing links the
// two whenever such a dictionary is added or read (ZkDbObject::extensionDictionary). It files
// as any dictionary does. It is erased and un-erased with its object, and cloned with it.
class ZkDbExtensionDictionary : public ZkDbDictionary {
    ZK_RX_DECLARE_MEMBERS(ZkDbExtensionDictionary);
};
