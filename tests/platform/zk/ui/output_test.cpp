/*
 * Tests the user interface output that is captured instead of shown. Message boxes take their
 * answers from a queue filled beforehand, or answer by themselves when nothing usable is queued.
 * Boxes and displayed messages go into one list, printed text into a separate command line string.
 */
#include "zk/ui/output.h"

#include <gtest/gtest.h>

namespace ui_output_test {

namespace {

class UiOutput : public ::testing::Test {
protected:
    // The captured output is shared by the tests, so a leftover message or queued answer would
    // otherwise reach the next one.
    void SetUp() override { zkuiOutput()->clear(); }
    void TearDown() override { zkuiOutput()->clear(); }
};

TEST_F(UiOutput, AnUnscriptedMessageBoxAnswersItsFirstButton) {
    struct Case {
        unsigned style;
        int answer;
    };
    // Icon bits leave the answer alone: OK/Cancel with a question icon still answers OK.
    const Case cases[] = {
        {ZkUi::kOk, ZkUi::kAnswerOk},
        {ZkUi::kOkCancel | ZkUi::kIconQuestion, ZkUi::kAnswerOk},
        {ZkUi::kAbortRetryIgnore, ZkUi::kAnswerAbort},
        {ZkUi::kYesNoCancel, ZkUi::kAnswerYes},
        {ZkUi::kYesNo | ZkUi::kIconWarning, ZkUi::kAnswerYes},
        {ZkUi::kRetryCancel, ZkUi::kAnswerRetry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zkuiMessageBox("text", "caption", c.style), c.answer) << c.style;
    EXPECT_EQ(zkuiOutput()->messages().size(), 6u);
}

TEST_F(UiOutput, ScriptedAnswersAreUsedInOrderAndRecordedWithTheBox) {
    zkuiOutput()->pushAnswer(ZkUi::kAnswerNo);
    zkuiOutput()->pushAnswer(ZkUi::kAnswerCancel); // not a button of a Yes/No box
    EXPECT_EQ(zkuiMessageBox("Search again?", "Tessaly", 0x34), ZkUi::kAnswerNo);
    // The queued Cancel is used up but does not fit, so the box falls back to its first button,
    // Yes, and no answer stays pending.
    EXPECT_EQ(zkuiMessageBox("Again?", "Tessaly", 0x34), ZkUi::kAnswerYes);
    EXPECT_EQ(zkuiOutput()->numPendingAnswers(), 0u);
    const ZkUiMessage& m = zkuiOutput()->messages().at(0);
    EXPECT_EQ(m.kind, ZkUi::kMessageBox);
    EXPECT_EQ(m.text, "Search again?");
    EXPECT_EQ(m.caption, "Tessaly");
    EXPECT_EQ(m.style, 0x34u);
    EXPECT_EQ(m.style & ZkUi::kButtonMask, ZkUi::kYesNo);
    EXPECT_EQ(m.style & ZkUi::kIconMask, ZkUi::kIconWarning);
    EXPECT_EQ(m.answer, ZkUi::kAnswerNo);
}

TEST_F(UiOutput, TheMessageDisplayAndTheCommandLineAreCapturedApart) {
    zkuiShowMessage("An older drawing.");
    zkuiPrintf("%s\n", "Printed");
    zkuiPrintf("%d of %d", 1, 2);
    // An empty text adds nothing, and the pieces are joined without separators.
    zkuiPrintf("%s", "");
    ASSERT_EQ(zkuiOutput()->messages().size(), 1u);
    EXPECT_EQ(zkuiOutput()->messages()[0].kind, ZkUi::kMessageDisplay);
    EXPECT_EQ(zkuiOutput()->messages()[0].text, "An older drawing.");
    EXPECT_EQ(zkuiOutput()->commandLine(), "Printed\n1 of 2");
    // Queued but never asked for, so the last check shows that clear drops answers too.
    zkuiOutput()->pushAnswer(ZkUi::kAnswerNo);
    zkuiOutput()->clear();
    EXPECT_TRUE(zkuiOutput()->commandLine().empty());
    EXPECT_TRUE(zkuiOutput()->messages().empty());
    EXPECT_EQ(zkuiOutput()->numPendingAnswers(), 0u);
}

} // namespace

} // namespace ui_output_test
