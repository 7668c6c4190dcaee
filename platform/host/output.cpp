#include "host/output.h"

#include "zk/db/sidefile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// A stream buffer over the file's descriptor that keeps the first write failure's reason, so
// that a full disk is reported as what it is.
class VhOutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(1u << 16) {
        setp(data_.data(), data_.data() + data_.size());
    }
    // Writes what is buffered; false once any write failed.
    bool drain() {
        const char* p = pbase();
        size_t left = static_cast<size_t>(pptr() - pbase());
        while (left > 0 && failure_ == 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure_ = n < 0 ? errno : ENOSPC;
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        setp(data_.data(), data_.data() + data_.size());
        return failure_ == 0;
    }
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    int fd_;
    std::vector<char> data_;
    int failure_ = 0;
};

namespace {

constexpr const char* kInfix = ".writing-";

// The files of this process's outputs under way, which no output takes for a leftover.
std::mutex gWritingMutex;
std::set<std::string>& writingNow() {
    static std::set<std::string>* names = new std::set<std::string>;
    return *names;
}

// The file a target names: the one a symbolic link leads to, so that the output replaces that
// file and the link stays.
std::string resolvedTarget(const std::string& target) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    return ec ? target : resolved.string();
}

// Whether the file path names is the one the standard output writes to.
bool isStandardOutput(const std::string& path) {
    struct stat named {
    }, out{};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

} // namespace

VhOutputFile::VhOutputFile(const std::string& target)
    : given_(target), target_(target.empty() ? target : resolvedTarget(target)) {}

VhOutputFile::~VhOutputFile() {
    stream_.reset();
    buffer_.reset();
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    if (!name_.empty()) {
        ::unlink(name_.c_str());
        std::lock_guard<std::mutex> lock(gWritingMutex);
        writingNow().erase(name_);
    }
}

std::string VhOutputFile::name() const {
    return given_.empty() ? std::string("the standard output") : given_;
}

bool VhOutputFile::open() {
    auto start = [this](int fd, bool owned) {
        fd_ = fd;
        ownsFd_ = owned;
        error_.clear();
        buffer_ = std::make_unique<Buffer>(fd_);
        stream_ = std::make_unique<std::ostream>(buffer_.get());
        return true;
    };
    auto fail = [this](const std::string& why) {
        error_ = why;
        return false;
    };
    // The standard output, or a target that is its file, is written through its descriptor.
    if (given_.empty() || isStandardOutput(given_)) return start(STDOUT_FILENO, false);
    // A target that is no file (a terminal, a pipe, /dev/null) is written as it is: there is
    // nothing to keep, and nothing to move over it.
    struct stat target {};
    const bool exists = ::stat(target_.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        return fd < 0 ? fail(std::strerror(errno)) : start(fd, true);
    }
    if (exists && S_ISREG(target.st_mode)) {
        // As a drawing's save does: the folder's leave to rename is not the file's leave.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            return fail("the file is read-only: nothing was written");
        if (target.st_nlink > 1)
            return fail("the file has other names (hard links), which writing it anew would "
                        "part from it: nothing was written");
    }
    zkdbRemoveLeftoverSideFiles(
        target_, kInfix, false, [](const std::string&, bool) { return true; },
        [](const std::string& file) {
            std::lock_guard<std::mutex> lock(gWritingMutex);
            return writingNow().count(file) > 0;
        });
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        name_ = zkdbSideFileName(target_, kInfix, counter.fetch_add(1));
        {
            std::lock_guard<std::mutex> lock(gWritingMutex);
            writingNow().insert(name_);
        }
        const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return start(fd, true);
        error_ = std::strerror(errno);
        std::lock_guard<std::mutex> lock(gWritingMutex);
        writingNow().erase(name_);
        name_.clear();
    }
    return false;
}

std::ostream& VhOutputFile::stream() {
    return *stream_;
}

bool VhOutputFile::writeFailed() {
    if (!buffer_ || buffer_->failure() == 0) return false;
    error_ = std::strerror(buffer_->failure());
    return true;
}

bool VhOutputFile::finish(bool ok) {
    if (fd_ < 0) return false;
    if (writeFailed()) return false;
    if (!ok) {
        // What reached the standard output or a pipe stays; a file of ours is removed.
        if (!name_.empty()) return false;
        stream_->flush();
        return false;
    }
    return commit();
}

bool VhOutputFile::commit() {
    auto fail = [this](int code) {
        error_ = std::strerror(code);
        return false;
    };
    stream_->flush();
    if (!buffer_->drain()) return fail(buffer_->failure());
    if (name_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        return !ownsFd_ || ::close(fd) == 0 || fail(errno);
    }
    struct stat replaced {};
    if (::stat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::fchmod(fd_, replaced.st_mode & 07777) != 0)
        return fail(errno);
    // A full disk may only show when the data reach it.
    if (::fsync(fd_) != 0) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);
    if (::rename(name_.c_str(), target_.c_str()) != 0) return fail(errno);
    std::lock_guard<std::mutex> lock(gWritingMutex);
    writingNow().erase(name_);
    name_.clear();
    return true;
}

std::string vhOutputRefusal(const std::string& output, const std::vector<std::string>& inputs) {
    std::error_code ec;
    for (const std::string& input : inputs)
        if (fs::equivalent(output, input, ec))
            return output + ": is the drawing the command reads: nothing was written (name "
                            "another output file)";
    if (!fs::is_regular_file(output, ec)) return {};
    // Drawing files are SQLite databases, which begin with this header.
    static const char kHeader[16] = "SQLite format 3";
    char head[16] = {};
    std::ifstream in(output, std::ios::binary);
    if (in.read(head, sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0)
        return output + ": is a drawing file: nothing was written (name another output file)";
    return {};
}
