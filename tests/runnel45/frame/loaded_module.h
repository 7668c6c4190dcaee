#pragma once

class RunnelApp;

// Tessaly45 and Runnel45 are linked into this test program, so their library entries have run
// before main, but they are initialised (Tessaly45 first) only when a test first asks: tests of
// a fresh start, in a child process of their own, find them untouched. The program's
// environment unloads them at the end (Runnel45 first) when they were initialised.
RunnelApp* runnelLoadedApp();
