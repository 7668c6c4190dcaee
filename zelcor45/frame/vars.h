#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/vars.h"
#include "zk/db/objectid.h"

#include <map>
#include <vector>

class ZkDbDatabase;

// The key of Zelcor45's drawing-variables object in the named-object dictionary.
extern const char kTevbVarsZelcorKey[];

// The drawing variables of Zelcor45: one per drawing, kept under "TEVB_VARS_COLE". Its own data
// is the dependency store: for an object id, the further object ids it was explicitly made to
// depend on. The ids name parametric objects; they are kept as plain ids and never opened here.
//
// The store is filed to DWG from class version 34 on; DXF carries only the subclass marker and
// the version, never the store.
class TevbDbVarsZelcor : public TevDbVars {
    TEV_RX_DECLARE_MEMBERS(TevbDbVarsZelcor);

public:
    TevbDbVarsZelcor();
    ~TevbDbVarsZelcor() override;

    // Opens the drawing's variables object in mode; null db means the working drawing. The id
    // cached in the drawing's data is tried first; a read open refused with 83 is retried for
    // notify when retryForNotify is set. Otherwise the object is looked up (and made when
    // missing) under its key, and its id is cached. The caller closes the object; null when
    // there is no drawing or the object cannot be opened.
    static TevbDbVarsZelcor* open(ZkDb::OpenMode mode, ZkDbDatabase* db = nullptr,
                                  bool retryForNotify = false);
    // The id of the drawing's variables object without opening it: the cached id when there is
    // one, otherwise the one under the key (made when missing). Null db means the working
    // drawing; the null id when there is none.
    static ZkDbObjectId idFor(ZkDbDatabase* db);

    // 46 for an object of another class, which is closed again.
    static Zkad::ErrorStatus openAndCast(TevbDbVarsZelcor*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    // 16 for a null id; 3 when the drawing has no transaction manager, which the host's
    // drawings never have.
    static Zkad::ErrorStatus openInTransaction(TevbDbVarsZelcor*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased = false);

    // Makes id depend on dependencyId (once). Needs the object open for write (410 otherwise);
    // 16 for a null id or dependency.
    Zkad::ErrorStatus addDependency(const ZkDbObjectId& id, const ZkDbObjectId& dependencyId);
    // Drops one dependency of id (no change when absent); an object left with none loses its
    // entry. Needs write (410 otherwise).
    Zkad::ErrorStatus removeDependency(const ZkDbObjectId& id, const ZkDbObjectId& dependencyId);
    // Appends every stored dependency of id to out unless out holds it already. A null id does
    // nothing; needs read (410 otherwise).
    Zkad::ErrorStatus getDependencies(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;

    TEV_DECLARE_FILING();

    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }

private:
    // Ordered by id, so that filing writes the entries in one order. An entry holds a non-empty
    // list, except one read from a drawing with an empty list, which stays as it was read.
    std::map<ZkDbObjectId, std::vector<ZkDbObjectId>> store_;
};
