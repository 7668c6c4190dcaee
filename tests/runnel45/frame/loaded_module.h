#pragma once

class RunnelApp;
class ZkDbDatabase;

// Tessaly45 and Runnel45 are linked into this test program, so their library entries have run
// before main, but they are initialised (Tessaly45 first) only when a test first asks: tests of
// a fresh start, in a child process of their own, find them untouched. The program's
// environment unloads them at the end (Runnel45 first) when they were initialised.
RunnelApp* runnelLoadedApp();

// A new drawing (made after runnelLoadedApp, so that it has its record) as the host sets one up
// (VhHost::newDrawing), once it is the working drawing: the load message sent to Tessaly45 and then
// to Runnel45, in the order the host loads them, so that the drawing's graph follows every member
// added and the member index holds them. Both modules export zkrxEntryPoint; in this program the
// name reaches Runnel45's alone (it is linked first).
void runnelSetUpDrawingAsTheHost(ZkDbDatabase* db);
// The drawing closing as the host closes one (VhHost::closeDrawing): the unload message sent to
// every loaded module, Tessaly45 and then Runnel45, in the order the host loaded them.
void runnelCloseDrawingAsTheHost(ZkDbDatabase* db);
