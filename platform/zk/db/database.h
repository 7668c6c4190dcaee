#pragma once

#include "zk/db/dimstyle.h"
#include "zk/db/drawingsettings.h"
#include "zk/db/idmapping.h"
#include "zk/db/object.h"
#include "zk/db/objectpool.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ZkDbDatabase;
class ZkDbTransactionManager;
class ZkDbReferenceIndex;

// Receives the notices of one database. Every notice does nothing unless overridden.
class ZkDbDatabaseReactor : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDatabaseReactor);

public:
    virtual void objectAppended(const ZkDbDatabase*, const ZkDbObject*) {}
    virtual void objectModified(const ZkDbDatabase*, const ZkDbObject*) {}
    virtual void objectErased(const ZkDbDatabase*, const ZkDbObject*, bool /*erased*/) {}
    virtual void goodbye(const ZkDbDatabase*) {}
    // The first open of an appended object has ended: the object is complete and can be read.
    // Follows the modified notice of that close, when there is one.
    virtual void newObjectClosed(const ZkDbDatabase*, const ZkDbObject*) {}
    // The drawing is about to change, nothing in it being open for write yet: asked for by
    // ZkDbDatabase::noticeNextChange, heard once.
    virtual void aboutToChange(const ZkDbDatabase*) {}
};

// A drawing: the objects it owns, keyed by handle, with the named-object dictionary and the
// symbol tables every drawing has.
class ZkDbDatabase : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDatabase);

public:
    // A new drawing holds the named-object dictionary, the block table with "*Model_Space"
    // and "*Paper_Space", the layer table with layer "0", and the text style "Standard"
    // (kZkDbStandardTextStyleName). An empty database holds nothing (it is what a drawing file
    // is read into).
    explicit ZkDbDatabase(bool buildDefaultDrawing = true);
    // The largest handle an object can have. A drawing file stores handles, and the next handle
    // beyond them, as signed 64-bit numbers, so the next handle must stay at most 2^63-1.
    static constexpr uint64_t kMaxHandle = (uint64_t(1) << 63) - 2;
    ~ZkDbDatabase() override;
    ZkDbDatabase(const ZkDbDatabase&) = delete;
    ZkDbDatabase& operator=(const ZkDbDatabase&) = delete;

    // Takes ownership of obj, gives it the next handle and leaves it open for write. 151 (and obj
    // stays the caller's) once the handles up to kMaxHandle are used up; eDrawingBeingSaved
    // (obj stays the caller's) while a save writes the drawing (both adds). 3 (obj stays the
    // caller's) when obj names an object of another drawing, open or gone: a setter that stores
    // an id refuses one of another drawing once its object is in a drawing, and this holds it
    // for what was set before.
    Zkad::ErrorStatus addZkDbObject(ZkDbObjectId& id, ZkDbObject* obj,
                                    const ZkDbObjectId& owner = ZkDbObjectId());
    // Enters obj under a given handle (used when a drawing is read); 23 when it is taken or 0,
    // 151 beyond kMaxHandle. The object is not left open; `erased` enters it erased, as it was
    // saved. Handles entered in rising order are entered in constant time.
    Zkad::ErrorStatus addZkDbObjectWithHandle(ZkDbObject* obj, uint64_t handle,
                                              const ZkDbObjectId& owner, bool erased = false);
    // Used when a drawing is read: reads the fields of obj, just entered under its handle and not
    // open, through filer, as an open for write, dwgInFields and close would (without looking
    // the object up again). 83 when obj is open or not of this drawing. Without closeHook the
    // close runs no class's close hook (subClose): a save's check reads each row alone, into a
    // drawing that holds none of the objects a hook would open, and the row's data is all it
    // checks.
    Zkad::ErrorStatus readEnteredObject(ZkDbObject* obj, ZkDbDwgFiler* filer,
                                        bool closeHook = true);
    // Used when a drawing is read: puts obj in the place of the object under handle, with its
    // owner and erased mark, and deletes the one it replaces (a read that became a proxy). 22
    // when the handle names nothing, 83 while the old object is open.
    Zkad::ErrorStatus replaceObjectWithHandle(ZkDbObject* obj, uint64_t handle);
    // Used when the rows of a save are checked: takes the object under handle, entered and read
    // and no longer open, out of the drawing again and deletes it, with its link as an extension
    // dictionary, without notices. 22 when the handle names nothing, 83 while it is open.
    Zkad::ErrorStatus dropReadObject(uint64_t handle);
    // Raises the next handle to at least `handle` (it never goes down, so no handle is reused).
    void setNextHandle(uint64_t handle);

    ZkDbObjectId namedObjectsDictionaryId() const { return namedObjectsDictionaryId_; }
    ZkDbObjectId blockTableId() const { return blockTableId_; }
    ZkDbObjectId layerTableId() const { return layerTableId_; }
    ZkDbObjectId modelSpaceId() const;
    ZkDbObjectId paperSpaceId() const;
    void setRootIds(const ZkDbObjectId& namedObjects, const ZkDbObjectId& blockTable,
                    const ZkDbObjectId& layerTable);

    ZkDbObjectId getObjectId(uint64_t handle) const;
    // The extension dictionary of the object under handle, erased or not; null for none. The
    // link is made when a ZkDbExtensionDictionary owned by the object is added or read (the
    // first one wins).
    ZkDbObjectId extensionDictionaryOf(uint64_t handle) const;
    bool hasHandle(uint64_t handle) const { return objectAt(handle) != nullptr; }
    size_t numObjects() const { return objects_.size(); }
    // Every id of the drawing, in handle order, erased ones included.
    std::vector<ZkDbObjectId> objectIds() const;
    uint64_t nextHandle() const { return nextHandle_; }

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    // Whether a save is writing the drawing (zk/db/drawingfile.h, which sets it). The save writes
    // the objects it listed when it began, and a class's filing that made an object meanwhile
    // would have it left out of the file, or named by an object filed after it and missing:
    // meanwhile the drawing takes no new object.
    bool isBeingSaved() const { return beingSaved_; }
    // Marks the drawing as being saved for the scope's life; the save makes one.
    class SaveScope {
    public:
        explicit SaveScope(ZkDbDatabase* db) : db_(db) { db_->beingSaved_ = true; }
        ~SaveScope() { db_->beingSaved_ = false; }
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

    private:
        ZkDbDatabase* db_;
    };
    // Clears the modified mark of every object; a save does this once the file is written.
    void clearModifiedMarks();

    // Undo of open-for-write: while recording is on, the first open for write of an object (or
    // open for read raised to write, zk/db/object.h) files its state through an undo filer, with
    // its erased mark (later opens keep that first state, so undo goes back to where recording
    // or the last undo or redo began), and an object appended meanwhile is noted as new. `undo`
    // reads each kept state back into its object, erases the new objects, and forgets them all.
    // Turning recording off forgets the kept states.
    void setUndoRecording(bool on);
    bool undoRecordingOn() const { return undoRecording_; }
    // Suspends recording (disable set) or resumes it, keeping what was recorded: a change made
    // meanwhile leaves no undo state and does not forget what redo would put back. Answers
    // whether recording was suspended before, so that a caller can restore it.
    bool disableUndoRecording(bool disable);
    // Suspends undo recording for the scope's life and puts it back as it was (null: nothing).
    // A draw or a query that fills a cache or makes a record any draw would make alike does so
    // in one, so that it records no change and leaves redo what the last undo took.
    class UndoRecordingPause {
    public:
        explicit UndoRecordingPause(ZkDbDatabase* db)
            : db_(db), wasDisabled_(db && db->disableUndoRecording(true)) {}
        ~UndoRecordingPause() {
            if (db_) db_->disableUndoRecording(wasDisabled_);
        }
        UndoRecordingPause(const UndoRecordingPause&) = delete;
        UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

    private:
        ZkDbDatabase* db_;
        bool wasDisabled_;
    };
    size_t numUndoStates() const { return undoStates_.size(); }
    // Restores every kept state; the first failure is returned (the other objects are still
    // restored). Each state it replaces is kept for `redo` as found before any was restored.
    // Once all are back, each object whose erased mark the restore changed hears it through its
    // erase hook (ZkDbObject::subErase), in rising handle order, open for notify and while
    // `isUndoing` still answers true. The hook cannot refuse it; it brings what lives outside the
    // drawing's objects (solver nodes, registrations with a manager) in step with the mark, and
    // changes no object: the undo restores each object from its own kept state. With nothing
    // kept it answers 0 and changes nothing: what redo would put back stays.
    Zkad::ErrorStatus undo();
    // Puts back what the last undo replaced (objects it erased as new are un-erased), keeping
    // the replaced states for the next undo, and tells the erase hooks as `undo` does; 0 with
    // nothing to redo, changing nothing (what undo would take back stays). A change recorded after
    // the undo, or turning recording off, forgets what redo would put back.
    Zkad::ErrorStatus redo();
    size_t numRedoStates() const { return redoStates_.size(); }
    // The host's undoing test: true while `undo` or `redo` restores kept states. The notices
    // sent meanwhile (modified, erased and un-erased) come from the undo.
    bool isUndoing() const { return restoring_; }
    // The object whose state `undo` is restoring, open for write by the undo; null otherwise.
    // Meanwhile a read or write open of it answers 84.
    ZkDbObject* objectBeingUndone() const { return undoObject_; }
    // True while obj is in its first open after being appended (the host's "new object").
    bool isInFirstOpen(const ZkDbObject* obj) const;

    // An external-reference drawing knows the block that references it in the host drawing.
    ZkDbObjectId xrefBlockId() const { return xrefBlockId_; }
    void setXrefBlockId(const ZkDbObjectId& id) { xrefBlockId_ = id; }
    // The external-reference drawings this drawing has loaded, each under the block that stands
    // for it, owned by this drawing (zk/db/xref.h); null for a block with none loaded.
    ZkDbDatabase* xrefDatabase(const ZkDbObjectId& blockId) const;

    // Deep clone (zk/db/clone.h). Clones the objects ids of this drawing, with what they own,
    // into owner, of this drawing or another.
    Zkad::ErrorStatus deepCloneObjects(const std::vector<ZkDbObjectId>& ids,
                                       const ZkDbObjectId& ownerId, ZkDbIdMapping& mapping,
                                       ZkDb::DeepCloneType context = ZkDb::kDcCopy);
    // Writes the objects ids of this drawing, with what they own and need, into owner in
    // another drawing.
    Zkad::ErrorStatus wblockCloneObjects(const std::vector<ZkDbObjectId>& ids,
                                         const ZkDbObjectId& ownerId, ZkDbIdMapping& mapping);
    // Merges the whole drawing from into this one.
    Zkad::ErrorStatus insert(ZkDbDatabase* from, ZkDbIdMapping& mapping);

    // Drawing settings, saved with the drawing. The extents maximum (EXTMAX) starts below
    // everything, as for a drawing that shows nothing, and `updateExt` recomputes it from the
    // model-space entities. The annotation scale is positive and finite (3 otherwise). The
    // proxy-graphics setting says whether the drawing saves proxy graphics: 0 or 1 (3 otherwise).
    // The file saves them all (zk/db/drawingfile.h).
    const ZkGePoint3d& extmax() const { return extmax_; }
    // A point that is not finite is refused (3).
    Zkad::ErrorStatus setExtmax(const ZkGePoint3d& point);
    Zkad::ErrorStatus updateExt();
    double annotationScale() const {
        noteSettingsRead();
        return annotationScale_;
    }
    Zkad::ErrorStatus setAnnotationScale(double scale);
    std::int16_t saveProxyGraphics() const { return saveProxyGraphics_; }
    Zkad::ErrorStatus setSaveProxyGraphics(std::int16_t save);
    // The settings below are saved with the drawing (its `settings`, zk/db/drawingsettings.h),
    // and while undo is recording, the first change of any of them since recording (or the last
    // undo or redo) began keeps them all for undo to go back to.
    //
    // MIRRTEXT: whether mirrored text is drawn mirrored (1) or kept readable (0); 0 or 1 (3
    // otherwise).
    std::int16_t mirrText() const {
        noteSettingsRead();
        return mirrText_;
    }
    Zkad::ErrorStatus setMirrText(std::int16_t mirror);
    // The user's real variables USERR1 to USERR5 (index 1 to 5), each 0.0 until set: any finite
    // value; 3 for another index or a value that is not finite (a getter given another index
    // answers 0.0). The user coordinate system (UCS): the frame drawing input and views follow,
    // world coordinates until set; 3 for a matrix that is not a rigid frame (orthonormal axes,
    // right-handed).
    double userReal(int index) const;
    Zkad::ErrorStatus setUserReal(int index, double value);
    const ZkGeMatrix3d& ucs() const {
        noteSettingsRead();
        return ucs_;
    }
    Zkad::ErrorStatus setUcs(const ZkGeMatrix3d& frame);
    static constexpr double kNoExtents = -1e20;

    // Drawing variables of annotation: the point display size (PDSIZE: positive an absolute size, 0
    // a twentieth of the view's height, negative a percentage of it), the current text size
    // (TEXTSIZE, positive and finite) and the current dimension variables, the overall dimension
    // scale (DIMSCALE) among them. A value that is not finite, a text size not positive or a linear
    // unit format outside 1 to 6 is refused (3).
    double pdsize() const {
        noteSettingsRead();
        return pdsize_;
    }
    Zkad::ErrorStatus setPdsize(double size);
    double textsize() const {
        noteSettingsRead();
        return textsize_;
    }
    Zkad::ErrorStatus setTextsize(double size);
    const ZkDbDimStyleData& dimstyleData() const {
        noteSettingsRead();
        return dimstyle_;
    }
    // The global linetype scale (LTSCALE): every linetype's dashes are drawn this many times
    // their length, times the entity's own scale; positive and finite (3 otherwise).
    double ltscale() const {
        noteSettingsRead();
        return ltscale_;
    }
    Zkad::ErrorStatus setLtscale(double scale);
    Zkad::ErrorStatus setDimstyleData(const ZkDbDimStyleData& data);
    double dimscale() const {
        noteSettingsRead();
        return dimstyle_.dimscale;
    }
    // All of the settings above as one value; setting them checks each as its own setter does
    // and changes none when one is refused (3).
    ZkDbDrawingSettings drawingSettings() const;
    Zkad::ErrorStatus setDrawingSettings(const ZkDbDrawingSettings& settings);

    void addReactor(ZkDbDatabaseReactor* reactor);
    void removeReactor(ZkDbDatabaseReactor* reactor);

    // A drawing opened for a command that only reads it (the host marks it before the open's
    // notices): a module may put off the work of the open that only a change or a question of
    // its own needs, until one comes (noticeNextChange).
    bool isOpenedToRead() const { return openedToRead_; }
    void setOpenedToRead(bool value) { openedToRead_ = value; }
    // Asks for one aboutToChange notice: the reactors hear it before the next change, that is
    // before an object is opened for write or upgraded to write, or an object is added,
    // replaced or read into, while the object is not open for write yet.
    void noticeNextChange() { changeNoticeAsked_ = true; }
    bool isChangeNoticeAsked() const { return changeNoticeAsked_; }
    // Internal to the runtime: called before each change; sends the notice asked for.
    void aboutToChange() {
        if (changeNoticeAsked_) sendChangeNotice();
    }

    // Transactions (zk/db/transaction.h). A drawing has no transaction manager of its own until
    // one is made for it; it goes before the drawing's objects do, closing what it holds.
    ZkDbTransactionManager* transactionManager() const { return transactionManager_.get(); }
    // Makes the drawing's manager when it has none; answers it.
    ZkDbTransactionManager* createTransactionManager();

    // Internal to the runtime: the object behind a handle, open or not.
    ZkDbObject* objectAt(uint64_t handle) const;
    // Internal to the runtime: every object, open or not, in handle order, erased ones included.
    std::vector<ZkDbObject*> objectsInHandleOrder() const;
    // Internal to the runtime: called by an open for write, or a raise to write, while recording
    // undo.
    void recordUndoState(const ZkDbObject* obj);
    void notifyModified(const ZkDbObject* obj);
    void notifyErased(const ZkDbObject* obj, bool erased);
    // Internal to the runtime: takes an object that is still in its first open for write out of
    // the drawing again and deletes it, without notices (a clone whose deep clone failed). 22
    // when the handle names nothing, 83 when it is not in such an open or is open for notify.
    Zkad::ErrorStatus discardNewObject(uint64_t handle);
    // Internal to the runtime: enters or takes out a loaded external-reference drawing.
    void setXrefDatabase(const ZkDbObjectId& blockId, std::unique_ptr<ZkDbDatabase> db);
    std::unique_ptr<ZkDbDatabase> takeXrefDatabase(const ZkDbObjectId& blockId);
    // Internal to the runtime: called when an open of obj ends and it is closed.
    void endFirstOpen(const ZkDbObject* obj);
    // Internal to the runtime: while held, the new-object-closed notices of the objects that
    // end their first open wait, and the release sends them in the order the objects closed.
    // A clone closes all of its clones before anyone hears of one, so that those told of a
    // clone find every other clone it refers to (its style, its owner) closed and can open it.
    void holdNewObjectNotices();
    void releaseNewObjectNotices();

private:
    void linkExtensionDictionary(const ZkDbObject* obj);
    void sendChangeNotice();
    // Keeps the settings for undo before their first change while recording.
    void recordSettingsUndo();
    // Notes the drawing's settings as read in every read recorder in force (zk/db/readrecorder.h),
    // and a change of them as a change of the drawing: what is kept from them then ends.
    void noteSettingsRead() const;
    void noteSettingsChanged();
    void putDrawingSettings(const ZkDbDrawingSettings& settings);

    friend ZkDbReferenceIndex* zkdbReferenceIndex(const ZkDbDatabase* db);
    // Who refers to whom in this drawing; made with the drawing, dropped after its objects.
    std::unique_ptr<ZkDbReferenceIndex> referenceIndex_;
    using ObjectTable =
        std::map<uint64_t, std::unique_ptr<ZkDbObject>, std::less<uint64_t>,
                 ZkDbPoolAllocator<std::pair<const uint64_t, std::unique_ptr<ZkDbObject>>>>;
    ObjectTable objects_;
    // The objects again, by handle, for the handles below the list's size (null where none):
    // every open finds its object by handle, and a drawing's handles run from 1 with few gaps,
    // so a look-up here is one read where the table's is a walk down a tree of some 17 levels
    // at 100,000 objects. A handle far beyond the objects' count (a file may hold any) stays in
    // the table alone, so the list is never longer than twice the objects and a margin.
    std::vector<ZkDbObject*> byHandle_;
    // Enters the object (null: none) under the handle in byHandle_, growing it when the handle
    // lies within reach.
    void noteHandle(uint64_t handle, ZkDbObject* obj);
    // Calls visit with every object in handle order.
    template <class Visit> void visitInHandleOrder(Visit visit) const;
    std::map<uint64_t, uint64_t> extensionDictionaries_; // object handle -> dictionary handle
    uint64_t nextHandle_ = 1;
    ZkDbObjectId namedObjectsDictionaryId_;
    ZkDbObjectId blockTableId_;
    ZkDbObjectId layerTableId_;
    ZkDbObjectId xrefBlockId_;
    std::map<uint64_t, std::unique_ptr<ZkDbDatabase>> xrefDatabases_; // by block handle
    std::string fileName_;
    bool beingSaved_ = false;
    ZkGePoint3d extmax_{kNoExtents, kNoExtents, kNoExtents};
    double annotationScale_ = 1.0;
    double pdsize_ = 0.0;
    double textsize_ = 0.2;
    double ltscale_ = 1.0;
    ZkDbDimStyleData dimstyle_;
    std::int16_t saveProxyGraphics_ = 1;
    std::int16_t mirrText_ = 0;
    double userReals_[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    ZkGeMatrix3d ucs_;
    std::vector<ZkDbDatabaseReactor*> reactors_;
    bool openedToRead_ = false;
    bool changeNoticeAsked_ = false;
    bool undoRecording_ = false;
    bool undoDisabled_ = false;
    bool restoring_ = false;
    ZkDbObject* undoObject_ = nullptr;
    std::set<uint64_t> firstOpen_; // handles of appended objects still in their first open
    int newObjectNoticeHolds_ = 0;
    std::vector<uint64_t> heldNewObjectNotices_; // handles, in the order they closed
    struct UndoState {
        std::vector<uint8_t> fields; // the object's fields through an undo filer
        bool erased = false;
        bool appended = false; // appended while recording: no fields, undo erases it
    };
    using UndoStates = std::map<uint64_t, UndoState>;
    // Files obj's state (fields and erased mark) into states; false when it does not file.
    bool fileUndoState(const ZkDbObject* obj, UndoStates& states) const;
    // Reads every state back into its object, filing each object's state first into replaced.
    Zkad::ErrorStatus restoreStates(UndoStates states, UndoStates& replaced);
    // Runs the erase hook (ZkDbObject::subErase) of each object of handles, in the given order,
    // the object open for notify, with its erased mark as it now stands.
    void tellEraseHooks(const std::vector<uint64_t>& handles);
    UndoStates undoStates_;
    UndoStates redoStates_;
    // What an undo or redo puts back of the drawing's settings: the filed settings and the
    // annotation scale, which the file's header holds.
    struct SettingsState {
        ZkDbDrawingSettings settings;
        double annotationScale = 1.0;
    };
    SettingsState settingsState() const;
    void putSettingsState(const SettingsState& state);
    std::optional<SettingsState> settingsUndo_;
    std::optional<SettingsState> settingsRedo_;
    std::unique_ptr<ZkDbTransactionManager> transactionManager_;
};

// The host's working drawing: the one the user is editing. Null when no drawing is open.
ZkDbDatabase* zkdbWorkingDatabase();
void zkdbSetWorkingDatabase(ZkDbDatabase* db);
