#include "tevbase/classrecord.h"

#include "tevbase/anchor.h"

#include "tevbase/app.h"
#include "tevbase/classification.h"
#include "tevbase/databasedata.h"
#include "tevbase/connectioncomponent.h"
#include "tevbase/layoutcurvenode.h"
#include "tevbase/dbobject.h"
#include "tevbase/dictrecord.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/layoutsettings.h"
#include "tevbase/layerkey.h"
#include "tevbase/layouttool.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevbase/segment2d.h"
#include "tevbase/vars.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<const TevClassRecord*>& allRecords() {
    static std::vector<const TevClassRecord*>* records = new std::vector<const TevClassRecord*>;
    return *records;
}

} // namespace

TevClassRecord::TevClassRecord(const TevClassRecordInfo& info) : info_(info) {
    allRecords().push_back(this);
}

TevClassRecord::~TevClassRecord() {
    auto& records = allRecords();
    records.erase(std::remove(records.begin(), records.end(), this), records.end());
    if (ZkRxClass* cls = info_.desc ? info_.desc() : nullptr) deleteZkRxClass(cls);
    // The class's descriptor cache outlives the record (a module loaded again, or a second
    // table of the same classes, builds new descriptors): it must not keep the deleted one.
    if (info_.forget) info_.forget();
}

ZkRxClass* TevClassRecord::createClass() const {
    return info_.createClass ? info_.createClass(info_.listing) : nullptr;
}

std::vector<const TevClassRecord*> tevClassRecordsOf(void* const* moduleHandle) {
    std::vector<const TevClassRecord*> out;
    for (const TevClassRecord* r : allRecords())
        if (r->info().moduleHandle == moduleHandle) out.push_back(r);
    return out;
}

std::vector<const TevClassRecord*> tevClassRecordsOfInstance(const void* instanceHandle) {
    std::vector<const TevClassRecord*> out;
    if (!instanceHandle) return out;
    for (const TevClassRecord* r : allRecords())
        if (r->info().moduleHandle && *r->info().moduleHandle == instanceHandle) out.push_back(r);
    return out;
}

void tevInitPlatformClasses() {
    TevAppZor::desc();
    TevDatabaseData::desc();
    TevImpObj::desc();
    TevDbObject::desc();
    TevDbEntity::desc();
    TevDbDictRecord::desc();
    TevImpDictRecord::desc();
    TevDbVars::desc();
    TevDbDrawingSetup::desc();
    TevDbLayoutSettings::desc();
    TevDbLayerKeyStyle::desc();
    TevDbClassification::desc();
    TevDbClassificationLink::desc();
    TevProfile::desc();
    TevGeSegment2d::desc();
    TevSegmentProfile::desc();
    TevDbProfileDef::desc();
    TevImpProfileDef::desc();
    TevDbLayoutTool::desc();
    TevImpLayoutTool::desc();
    TevConnectionComponent::desc();
    TevLayoutCurveNode::desc();
    TevAnchorCurvePosition::desc();
    TevImpAnchor::desc();
    TevImpAnchorToRef::desc();
    TevDbAnchor::desc();
    TevDbAnchorToRef::desc();
}

int tevCreateModuleClasses(void* const* moduleHandle) {
    tevInitPlatformClasses();
    // A module's order may list a class before its parent: each pass creates what it can, and
    // the passes go on while one of them creates something.
    std::vector<const TevClassRecord*> pending = tevClassRecordsOf(moduleHandle);
    for (;;) {
        std::vector<const TevClassRecord*> failed;
        for (const TevClassRecord* r : pending)
            if (!r->createClass()) failed.push_back(r);
        if (failed.empty() || failed.size() == pending.size())
            return static_cast<int>(failed.size());
        pending.swap(failed);
    }
}

ZkRxClass* tevCreateClass(ZkRxClass*& cache, const char* name, const char* parentName,
                          TevClassKind kind, ZkRxCreateFn create, const TevClassListing& listing) {
    // The list row must describe this class: the same kind and the same parent.
    if (listing.kind != kind) return nullptr;
    if (listing.parentName && std::strcmp(listing.parentName, parentName) != 0) return nullptr;
    ZkRxDictionary* classes = zkrxClassDictionary();
    ZkRxObject* existing = classes->at(name);
    if (cache && existing == cache) return cache;
    if (existing) {
        // Another descriptor under our name: two modules disagree about a class.
        zkrxAbort("Class mismatch");
        return nullptr;
    }
    switch (kind) {
    case TevClassKind::Persistent:
        cache = newZkRxClass(name, parentName, listing.dwgVersion, listing.maintenanceVersion,
                             listing.proxyFlags, create, listing.dxfName ? listing.dxfName : "",
                             listing.appName ? listing.appName : "");
        break;
    case TevClassKind::Filed:
        cache = newZkRxClass(name, parentName, 0, 0, 45, create, "", "");
        break;
    case TevClassKind::Transient:
        cache = newZkRxClass(name, parentName, 0, 0, 0, nullptr, "", "");
        break;
    }
    // The record that asked for the class deletes it when it goes: no one else may.
    if (cache) cache->setKeptByCreator(true);
    return cache;
}

ZkRxClass* tevLookUpClass(ZkRxClass*& cache, const char* name) {
    if (cache) return cache;
    cache = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
    return cache;
}
