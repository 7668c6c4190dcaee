#pragma once

#include "tevscheduledata/value.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class ZkDbDatabase;

// What the queries of one walk of a drawing share from row to row. A getter that reads an object
// other than the one walked (a style, a system definition, the drawing's settings) finds the same
// there for every row of the walk, since a schedule changes nothing in the drawing: the walk
// keeps such answers from their first asking to its end, so that each of those objects is opened
// and read once per walk rather than once per cell. Outside a walk nothing is kept and every
// answer is worked out anew, as the drawing may change between two calls.
class TevScheduleWalkMemo {
public:
    // What an answer is kept under: the kind of answer (the address of a variable, not a constant,
    // of the code asking, so that kinds of different modules never meet), the object it is read
    // from and a code (a catalog field, a property id; 0 when the kind needs none).
    struct Key {
        const void* kind = nullptr;
        const ZkDbDatabase* db = nullptr;
        uint64_t handle = 0;
        int32_t code = 0;
        bool operator==(const Key& other) const {
            return kind == other.kind && db == other.db && handle == other.handle &&
                   code == other.code;
        }
    };

    // The answer of type T kept under key, or null.
    template <class T> const T* find(const Key& key) const {
        auto found = kept_.find(key);
        return found == kept_.end() ? nullptr : static_cast<const T*>(found->second.get());
    }
    // Keeps answer under key and gives it back.
    template <class T> const T& keep(const Key& key, T answer) {
        auto kept = std::make_shared<T>(std::move(answer));
        const T& ref = *kept;
        kept_[key] = std::move(kept);
        return ref;
    }

    // The memo of the walk in progress on this thread; null outside a walk.
    static TevScheduleWalkMemo* current();

private:
    friend class TevScheduleWalkScope;
    struct KeyHash {
        size_t operator()(const Key& key) const {
            size_t h = std::hash<const void*>()(key.kind);
            h = h * 1000003u ^ std::hash<const void*>()(key.db);
            h = h * 1000003u ^ std::hash<uint64_t>()(key.handle);
            return h * 1000003u ^ std::hash<int32_t>()(key.code);
        }
    };
    std::unordered_map<Key, std::shared_ptr<const void>, KeyHash> kept_;
};

// A walk's time: while it lives, TevScheduleWalkMemo::current() is its own memo (the one of an
// enclosing walk comes back when it ends).
class TevScheduleWalkScope {
public:
    TevScheduleWalkScope();
    ~TevScheduleWalkScope();
    TevScheduleWalkScope(const TevScheduleWalkScope&) = delete;
    TevScheduleWalkScope& operator=(const TevScheduleWalkScope&) = delete;

private:
    TevScheduleWalkMemo memo_;
    TevScheduleWalkMemo* outer_ = nullptr;
};

// The answer of type T for (kind, id, code): inside a walk worked out by compute on its first
// asking and kept, outside a walk worked out into scratch each time. compute fills the T it is
// given.
template <class T, class Fn>
const T& tevScheduleShared(const void* kind, const ZkDbObjectId& id, int32_t code, T& scratch,
                           Fn&& compute) {
    TevScheduleWalkMemo* memo = TevScheduleWalkMemo::current();
    if (!memo) {
        compute(scratch);
        return scratch;
    }
    const TevScheduleWalkMemo::Key key{kind, id.database(), id.handle(), code};
    if (const T* kept = memo->find<T>(key)) return *kept;
    T answer{};
    compute(answer);
    return memo->keep(key, std::move(answer));
}

// A getter's answer read from another object: its status and, when it set one, its value.
struct TevScheduleAnswer {
    Zkad::ErrorStatus status = Zkad::eOk;
    bool set = false;
    TevScheduleValue value;
};

// Answers as getter would for (kind, id, code), through tevScheduleShared: getter sets value (or
// leaves it as it was) and answers a status; value then holds what the getter would have left
// in it. getter must read nothing of value and depend on nothing but the objects it reads
// through id (and code).
template <class Fn>
Zkad::ErrorStatus tevScheduleSharedValue(const void* kind, const ZkDbObjectId& id, int32_t code,
                                         TevScheduleValue& value, Fn&& getter) {
    if (!TevScheduleWalkMemo::current()) return getter(value);
    TevScheduleAnswer scratch;
    const TevScheduleAnswer& answer =
        tevScheduleShared(kind, id, code, scratch, [&](TevScheduleAnswer& a) {
            a.status = getter(a.value);
            a.set = a.value.kind() != TevScheduleValue::kEmpty;
        });
    if (answer.set) value = answer.value;
    return answer.status;
}
