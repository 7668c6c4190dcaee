/*
 * Keeps a drawing's dependency graph in step with its parametric objects by receiving the change
 * notices of that drawing's record. subscribe registers the receiver by id for the objects already
 * present and by name for a fixed list of classes. onMessage then turns a notice it handles into a
 * call on the graph manager. The flag subscribed_ ties the two ends together: it is set once a
 * record was found, and unsubscribe, which the destructor also runs, does nothing without it.
 */
#include "zelcor45/objects/msgobject.h"

#include "tevbase/dbrecord.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/session.h"
#include "zk/rx/dictionary.h"

const char* const ZelcorMsgObject::kClassNames[] = {
    "TevbDbColConnector",        "TevbDbColPoint2d",
    "TevbDbColLine2d",           "TevbDbColCircArc2d",
    "TevbDbColEllipArc2d",       "TevbDbColWorkPlane",
    "TevbDbColWorkPlaneRef",     "TevbDbColProfile",
    "TevbDbColDimLength",        "TevbDbColDimDistance",
    "TevbDbColDimRadius",        "TevbDbColDimDiameter",
    "TevbDbColDimMajorRadius",   "TevbDbColDimMinorRadius",
    "TevbDbColDimAngle",         "TevbDbColConCoincident",
    "TevbDbColConTangent",       "TevbDbColConParallel",
    "TevbDbColConPerpendicular", "TevbDbColConConcentric",
    "TevbDbColConEqualDistance", "TevbDbColConEqualRadius",
    "TevbDbColConMidpoint",      "TevbDbColConSymmetric",
    "TevbDbColConNormal",        "TevbDbColModAdd",
    "TevbDbColModSubtract",      "TevbDbColModGroup",
    "TevbDbColModTransition",    "TevbDbColModExtrusion",
    "TevbDbColModPath",          "TevbDbColModCutPlane",
    "TevbDbColParameter",        "TevbDbColBlock",
    "TevbDbColLayoutData",
};
// The header declares the array without a bound, so the count is taken here, where the initializer
// is seen. A name added to the list is counted without further change.
const int ZelcorMsgObject::kClassCount =
    static_cast<int>(sizeof kClassNames / sizeof kClassNames[0]);

namespace {

// The dictionary hands out plain ZkRxObject pointers, so the kind is checked before the cast. An
// unknown name or another kind of entry gives null, which both loops skip.
ZkRxClass* classNamed(const char* name) {
    ZkRxObject* entry = zkrxClassDictionary()->at(name);
    return entry && entry->isKindOf(ZkRxClass::desc()) ? static_cast<ZkRxClass*>(entry) : nullptr;
}

} // namespace

ZelcorMsgObject::ZelcorMsgObject(ZelcorSession* session, ZelcorGraphManager* graphManager)
    : session_(session), graphManager_(graphManager) {}

ZelcorMsgObject::~ZelcorMsgObject() {
    unsubscribe();
}

void ZelcorMsgObject::subscribe() {
    TevDbRecord* record = session_ ? tevDbRecordOf(session_->database()) : nullptr;
    if (!record) return;
    std::vector<ZkDbObjectId> ids;
    record->getObjectIds(TevbDbColObject::desc(), ids);
    for (const ZkDbObjectId& id : ids)
        record->subscribeId(this, id);
    for (int i = 0; i < kClassCount; ++i)
        if (ZkRxClass* cls = classNamed(kClassNames[i])) record->subscribe(this, cls);
    subscribed_ = true;
}

bool ZelcorMsgObject::unsubscribe() {
    if (!subscribed_) return false;
    // The drawing may have no record at this point. The class pass is then skipped, while the
    // removal by receiver and the reset of the flag do not depend on it.
    if (TevDbRecord* record = session_ ? tevDbRecordOf(session_->database()) : nullptr) {
        for (int i = 0; i < kClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kClassNames[i])) record->unsubscribe(this, cls);
    }
    // Ids subscribed in other drawings' records (objects that arrived there) go too.
    if (TevDbManager* manager = tevDbManagerIfStarted()) manager->removeReceiverEverywhere(this);
    subscribed_ = false;
    return true;
}

void ZelcorMsgObject::onMessage(ZkDbObject* obj, int code) {
    if (!session_ || !graphManager_) return;
    switch (code) {
    case kTevMsgModified:
        // A change made while a drag defers the solver's moves ends the drag first: the moves
        // reach the drawing before the graph follows the change.
        if (session_->isDeferringUpdates()) session_->applyDeferredUpdates();
        graphManager_->updateObject(obj);
        break;
    case kTevMsgErased:
        graphManager_->eraseDependents(obj);
        break;
    case kTevMsgUnerased:
        graphManager_->updateObject(obj);
        break;
    case kTevMsgAppended:
        if (obj) {
            // The record is that of the object's own database, which need not be the session's.
            if (TevDbRecord* record = tevDbRecordOf(obj->database()))
                record->subscribeId(this, obj->objectId());
        }
        graphManager_->addObject(obj);
        break;
    default:
        break;
    }
}
