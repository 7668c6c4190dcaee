#pragma once

// The messages the host sends to a module's `zkrxEntryPoint`, and what the module answers.
namespace ZkRx {

enum AppMsgCode : int {
    kNullMsg = 0,
    kInitAppMsg = 1,   // the module is loaded: initialise
    kUnloadAppMsg = 2, // the module is about to be unloaded
    kLoadDwgMsg = 3,   // a drawing became the working drawing (packet: the database)
    kUnloadDwgMsg = 4, // a drawing is about to close (packet: the database)
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    // The host asks a loaded module, before initialising it, for the names of the modules that
    // must be loaded and initialised first (packet: a std::vector<std::string>* to append to).
    kDependencyNamesMsg = 12,
};

enum AppRetCode : int { kRetOK = 0, kRetError = 3 };

} // namespace ZkRx

// The signature every module exports by name.
using ZkRxEntryPointFn = ZkRx::AppRetCode (*)(ZkRx::AppMsgCode msg, void* packet);
