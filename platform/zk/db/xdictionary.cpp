/*
 * Registers the extension dictionary class, derived from ZkDbDictionary, with its factory
 * function.
 */
#include "zk/db/xdictionary.h"

namespace {
ZkRxObject* createExtensionDictionaryObject() {
    return new ZkDbExtensionDictionary;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbExtensionDictionary, ZkDbDictionary, createExtensionDictionaryObject)
