#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZkDbDwgFiler;
class ZkDbDxfFiler;

namespace ZkDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

// The modes of the opens in force on an object, the latest last. Opens seldom nest deeper
// than a few levels: those are kept in the object itself, so that opening an object allocates
// nothing; deeper ones go to the heap.
class ZkDbOpenModes {
public:
    bool empty() const { return size_ == 0; }
    ZkDb::OpenMode back() const { return at(size_ - 1); }
    void push_back(ZkDb::OpenMode mode) {
        if (size_ < kInline)
            inline_[size_] = static_cast<uint8_t>(mode);
        else
            more_.push_back(static_cast<uint8_t>(mode));
        ++size_;
    }
    void pop_back() {
        --size_;
        if (size_ >= kInline) more_.pop_back();
    }
    // Turns the latest open of mode from into mode to; false when there is none.
    bool replaceLatest(ZkDb::OpenMode from, ZkDb::OpenMode to) {
        for (size_t i = size_; i-- > 0;) {
            if (at(i) != from) continue;
            (i < kInline ? inline_[i] : more_[i - kInline]) = static_cast<uint8_t>(to);
            return true;
        }
        return false;
    }

private:
    static constexpr size_t kInline = 7;
    ZkDb::OpenMode at(size_t i) const {
        return static_cast<ZkDb::OpenMode>(i < kInline ? inline_[i] : more_[i - kInline]);
    }
    uint8_t inline_[kInline] = {};
    size_t size_ = 0;
    std::vector<uint8_t> more_;
};

// A database-resident object. The database owns it once it is added; callers reach it by
// opening its id and must close it again.
class ZkDbObject : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbObject);

public:
    ZkDbObject();
    ~ZkDbObject() override;

    // Database objects are made and freed by the hundred thousand as drawings open and close:
    // their memory comes from the runtime's object pool (zk/db/objectpool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    ZkDbObjectId objectId() const { return id_; }
    ZkDbObjectId ownerId() const { return ownerId_; }
    Zkad::ErrorStatus setOwnerId(const ZkDbObjectId& owner);
    ZkDbDatabase* database() const { return id_.database(); }

    bool isReadEnabled() const { return readers_ > 0 || writer_ || notifiers_ > 0; }
    bool isWriteEnabled() const { return writer_; }
    bool isNotifyEnabled() const { return notifiers_ > 0; }
    bool isNewObject() const { return id_.isNull(); }
    // Checks that the object is open for write; false (and nothing else) otherwise.
    bool assertWriteEnabled() const { return id_.isNull() || writer_; }
    bool assertReadEnabled() const { return id_.isNull() || isReadEnabled(); }

    // Marks the object modified; the mark is what a save and the modified notices look at.
    void recordModified() {
        modified_ = true;
        dirty_ = true;
    }
    bool isModified() const { return modified_; }
    // Whether the object was changed during the current write open (the close hook asks).
    bool isModifiedInOpen() const { return dirty_; }
    void clearModified() { modified_ = false; }

    // The drawing file's note of the data this object last filed that has been read back whole
    // through its class: the data's checksum and length, 0 for none. A save takes such data as
    // read while the object bears no modified mark, since a class reads the same bytes the same
    // way. A note of the file's, not a change of the object: setting it marks nothing.
    uint64_t readBackStamp() const { return readBackStamp_; }
    void setReadBackStamp(uint64_t stamp) const { readBackStamp_ = stamp; }

    bool isErased() const { return erased_; }
    // Erases (true) or un-erases (false) the object; it must be open for write. Its extension
    // dictionary follows it.
    Zkad::ErrorStatus erase(bool erasing = true);

    // The extension dictionary (zk/db/xdictionary.h): a dictionary the object owns for other
    // applications' data. Null when the object has none, or it is erased.
    ZkDbObjectId extensionDictionary() const;
    // Makes the extension dictionary when the object has none (0 also when it has one). The
    // object must be open for write (eWasNotOpen) and in a drawing (eNoDatabase).
    Zkad::ErrorStatus createExtensionDictionary();

    // Raises the object's one read open to write (0 when it is open for write already; eWasNotOpen
    // without a read open, 83 with more than one). While the drawing records undo, the raise
    // keeps the object's state for undo as an open for write does (ZkDbDatabase::setUndoRecording).
    Zkad::ErrorStatus upgradeOpen();
    // Lowers the write open to read again; eWasNotOpen when the object is not open for write.
    Zkad::ErrorStatus downgradeOpen();
    // Ends one open of the object.
    Zkad::ErrorStatus close() { return endOpen(true); }

    // Filing; the base class files nothing of its own. A DXF read changes the object's fields
    // as a setter does: every class's reader chains to this one first, which refuses an object
    // not open for write (eWasNotOpen, made the filer's status too) and marks one open for write
    // modified.
    virtual Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
    virtual Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;
    virtual Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer);
    virtual Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const;

    // A copy of the object that belongs to no drawing: a new object of the same class with the
    // fields filed across through a copy filer. The caller owns it (closing it deletes it).
    // Null when the class cannot be made or the filing fails.
    virtual ZkDbObject* clone() const;

    // Hooks the database calls; the defaults do nothing. `subClose` runs on the last close of
    // an open (a write open, or the last of the read opens), before the object is closed.
    // `subErase` runs before an erase or un-erase (a failure refuses it), the object open for
    // write; and after an undo or redo changed the erased mark, the object open for notify, its
    // answer unused (ZkDbDatabase::undo).
    virtual void subClose() {}
    virtual Zkad::ErrorStatus subErase(bool /*erasing*/) { return Zkad::eOk; }

private:
    friend class ZkDbDatabase;
    friend class ZkDbDictionary;
    friend class ZkDbSymbolTable;
    friend class ZkDbBlockTableRecord;
    friend Zkad::ErrorStatus zkdbOpenObject(ZkDbObject*&, const ZkDbObjectId&, ZkDb::OpenMode,
                                            bool);
    // Turns the latest open of mode from into mode to (upgrade and downgrade).
    void setLatestOpen(ZkDb::OpenMode from, ZkDb::OpenMode to);
    // Ends one open, as close does; the class's close hook (subClose) runs only with closeHook.
    Zkad::ErrorStatus endOpen(bool closeHook);
    // The id, the owner, the marks and the read-back stamp first, together: a walk over every
    // object of a large drawing (the reference index's build, a save) reads these before anything
    // else of most, and each object is a cache miss; kept within 64 bytes they mostly share one
    // line.
    ZkDbObjectId id_;
    ZkDbObjectId ownerId_;
    bool erased_ = false;
    bool modified_ = false;
    bool dirty_ = false; // modified during the current write open
    bool writer_ = false;
    // What a save reads of an unchanged object, beside the marks.
    mutable uint64_t readBackStamp_ = 0;
    int readers_ = 0;
    int notifiers_ = 0;
    // The modes of the opens in force, the latest last: a close ends the latest open, so a
    // notify open taken inside a caller's read or write open closes as a notify open.
    ZkDbOpenModes opens_;
};

// Opens id in mode and hands out the object. The object must be closed again.
// 16 null id, eUnknownHandle for an id that names nothing, eWasErased for an erased object
// unless openErased, 83 when the object is open for write already (or open for read and a
// write open is asked for).
Zkad::ErrorStatus zkdbOpenObject(ZkDbObject*& obj, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false);

// As zkdbOpenObject, and refuses with 46 an object that is not of class T.
template <class T>
Zkad::ErrorStatus zkdbOpenObject(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false) {
    out = nullptr;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, mode, openErased);
    if (es != Zkad::eOk) return es;
    out = T::cast(obj);
    if (!out) {
        obj->close();
        return Zkad::eWrongObjectType;
    }
    return Zkad::eOk;
}

// A scoped open: opens in the constructor, closes in the destructor.
template <class T> class ZkDbObjectPointer {
public:
    ZkDbObjectPointer() = default;
    ZkDbObjectPointer(const ZkDbObjectId& id, ZkDb::OpenMode mode, bool openErased = false) {
        status_ = zkdbOpenObject(obj_, id, mode, openErased);
    }
    ~ZkDbObjectPointer() { close(); }
    ZkDbObjectPointer(const ZkDbObjectPointer&) = delete;
    ZkDbObjectPointer& operator=(const ZkDbObjectPointer&) = delete;

    Zkad::ErrorStatus openStatus() const { return status_; }
    T* object() const { return obj_; }
    T* operator->() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }
    Zkad::ErrorStatus close() {
        if (!obj_) return Zkad::eOk;
        Zkad::ErrorStatus es = obj_->close();
        obj_ = nullptr;
        return es;
    }

private:
    T* obj_ = nullptr;
    Zkad::ErrorStatus status_ = Zkad::eNullObjectId;
};
