/*
 * Files classification records by kind and name in a drawing's dictionaries, and ties an object to
 * one through a link record in its extension dictionary. The manager's findClassification makes
 * whatever is missing on the way, while lookUpClassification only reads. Setting a classification
 * checks the record first, then repoints or replaces the link; getting one follows the link and
 * checks the record again. Both record classes file their base class's data first, then a version,
 * and the link then adds its id, so readers and writers must keep the same order.
 */
#include "tevbase/impobj.h"
#include "tevbase/classification.h"

#include "tevbase/layouttool.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbClassification, TevDbDictRecord, &TevDbClassification::create)
ZK_RX_DEFINE_MEMBERS(TevDbClassificationLink, ZkDbObject, &TevDbClassificationLink::create)

namespace {

// Both keys are stored in drawings: changing one would hide everything already filed under it.
const char* const kClassificationsKey = "TEV_CLASSIFICATIONS";
const char* const kLinkKey = "TEV_CLASSIFICATION";
// Written by both classes and the highest version both accept, in DWG and DXF alike, so raising it
// affects all four formats at once.
constexpr int16_t kVersion = 1;

// Versions outside 1 to kVersion answer eMakeMeProxy, so 0 and 2 are both refused, and the caller
// returns before it reads fields whose layout it does not know.
Zkad::ErrorStatus readVersion(ZkDbDwgFiler* filer) {
    int16_t version = 0;
    Zkad::ErrorStatus es = filer->readInt16(&version);
    if (es != Zkad::eOk) return es;
    return version > kVersion || version < 1 ? Zkad::eMakeMeProxy : Zkad::eOk;
}

// The DXF items of one of the two classes: the subclass marker, the version and, for the
// link, the classification. Items of another group end the class's part.
template <class OnId>
Zkad::ErrorStatus readDxf(ZkDbDxfFiler* filer, const char* className, OnId onId) {
    if (!filer->atSubclassData(className)) return Zkad::eBadDxfSequence;
    bool sawVersion = false;
    Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 70:
            if (item.integer > kVersion || item.integer < 1) return Zkad::eMakeMeProxy;
            sawVersion = true;
            return Zkad::eOk;
        case 340:
            // The handler decides what a 340 means: the link's keeps the id, while the
            // classification's answers eEndOfObject, the same as for a group it does not know.
            return onId(item.id);
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    // The version item is required, but a 340 is not: a link without one reads successfully and
    // names a null classification.
    return sawVersion ? Zkad::eOk : Zkad::eBadDxfSequence;
}

// The dictionary under key in the dictionary parent, made when missing; 46 when the key holds
// something else.
Zkad::ErrorStatus subDictionary(const ZkDbObjectId& parent, const std::string& key,
                                ZkDbObjectId& id) {
    id = ZkDbObjectId();
    {
        // Looks under a read open first. The scope ends that open before the parent is opened for
        // write below, and a parent that already has the key is not opened for write at all.
        ZkDbObjectPointer<ZkDbDictionary> d(parent, ZkDb::kForRead);
        if (!d) return d.openStatus();
        if (d->getAt(key, id) == Zkad::eOk) {
            ZkDbObjectPointer<ZkDbDictionary> sub(id, ZkDb::kForRead);
            // The entry does not open as a dictionary: the id is cleared so that the caller cannot
            // use it, and the open's status gives the reason.
            if (!sub) id = ZkDbObjectId();
            return sub.openStatus();
        }
    }
    ZkDbObjectPointer<ZkDbDictionary> d(parent, ZkDb::kForWrite);
    if (!d) return d.openStatus();
    auto* dict = new ZkDbDictionary;
    Zkad::ErrorStatus es = d->setAt(key, dict, id);
    if (es != Zkad::eOk) {
        // An entry that was refused leaves the new dictionary in our hands to delete; one that was
        // accepted is only closed.
        delete dict;
        id = ZkDbObjectId();
        return es;
    }
    return dict->close();
}

// The link record an object keeps; null when there is none.
ZkDbObjectId linkOf(const ZkDbObjectId& obj) {
    // Goes by handle through the database, so the object itself need not be open. The id must
    // belong to a database, which tevGetClassification checks before it calls this.
    const ZkDbObjectId xdict = obj.database()->extensionDictionaryOf(obj.handle());
    if (xdict.isNull() || xdict.isErased()) return {};
    ZkDbObjectPointer<ZkDbDictionary> x(xdict, ZkDb::kForRead);
    ZkDbObjectId id;
    if (!x || x->getAt(kLinkKey, id) != Zkad::eOk) return {};
    return id;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The records

Zkad::ErrorStatus TevDbClassification::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    es = readVersion(filer);
    return es != Zkad::eOk ? es : filer->filerStatus();
}

Zkad::ErrorStatus TevDbClassification::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt16(kVersion);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevDbClassification::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = TevDbDictRecord::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    return readDxf(filer, "TevDbClassification",
                   [](const ZkDbObjectId&) { return Zkad::eEndOfObject; });
}

Zkad::ErrorStatus TevDbClassification::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDictRecord::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "TevDbClassification");
    filer->writeInt16(70, kVersion);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevDbClassificationLink::setClassificationId(const ZkDbObjectId& id) {
    // Both checks come before recordModified, so a refused id or an object not open for write
    // leaves the link unchanged and unmarked.
    if (Zkad::ErrorStatus es = tevCheckIdOfDrawing(database(), id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    classification_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbClassificationLink::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    es = readVersion(filer);
    if (es != Zkad::eOk) return es;
    // Read into a local, so that a failed pointer read leaves the earlier classification in place.
    ZkDbObjectId id;
    es = filer->readHardPointerId(&id);
    if (es != Zkad::eOk) return es;
    classification_ = id;
    return filer->filerStatus();
}

Zkad::ErrorStatus TevDbClassificationLink::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt16(kVersion);
    filer->writeHardPointerId(classification_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevDbClassificationLink::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    // Filled by the handler and assigned only when the whole part has been read, so a missing or
    // refused version does not change the member.
    ZkDbObjectId id;
    es = readDxf(filer, "TevDbClassificationLink", [&](const ZkDbObjectId& read) {
        id = read;
        return Zkad::eOk;
    });
    if (es != Zkad::eOk) return es;
    classification_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbClassificationLink::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "TevDbClassificationLink");
    filer->writeInt16(70, kVersion);
    filer->writeObjectId(340, classification_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Storing and reading an object's classification

Zkad::ErrorStatus tevSetClassification(ZkDbObject* obj, const ZkDbObjectId& classification) {
    // All the checks down to the opening of the record come before the first change, so a refused
    // call does not leave the object with a new extension dictionary.
    if (!obj) return Zkad::eNullObjectPointer;
    ZkDbDatabase* db = obj->database();
    if (!db) return Zkad::eNoDatabase;
    if (!obj->isWriteEnabled()) return Zkad::eWasNotOpen;
    if (classification.isNull()) return Zkad::eNullObjectId;
    if (classification.database() != db) return Zkad::eInvalidInput;
    {
        // Opened only to prove that the id leads to a classification record; the scope closes it
        // again before the dictionaries are touched.
        ZkDbObjectPointer<TevDbClassification> record(classification, ZkDb::kForRead);
        if (!record) return record.openStatus();
    }
    Zkad::ErrorStatus es = obj->createExtensionDictionary();
    if (es != Zkad::eOk) return es;
    ZkDbObjectPointer<ZkDbDictionary> x(obj->extensionDictionary(), ZkDb::kForWrite);
    if (!x) return x.openStatus();
    // Marked explicitly, because the change itself lands in the extension dictionary and the link,
    // not in the object's own fields.
    obj->recordModified();
    ZkDbObjectId linkId;
    if (x->getAt(kLinkKey, linkId) == Zkad::eOk) {
        ZkDbObjectPointer<TevDbClassificationLink> link(linkId, ZkDb::kForWrite);
        // An existing link is repointed in place, so the dictionary entry and the link's id stay
        // the same.
        if (link) return link->setClassificationId(classification);
        // Something else under the key (or a link that does not open): replaced.
        x->remove(kLinkKey);
        // Opened as a plain ZkDbObject, since opening it as a link has just failed. An object that
        // does not open even so is left unerased, but its key is free for the new link.
        ZkDbObjectPointer<ZkDbObject> gone(linkId, ZkDb::kForWrite);
        if (gone) gone->erase();
    }
    auto* link = new TevDbClassificationLink;
    link->setClassificationId(classification);
    es = x->setAt(kLinkKey, link, linkId);
    if (es != Zkad::eOk) {
        delete link;
        return es;
    }
    return link->close();
}

Zkad::ErrorStatus tevGetClassification(const ZkDbObjectId& obj, ZkDbObjectId& classification) {
    // Cleared first, so that every failing return leaves the caller with a null id.
    classification = ZkDbObjectId();
    if (obj.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* db = obj.database();
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectId id;
    {
        // A missing link and an entry of another class both show up as a failed open, hence the
        // single answer. The id is copied out so that the link is closed before the record is
        // opened.
        ZkDbObjectPointer<TevDbClassificationLink> link(linkOf(obj), ZkDb::kForRead);
        if (!link) return Zkad::eKeyNotFound;
        id = link->classificationId();
    }
    // What a drawing read from a file names is checked before it is handed out.
    if (id.isNull() || id.database() != db) return Zkad::eKeyNotFound;
    // The id may lead to something that is not a classification record or does not open. That
    // counts as having no classification, whereas tevSetClassification passes on the status of the
    // open.
    ZkDbObjectPointer<TevDbClassification> record(id, ZkDb::kForRead);
    if (!record) return Zkad::eKeyNotFound;
    classification = id;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The managers' lookup

Zkad::ErrorStatus TevClassificationManager::findClassification(ZkDbDatabase* db,
                                                               const std::string& name,
                                                               ZkDbObjectId& id) const {
    id = ZkDbObjectId();
    if (!db) return Zkad::eNoDatabase;
    if (name.empty() || text_.empty()) return Zkad::eInvalidInput;
    ZkDbObjectId all, kind;
    // Two levels are found or made in turn: for the kind "Pipe Type", the named-object dictionary
    // leads to TEV_CLASSIFICATIONS and that to "Pipe Type", which holds the records by name. The
    // second step runs only if the first succeeded. Dictionaries made here remain even when adding
    // the record fails later.
    Zkad::ErrorStatus es = subDictionary(db->namedObjectsDictionaryId(), kClassificationsKey, all);
    if (es == Zkad::eOk) es = subDictionary(all, text_, kind);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId found;
    {
        ZkDbObjectPointer<ZkDbDictionary> d(kind, ZkDb::kForRead);
        if (!d) return d.openStatus();
        if (d->getAt(name, found) == Zkad::eOk) {
            ZkDbObjectPointer<TevDbClassification> record(found, ZkDb::kForRead);
            // A name taken by an object of another class is an error and stays untouched, unlike a
            // wrong entry under the link key, which tevSetClassification replaces.
            if (!record) return record.openStatus();
            id = found;
            return Zkad::eOk;
        }
    }
    // Opened for write only once the name is known to be missing; the read open above has ended
    // with its scope.
    ZkDbObjectPointer<ZkDbDictionary> d(kind, ZkDb::kForWrite);
    if (!d) return d.openStatus();
    auto* record = new TevDbClassification;
    es = d->setAt(name, record, found);
    if (es != Zkad::eOk) {
        delete record;
        return es;
    }
    id = found;
    return record->close();
}

Zkad::ErrorStatus TevClassificationManager::lookUpClassification(ZkDbDatabase* db,
                                                                 const std::string& name,
                                                                 ZkDbObjectId& id) const {
    id = ZkDbObjectId();
    if (!db) return Zkad::eNoDatabase;
    if (name.empty() || text_.empty()) return Zkad::eInvalidInput;
    ZkDbObjectId found = db->namedObjectsDictionaryId();
    // Each turn opens the dictionary the last one found and overwrites found with the entry under
    // the next key, so after three turns it is the record's id. A missing step answers eOk with a
    // null id: callers must test the id as well as the status.
    for (const std::string& key : {std::string(kClassificationsKey), text_, name}) {
        ZkDbObjectPointer<ZkDbDictionary> d(found, ZkDb::kForRead);
        // A key holding something other than a dictionary holds no classifications.
        if (!d || d->getAt(key, found) != Zkad::eOk) return Zkad::eOk;
    }
    ZkDbObjectPointer<TevDbClassification> record(found, ZkDb::kForRead);
    // Once the name exists, an entry that does not open as a classification record is an error,
    // not a plain absence.
    if (!record) return record.openStatus();
    id = found;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevClassificationManager::getClassificationId(ZkDbDatabase*, ZkDbObjectId& id,
                                                                uint32_t) const {
    // Neither the drawing nor the last argument is looked at: the answer is eInvalidInput with a
    // null id for every call.
    id = ZkDbObjectId();
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevScheduleClassificationOf(const ZkDbObject* obj, ZkDbObjectId& classification) {
    classification = ZkDbObjectId();
    if (!obj) return Zkad::eNullObjectPointer;
    // Starts with the object itself and moves to the style only for a layout tool whose style id
    // is set; a layout tool without a style is looked up under its own id.
    ZkDbObjectId styled = obj->objectId();
    if (const TevDbLayoutTool* tool = TevDbLayoutTool::cast(obj))
        if (!tool->styleId().isNull()) styled = tool->styleId();
    return tevGetClassification(styled, classification);
}
