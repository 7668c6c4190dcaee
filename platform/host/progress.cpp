/*
 * Rewrites one status line in place by carriage return; a null stream_ silences it, whether not
 * shown, moved from or finished.
 */
#include "host/progress.h"

#include <unistd.h>

VhProgress::VhProgress(std::string what, std::FILE* stream, bool shown)
    : what_(std::move(what)), stream_(shown ? stream : nullptr) {}

VhProgress::VhProgress(VhProgress&& other) noexcept
    : what_(std::move(other.what_)), stream_(other.stream_), shownPercent_(other.shownPercent_) {
    // Otherwise the moved-from object's destructor would end the line too.
    other.stream_ = nullptr;
}

VhProgress VhProgress::onStandardError(std::string what, std::size_t objects) {
    return VhProgress(std::move(what), stderr,
                      objects > kShownAbove && ::isatty(::fileno(stderr)) == 1);
}

void VhProgress::update(std::size_t done, std::size_t total) {
    if (!stream_ || total == 0) return;
    if (done > total) done = total;
    // Division rounds down: 999 of 1000 gives 99.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    std::fprintf(stream_, "\r%s: %d%% (%zu of %zu)", what_.c_str(), percent, done, total);
    std::fflush(stream_);
    if (done == total) finish();
}

void VhProgress::finish() {
    if (!stream_) return;
    // Still -1 if no update printed, so no stray line end is written.
    if (shownPercent_ >= 0) {
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
    stream_ = nullptr;
}
