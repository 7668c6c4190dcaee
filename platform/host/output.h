#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The output a command writes its result to (a picture, a schedule): the standard output, or a
// file. A file is written beside its target under a name of its own and moved over the target
// only when the command finishes well, so that a command that fails, or is stopped, leaves an
// existing file byte for byte as it was. A target that is no regular file (a pipe, a terminal)
// is written directly, and one that is the file of the standard output (`-o /dev/stdout` with
// the output sent to a file) is written through the standard output, which keeps how the shell
// opened it (appending, for one).
class VhOutputFile {
public:
    // An empty target is the standard output.
    explicit VhOutputFile(const std::string& target);
    // Removes the file written unless it was moved into place.
    ~VhOutputFile();
    VhOutputFile(const VhOutputFile&) = delete;
    VhOutputFile& operator=(const VhOutputFile&) = delete;

    // Makes the file beside the target; false when it cannot be made or the target may not be
    // replaced (error() says why): a file its user may not write, or one with other names (hard
    // links, which the move would part from the output), is refused as a drawing's save refuses
    // it. Side files that killed commands left beside the target are removed first.
    bool open();
    // What the command writes; valid after a successful open.
    std::ostream& stream();
    // Ends the output. When ok, writes out what is buffered and moves the file over the target,
    // which it replaces with the target's permissions (a new target gets those of any new file
    // of the user's). Otherwise the file written is removed and the target stays as it was.
    // True when ok and the output is complete and in place; when a write or the move failed,
    // error() says why and the target is as it was.
    bool finish(bool ok);
    // The system's reason for the last failure ("No space left on device"); empty when none.
    const std::string& error() const { return error_; }
    // The output as messages name it: the target, or "the standard output".
    std::string name() const;

private:
    class Buffer;

    bool writeFailed();
    bool commit();

    std::string given_;
    std::string target_;
    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = true;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
};

// Why a command that reads the drawing files inputs may not write its result to output: output
// names one of them, or an existing drawing file (a file of the database format drawings are
// kept in). Empty when it may.
std::string vhOutputRefusal(const std::string& output, const std::vector<std::string>& inputs);
