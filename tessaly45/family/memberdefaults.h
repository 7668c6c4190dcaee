#pragma once

#include "zk/db/objectid.h"

class ZkDbDatabase;

// The family's part of a member's object defaults: a member without a style takes defaultStyle's
// answer for db, one without a system definition defaultSystem's (when one is given); a null
// answer (a drawing without the dictionary or its default, or no drawing) sets nothing. Member
// is a member implementation (getStyleId, setStyleId, getSystemId, setSystemId).
template <class Member>
void tevbTakeDefaultStyleAndSystem(Member& member, ZkDbDatabase* db,
                                   ZkDbObjectId (*defaultStyle)(ZkDbDatabase*),
                                   ZkDbObjectId (*defaultSystem)(ZkDbDatabase*) = nullptr) {
    if (member.getStyleId().isNull()) {
        const ZkDbObjectId id = defaultStyle(db);
        if (!id.isNull()) member.setStyleId(id);
    }
    if (defaultSystem && member.getSystemId().isNull()) {
        const ZkDbObjectId id = defaultSystem(db);
        if (!id.isNull()) member.setSystemId(id);
    }
}
