/*
 * Records what would be shown to the user and answers message boxes from a queue of scripted
 * answers. The free functions all go through one ZkUiOutput, so messages, command line and pending
 * answers are shared by the whole process.
 */
#include "zk/ui/output.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The buttons of a style, the first one first.
std::vector<int> buttonsOf(unsigned style) {
    // The mask drops the icon bits: kYesNo | kIconQuestion is 0x24, and 0x24 & 0x0f gives 0x04.
    switch (style & ZkUi::kButtonMask) {
    case ZkUi::kOkCancel:
        return {ZkUi::kAnswerOk, ZkUi::kAnswerCancel};
    case ZkUi::kAbortRetryIgnore:
        return {ZkUi::kAnswerAbort, ZkUi::kAnswerRetry, ZkUi::kAnswerIgnore};
    case ZkUi::kYesNoCancel:
        return {ZkUi::kAnswerYes, ZkUi::kAnswerNo, ZkUi::kAnswerCancel};
    case ZkUi::kYesNo:
        return {ZkUi::kAnswerYes, ZkUi::kAnswerNo};
    case ZkUi::kRetryCancel:
        return {ZkUi::kAnswerRetry, ZkUi::kAnswerCancel};
    // Unlisted button values such as 0x06 end here too, so the list is never empty and front() in
    // messageBox is valid.
    default:
        return {ZkUi::kAnswerOk};
    }
}

} // namespace

int ZkUiOutput::messageBox(const std::string& text, const std::string& caption, unsigned style) {
    std::vector<int> buttons = buttonsOf(style);
    int answer = buttons.front();
    if (!answers_.empty()) {
        int scripted = answers_.front();
        // Used up even when the box has no such button, so the script advances by one per box.
        answers_.pop_front();
        for (int b : buttons)
            if (b == scripted) answer = scripted;
    }
    messages_.push_back(ZkUiMessage{ZkUi::kMessageBox, text, caption, style, answer});
    return answer;
}

void ZkUiOutput::showMessage(const std::string& text) {
    messages_.push_back(ZkUiMessage{ZkUi::kMessageDisplay, text, {}, ZkUi::kOk, ZkUi::kAnswerOk});
}

void ZkUiOutput::print(const std::string& text) {
    commandLine_ += text;
}

void ZkUiOutput::clear() {
    messages_.clear();
    commandLine_.clear();
    answers_.clear();
}

ZkUiOutput* zkuiOutput() {
    static ZkUiOutput* output = new ZkUiOutput;
    return output;
}

int zkuiMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    return zkuiOutput()->messageBox(text, caption, style);
}

void zkuiShowMessage(const std::string& text) {
    zkuiOutput()->showMessage(text);
}

void zkuiPrintf(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the formatting pass needs its own.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        // n leaves out the terminator that vsnprintf writes: "ab%d" with 7 gives n = 3, a buffer
        // of 4, and 3 characters after the resize.
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(n));
        zkuiOutput()->print(text);
    }
    va_end(args);
}
