#pragma once

#include "zk/errorstatus.h"

#include <string>

class ZkDbDatabase;

// The name of the user's application-store preference that lists project drawings trusted
// wherever they lie: full paths separated by ';'.
constexpr char kTevbTrustedElectricalProjectsPref[] = "TrustedElectricalProjects";

// Mirrors the circuits of the drawing's electrical project drawing (its setting
// ElectricalProjectDatabaseName) into the drawing as linked circuits, with the system
// definitions and demand-factor styles they use and their panels' data. db null: the working
// drawing. drawingPath: the drawing's own file.
//
// The project path, resolved against the drawing's folder when relative and normalised, is
// opened once, without following a link in its last component, and read only through that open
// and only when the file opened is a regular file other than the drawing itself whose real path
// lies in the drawing's folder or below it, or that the user's trusted-projects preference
// lists (the same file); any other
// configured path changes nothing and prints one message naming it (488/489). A trusted
// project that does not read leaves the linked circuits in state 2 with that message and
// erases nothing. Linked circuits gone from a project that was read go to state 3 and are
// erased when nothing refers to them (else message 490/491); circuits of another or no project
// go to state 2 and stay. Matched circuits go to state 1, or 4 with message 486/487 when their
// values 680 or 681 changed.
//
// Answers 0 at once while the services copy objects or while a call is running (a nested call
// from the notices of its own copy); 3 without a drawing; otherwise the status of the copy of
// definitions or of a refused write (83 counts as 0).
Zkad::ErrorStatus tevbSyncCircuitsWithProjectDatabase(ZkDbDatabase* db,
                                                      const std::string& drawingPath);

// Test hook: fn is called once the project file has been opened and checked, before it is
// read (null: none). A test changes the project's name there.
void tevbSetProjectOpenedHook(void (*fn)());
