#pragma once

#include "zk/db/object.h"
#include "zk/rx/object.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// What the library's collections gather for a schedule's components: the objects and the
// style ids handed to it (a null style id is kept as handed), and the purpose word of every call
// in call order. The library groups schedule rows by these; a description passes the two
// collection arguments through unchanged.
struct TevComponentIds {
    std::vector<ZkDbObjectId> objects;
    std::vector<ZkDbObjectId> styles;
    std::vector<int32_t> purposes;
};

// A component description: the schedules ask it which class of object a family's component
// is, which style class belongs to it, and which ids make up one component (the object and its
// style), so that a schedule can group and count objects by style. A family declares one per
// object class through `TevCompSpecOf`.
class TevCompSpec : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevCompSpec);

public:
    // The class of the objects the description stands for; null when that class is not
    // registered (yet).
    virtual ZkRxClass* getObjectClass() const = 0;
    // Appends the class of the objects' styles; the base has none.
    virtual void appendStyleClass(std::vector<ZkRxClass*>& classes) const;
    // The library's collection of an object: records the object's id. Descriptions add the
    // object's style id through collectStyleIds.
    virtual void collectComponentIds(const ZkDbObject* obj, TevComponentIds& ids,
                                     int32_t purpose) const;
    // Whether obj is one of those objects: of the class or of a class derived from it.
    bool describes(const ZkRxObject* obj) const;

    // The library's collection of a style id (null ids included).
    static void collectStyleIds(const ZkDbObjectId& styleId, TevComponentIds& ids, int32_t purpose);
};

// The description of the objects of class T (T::desc() names the class), whose styles are of
// class S and whose style id StyleIdOf::styleIdOf(const ZkDbObject*) reads (the object is of
// class T). Without S and StyleIdOf the description names no style class and collects the
// object alone.
template <class T, class S = void, class StyleIdOf = void>
class TevCompSpecOf : public TevCompSpec {
public:
    ZkRxClass* getObjectClass() const override { return T::desc(); }
    void appendStyleClass(std::vector<ZkRxClass*>& classes) const override {
        if constexpr (!std::is_void_v<S>) classes.push_back(S::desc());
    }
    void collectComponentIds(const ZkDbObject* obj, TevComponentIds& ids,
                             int32_t purpose) const override {
        TevCompSpec::collectComponentIds(obj, ids, purpose);
        if constexpr (!std::is_void_v<StyleIdOf>) {
            ZkRxClass* cls = T::desc();
            if (obj && cls && obj->isKindOf(cls))
                collectStyleIds(StyleIdOf::styleIdOf(obj), ids, purpose);
        }
    }
};
