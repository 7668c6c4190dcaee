#pragma once

#include "tevbase/msgobject.h"

class ZelcorGraphManager;
class ZelcorSession;

// Follows one drawing for its dependency graph: it hears the base library's notices about the
// drawing's parametric objects and parameters and keeps the graph in step.
class ZelcorMsgObject : public TevMsgObject {
public:
    ZelcorMsgObject(ZelcorSession* session, ZelcorGraphManager* graphManager);
    // Unsubscribes first.
    ~ZelcorMsgObject() override;

    // Subscribes to every parametric object of the session's drawing by id, then to the
    // family's classes that the module has (by name; a class not yet part of it is passed by).
    // Nothing without the drawing's record.
    void subscribe();
    // When subscribed: leaves the classes and every other subscription. Answers whether it was
    // subscribed.
    bool unsubscribe();
    bool isSubscribed() const { return subscribed_; }

    // 1: the session first applies its deferred updates when it defers them; then the graph
    // re-links the object and propagates. 2: its dependants are erased. 3: re-linked and
    // propagated. 5: subscribed to by id and added to the graph. Other codes: nothing.
    void onMessage(ZkDbObject* obj, int code) override;

    // The classes subscribed to, in this order.
    static const char* const kClassNames[];
    static const int kClassCount;

private:
    ZelcorSession* session_;
    ZelcorGraphManager* graphManager_;
    bool subscribed_ = false;
};
