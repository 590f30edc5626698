/*
 * Checks test::ScriptedPrompt, the scripted prompt that other tests use to answer dialogs. A
 * parameterised test asks three questions of one prompt, then three yes/no questions of a fresh
 * prompt given the same script, so each script is replayed from its start. The cases show that
 * askYesNo counts only Yes as true, even against YesToAll, and answers No once the script runs
 * out. A second test checks that notices, file dialogs and folder dialogs are recorded in the
 * order shown. Each kind of dialog takes answers from its own queue and gives a cancelled or empty
 * result once that queue is empty.
 */
#include "core/userprompt.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace Qt::StringLiterals;

// The scripted prompt that tests answer with: answers taken in order, the question's escape
// answer (or a cancelled dialog) once the script is used up, everything shown recorded.
struct AskCase {
    // Used as the test's name suffix, so it must be a valid gtest name.
    const char *name;
    QList<Answer> script;
    // Handed to every question as its escape answer; ask returns it for each question left after
    // the script is used up.
    Answer escape;
    QList<Answer> expected; // of three questions in a row
    QList<bool> yesNo;      // askYesNo's answers to the same script
};

class ScriptedPromptTest : public ::testing::TestWithParam<AskCase> {};

// Scripts of zero, two and three answers cover an empty script, one that runs out part way and one
// that lasts all three questions.
TEST_P(ScriptedPromptTest, TakesTheScriptThenTheEscapeAnswer) {
    const AskCase &c = GetParam();
    test::ScriptedPrompt prompt;
    prompt.answers = c.script;
    QList<Answer> got;
    for (int i = 0; i < 3; ++i)
        got << prompt.ask(Question{QStringLiteral("確認"),
                                   QString::number(i),
                                   {Answer::Yes, Answer::No, Answer::Cancel},
                                   std::nullopt,
                                   c.escape});
    EXPECT_EQ(got, c.expected);
    // Each question's text, here the loop counter, is recorded in the order asked.
    EXPECT_EQ(prompt.questions, (QStringList{u"0"_s, u"1"_s, u"2"_s}));

    // A fresh prompt, so askYesNo sees the script from its first answer rather than whatever ask
    // left over.
    test::ScriptedPrompt yesNo;
    yesNo.answers = c.script;
    QList<bool> answered;
    for (int i = 0; i < 3; ++i)
        answered << yesNo.askYesNo(QStringLiteral("確認"), QString::number(i));
    EXPECT_EQ(answered, c.yesNo);
    ASSERT_EQ(yesNo.asked.size(), 3);
    EXPECT_EQ(yesNo.asked.first().title, QStringLiteral("確認"));
    // askYesNo offers only Yes and No, with No as the escape, which is why an empty script answers
    // false.
    EXPECT_EQ(yesNo.asked.first().answers, (QList<Answer>{Answer::Yes, Answer::No}));
    EXPECT_EQ(yesNo.asked.first().escapeAnswer, Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedPromptTest,
                         ::testing::Values(AskCase{"Empty",
                                                   {},
                                                   Answer::Cancel,
                                                   {Answer::Cancel, Answer::Cancel, Answer::Cancel},
                                                   {false, false, false}},
                                           AskCase{"InOrder",
                                                   {Answer::No, Answer::Yes},
                                                   Answer::Cancel,
                                                   {Answer::No, Answer::Yes, Answer::Cancel},
                                                   {false, true, false}},
                                           AskCase{"AllKinds",
                                                   {Answer::YesToAll, Answer::NoToAll, Answer::Yes},
                                                   Answer::No,
                                                   {Answer::YesToAll, Answer::NoToAll, Answer::Yes},
                                                   {false, false, true}}),
                         [](const ::testing::TestParamInfo<AskCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST(ScriptedPrompt, RecordsNoticesAndAnswersDialogsInOrder) {
    test::ScriptedPrompt prompt;
    prompt.showInformation(QStringLiteral("a"));
    prompt.showError(QStringLiteral("b"));
    (void)prompt.askYesNo(QStringLiteral("確認"), QStringLiteral("c"));
    // All three kinds go to one shared log in order, each marked by a prefix: "! " for
    // information, "E " for an error, "? " for a question.
    EXPECT_EQ(prompt.shown, (QStringList{u"! a"_s, u"E b"_s, u"? c"_s}));
    EXPECT_EQ(prompt.informations, QStringList{u"a"_s});
    EXPECT_EQ(prompt.errors, QStringList{u"b"_s});

    prompt.saveAnswers = {FileAnswer{true, u"/x/page.html"_s, 2}};
    const FileAnswer saved =
        prompt.chooseSaveFile(FileRequest{u"t"_s, {u"HTML (*.html)"_s}, 1, u"/x"_s});
    EXPECT_TRUE(saved.accepted);
    EXPECT_EQ(saved.path, u"/x/page.html"_s);
    EXPECT_EQ(saved.filterIndex, 2);
    // The request is recorded even though no answer was left, which is why two requests follow.
    EXPECT_FALSE(prompt.chooseSaveFile(FileRequest{}).accepted); // none left: cancelled
    ASSERT_EQ(prompt.saveRequests.size(), 2);
    EXPECT_EQ(prompt.saveRequests.first().startFolder, u"/x"_s);

    // No open answers were queued at all, so the dialog counts as cancelled, and its request is
    // still recorded.
    EXPECT_FALSE(prompt.chooseOpenFile(FileRequest{}).accepted);
    EXPECT_EQ(prompt.openRequests.size(), 1);

    prompt.folderAnswers << u"/out"_s;
    EXPECT_EQ(prompt.chooseFolder(u"where"_s, u"/start"_s), u"/out"_s);
    // The folder queue is empty again, and an empty string means the folder dialog was cancelled.
    EXPECT_EQ(prompt.chooseFolder(u"where"_s, u"/start"_s), QString());
    EXPECT_EQ(prompt.folderRequests.size(), 2);
    EXPECT_EQ(prompt.folderRequests.first(), qMakePair(u"where"_s, u"/start"_s));
}
