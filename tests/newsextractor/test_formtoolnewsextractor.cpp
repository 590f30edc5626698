/*
 * Tests the NewsExtractor helper window and its report dialog by driving the real widgets. A
 * scripted asker answers the window's questions and records every report it shows. Each test
 * builds the window over a temporary config home, a temporary folder and the system file
 * operations. The fixture writes extract logs whose third field names a part file holding its own
 * name and a ';', so a joined file reads as its part names in order. The tests cover captions and
 * initial state, settings read when the window is built and written when it is destroyed, the
 * automatic run for a given log, and manual selection, joining, deleting and stopping.
 */
#include "components/statusprogressbar.h"
#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "tests/support/scriptedprompt.h"
#include "tests/support/testsupport.h"
#include "tools/newsextractor/formreport.h"
#include "tools/newsextractor/formtoolnewsextractor.h"
#include "tools/newsextractor/newsextractorsettings.h"
#include "tools/newsextractor/newsextractorwindowasker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace velmora {
namespace {

using test::readFile;
using test::writeFile;

// The user's answers from a script (none left: No), and the reports recorded.
struct ScriptedWindowAsker : test::ScriptedPrompt, NewsExtractorReports {
    // A reference to the prompt's informations list, so both names read and append the same
    // entries.
    QStringList &notices = informations;
    // Each call to showReport appends one list of lines, so tests can check both how many reports
    // were shown and what each one held.
    QList<QStringList> reports;
    void showReport(QWidget *, const QStringList &lines) override { reports << lines; }
};

// Members are built in declaration order, so home is in place before m_store opens the store and
// is torn down after it.
class FormToolNewsExtractorTest : public ::testing::Test {
protected:
    test::ScopedConfigHome home;
    Registry m_store; // the user's store, in the temporary home
    // Holds the logs and part files of one test and is removed with the fixture.
    QTemporaryDir dir;
    ScriptedWindowAsker asker;

    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    // Writes a log (code page 932, ASCII) and one part file per row holding its name.
    QString writeLog(const QStringList &lines, const QStringList &missing = {}) {
        // Lines are written as Latin-1 with CRLF endings, so only ASCII lines keep their text when
        // the log is read as code page 932.
        QByteArray log;
        for (const QString &line : lines) {
            log += line.toLatin1() + "\r\n";
            // section(u'\t', 2) takes everything from the third field on, so "pic
            // [1/3]\tbob\ta.uue" gives "a.uue".
            const QString name = line.section(u'\t', 2);
            // A name listed in missing gets no file, which leaves a log row that points at nothing
            // on disk.
            if (!missing.contains(name))
                writeFile(path(name), name.toLatin1() + ';');
        }
        // Returns the path of the written log, ready to pass to the window or to the open dialog.
        return writeFile(path(QStringLiteral("extract.lst")), log);
    }
    // Opens its own Registry on the same temporary home, so the values are in the store before any
    // window reads them.
    void storeNewsExtractor(const std::function<void(Registry &)> &store) {
        Registry registry;
        // ASSERT_TRUE in a void helper returns only from the helper, so store is never called on a
        // key that could not be created.
        ASSERT_TRUE(registry.createKey(newsExtractorKeyPath()));
        store(registry);
    }
    // Column 2 holds the part's file name, and rows are read top to bottom.
    static QStringList listedFiles(TFormToolNewsExtractor &form) {
        QStringList names;
        for (int i = 0; i < form.ExtractLog->topLevelItemCount(); ++i)
            names << form.ExtractLog->topLevelItem(i)->text(2);
        return names;
    }
    static void clickRow(TFormToolNewsExtractor &form, int row) {
        // The click goes to the viewport at the row's centre, so selection runs through the view's
        // own mouse handling rather than setSelected.
        const QRect rect = form.ExtractLog->visualItemRect(form.ExtractLog->topLevelItem(row));
        QTest::mouseClick(form.ExtractLog->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(FormToolNewsExtractorTest, ShowsItsControlsWithTheirCaptions) {
    // An empty log path means nothing is loaded and no automatic run is queued.
    TFormToolNewsExtractor form(nullptr, m_store, QString(), &asker, &asker, FileOps::system());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("NewsExtractor支援"));
    const QList<QPair<const char *, const char *>> buttons = {
        {"BtnOpen", "開く"}, {"BtnCombine", "連結"}, {"BtnAutoCombine", "自動連結"},
        {"BtnStop", "中止"}, {"BtnDelete", "削除"},  {"BtnExit", "終了"}};
    for (const auto &[name, caption] : buttons) {
        auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_FALSE(form.BtnCombine->isEnabled());
    EXPECT_FALSE(form.BtnDelete->isEnabled());
    EXPECT_TRUE(form.BtnStop->isHidden());
    auto *list = form.findChild<QTreeWidget *>(QStringLiteral("ExtractLog"));
    ASSERT_NE(list, nullptr);
    const QStringList captions = {QStringLiteral("Subject"), QString::fromUtf8("投稿者"),
                                  QString::fromUtf8("ファイル名"), QString::fromUtf8("番号"),
                                  QString::fromUtf8("分割数")};
    // These are the widths expected when no stored column list exists.
    const QList<int> widths = {240, 120, 100, 40, 50};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), captions[i]);
        EXPECT_EQ(list->header()->sectionSize(i), widths[i]);
    }
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto *type = form.findChild<QComboBox *>(QStringLiteral("FileNameType"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->itemText(0), QString::fromUtf8("標準"));
    EXPECT_EQ(type->itemText(1), QString::fromUtf8("記事名＋ファイル名"));
    EXPECT_EQ(type->currentIndex(), 0);
    auto *fromDir = form.findChild<QCheckBox *>(QStringLiteral("ChkFromDir"));
    ASSERT_NE(fromDir, nullptr);
    EXPECT_EQ(fromDir->text(), QString::fromUtf8("差出人別フォルダ"));
    EXPECT_NE(form.findChild<TStatusProgressBar *>(QStringLiteral("ProgressBar1")), nullptr);
    EXPECT_NE(form.findChild<QStatusBar *>(QStringLiteral("StatusBar1")), nullptr);
    EXPECT_EQ(form.findChild<QAction *>(QStringLiteral("PmCombine"))->text(),
              QString::fromUtf8("連結"));
    EXPECT_EQ(form.findChild<QAction *>(QStringLiteral("PmDelete"))->text(),
              QString::fromUtf8("削除"));
    EXPECT_EQ(form.OpenDialog1->fileMode(), QFileDialog::ExistingFile);
    // Building the window with no stored settings asks the user nothing.
    EXPECT_TRUE(asker.questions.isEmpty());
}

// The column list "300,abc" has an unreadable second entry; the test expects 300 for the first
// column and 50 for the second.
TEST_F(FormToolNewsExtractorTest, ReadsItsSettingsAndWritesThemWhenDestroyed) {
    {
        Registry registry;
        ASSERT_TRUE(registry.createKey(productKeyPath()));
        registry.write(productKeyPath(), QStringLiteral("ExtractLogColumn"),
                       QStringLiteral("300,abc"));
        registry.write(productKeyPath(), QStringLiteral("ExtractLogWidth"), 500);
        registry.write(productKeyPath(), QStringLiteral("ExtractLogHeight"), 400);
    }
    // From-Dir 1 must check the box, and File-Name 2 must select combo index 1 and turn on subject
    // naming.
    storeNewsExtractor([this](Registry &r) {
        r.write(newsExtractorKeyPath(), QStringLiteral("From-Dir"), 1);
        r.write(newsExtractorKeyPath(), QStringLiteral("File-Name"), 2);
        r.write(newsExtractorKeyPath(), QStringLiteral("OutDir"), dir.path());
    });
    {
        // The window lives in an inner scope, so its destructor has run, and written its settings,
        // before the store is read back below.
        TFormToolNewsExtractor form(nullptr, m_store, QString(), &asker, &asker, FileOps::system());
        const QList<int> widths = {300, 50, 100, 40, 50};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(form.ExtractLog->header()->sectionSize(i), widths[i]);
        EXPECT_EQ(form.size(), QSize(500, 400));
        EXPECT_TRUE(form.ChkFromDir->isChecked());
        EXPECT_EQ(form.FileNameType->currentIndex(), 1);
        EXPECT_TRUE(form.session().fromDir);
        EXPECT_TRUE(form.session().subjectNaming);
        EXPECT_EQ(form.OpenDialog1->directory().absolutePath(), dir.path());

        // A change of the combo or the box reaches the session at once, without any save step.
        form.FileNameType->setCurrentIndex(0);
        EXPECT_FALSE(form.session().subjectNaming);
        form.ChkFromDir->click();
        EXPECT_FALSE(form.session().fromDir);
        // Only column 2 changes, so the stored list must read "300,50,123,40,50".
        form.ExtractLog->header()->resizeSection(2, 123);
    }
    Registry registry;
    ASSERT_TRUE(registry.keyExists(productKeyPath()));
    EXPECT_EQ(*registry.read<QString>(productKeyPath(), QStringLiteral("ExtractLogColumn")),
              QStringLiteral("300,50,123,40,50"));
    EXPECT_EQ(*registry.read<int>(productKeyPath(), QStringLiteral("ExtractLogWidth")), 500);
    EXPECT_EQ(*registry.read<int>(productKeyPath(), QStringLiteral("ExtractLogHeight")), 400);
    // Top and left are only checked for presence, since the window's position on screen is not
    // fixed by the test.
    EXPECT_TRUE(registry.valueExists(productKeyPath(), QStringLiteral("ExtractLogTop")));
    EXPECT_TRUE(registry.valueExists(productKeyPath(), QStringLiteral("ExtractLogLeft")));
}

TEST_F(FormToolNewsExtractorTest, AGivenLogIsJoinedAsSoonAsTheWindowIsShown) {
    // Five rows: a three-part series "pic", and a two-part series "gone" whose second file, g2, is
    // never written.
    const QString log = writeLog(
        {QStringLiteral("pic [1/3]\tbob\ta.uue"), QStringLiteral("pic [2/3]\tbob\timg0002.dat"),
         QStringLiteral("pic [3/3]\tbob\timg0003.dat"), QStringLiteral("gone [1/2]\tbob\tg1"),
         QStringLiteral("gone [2/2]\tbob\tg2")},
        {QStringLiteral("g2")});
    TFormToolNewsExtractor form(nullptr, m_store, log, &asker, &asker, FileOps::system());
    // Rows are loaded in the constructor, before the window is shown.
    EXPECT_EQ(form.ExtractLog->topLevelItemCount(), 5);
    // Row 2 holds number 1 of 3, so rows are not kept in log order. The subject keeps the blank
    // before its "[1/3]" marker.
    EXPECT_EQ(form.ExtractLog->topLevelItem(2)->text(0), QStringLiteral("pic "));
    EXPECT_EQ(form.ExtractLog->topLevelItem(2)->text(1), QStringLiteral("bob"));
    EXPECT_EQ(form.ExtractLog->topLevelItem(2)->text(3), QStringLiteral("1"));
    EXPECT_EQ(form.ExtractLog->topLevelItem(2)->text(4), QStringLiteral("3"));
    // Showing queues the automatic run, and processEvents lets it run to its end.
    form.show();
    QCoreApplication::processEvents();

    // Parts are appended in number order under the first part's name.
    EXPECT_EQ(readFile(path(QStringLiteral("a.uue"))), "a.uue;img0002.dat;img0003.dat;");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("img0002.dat"))));
    // Rows of the joined series leave the list; the "gone" series stays, g1 included, because one
    // of its parts is missing.
    EXPECT_EQ(listedFiles(form), (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    const QString prefix = QString::fromUtf8("ファイルが見つからない: ");
    ASSERT_EQ(asker.reports.size(), 1);
    // One report covers the failed series and names every one of its parts, even g1, which exists.
    EXPECT_EQ(asker.reports.first(), (QStringList{prefix + path(QStringLiteral("g1")),
                                                  prefix + path(QStringLiteral("g2"))}));
    // After the run the buttons are back in their idle state and the progress bar is reset to 0.
    EXPECT_TRUE(form.BtnStop->isHidden());
    EXPECT_FALSE(form.BtnAutoCombine->isHidden());
    EXPECT_TRUE(form.BtnAutoCombine->isEnabled());
    EXPECT_TRUE(form.BtnExit->isEnabled());
    EXPECT_TRUE(form.BtnOpen->isEnabled());
    EXPECT_FALSE(form.BtnCombine->isEnabled());
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormToolNewsExtractorTest, ADeclinedSettingsCheckClosesTheWindowWithoutJoining) {
    // A stored separator makes the window check its settings when it is built.
    storeNewsExtractor([](Registry &r) {
        r.write(newsExtractorKeyPath(), QStringLiteral("Separater"), QStringLiteral(","));
    });
    const QString log =
        writeLog({QStringLiteral("pic [1/2]\tbob\tp1"), QStringLiteral("pic [2/2]\tbob\tp2")});
    // Answers are used in order; both questions below get No.
    asker.answerYesNo({false, false});
    TFormToolNewsExtractor form(nullptr, m_store, log, &asker, &asker, FileOps::system());
    // Both questions are asked inside the constructor, before show.
    EXPECT_EQ(asker.questions, (QStringList{questionSeparatorContinue(), questionSeparatorFix()}));
    EXPECT_TRUE(form.closeRequested());
    form.show();
    QCoreApplication::processEvents();
    // The close requested during construction takes effect once the window is shown, and no part
    // file is touched.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(readFile(path(QStringLiteral("p1"))), "p1;");
    EXPECT_EQ(readFile(path(QStringLiteral("p2"))), "p2;");
}

TEST_F(FormToolNewsExtractorTest, AClickSelectsTheSeriesAndTheManualJoinJoinsIt) {
    const QString log =
        writeLog({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2"),
                  QStringLiteral("b [1/2]\tbob\tb1"), QStringLiteral("b [2/2]\tbob\tb2")});
    TFormToolNewsExtractor form(nullptr, m_store, QString(), &asker, &asker, FileOps::system());
    form.show();
    // A non-native dialog runs inside Qt's event loop, so the timer below can select the file and
    // accept it.
    form.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // The timer fires inside the modal dialog's event loop, which the click below starts.
    QTimer::singleShot(0, form.OpenDialog1, [&] {
        form.OpenDialog1->selectFile(log);
        QMetaObject::invokeMethod(form.OpenDialog1, "accept");
    });
    form.BtnOpen->click();
    // The log is loaded by the time the click returns.
    ASSERT_EQ(form.ExtractLog->topLevelItemCount(), 4);
    EXPECT_EQ(form.session().logPath(), log);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ExtractLog->topLevelItemCount(), 4); // no automatic run for a log opened later

    // Clicking the second row of series "b" selects both of its rows and none of series "a".
    clickRow(form, 3);
    EXPECT_TRUE(form.ExtractLog->topLevelItem(2)->isSelected());
    EXPECT_TRUE(form.ExtractLog->topLevelItem(3)->isSelected());
    EXPECT_FALSE(form.ExtractLog->topLevelItem(0)->isSelected());
    EXPECT_TRUE(form.BtnCombine->isEnabled());
    EXPECT_TRUE(form.BtnDelete->isEnabled());

    // Combine joins the selected series, drops its rows and shows no report when nothing failed.
    QTest::mouseClick(form.BtnCombine, Qt::LeftButton);
    EXPECT_EQ(readFile(path(QStringLiteral("b1"))), "b1;b2;");
    EXPECT_EQ(listedFiles(form), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_FALSE(form.BtnCombine->isEnabled());
    EXPECT_FALSE(form.BtnDelete->isEnabled());
    EXPECT_TRUE(asker.reports.isEmpty());

    // Deleting rows takes them off the list only.
    form.ExtractLog->topLevelItem(0)->setSelected(true);
    // With only one row of series "a" selected, the test expects Delete on and Combine off.
    EXPECT_TRUE(form.BtnDelete->isEnabled());
    EXPECT_FALSE(form.BtnCombine->isEnabled());
    form.BtnDelete->click();
    EXPECT_EQ(listedFiles(form), QStringList{QStringLiteral("a2")});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a1"))));
}

// Such lines used to vanish: no row, no message.
TEST_F(FormToolNewsExtractorTest, LinesThatCannotBeReadAreReportedByNumber) {
    // Part contents "1" and "2" make a join read "12".
    writeFile(path(QStringLiteral("p1")), "1");
    writeFile(path(QStringLiteral("p2")), "2");
    // UTF-8 "画像" in a log read in code page 932: its last lead byte (8F) meets a blank.
    const QString log =
        writeFile(path(QStringLiteral("extract.lst")), "pic [1/2]\tbob\tp1\r\n"
                                                       "\xE7\x94\xBB\xE5\x83\x8F [1/2]\tbob\tk1\r\n"
                                                       "pic [2/2]\tbob\tp2\r\n");
    const QStringList faults{QString::fromUtf8("2 行目: 文字コードが正しくありません")};
    {
        TFormToolNewsExtractor form(nullptr, m_store, log, &asker, &asker, FileOps::system());
        // Faults found while loading are held back until the window is shown.
        EXPECT_TRUE(asker.reports.isEmpty()); // not before the window is shown
        form.show();
        QCoreApplication::processEvents();
        // The readable lines around the bad one still form a series and are joined.
        EXPECT_EQ(readFile(path(QStringLiteral("p1"))), "12");
        ASSERT_EQ(asker.reports.size(), 1);
        EXPECT_EQ(asker.reports.first(), faults);
    }

    // A log without one readable line, opened in the window.
    asker.reports.clear();
    // Every line of this log is unreadable.
    const QString unreadable =
        writeFile(path(QStringLiteral("other.lst")), "\xE7\x94\xBB\xE5\x83\x8F [1/2]\tbob\tk1\r\n"
                                                     "\xE7\x94\xBB\xE5\x83\x8F [2/2]\tbob\tk2\r\n");
    TFormToolNewsExtractor form(nullptr, m_store, QString(), &asker, &asker, FileOps::system());
    form.show();
    form.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, form.OpenDialog1, [&] {
        form.OpenDialog1->selectFile(unreadable);
        QMetaObject::invokeMethod(form.OpenDialog1, "accept");
    });
    form.BtnOpen->click();
    // No row is listed for a log of only bad lines.
    EXPECT_EQ(form.ExtractLog->topLevelItemCount(), 0);
    const QString fault = QString::fromUtf8(" 行目: 文字コードが正しくありません");
    // Both line numbers come in a single report.
    EXPECT_EQ(asker.reports, (QList<QStringList>{{u'1' + fault, u'2' + fault}}));
}

// Stopping, or closing the window, while the automatic run is going must let the series in hand
// finish and leave the rest listed.
TEST_F(FormToolNewsExtractorTest, StopAndCloseDuringTheRunEndItAfterTheCurrentRow) {
    const QStringList lines = {
        QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2"),
        QStringLiteral("b [1/2]\tbob\tb1"), QStringLiteral("b [2/2]\tbob\tb2")};
    {
        TFormToolNewsExtractor form(nullptr, m_store, writeLog(lines), &asker, &asker,
                                    FileOps::system());
        form.show(); // queues the automatic run; the click below comes while it runs
        // The timer is queued behind the automatic run, so it fires while the run handles events.
        // It first checks the running state: Stop shown, Exit disabled.
        QTimer::singleShot(0, form.BtnStop, [&] {
            EXPECT_TRUE(form.BtnStop->isVisible());
            EXPECT_FALSE(form.BtnExit->isEnabled());
            form.BtnStop->click();
        });
        QCoreApplication::processEvents();
        // Series "a" was joined before the stop took effect; "b" is still listed and the window
        // stays open.
        EXPECT_EQ(listedFiles(form), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
        EXPECT_TRUE(form.isVisible());
    }
    {
        TFormToolNewsExtractor form(nullptr, m_store, writeLog(lines), &asker, &asker,
                                    FileOps::system());
        form.show();
        QTimer::singleShot(0, &form, [&] { form.close(); }); // the close box during the run
        QCoreApplication::processEvents();
        // The close lets the current series finish and leaves "b" listed.
        EXPECT_EQ(listedFiles(form), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
        // A second pass of events lets the close go through once the run has ended.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.isVisible());
    }
}

// The report dialog joins its lines with '\n' into a read-only, unwrapped text. OK is the default
// button and accepts the dialog, and Escape hides it.
TEST(FormReport, ShowsTheLinesReadOnly) {
    TFormReport report(nullptr, {QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(report.windowTitle(), QString::fromUtf8("結果"));
    auto *text = report.findChild<QPlainTextEdit *>(QStringLiteral("Report"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    auto *ok = report.findChild<QPushButton *>(QStringLiteral("BtnOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    report.show();
    ok->click();
    EXPECT_EQ(report.result(), QDialog::Accepted);
    report.show();
    QTest::keyClick(&report, Qt::Key_Escape);
    EXPECT_FALSE(report.isVisible());
}

} // namespace
} // namespace velmora
