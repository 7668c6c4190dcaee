/*
 * Expands domains.def into a constant table with one row per domain, serves lookups in it, and
 * tests whether an object belongs to a family's classes.
 */
#include "tessaly45/family/familyrecord.h"

#include "tessaly45/definitions/systemdef.h"
#include "zk/rx/object.h"

namespace {

// The TevbDomain enum expands the same domains.def, so row order equals enumerator order and a
// domain's value is its row index.
const TevbDomainRecord kDomains[] = {
#define TEVB_DOMAIN(D, TYPE_WORD, SYSTEM, INSULATED)                                               \
    {                                                                                              \
        TevbDomain::D,                                                                             \
        #D,                                                                                        \
        TYPE_WORD,                                                                                 \
        &TevbDb##SYSTEM::desc,                                                                     \
        &tevbDictionaryDefault<TevbDict##SYSTEM>,                                                  \
        INSULATED},
#include "tessaly45/family/domains.def"
};

} // namespace

const TevbDomainRecord* tevbDomainRecords() {
    return kDomains;
}

size_t tevbDomainCount() {
    return sizeof kDomains / sizeof kDomains[0];
}

const TevbDomainRecord& tevbDomainRecord(TevbDomain domain) {
    return kDomains[static_cast<size_t>(domain)];
}

bool TevbFamilyRecord::owns(const ZkRxObject* obj) const {
    if (!obj) return false;
    // The four descriptor functions are called unchecked and must be set; only a null class they
    // return is skipped. dictClass and compSpecClass are not consulted.
    for (ZkRxClass* (*cls)() : {dbClass, impClass, styleClass, styleImpClass}) {
        const ZkRxClass* c = cls();
        if (c && obj->isKindOf(c)) return true;
    }
    return false;
}
