/*
 * Takes a dying receiver off the manager's records, so none keeps a dangling pointer.
 */
#include "tevbase/msgobject.h"

#include "tevbase/dbrecord.h"

ZK_RX_DEFINE_MEMBERS(TevMsgObject, ZkRxObject)

TevMsgObject::~TevMsgObject() {
    if (TevDbManager* manager = tevDbManagerIfStarted()) manager->removeReceiverEverywhere(this);
}
