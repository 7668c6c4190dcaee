#pragma once

namespace ZkDb {

// What a filer is filing for. Objects file different items for different purposes (a file
// filer carries what only a saved drawing needs; a bag filer leaves out the DXF version group),
// so every filer answers its type. The numbers are part of the modules' contract.
enum FilerType {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kBagFiler = 3,
    kDeepCloneFiler = 6,
    kPurgeFiler = 8,
    kWblockCloneFiler = 9,
};

} // namespace ZkDb
