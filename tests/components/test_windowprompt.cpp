#include "components/windowprompt.h"
#include "tests/support/modalanswer.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora {
namespace {

// What a message box showed.
struct Shown {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Notes the next message box and closes it with `press` (NoButton: Esc).
std::shared_ptr<Shown> answerBox(QMessageBox::StandardButton press) {
    auto shown = std::make_shared<Shown>();
    test::answerNextModal<QMessageBox>([shown, press](QMessageBox *box) {
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->icon = box->icon();
        shown->buttons = box->standardButtons();
        if (QAbstractButton *button = box->defaultButton())
            shown->defaultButton = box->standardButton(button);
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
    });
    return shown;
}

struct NoticeCase {
    const char *name;
    std::function<void(WindowPrompt &, const QString &)> show;
    QMessageBox::Icon icon;
};

class WindowPromptNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(WindowPromptNotice, ShowsTheTextCaptionedVelmoraWithOkOnly) {
    QWidget owner;
    WindowPrompt prompt(&owner);
    const std::shared_ptr<Shown> shown = answerBox(QMessageBox::Ok);
    GetParam().show(prompt, QStringLiteral("終了しました."));
    EXPECT_EQ(shown->title, QStringLiteral("Velmora"));
    EXPECT_EQ(shown->text, QStringLiteral("終了しました."));
    EXPECT_EQ(shown->icon, GetParam().icon);
    EXPECT_EQ(shown->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPromptNotice,
                         ::testing::Values(NoticeCase{"Information",
                                                      [](WindowPrompt &p, const QString &text) {
                                                          p.showInformation(text);
                                                      },
                                                      QMessageBox::Information},
                                           NoticeCase{"Error",
                                                      [](WindowPrompt &p, const QString &text) {
                                                          p.showError(text);
                                                      },
                                                      QMessageBox::Critical}),
                         [](const ::testing::TestParamInfo<NoticeCase> &paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

struct AskCase {
    const char *name;
    QList<Answer> answers;
    std::optional<Answer> defaultAnswer;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton; // NoButton: Qt's choice, not checked
    QMessageBox::StandardButton press;         // NoButton: Esc
    Answer expected;
};

class WindowPromptAsk : public ::testing::TestWithParam<AskCase> {};

TEST_P(WindowPromptAsk, OffersTheAnswersAndReturnsThePressedOne) {
    const AskCase &c = GetParam();
    QWidget owner;
    WindowPrompt prompt(&owner);
    const std::shared_ptr<Shown> shown = answerBox(c.press);
    const Answer answer = prompt.ask(Question{QStringLiteral("確認"), QStringLiteral("続けますか?"),
                                              c.answers, c.defaultAnswer, Answer::Cancel});
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(shown->title, QStringLiteral("確認"));
    EXPECT_EQ(shown->text, QStringLiteral("続けますか?"));
    EXPECT_EQ(shown->icon, QMessageBox::Question);
    EXPECT_EQ(shown->buttons, c.buttons);
    if (c.defaultButton != QMessageBox::NoButton) {
        EXPECT_EQ(shown->defaultButton, c.defaultButton);
    }
}

const QList<Answer> kYesNo{Answer::Yes, Answer::No};
const QList<Answer> kAll{Answer::Yes, Answer::No, Answer::YesToAll, Answer::NoToAll,
                         Answer::Cancel};
const QMessageBox::StandardButtons kYesNoButtons = QMessageBox::Yes | QMessageBox::No;
const QMessageBox::StandardButtons kAllButtons = QMessageBox::Yes | QMessageBox::No |
                                                 QMessageBox::YesToAll | QMessageBox::NoToAll |
                                                 QMessageBox::Cancel;

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPromptAsk,
    ::testing::Values(AskCase{"Yes", kYesNo, std::nullopt, kYesNoButtons, QMessageBox::NoButton,
                              QMessageBox::Yes, Answer::Yes},
                      AskCase{"No", kYesNo, std::nullopt, kYesNoButtons, QMessageBox::NoButton,
                              QMessageBox::No, Answer::No},
                      AskCase{"YesToAll", kAll, Answer::NoToAll, kAllButtons, QMessageBox::NoToAll,
                              QMessageBox::YesToAll, Answer::YesToAll},
                      AskCase{"NoToAll", kAll, Answer::Yes, kAllButtons, QMessageBox::Yes,
                              QMessageBox::NoToAll, Answer::NoToAll},
                      AskCase{"Cancel", kAll, Answer::Cancel, kAllButtons, QMessageBox::Cancel,
                              QMessageBox::Cancel, Answer::Cancel},
                      AskCase{"EscapeWithCancel", kAll, std::nullopt, kAllButtons,
                              QMessageBox::NoButton, QMessageBox::NoButton, Answer::Cancel}),
    [](const ::testing::TestParamInfo<AskCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

// The file and folder dialogs: caption, start folder and filters as asked; a cancel answers
// nothing, an accepted dialog its file and filter.
TEST(WindowPromptDialogs, SaveDialogAsksAndAnswersTheChosenFilter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget owner;
    WindowPrompt prompt(&owner);
    const FileRequest request{QStringLiteral("保存"),
                              {QStringLiteral("HTML (*.html)"), QStringLiteral("All (*)")},
                              2,
                              dir.path()};
    struct Seen {
        QString title, folder, filter;
        QStringList filters;
        bool save = false;
    };
    auto seen = std::make_shared<Seen>();
    test::answerNextModal<QFileDialog>([seen](QFileDialog *dialog) {
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        seen->filters = dialog->nameFilters();
        seen->filter = dialog->selectedNameFilter();
        seen->save = dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->reject();
    });
    EXPECT_FALSE(prompt.chooseSaveFile(request).accepted);
    EXPECT_EQ(seen->title, QStringLiteral("保存"));
    EXPECT_EQ(seen->folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen->filters, request.filters);
    EXPECT_EQ(seen->filter, QStringLiteral("All (*)"));
    EXPECT_TRUE(seen->save);

    test::answerNextModal<QFileDialog>(
        [path = dir.filePath(QStringLiteral("page"))](QFileDialog *dialog) {
            dialog->selectNameFilter(QStringLiteral("HTML (*.html)"));
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
    const FileAnswer answer = prompt.chooseSaveFile(request);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.path, dir.filePath(QStringLiteral("page")));
    EXPECT_EQ(answer.filterIndex, 1);
}

TEST(WindowPromptDialogs, FolderDialogShowsFoldersAndACancelAnswersNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WindowPrompt prompt(nullptr);
    auto dirsOnly = std::make_shared<bool>(false);
    auto title = std::make_shared<QString>();
    test::answerNextModal<QFileDialog>([dirsOnly, title](QFileDialog *dialog) {
        *dirsOnly = dialog->fileMode() == QFileDialog::Directory &&
                    dialog->testOption(QFileDialog::ShowDirsOnly);
        *title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_EQ(prompt.chooseFolder(QStringLiteral("フォルダ"), dir.path()), QString());
    EXPECT_TRUE(*dirsOnly);
    EXPECT_EQ(*title, QStringLiteral("フォルダ"));
}

} // namespace
} // namespace velmora
