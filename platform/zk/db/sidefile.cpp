#include "zk/db/sidefile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most bytes a file name holds.
constexpr size_t kNameMax = 255;
// What a side file's name adds to the infix at most: a pid of 9 digits, '-', a counter of 10
// digits and "-journal".
constexpr size_t kSuffixMax = 9 + 1 + 10 + 8;

// The folder part of target (with its slash; empty for a bare name) and its name part.
void split(const std::string& target, std::string& folder, std::string& name) {
    const size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    name = slash == std::string::npos ? target : target.substr(slash + 1);
}

// The name part of target's side files before "<pid>-<n>": the name, shortened to leave room
// for the rest within a file name's limit, and the infix.
std::string sidePrefix(const std::string& name, const std::string& infix) {
    const size_t room =
        kNameMax > infix.size() + kSuffixMax ? kNameMax - infix.size() - kSuffixMax : 0;
    std::string kept = name;
    if (kept.size() > room) {
        size_t cut = room;
        // Not within a character of several bytes: a continuation byte is 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
            --cut;
        kept.resize(cut);
    }
    return kept + infix;
}

// Whether `rest`, what follows the side files' prefix in a file name, is "<pid>-<n>" (or
// "<pid>-<n>-journal" when journals are taken); answers the pid and whether it is a journal's.
bool parseSuffix(std::string_view rest, bool journals, long& pid, bool& journal) {
    auto digits = [&](size_t maxDigits, unsigned long long& value) {
        size_t n = 0;
        value = 0;
        while (n < rest.size() && n < maxDigits && rest[n] >= '0' && rest[n] <= '9')
            value = value * 10 + static_cast<unsigned>(rest[n++] - '0');
        rest.remove_prefix(n);
        return n > 0;
    };
    unsigned long long p = 0, counter = 0;
    if (!digits(9, p) || rest.empty() || rest[0] != '-') return false;
    rest.remove_prefix(1);
    if (!digits(19, counter)) return false;
    journal = !rest.empty();
    if (journal && (!journals || rest != "-journal")) return false;
    if (p == 0) return false;
    pid = static_cast<long>(p);
    return true;
}

} // namespace

std::string zkdbSideFileName(const std::string& target, const std::string& infix,
                             unsigned counter) {
    std::string folder, name;
    split(target, folder, name);
    return folder + sidePrefix(name, infix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter);
}

bool zkdbIsOwnRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

void zkdbRemoveLeftoverSideFiles(
    const std::string& target, const std::string& infix, bool journals,
    const std::function<bool(const std::string& file, bool journal)>& ours,
    const std::function<bool(const std::string& file)>& underWay) {
    std::string folder, name;
    split(target, folder, name);
    const std::string prefix = sidePrefix(name, infix);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view entryName(entry->d_name);
        if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        long pid = 0;
        bool journal = false;
        if (!parseSuffix(entryName.substr(prefix.size()), journals, pid, journal)) continue;
        const std::string file = folder + std::string(entryName);
        if (pid == self) {
            if (underWay(journal ? file.substr(0, file.size() - 8) : file)) continue;
        } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue; // the process lives (or is not ours to ask about)
        }
        if (!zkdbIsOwnRegularFile(file) || !ours(file, journal)) continue;
        ::unlink(file.c_str());
    }
}
