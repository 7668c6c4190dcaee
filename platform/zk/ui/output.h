#pragma once

#include <deque>
#include <string>
#include <vector>

// The host's output to the user: message boxes, the plain message display and the command
// line. Nothing is shown on a screen: every message is recorded, and the answers of message
// boxes come from a script that tests (or a batch run) fill in beforehand.

namespace ZkUi {
// Message box styles: one button set, optionally or-ed with one icon.
enum MessageBoxStyle : unsigned {
    kOk = 0x00,
    kOkCancel = 0x01,
    kAbortRetryIgnore = 0x02,
    kYesNoCancel = 0x03,
    kYesNo = 0x04,
    kRetryCancel = 0x05,
    kIconError = 0x10,
    kIconQuestion = 0x20,
    kIconWarning = 0x30,
    kIconInformation = 0x40,
};
constexpr unsigned kButtonMask = 0x0f;
constexpr unsigned kIconMask = 0xf0;

// The button a message box was answered with.
enum Answer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

enum MessageKind { kMessageBox, kMessageDisplay };
} // namespace ZkUi

// One message shown to the user.
struct ZkUiMessage {
    ZkUi::MessageKind kind = ZkUi::kMessageBox;
    std::string text;
    std::string caption;
    unsigned style = ZkUi::kOk;
    int answer = ZkUi::kAnswerOk;
};

class ZkUiOutput {
public:
    // Shows a message box and answers the button chosen: the next scripted answer when there
    // is one, otherwise the box's first button (Ok, Abort, Yes or Retry). A scripted answer
    // that is not a button of the box is taken as its first button too.
    int messageBox(const std::string& text, const std::string& caption, unsigned style);
    // Shows a message with only an Ok button (the host's plain message display).
    void showMessage(const std::string& text);
    // Appends to the command line.
    void print(const std::string& text);

    // Scripts the answer of the next message box; answers are used in the order given.
    void pushAnswer(int answer) { answers_.push_back(answer); }
    size_t numPendingAnswers() const { return answers_.size(); }

    const std::vector<ZkUiMessage>& messages() const { return messages_; }
    // Everything printed on the command line since the last clear.
    const std::string& commandLine() const { return commandLine_; }
    // Forgets the messages, the command line and the scripted answers.
    void clear();

private:
    std::vector<ZkUiMessage> messages_;
    std::string commandLine_;
    std::deque<int> answers_;
};

// The host's one output.
ZkUiOutput* zkuiOutput();

// Shorthands for the host's output.
int zkuiMessageBox(const std::string& text, const std::string& caption, unsigned style);
void zkuiShowMessage(const std::string& text);
// printf-style printing on the command line.
void zkuiPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
