#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The file a command writes its result to (a picture, a schedule). It is written beside its
// target under a name of its own and moved over the target only when the command commits it, so
// that a command that fails, or is stopped, leaves an existing file byte for byte as it was. A
// target that is no regular file (a pipe, /dev/stdout) is written directly.
class VhOutputFile {
public:
    explicit VhOutputFile(const std::string& target);
    // Removes the file written unless it was committed.
    ~VhOutputFile();
    VhOutputFile(const VhOutputFile&) = delete;
    VhOutputFile& operator=(const VhOutputFile&) = delete;

    // Makes the file beside the target; false when it cannot be made (error() says why).
    bool open();
    // What the command writes; valid after a successful open.
    std::ostream& stream();
    // Writes out what is buffered and moves the file over the target, which it replaces with the
    // target's permissions; a new target gets those of any new file of the user's. False when a
    // write failed (a full disk included) or the move did (error() says why): the target is then
    // as it was, and the file written is removed.
    bool commit();
    // Whether a write to the stream has failed already (error() then says why).
    bool writeFailed();
    // The system's reason for the last failure ("No space left on device").
    const std::string& error() const { return error_; }

private:
    class Buffer;

    std::string target_;
    std::string name_;
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_;
};

// Why a command that reads the drawing files inputs may not write its result to output: output
// names one of them, or an existing drawing file (a file of the database format drawings are
// kept in). Empty when it may.
std::string vhOutputRefusal(const std::string& output, const std::vector<std::string>& inputs);
