#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

class ZkDbDatabase;

// External references. A block of the host drawing stands for another drawing: it names the
// drawing's path and has no entities of its own; the drawing itself is loaded as a database
// of its own, owned by the host drawing, whose `xrefBlockId` is the block. The event reactors
// hear each change through the xref item notices with the activities of ZkRx::XrefActivity.

// Loads the drawing file at path and attaches it to host under a new block blockName. The file
// is read first: when it cannot be (the drawing file's statuses), nothing changes. 15 for no
// host, 3 for an empty path or name, 23 when the name is taken, the block table's open status
// when it cannot be opened for write. Sends the attach notice with kXrefItemLoaded.
Zkad::ErrorStatus zkdbAttachXref(ZkDbObjectId& blockId, ZkDbDatabase* host, const std::string& path,
                                 const std::string& blockName);

// Reads the block's drawing again from its path and puts it in place of the loaded one. When
// the file cannot be read nothing changes and no notice is sent. Otherwise the reload notice
// goes out with kXrefItemReleasing (only when a drawing was loaded, which is still there
// then) and, with the new drawing in place, with kXrefItemLoaded.
Zkad::ErrorStatus zkdbReloadXref(const ZkDbObjectId& blockId);

// Lets the block's drawing go; the block stays and can be reloaded. Sends the unload notice
// with kXrefItemReleasing while the drawing is still there. 409 when none is loaded.
Zkad::ErrorStatus zkdbUnloadXref(const ZkDbObjectId& blockId);

// The loaded drawing of an external-reference block; null when none.
ZkDbDatabase* zkdbXrefDatabase(const ZkDbObjectId& blockId);
