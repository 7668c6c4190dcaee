#pragma once

#include <functional>
#include <string>

// The files a command writes beside a target and renames over it once complete (a drawing's
// save, a render's picture): named "<target name><infix><pid>-<n>", where pid is the writing
// process. A killed command leaves its file behind; the next command on that target removes
// those of processes that are gone.

// The name of the side file number `counter` of target, for the infix (".saving-"). The target's
// name is shortened (at a character's start) when the whole name would pass the 255 bytes a file
// name may hold, so that a target of any legal name has side files.
std::string zkdbSideFileName(const std::string& target, const std::string& infix, unsigned counter);

// Removes the side files of target (infix as above) that commands left behind when they were
// killed: files named as zkdbSideFileName names them, or that with "-journal" when journals is
// set, whose process is gone, or that are this process's own but for which underWay answers
// false; and for which ours answers true (it is given the file and whether it is a journal's
// name). Only regular files of this user are looked at, never a link or folder, nor a file of a
// live process (another program may be writing the same target).
void zkdbRemoveLeftoverSideFiles(
    const std::string& target, const std::string& infix, bool journals,
    const std::function<bool(const std::string& file, bool journal)>& ours,
    const std::function<bool(const std::string& file)>& underWay);

// Whether the file at path is a regular file of this user's (not followed through a link).
bool zkdbIsOwnRegularFile(const std::string& path);
