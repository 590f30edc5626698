/*
 * Drives the list editor window TFormEditCSV and its entry points in four modes. Modes 0 and 2
 * import a CSV or CRC list and check each listed file against it; modes 1 and 3 build a CSV or CRC
 * list from given files and save it. Questions the window would ask (which list to open, where to
 * save, what comment to set) are answered by the Script double, which also collects the notices
 * and errors shown. Rows are filled while the event loop runs, so tests pump events with
 * waitFilled; for entry points that block in a modal window, whenFilled clicks through from a
 * timer. The fixture gives each test its own temporary folder, configuration home and settings
 * store.
 */
#include "core/toolcontext.h"
#include "platform/filename.h"
#include "platform/registry.h"
#include "tests/support/modalanswer.h"
#include "tests/support/scriptedprompt.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"
#include "tools/lists/editcsvprompts.h"
#include "tools/lists/formeditcsv.h"
#include "tools/lists/listactions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace velmora;

namespace {

// The CP932 codec used to build list bytes and names holding double-byte characters.
const TextCodec kSjis(TextCodec::Cp932);

// The editor's own questions and the user's notices, answered and recorded from a script.
struct Script final : test::ScriptedPrompt, EditCSVPrompts {
    // A nullopt answer stands for a cancelled question; the counters and the last initialType let
    // tests check how often, and with which list type, the window asked.
    std::optional<QString> openAnswer;
    QList<std::optional<FileChoice>> saveAnswers; // taken one per question
    std::optional<QString> commentAnswer;
    // An alias for the notices list inherited from the scripted prompt, so that tests can read
    // script.infos.
    QStringList &infos = informations;
    int openAsked = 0, saveAsked = 0, openType = -1, saveType = -1;
    QString commentShown;

    std::optional<QString> askOpenList(int initialType) override {
        ++openAsked;
        openType = initialType;
        return openAnswer;
    }
    std::optional<FileChoice> askSaveList(int initialType) override {
        ++saveAsked;
        saveType = initialType;
        // An empty queue answers nullopt, so a save with no queued choice acts as cancelled.
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    // Records the comment the window offered as the start value; the same answer is returned on
    // every call until the test changes it.
    std::optional<QString> askComment(const QString &current) override {
        commentShown = current;
        return commentAnswer;
    }
};

// Counts begin and end calls so a test can check that filling reports progress once; last holds
// the latest position and is -1 before any.
struct CountingProgress final : ProgressSink {
    int begins = 0, ends = 0, last = -1;
    void begin(int) override { ++begins; }
    void setPosition(int p) override { last = p; }
    void end() override { ++ends; }
};

// Runs the event loop until the dialog has filled its list or closed (bounded, never timed).
void waitFilled(TFormEditCSV &dialog) {
    // The condition reduces to "not yet filled", capped at 100000 passes. After the first 11
    // passes the loop also stops once the window is hidden, which covers a window closed by Cancel
    // before filling ends.
    for (int i = 0; i < 100000 && !dialog.isFilled() && (dialog.isVisible() || !dialog.isFilled());
         ++i) {
        QCoreApplication::processEvents();
        if (!dialog.isVisible() && i > 10)
            break;
    }
}

// Clicks BtnOK (or Cancel) of the modal editor once it has filled.
void whenFilled(const std::function<void(TFormEditCSV *)> &action) {
    // The timer has no parent and fires on every pass of the event loop until a filled modal
    // editor is active, so it can be armed before the entry point blocks in the window's own loop.
    // It then schedules its own deletion and runs the action on that window.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto *dialog = qobject_cast<TFormEditCSV *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isFilled())
            return;
        timer->deleteLater();
        action(dialog);
    });
    timer->start(0);
}

class EditCSV : public ::testing::Test {
protected:
    // Every test writes into dir, so a temporary folder that could not be made stops the test at
    // setup.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the content to a file in the temporary folder and returns the path, the form the
    // lists and file lists take.
    QString file(const QString &name, const QByteArray &content) {
        return test::writeFile(dir.filePath(name), content);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // same.jpg matches, short.jpg was truncated, alter.jpg altered at the same size, gone.jpg
    // deleted.
    QString makeVerifiedSet() {
        file(QStringLiteral("same.jpg"), "123456789");
        file(QStringLiteral("short.jpg"), "1234");
        file(QStringLiteral("alter.jpg"), "123456780");
        file(QStringLiteral("b.jpg"), "abc");
        return file(QStringLiteral("l.csv"),
                    "same.jpg,9,CBF43926,one\r\nshort.jpg,9,CBF43926,\r\n"
                    "alter.jpg,9,CBF43926,\r\ngone.jpg,9,CBF43926,\r\nbad line\r\n"
                    "b.jpg,3,352441c2,two\r\n");
    }
    // Rows are the top-level items of the tree, in list order.
    QTreeWidgetItem *row(TFormEditCSV &dialog, int i) {
        return dialog.CSVFileList->topLevelItem(i);
    }
    QTemporaryDir dir;
    // Declared before store, so it is built first and the store constructed after it is the one in
    // the temporary home.
    test::ScopedConfigHome config;
    Registry store; // the user's store, in the temporary home
    test::TestEnvironment env;
};

} // namespace

// The mode decides the controls. The comment button appears in modes 1 and 3 only, and the
// Generated for panel appears in the CRC modes 2 and 3, read-only in 2. Both file dialogs use the
// CSV filter in modes 0 and 1 and the CRC filter in 2 and 3. Title, size, captions and the five
// column headings are the same in every mode.
TEST_F(EditCSV, ControlsPerMode) {
    struct Case {
        int mode;
        bool commentButton, panel, readOnly;
        QString filter;
    } cases[] = {
        {0, false, false, false, QStringLiteral("CSV File (*.csv)")},
        {1, true, false, false, QStringLiteral("CSV File (*.csv)")},
        {2, false, true, true, QStringLiteral("CRC File (*.crc)")},
        {3, true, true, false, QStringLiteral("CRC File (*.crc)")},
    };
    for (const Case &c : cases) {
        QStringList files;
        Script script;
        TFormEditCSV dialog(c.mode, files, QString(), store, env, nullptr, &script, &script);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CSV/CRCの編集"));
        EXPECT_EQ(dialog.size(), QSize(584, 307));
        EXPECT_EQ(
            !dialog.findChild<QPushButton *>(QStringLiteral("BtnEditDiscription"))->isHidden(),
            c.commentButton);
        // Even where it is shown, the comment button starts disabled because no row is selected.
        EXPECT_FALSE(dialog.BtnEditDiscription->isEnabled());
        EXPECT_EQ(!dialog.findChild<QWidget *>(QStringLiteral("PanelGeneratedFor"))->isHidden(),
                  c.panel);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("EditGeneratedFor"))->isReadOnly(),
                  c.readOnly);
        EXPECT_EQ(dialog.OpenCSVDialog->selectedNameFilter(), c.filter);
        EXPECT_EQ(dialog.SaveCSVDialog->selectedNameFilter(), c.filter);
        EXPECT_EQ(dialog.OpenCSVDialog->windowTitle(), QStringLiteral("CSV/CRCリストを開く"));
        EXPECT_EQ(dialog.SaveCSVDialog->windowTitle(), QStringLiteral("CSV/CRCリストを保存"));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("ファイルの説明"));
        EXPECT_EQ(dialog.PmDelete->text(), QStringLiteral("削除"));
        EXPECT_TRUE(
            dialog.findChild<QLabel *>(QStringLiteral("LbCompareResult"))->text().isEmpty());
        QStringList headers;
        for (int i = 0; i < 5; ++i)
            headers << dialog.CSVFileList->headerItem()->text(i);
        EXPECT_EQ(headers, (QStringList{QStringLiteral("ファイル名"), QStringLiteral("サイズ"),
                                        QStringLiteral("画像サイズ"), QStringLiteral("CRC32"),
                                        QStringLiteral("コメント")}));
    }
}

// Each of the four statuses has its own 16 by 16 image, all different from one another; the
// sampled pixels check their shapes, and an out-of-range status gives a null icon.
TEST_F(EditCSV, StatusIconsAreDrawnSixteenSquare) {
    QList<QImage> images;
    for (int status = 0; status < 4; ++status) {
        const QImage image = TFormEditCSV::statusImage(status);
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_FALSE(TFormEditCSV::statusIcon(status).isNull());
        for (const QImage &other : images)
            EXPECT_NE(image, other);
        images << image;
    }
    auto colour = [](const QImage &image, int x, int y) { return image.pixelColor(x, y); };
    EXPECT_GT(colour(images[0], 8, 8).green(), 150); // green circle
    EXPECT_GT(colour(images[1], 4, 3).red(), 150);   // tall red bar
    EXPECT_EQ(colour(images[1], 10, 3).alpha(), 0);  // blue bar is shorter
    EXPECT_GT(colour(images[1], 10, 12).blue(), 150);
    EXPECT_GT(colour(images[2], 10, 3).green(), 150); // plain green bar
    EXPECT_GT(colour(images[3], 8, 8).red(), 150);    // cross
    EXPECT_EQ(colour(images[3], 8, 1).alpha(), 0);
    EXPECT_TRUE(TFormEditCSV::statusIcon(-1).isNull());
}

// A CSV list with every status, a faulty line reported with its number, the label following
// the selection, and deleting rows.
TEST_F(EditCSV, ImportVerifiesShowsAndDeletes) {
    const QString list = makeVerifiedSet();
    QStringList files;
    Script script;
    CountingProgress progress;
    // Mode 0 with a list name: showing the window starts filling, and files is the list that
    // receives the paths of matching rows.
    TFormEditCSV dialog(0, files, list, store, env, nullptr, &script, &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.setProgressSink(&progress);
    dialog.show();
    waitFilled(dialog);
    ASSERT_TRUE(dialog.isFilled());
    // The line without commas is reported once with its line number, and the progress sink sees
    // exactly one begin and one end.
    EXPECT_EQ(script.infos, QStringList{QStringLiteral("5 行目: 無効なCSVデータ")});
    EXPECT_EQ(progress.begins, 1);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_TRUE(dialog.FillProgress->isHidden());
    ASSERT_EQ(dialog.CSVFileList->topLevelItemCount(), 5);
    const QList<ListRow> rows = dialog.rows();
    // Statuses in row order: match 0, size differs 1, CRC differs 2, missing 3, and b.jpg a match
    // again.
    const int expected[] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].status, expected[i]) << i;
        EXPECT_FALSE(row(dialog, i)->icon(0).isNull());
        EXPECT_EQ(rows[i].pictureSize, QStringLiteral("不明"));
    }
    EXPECT_EQ(rows[4].crc, QStringLiteral("352441c2")); // the listed text, not the computed one
    EXPECT_EQ(rows[0].comment, QStringLiteral("one"));
    // Only rows with status 0 are handed back, as full paths.
    EXPECT_EQ(files,
              (QStringList{path(QStringLiteral("same.jpg")), path(QStringLiteral("b.jpg"))}));

    const QString texts[] = {
        QStringLiteral("一致しました"), QStringLiteral("ファイルのサイズが違います"),
        QStringLiteral("CRCの結果が違います"), QStringLiteral("ファイルが見つかりません")};
    // The label shows the selected row's outcome; texts[i] is the text for status i, and deleting
    // is enabled while a row is selected.
    for (int i = 0; i < 4; ++i) {
        dialog.CSVFileList->setCurrentItem(row(dialog, i));
        EXPECT_EQ(dialog.LbCompareResult->text(), texts[i]);
        EXPECT_TRUE(dialog.PmDelete->isEnabled());
    }
    dialog.CSVFileList->clearSelection();
    EXPECT_EQ(dialog.LbCompareResult->text(), texts[3]); // removing the selection keeps the text
    EXPECT_FALSE(dialog.PmDelete->isEnabled());

    // Deleting the missing file's row leaves the matches; deleting a match blanks it.
    dialog.CSVFileList->setCurrentItem(row(dialog, 3));
    // Row 3 is deleted first so that row 0 keeps its index for the second deletion; after both, 3
    // rows remain.
    dialog.PmDelete->trigger();
    dialog.CSVFileList->setCurrentItem(row(dialog, 0));
    dialog.PmDelete->trigger();
    EXPECT_EQ(dialog.CSVFileList->topLevelItemCount(), 3);
    // In import mode OK accepts without asking where to save, and files then holds only the
    // remaining match, b.jpg.
    dialog.BtnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(files, QStringList{path(QStringLiteral("b.jpg"))});
    EXPECT_EQ(script.saveAsked, 0);
}

TEST_F(EditCSV, ImportEntryPointsReturnMatchesOnlyOnOk) {
    const QString list = makeVerifiedSet();
    Script script;
    // whenFilled must be armed before the call, because ImportCSVList runs the window modally and
    // returns only after it closes.
    whenFilled([](TFormEditCSV *d) { d->BtnOK->click(); });
    EXPECT_EQ(ImportCSVList(ToolContext{nullptr, store, {}, noProgress(), &script, env}, list,
                            TextCodec::Cp932, &script),
              (QStringList{path(QStringLiteral("same.jpg")), path(QStringLiteral("b.jpg"))}));
    // Cancel gives an empty result even though the list holds matches.
    whenFilled([](TFormEditCSV *d) { d->BtnCancel->click(); });
    EXPECT_TRUE(ImportCSVList(ToolContext{nullptr, store, {}, noProgress(), &script, env}, list,
                              TextCodec::Cp932, &script)
                    .isEmpty());

    // No name: the user is asked, with the CRC type first for a CRC list; cancelling closes.
    Script cancel;
    EXPECT_TRUE(ImportCRCList(ToolContext{nullptr, store, {}, noProgress(), &cancel, env},
                              QString(), TextCodec::Cp932, &cancel)
                    .isEmpty());
    EXPECT_EQ(cancel.openAsked, 1);
    EXPECT_EQ(cancel.openType, 1);
    // A list that does not exist closes without a message.
    Script missing;
    EXPECT_TRUE(ImportCSVList(ToolContext{nullptr, store, {}, noProgress(), &missing, env},
                              path(QStringLiteral("none.csv")), TextCodec::Cp932, &missing)
                    .isEmpty());
    EXPECT_TRUE(missing.infos.isEmpty() && missing.errors.isEmpty());
    // A relative list name (from the command line) hands back full paths.
    const QString previous = QDir::currentPath();
    // The working folder is switched so that l.csv resolves inside dir, and it is restored before
    // the check so that later tests are not affected.
    QDir::setCurrent(dir.path());
    whenFilled([](TFormEditCSV *d) { d->BtnOK->click(); });
    const QStringList relative =
        ImportCSVList(ToolContext{nullptr, store, {}, noProgress(), &script, env},
                      QStringLiteral("l.csv"), TextCodec::Cp932, &script);
    QDir::setCurrent(previous);
    EXPECT_EQ(relative,
              (QStringList{path(QStringLiteral("same.jpg")), path(QStringLiteral("b.jpg"))}));
    // A chosen list is read.
    Script chosen;
    // The chosen name answers the open question and is read as if it had been passed in; its two
    // matches come back.
    chosen.openAnswer = list;
    whenFilled([](TFormEditCSV *d) { d->BtnOK->click(); });
    EXPECT_EQ(ImportCSVList(ToolContext{nullptr, store, {}, noProgress(), &chosen, env}, QString(),
                            TextCodec::Cp932, &chosen)
                  .size(),
              2);
}

// A CRC list: the description is shown read-only; a changed size is a CRC difference; a list
// without separator is reported once and stays empty.
TEST_F(EditCSV, ImportCrcList) {
    // a.jpg matches its listed CRC. 表紙.jpg holds 4 bytes but is listed at 3, which this CRC list
    // reports as status 2 rather than the size status 1 that a CSV list gives.
    file(QStringLiteral("a.jpg"), "123456789");
    file(QStringLiteral("表紙.jpg"), "abcd");
    // Name column 8 bytes: 表紙.jpg is 8 bytes in Shift-JIS.
    auto line = [](const QByteArray &name, const QByteArray &size, const QByteArray &crc,
                   const QByteArray &comment) {
        // Builds a data line for an 8-byte name column: the name padded to 8 (so names may be at
        // most 8 bytes), two spaces, the size right-aligned in 10, a dash picture in 11, then the
        // CRC and the comment.
        return name + QByteArray(8 - name.size(), ' ') + "  " + size.rightJustified(10) + "  " +
               QByteArray("-").rightJustified(11) + "  " + crc + "  " + comment + "\r\n";
    };
    // The 8-dash first run of the separator sets the name column to match the lambda's padding.
    const QByteArray list = "Generated for: " + *kSjis.encode(QStringLiteral("説明")) +
                            "\r\n\r\nFilename   Filesize      W x H      CRC-32   Description\r\n"
                            "--------  ----------  -----------  --------  \r\n" +
                            line("a.jpg", "9", "CBF43926", "") +
                            line(*kSjis.encode(QStringLiteral("表紙.jpg")), "3", "352441C2", "x") +
                            "--------  ----------  -----------  --------  \r\n";
    QStringList files;
    Script script;
    // file() writes the list before the constructor runs, and mode 2 imports it as a CRC list.
    TFormEditCSV dialog(2, files, file(QStringLiteral("l.crc"), list), store, env, nullptr, &script,
                        &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.show();
    waitFilled(dialog);
    // The Generated for text of the list appears in the read-only description box.
    EXPECT_EQ(dialog.EditGeneratedFor->text(), QStringLiteral("説明"));
    ASSERT_EQ(dialog.CSVFileList->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.rows()[0].status, 0);
    EXPECT_EQ(dialog.rows()[1].status, 2);
    EXPECT_EQ(dialog.rows()[1].name, QStringLiteral("表紙.jpg"));

    QStringList none;
    Script broken;
    // A list with no separator gives one error and no rows, and the window stays open instead of
    // closing.
    TFormEditCSV bad(2, none,
                     file(QStringLiteral("bad.crc"), "Generated for: x\r\nno separator\r\n"), store,
                     env, nullptr, &broken, &broken);
    bad.show();
    waitFilled(bad);
    EXPECT_EQ(broken.errors.size(), 1);
    EXPECT_TRUE(bad.isVisible());
    EXPECT_EQ(bad.CSVFileList->topLevelItemCount(), 0);
}

// Export: missing files left out, a comment edited, OK with a cancelled save dialog keeps the
// dialog open, then the list is saved with the extension rule.
TEST_F(EditCSV, ExportEditsAndSaves) {
    // gone.jpg is never written, so it is left out and only two rows are filled.
    const QStringList files{file(QStringLiteral("a.jpg"), "123456789"),
                            path(QStringLiteral("gone.jpg")),
                            file(QStringLiteral("表紙.jpg"), "abc")};
    QStringList lent = files;
    Script script;
    script.commentAnswer = QStringLiteral("a, comment");
    TFormEditCSV dialog(1, lent, QString(), store, env, nullptr, &script, &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.show();
    waitFilled(dialog);
    ASSERT_EQ(dialog.CSVFileList->topLevelItemCount(), 2);
    // Export mode does no checking, so there is no status icon; the size is the file's byte count,
    // and the picture size stays unknown without a sizer.
    EXPECT_TRUE(row(dialog, 0)->icon(0).isNull());
    EXPECT_EQ(row(dialog, 0)->text(1), QStringLiteral("9"));
    EXPECT_EQ(row(dialog, 0)->text(2), QStringLiteral("不明"));

    dialog.CSVFileList->setCurrentItem(row(dialog, 1));
    ASSERT_TRUE(dialog.BtnEditDiscription->isEnabled());
    // The comment box starts from the row's current comment, and the answer is written into column
    // 4.
    dialog.BtnEditDiscription->click();
    EXPECT_EQ(row(dialog, 1)->text(4), QStringLiteral("a, comment"));
    // Resetting the answer makes the next question return nullopt, which stands for cancel.
    script.commentAnswer.reset();
    dialog.BtnEditDiscription->click(); // cancelled: unchanged
    EXPECT_EQ(row(dialog, 1)->text(4), QStringLiteral("a, comment"));
    EXPECT_EQ(row(dialog, 1)->text(3), QStringLiteral("352441C2"));

    // saveAnswers is still empty, so the save question gets nullopt; the window stays open with
    // its rows, and mode 1 offers initial type 0, CSV.
    dialog.BtnOK->click(); // save dialog cancelled
    EXPECT_EQ(script.saveAsked, 1);
    EXPECT_EQ(script.saveType, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CSVFileList->topLevelItemCount(), 2);

    // Type 0 with the bare name out gives out.csv by the extension rule.
    script.saveAnswers << EditCSVPrompts::FileChoice{path(QStringLiteral("out")), 0};
    dialog.BtnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    // The comment with its comma is written as it stands, and the whole second line is encoded in
    // CP932.
    EXPECT_EQ(test::readFile(path(QStringLiteral("out.csv"))),
              "a.jpg,9,CBF43926,\r\n" +
                  *kSjis.encode(QStringLiteral("表紙.jpg,3,352441C2,a, comment\r\n")));
    EXPECT_EQ(lent, files); // the input list is untouched
}

TEST_F(EditCSV, ExportCrcListWithDescriptionAndPictureSizes) {
    QStringList lent{file(QStringLiteral("a.jpg"), "123456789")};
    Script script;
    // out.CRC already ends in the CRC extension in another letter case, so no extension is added.
    script.saveAnswers << EditCSVPrompts::FileChoice{path(QStringLiteral("out.CRC")), 1};
    TFormEditCSV dialog(3, lent, QString(), store, env, nullptr, &script, &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.setHomePage(QStringLiteral("https://example.org/"));
    // The sizer replaces the unknown picture size, and pictureSizeText right-aligns each number,
    // giving " 640 x  480".
    dialog.setPictureSizer([](const QString &) { return pictureSizeText(640, 480); });
    dialog.show();
    waitFilled(dialog);
    EXPECT_EQ(row(dialog, 0)->text(2), QStringLiteral(" 640 x  480"));
    dialog.EditGeneratedFor->setText(QStringLiteral("my pictures"));
    dialog.BtnOK->click();
    EXPECT_EQ(script.saveType, 1);
    const QByteArray data = test::readFile(path(QStringLiteral("out.CRC")));
    EXPECT_TRUE(data.startsWith("Generated for: my pictures\r\nGenerated by: Velmora "));
    EXPECT_TRUE(data.contains("\r\nFind it at: https://example.org/\r\n"));
    // a.jpg padded to the 8-byte name column, two parting spaces and 9 right-aligned in 10 make 14
    // spaces before 9.
    EXPECT_TRUE(data.contains("a.jpg              9   640 x  480  CBF43926  \r\n"));
}

struct LineBreakCase {
    const char *what;
    const char16_t *comment;     // typed into the comment box of the first row; empty: none
    const char16_t *description; // typed into EditGeneratedFor
    const char16_t *shown;       // the text as the message shows it
};

class EditCSVLineBreak : public EditCSV, public ::testing::WithParamInterface<LineBreakCase> {};

// A comment or a description holding a line break would split its line of the list: OK says so
// instead of writing, and the window stays open with its rows, so that the text can be mended.
TEST_P(EditCSVLineBreak, SavingIsRefusedAndSaysSo) {
    const LineBreakCase &c = GetParam();
    QStringList lent{file(QStringLiteral("a.jpg"), "123456789")};
    Script script;
    script.saveAnswers << EditCSVPrompts::FileChoice{path(QStringLiteral("out.crc")), 1};
    TFormEditCSV dialog(3, lent, QString(), store, env, nullptr, &script, &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.setPictureSizer([](const QString &) { return pictureSizeText(64, 48); });
    dialog.show();
    waitFilled(dialog);
    ASSERT_EQ(dialog.CSVFileList->topLevelItemCount(), 1);
    // An empty comment skips the comment box, so only the description carries the break.
    if (*c.comment) {
        script.commentAnswer = QStringView(c.comment).toString();
        dialog.CSVFileList->setCurrentItem(row(dialog, 0));
        dialog.BtnEditDiscription->click();
    }
    dialog.EditGeneratedFor->setText(QStringView(c.description).toString());
    dialog.BtnOK->click();
    // The save question comes before the texts are checked; the refusal follows a chosen file and
    // is one error naming the escaped text.
    EXPECT_EQ(script.saveAsked, 1);
    EXPECT_EQ(script.errors,
              QStringList{QStringLiteral("改行を含む文字列は一覧に書き込めません: ") +
                          QStringView(c.shown).toString()});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CSVFileList->topLevelItemCount(), 1);
    // Nothing is written, not even an empty file.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.crc"))));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditCSVLineBreak,
    ::testing::Values(LineBreakCase{"comment_lf", u"one\ntwo", u"", u"one\\ntwo"},
                      LineBreakCase{"comment_cr", u"one\rtwo", u"set", u"one\\rtwo"},
                      LineBreakCase{"description_separator", u"", u"set\n--------",
                                    u"set\\n--------"},
                      LineBreakCase{"description_crlf", u"", u"a\r\nb", u"a\\r\\nb"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.what); });

// A list that names a FIFO and a file whose name is the list's CP932 bytes (unpacked from a
// Windows archive): the FIFO is a row without its file and the filling ends; the other file
// is found by its bytes, matches, and is handed on under its own name.
TEST_F(EditCSV, ImportEndsAtAFifoAndFindsCp932Names) {
    test::RawTempDir raw; // QTemporaryDir cannot remove a name that is not UTF-8
    // The file is created under raw bytes, the CP932 form of the name the second row shows.
    const QString picture = test::writeRawFile(raw.path(), "\x95\x5c\x8e\x86.jpg", "abc");
    // mkfifo makes a named pipe at pipe.jpg, and the first row of the list names it.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(raw.path() + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
    // The list holds the same CP932 bytes as the file name on disk, and the window decodes the
    // name through the code page set below.
    const QString list =
        test::writeFile(raw.path() + QStringLiteral("/l.csv"),
                        "pipe.jpg,3,352441C2,\r\n\x95\x5c\x8e\x86.jpg,3,352441C2,\r\n");
    QStringList files;
    Script script;
    TFormEditCSV dialog(0, files, list, store, env, nullptr, &script, &script);
    dialog.setCodePage(TextCodec::Cp932);
    dialog.show();
    waitFilled(dialog);
    ASSERT_TRUE(dialog.isFilled());
    ASSERT_EQ(dialog.CSVFileList->topLevelItemCount(), 2);
    EXPECT_EQ(row(dialog, 0)->text(0), QStringLiteral("pipe.jpg"));
    EXPECT_EQ(row(dialog, 1)->text(0), QStringLiteral("表紙.jpg"));
    dialog.CSVFileList->setCurrentItem(row(dialog, 0));
    EXPECT_EQ(dialog.LbCompareResult->text(), QStringLiteral("ファイルが見つかりません"));
    dialog.CSVFileList->setCurrentItem(row(dialog, 1));
    EXPECT_EQ(dialog.LbCompareResult->text(), QStringLiteral("一致しました"));
    // No notices: neither the pipe nor the byte-named file is reported as a faulty line.
    EXPECT_TRUE(script.infos.isEmpty()) << script.infos.join(u'\n').toStdString();
    dialog.BtnOK->click();
    // The path handed back is the one writeRawFile returned, naming the file in its on-disk form.
    EXPECT_EQ(files, QStringList{picture});
}

// Filling lets the window paint and take input: a timer fires part-way, with the progress bar
// shown, and Cancel pressed then ends the filling.
TEST_F(EditCSV, FillingKeepsTheWindowResponsive) {
    QStringList lent;
    // Forty files of 1000 bytes each give the filling work that is still under way when the
    // zero-delay timer below runs.
    for (int i = 0; i < 40; ++i)
        lent << file(QStringLiteral("f%1.bin").arg(i), QByteArray(1000, char(i)));
    Script script;
    TFormEditCSV dialog(1, lent, QString(), store, env, nullptr, &script, &script);
    int rowsSeen = -1;
    bool barShown = false;
    dialog.show();
    // The timer runs from the event loop that filling keeps going: it records the rows so far and
    // whether the bar shows, checks that OK is disabled while filling, and presses Cancel.
    QTimer::singleShot(0, &dialog, [&] {
        rowsSeen = dialog.CSVFileList->topLevelItemCount();
        barShown = dialog.FillProgress->isVisible();
        EXPECT_TRUE(dialog.isFilling());
        EXPECT_FALSE(dialog.BtnOK->isEnabled());
        dialog.BtnCancel->click();
    });
    waitFilled(dialog);
    // A row count from 0 to 39 shows the timer ran part-way; Cancel rejects and closes the window
    // without asking where to save.
    EXPECT_GE(rowsSeen, 0);
    EXPECT_LT(rowsSeen, 40);
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_LT(dialog.CSVFileList->topLevelItemCount(), 40);
    EXPECT_EQ(script.saveAsked, 0);
}

TEST_F(EditCSV, Crc16NoticeAndCommandLine) {
    struct Case {
        QByteArray content;
        QString shown;
    } cases[] = {{"123456789", QStringLiteral("6F91")},
                 {"abc", QStringLiteral("61DA")},
                 {"", QStringLiteral("FFFF")}};
    // ShowCRC16 shows the given file's 16-bit CRC as four upper-case hex digits, and an empty file
    // gives FFFF; a missing file gives one error and no notice.
    for (const Case &c : cases) {
        Script script;
        ShowCRC16(ToolContext{nullptr,
                              store,
                              {file(QStringLiteral("c.bin"), c.content)},
                              noProgress(),
                              &script,
                              env});
        EXPECT_EQ(script.infos, QStringList{c.shown});
    }
    Script missing;
    ShowCRC16(
        ToolContext{nullptr, store, {path(QStringLiteral("none"))}, noProgress(), &missing, env});
    EXPECT_TRUE(missing.infos.isEmpty());
    EXPECT_EQ(missing.errors.size(), 1);

    // isCsvCommandLine is true only when the first argument is /csv in any letter case. It then
    // sets listFile to the second argument when that file exists and clears it when it does not;
    // /CSV placed later, or no arguments at all, give false.
    const QString list = file(QStringLiteral("l.csv"), "");
    QString listFile;
    EXPECT_TRUE(isCsvCommandLine({QStringLiteral("/csv"), list}, &listFile, FileOps::system()));
    EXPECT_EQ(listFile, list);
    EXPECT_TRUE(isCsvCommandLine({QStringLiteral("/CSV"), path(QStringLiteral("none.csv"))},
                                 &listFile, FileOps::system()));
    EXPECT_TRUE(listFile.isEmpty());
    EXPECT_TRUE(isCsvCommandLine({QStringLiteral("/Csv")}, &listFile, FileOps::system()));
    EXPECT_FALSE(isCsvCommandLine({list, QStringLiteral("/CSV")}, &listFile, FileOps::system()));
    EXPECT_FALSE(isCsvCommandLine({}, &listFile, FileOps::system()));
}

// The comment box of the window itself: its caption and prompt, the current comment as the
// start, and at most 255 bytes of the code page (a double-byte character counts 2).
TEST_F(EditCSV, CommentBoxCountsBytes) {
    // EditCSVDialogs is the prompt set the window itself uses, and its byte limit follows the code
    // page set here.
    EditCSVDialogs prompts(nullptr);
    prompts.setCodePage(TextCodec::Cp932);
    struct Seen {
        QString title, label, start;
        QValidator::State fits = QValidator::Invalid, tooLong = QValidator::Acceptable;
    };
    // Shared so that the answering callback can fill it and the test can read it after askComment
    // returns.
    auto seen = std::make_shared<Seen>();
    // answerNextModal runs the callback on the next QInputDialog that opens, while askComment is
    // waiting in it.
    test::answerNextModal<QInputDialog>([seen](QInputDialog *box) {
        seen->title = box->windowTitle();
        seen->label = box->labelText();
        seen->start = box->textValue();
        auto *edit = box->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->validator(), nullptr);
        QString text(127, QChar(0x8868)); // 表: 254 bytes
        int pos = 0;
        seen->fits = edit->validator()->validate(text, pos);
        // One more double-byte character goes one byte past the 255-byte limit, and the validator
        // must reject it.
        text += QChar(0x8868); // 256 bytes
        seen->tooLong = edit->validator()->validate(text, pos);
        // Setting the value and accepting makes askComment return that text, commas included.
        box->setTextValue(QStringLiteral("新しい, コメント"));
        box->accept();
    });
    const std::optional<QString> answer = prompts.askComment(QStringLiteral("old"));
    EXPECT_EQ(seen->title, QStringLiteral("コメントの編集"));
    EXPECT_EQ(seen->label, QStringLiteral("画像に関するコメントを入力してください"));
    EXPECT_EQ(seen->start, QStringLiteral("old"));
    EXPECT_EQ(seen->fits, QValidator::Acceptable);
    EXPECT_EQ(seen->tooLong, QValidator::Invalid);
    EXPECT_EQ(answer, QStringLiteral("新しい, コメント"));
}

// "/CSV" with a list whose name is not UTF-8 (kept as bytes from the command line) finds it.
TEST(EditCsvNames, CommandLineListNamedInCp932IsFound) {
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\x95\x5c.csv"; // 表.csv in CP932
    // The file is created through POSIX open with the raw byte path, so its name on disk is the
    // CP932 bytes rather than a UTF-8 form.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QString listFile;
    // decodeFileName turns the raw bytes into the QString the command line would hold, and
    // listFile must encode back to exactly those bytes for the file to be found.
    EXPECT_TRUE(isCsvCommandLine({QStringLiteral("/CSV"), velmora::decodeFileName(raw)}, &listFile,
                                 FileOps::system()));
    EXPECT_EQ(velmora::encodeFileName(listFile), raw);
    ::unlink(raw.constData()); // QTemporaryDir cannot reach it
}
