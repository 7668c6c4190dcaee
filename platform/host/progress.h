#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// How far a long command has come, shown on one line of a terminal that is rewritten as the
// work goes on ("schedule: 45% (45000 of 100000)"), and a line end when the work is done.
// A command shows it only for a drawing large enough to keep a user waiting and only when
// standard error is a terminal, so that redirected output and logs stay as they were.
class VhProgress {
public:
    // Drawings of more objects than this show their progress.
    static constexpr std::size_t kShownAbove = 5000;

    // Progress of `what` written to stream when shown is true; nothing otherwise.
    VhProgress(std::string what, std::FILE* stream, bool shown);
    // Progress on standard error of work on a drawing of `objects` objects: shown when standard
    // error is a terminal and the drawing has more than kShownAbove objects.
    static VhProgress onStandardError(std::string what, std::size_t objects);
    VhProgress(VhProgress&& other) noexcept;
    VhProgress(const VhProgress&) = delete;
    VhProgress& operator=(const VhProgress&) = delete;
    ~VhProgress() { finish(); }

    bool shown() const { return stream_ != nullptr; }
    // Notes that done of total objects are done; the line is rewritten when its percentage
    // changes, and ended when all are done.
    void update(std::size_t done, std::size_t total);
    // Ends the line, once, when anything was shown.
    void finish();

private:
    std::string what_;
    std::FILE* stream_ = nullptr;
    int shownPercent_ = -1;
};
