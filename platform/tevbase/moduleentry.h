#pragma once

#include "tevbase/app.h"

// The load address of the module that holds symbol: a module's instance handle.
void* tevModuleLoadAddress(const void* symbol);

// The library entry of a module. Attach stores the module's instance handle, initialises the
// class library's extension record (the load fails when that fails, and nothing else is made),
// makes the application object and adds the extension library to the class library's list.
// Detach undoes it and clears the handle. A module keeps one of these as a plain global.
template <class App> class TevModuleEntry {
public:
    bool attach(void*& instanceHandle, const void* symbolOfModule) {
        instanceHandle = tevModuleLoadAddress(symbolOfModule);
        if (!tevInitExtensionModule(extension_, instanceHandle)) return false;
        app_ = new App(&instanceHandle, &extension_);
        tevAddExtensionLibrary(&extension_);
        return true;
    }

    void detach(void*& instanceHandle) {
        tevTermExtensionModule(extension_);
        delete app_;
        app_ = nullptr;
        instanceHandle = nullptr;
    }

    App* app() const { return app_; }

private:
    TevExtensionModule extension_;
    App* app_ = nullptr;
};
