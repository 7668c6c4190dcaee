/*
 * Registers the class with the runtime and defines its destructor.
 */
#include "tevbase/graphicsstorage.h"

ZK_RX_DEFINE_MEMBERS(TevGraphicsStorage, TevImpObj)

TevGraphicsStorage::~TevGraphicsStorage() = default;
