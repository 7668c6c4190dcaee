#pragma once

#include "zk/rx/object.h"

class ZkDbObject;

// Notice codes the base library passes to a message object about an object of a subscribed
// class.
enum TevMsgCode : int {
    kTevMsgModified = 1, // the object changed (sent when its write open closes)
    kTevMsgErased = 2,   // the object was erased
    kTevMsgUnerased = 3, // the object came back, or told its dependants of a change
                         // (tevNotifyChanged, sent while it is open for write)
    kTevMsgAppended = 5, // the object was added (sent when its first open closes)
};

// A receiver of the base library's object notices. It subscribes by class at a drawing's
// database record (`TevDbRecord::subscribe`) and then hears, through `onMessage`, about every
// object of those classes (derived classes included); it may subscribe to single objects by
// id too (`TevDbRecord::subscribeId`). A receiver that is destroyed leaves
// every record it was known to.
class TevMsgObject : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevMsgObject);

public:
    TevMsgObject() = default;
    ~TevMsgObject() override;
    TevMsgObject(const TevMsgObject&) = delete;
    TevMsgObject& operator=(const TevMsgObject&) = delete;

    // The object is open (for read, write or notify) while the notice runs. Does nothing here.
    virtual void onMessage(ZkDbObject* /*obj*/, int /*code*/) {}
};
