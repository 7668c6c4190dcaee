#pragma once

// The properties every member of the shared class table keeps, checked on a generated member
// (properties/members.h) in drawings the host makes:
//   placement: the member built at a placement is the canonical member carried there;
//   self-consistency: its box holds what it draws and its body, its body's ends meet its
//     connection points;
//   nothing changes what should not: asked again, moved by zero, moved and moved back, undone
//     and redone, saved and opened again, copied with the original erased;
//   mirror and reverse: a member drawn along its path reversed is the same solid, an elbow
//     turning the other way is the elbow mirrored.
// Each fails the RapidCheck case (RC_ASSERT, RC_FAIL) with what differs.

#include "properties/members.h"

#include <map>
#include <string>

void propCheckPlacement(const std::string& cls);
// The placement property of one member at one placement (a fixed case).
void propCheckPlacementOf(const PropMember& member, const PropPlacement& p);
void propCheckSelfConsistent(const std::string& cls);
// The self-consistency property of one member at one placement (a fixed case).
void propCheckSelfConsistentOf(const PropMember& member, const PropPlacement& p);
void propCheckUnchanged(const std::string& cls);
// The unchanged property of one member placed by p and moved by q (a fixed case).
void propCheckUnchangedOf(const PropMember& member, const PropPlacement& p, const PropPlacement& q);
void propCheckMirrorAndReverse(const std::string& cls);
// Generated sequences of the commands a user runs on a member of the class (moves and turns,
// undo and redo, a save and reopen, an erase and un-erase, a copy, a write-block into another
// drawing), at most maxCommands of them, each state checked against the member made fresh where
// it stands.
void propCheckCommandSequences(const std::string& cls, size_t maxCommands);
// How often each command ran since the last call, by name.
std::map<std::string, int> propCommandsReached();
// The member placed by p erased in one command and un-erased in the next, against the member
// made fresh there (a fixed case of the command sequences).
void propCheckErasedAndUnerasedOf(const PropMember& member, const PropPlacement& p);
// The member placed by p saved and opened again, against the member made fresh there.
void propCheckSavedAndReopenedOf(const PropMember& member, const PropPlacement& p);
// The member placed by p transformed by there in one command and back in the next (what starts
// with "mirrored" for a mirror), against the member made fresh where it stood.
void propCheckThereAndBackOf(const PropMember& member, const PropPlacement& p,
                             const ZkGeMatrix3d& there, const std::string& what);
