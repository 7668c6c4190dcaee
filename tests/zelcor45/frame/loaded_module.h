#pragma once

class ZelcorApp;

// The module is linked into this test program, so its library entry has run before main, but
// it is initialised only when a test first asks for it: tests of a fresh start (in a child
// process of their own) find it untouched. The program's environment sends the unload message
// at the end when the module was initialised.
ZelcorApp* zelcorLoadedApp();
