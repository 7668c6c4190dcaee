#pragma once

#include "zk/rx/object.h"

// A component description: the schedules ask it which class of object a family's component
// is, so that a schedule of that component lists the objects of the class (and of the classes
// derived from it). A family declares one per object class through `TevCompSpecOf`.
class TevCompSpec : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevCompSpec);

public:
    // The class of the objects the description stands for; null when that class is not
    // registered (yet).
    virtual ZkRxClass* componentClass() const = 0;
    // Whether obj is one of those objects: of the class or of a class derived from it.
    bool describes(const ZkRxObject* obj) const;
};

// The description of the objects of class T (T::desc() names the class).
template <class T> class TevCompSpecOf : public TevCompSpec {
public:
    ZkRxClass* componentClass() const override { return T::desc(); }
};
