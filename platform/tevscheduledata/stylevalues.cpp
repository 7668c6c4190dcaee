/*
 * Answers four texts about a style, each from an open object or from an id. The by-id forms share
 * byId, which checks the id, opens the style for read and hands it to the matching by-object form,
 * so each answer is worked out in one place. A key that cannot be found is an empty text with eOk,
 * not an error.
 */
#include "tevscheduledata/stylevalues.h"

#include "zk/db/dictionary.h"
#include "zk/db/object.h"

#include <cstdio>

namespace {

// The key of the object with this id in the dictionary ownerId; empty when that is no
// dictionary or holds no key for it.
std::string keyInOwner(const ZkDbObjectId& id, const ZkDbObjectId& ownerId) {
    std::string name;
    if (ownerId.isNull()) return name;
    ZkDbObjectPointer<ZkDbDictionary> owner(ownerId, ZkDb::kForRead);
    if (owner) owner->nameAt(id, name);
    return name;
}

using ByObject = Zkad::ErrorStatus (*)(const ZkDbObject*, TevScheduleValue&);

// fn runs while style is in scope, so the object stays open until the answer is written. The type
// ByObject also picks the by-object overload when a caller passes &tevScheduleStyleName or its
// like.
Zkad::ErrorStatus byId(const ZkDbObjectId& styleId, TevScheduleValue& value, ByObject fn) {
    if (styleId.isNull()) return Zkad::eNullObjectId;
    ZkDbObjectPointer<ZkDbObject> style(styleId, ZkDb::kForRead);
    if (!style) return style.openStatus();
    return fn(style.object(), value);
}

} // namespace

Zkad::ErrorStatus tevScheduleStyleName(const ZkDbObject* style, TevScheduleValue& value) {
    if (!style) return Zkad::eNullObjectPointer;
    value.setText(keyInOwner(style->objectId(), style->ownerId()));
    return Zkad::eOk;
}

Zkad::ErrorStatus tevScheduleStyleValueA(const ZkDbObject* style, TevScheduleValue& value) {
    if (!style) return Zkad::eNullObjectPointer;
    value.setText(style->isA()->name());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevScheduleStyleValueB(const ZkDbObject* style, TevScheduleValue& value) {
    if (!style) return Zkad::eNullObjectPointer;
    char buffer[32];
    // A handle of 0x2AF gives "2AF": capitals, no prefix, no leading zeros. Sixteen digits and the
    // terminator fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%llX",
                  static_cast<unsigned long long>(style->objectId().handle()));
    value.setText(buffer);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevScheduleStyleValueC(const ZkDbObject* style, TevScheduleValue& value) {
    if (!style) return Zkad::eNullObjectPointer;
    std::string collection;
    if (!style->ownerId().isNull()) {
        // The owner is opened to learn its own owner, where its key is then looked up: a style in
        // a dictionary kept as "B" gives "B".
        ZkDbObjectPointer<ZkDbObject> owner(style->ownerId(), ZkDb::kForRead);
        if (owner) collection = keyInOwner(owner->objectId(), owner->ownerId());
    }
    value.setText(collection);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevScheduleStyleName(const ZkDbObjectId& styleId, TevScheduleValue& value) {
    return byId(styleId, value, &tevScheduleStyleName);
}
Zkad::ErrorStatus tevScheduleStyleValueA(const ZkDbObjectId& styleId, TevScheduleValue& value) {
    return byId(styleId, value, &tevScheduleStyleValueA);
}
Zkad::ErrorStatus tevScheduleStyleValueB(const ZkDbObjectId& styleId, TevScheduleValue& value) {
    return byId(styleId, value, &tevScheduleStyleValueB);
}
Zkad::ErrorStatus tevScheduleStyleValueC(const ZkDbObjectId& styleId, TevScheduleValue& value) {
    return byId(styleId, value, &tevScheduleStyleValueC);
}
