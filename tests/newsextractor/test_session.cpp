/*
 * Exercises NewsExtractorSession against real files in a temporary folder: each test writes an
 * extract log and part files, loads the log, then drives selection (ExtractLogClick), a manual
 * join (CombineSelected) or the automatic run (autoCombine). It then checks file contents, the
 * rows left, the report lines and the prompt notices. The SessionTest fixture owns the folder, a
 * session over the system FileOps and an asker that always answers Yes. Tests that need failing
 * file operations build a second session over a FileOps subclass and load the same log into it.
 * Each part file holds its own name plus ';', so a joined file lists its parts in join order.
 */
#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tests/support/scriptedprompt.h"
#include "tests/support/testsupport.h"
#include "tools/newsextractor/newsextractorsession.h"
#include "tools/newsextractor/partjoin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using test::readFile;
using test::writeFile;

// Says Yes to every question and records the notices.
struct RecordingAsker : test::ScriptedPrompt {
    // Reference bound to the base's informations list, so tests read the recorded notices under
    // this name.
    QStringList &notices = informations;
    // The base records the question first; its scripted answer is discarded and Yes is returned,
    // so every confirmation in a run goes ahead.
    Answer ask(const Question &question) override {
        ScriptedPrompt::ask(question);
        return Answer::Yes;
    }
};

// Members are built in declaration order, so the temporary folder exists before any test writes
// into it.
class SessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    NewsExtractorSession session{FileOps::system()};
    RecordingAsker asker;

    // Joins with '/' and does no normalising, so expected report paths built here keep segments
    // such as "../p1" as written.
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    // Writes the log (lines in UTF-8) and one part file per row, holding "<file name>;".
    void load(const QStringList &lines, bool makeFiles = true) {
        QByteArray log;
        for (const QString &line : lines) {
            // CRLF line ends here; the case test below writes bare LF, so the loader is exercised
            // with both.
            log += line.toUtf8() + "\r\n";
            if (makeFiles) {
                // Field 1 is the sender, used as the subfolder when fromDir is set, and field 2 is
                // the part's file name.
                const QStringList fields = line.split(u'\t');
                // fromDir must be set before load() is called, or the parts are written to the top
                // folder.
                const QString sub = session.fromDir ? fields.at(1) + u'/' : QString();
                // For example, row "pic [1/3]\tbob\ta.uue" writes "a.uue;" into a.uue.
                writeFile(path(sub + fields.at(2)), fields.at(2).toUtf8() + ';');
            }
        }
        // writeFile returns the path it wrote, which goes straight to LoadExtractLog. A failed
        // ASSERT ends only this helper, not the calling test.
        ASSERT_TRUE(session.LoadExtractLog(writeFile(path(QStringLiteral("extract.lst")), log),
                                           TextCodec(TextCodec::Utf8), noProgress()));
    }
    QStringList fileNames() const {
        QStringList names;
        for (const ExtractLogEntry &row : session.rows())
            names << row.fileName;
        return names;
    }
    QStringList selectedNames() const {
        QStringList names;
        for (const ExtractLogEntry &row : session.rows())
            if (row.selected)
                names << row.fileName;
        return names;
    }
    // selectOnly is called for each row with a matching name, then ExtractLogClick runs once, as a
    // click on that row would.
    void click(const QString &fileName) {
        for (qsizetype i = 0; i < session.rows().size(); ++i)
            if (session.rows()[i].fileName == fileName)
                session.selectOnly(i);
        session.ExtractLogClick();
    }
};

// Clicking one part of a complete three-part series selects all three; the automatic run appends
// parts 2 and 3 to part 1, deletes them and drops all three rows. The lone 1-of-2 row is left
// alone.
TEST_F(SessionTest, ACompleteSeriesIsSelectedAndJoinedAutomatically) {
    load({QStringLiteral("pic [2/3]\tbob\timg0002.dat"), QStringLiteral("pic [1/3]\tbob\ta.uue"),
          QStringLiteral("pic [3/3]\tbob\timg0003.dat"),
          QStringLiteral("other [1/2]\tann\to1.dat")});
    click(QStringLiteral("img0003.dat"));
    // Part 1 (a.uue) comes first although the log wrote it second, so the list order differs from
    // the log order.
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.uue"), QStringLiteral("img0002.dat"),
                                            QStringLiteral("img0003.dat")}));

    session.autoCombine(asker, noProgress());
    EXPECT_EQ(readFile(path(QStringLiteral("a.uue"))), "a.uue;img0002.dat;img0003.dat;");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("img0002.dat"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("img0003.dat"))));
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("o1.dat")}); // one part of two: no series
    EXPECT_TRUE(session.report().isEmpty());
    EXPECT_TRUE(asker.notices.isEmpty());
}

// Each case gets a fresh folder and session. Clicking any row must select only that row, and the
// automatic run must leave every row and every file in place.
TEST_F(SessionTest, IncompleteOrMixedGroupsAreNeverASeries) {
    struct Case {
        const char *name;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"parts 1 and 3 of 3",
         {QStringLiteral("pic [1/3]\tbob\tp1"), QStringLiteral("pic [3/3]\tbob\tp3")}},
        {"two senders, six rows for a total of three",
         {QStringLiteral("pic [1/3]\tann\ta1"), QStringLiteral("pic [2/3]\tann\ta2"),
          QStringLiteral("pic [3/3]\tann\ta3"), QStringLiteral("pic [1/3]\tbob\tb1"),
          QStringLiteral("pic [2/3]\tbob\tb2"), QStringLiteral("pic [3/3]\tbob\tb3")}},
        // Three rows for a total of three, but part 2 twice and part 3 missing.
        {"a part listed twice",
         {QStringLiteral("pic [1/3]\tann\ta1"), QStringLiteral("pic [2/3]\tann\ta2"),
          QStringLiteral("pic [2/3]\tbob\tb2")}},
        // A repost from another sender that the list order puts before part 2.
        {"parts out of sequence",
         {QStringLiteral("pic [1/3]\tann\ta1"), QStringLiteral("pic [3/3]\tann\ta3"),
          QStringLiteral("pic [2/3]\tbob\tb2")}},
        {"a part that is no number",
         {QStringLiteral("pic [a/2]\tann\tx"), QStringLiteral("pic [2/2]\tann\ty")}},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        NewsExtractorSession s{FileOps::system()};
        QByteArray log;
        for (const QString &line : c.lines) {
            log += line.toUtf8() + '\n';
            // section(u'\t', 2) takes the file name; the content is plain "data" because nothing
            // may be joined.
            writeFile(folder.path() + u'/' + line.section(u'\t', 2), "data");
        }
        ASSERT_TRUE(s.LoadExtractLog(writeFile(folder.path() + QStringLiteral("/extract.lst"), log),
                                     TextCodec(TextCodec::Utf8), noProgress()));
        for (qsizetype i = 0; i < s.rows().size(); ++i) {
            s.selectOnly(i);
            s.ExtractLogClick();
            EXPECT_EQ(s.selectedCount(), 1) << c.name;
            EXPECT_TRUE(s.rows()[i].selected) << c.name;
        }
        s.autoCombine(asker, noProgress());
        EXPECT_EQ(s.rows().size(), c.lines.size()) << c.name;
        // The +1 counts extract.lst; any join would delete parts and make this count smaller.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), c.lines.size() + 1) << c.name;
    }
}

// "Pic" and "pic" from two senders still count as one series, so clicking p1 selects both rows.
TEST_F(SessionTest, SeriesSelectionIgnoresCaseOfTheSubjectAndTheSender) {
    load({QStringLiteral("Pic [1/2]\tann\tp1"), QStringLiteral("pic [2/2]\tbob\tp2")});
    click(QStringLiteral("p1"));
    EXPECT_EQ(session.selectedCount(), 2);
}

// Rows are marked selected directly, bypassing ExtractLogClick. CombineSelected joins them in list
// order whatever their subjects and part numbers: alpha a1, beta b1, gamma g2 gives "a1;b1;g2;" in
// a1. The joined rows and files go, and the unselected a2 stays.
TEST_F(SessionTest, AManualJoinTakesTheSelectedRowsInListOrder) {
    load({QStringLiteral("beta [1/2]\tbob\tb1"), QStringLiteral("alpha [1/3]\tbob\ta1"),
          QStringLiteral("alpha [2/3]\tbob\ta2"), QStringLiteral("gamma [2/2]\tbob\tg2")});
    for (ExtractLogEntry &row : session.rows())
        row.selected = row.fileName != QLatin1String("a2");
    ASSERT_TRUE(session.CombineSelected(true, asker));
    EXPECT_EQ(readFile(path(QStringLiteral("a1"))), "a1;b1;g2;");
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("a2")});
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("extract.lst")}));
}

TEST_F(SessionTest, MissingPartsAreReportedAndTheSeriesStays) {
    load({QStringLiteral("pic [1/2]\tbob\tp1"), QStringLiteral("pic [2/2]\tbob\tp2")});
    // Only part 2 is missing, yet the report below names both parts of the series with the same
    // prefix.
    QFile::remove(path(QStringLiteral("p2")));
    session.autoCombine(asker, noProgress());
    const QString prefix = QString::fromUtf8("ファイルが見つからない: ");
    EXPECT_EQ(session.report(), (QStringList{prefix + path(QStringLiteral("p1")),
                                             prefix + path(QStringLiteral("p2"))}));
    EXPECT_EQ(session.rows().size(), 2);
    // Nothing is left selected after the failed series, and p1 keeps its content.
    EXPECT_EQ(session.selectedCount(), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("p1"))), "p1;");
}

// With subjectNaming set, the automatic run reports every part whose name lacks "img" where it is
// looked for, and joins nothing. A manual join of the same rows then proceeds with no report line.
TEST_F(SessionTest, PartsNotNamedAsSplitPartsAreReportedOnlyInTheAutomaticRun) {
    session.subjectNaming = true;
    // "pic [1/2]" is 9 characters: "img" is looked for at position 11 or 9 of the file name.
    load({QStringLiteral("pic [1/2]\tbob\tpic [1-2].dat"),
          QStringLiteral("pic [2/2]\tbob\tpic [2-2].dat")});
    session.autoCombine(asker, noProgress());
    const QString prefix = QString::fromUtf8("分割じゃない: ");
    EXPECT_EQ(session.report(), (QStringList{prefix + path(QStringLiteral("pic [1-2].dat")),
                                             prefix + path(QStringLiteral("pic [2-2].dat"))}));
    EXPECT_EQ(session.rows().size(), 2);

    // report() returns a modifiable list; it is cleared so that the next check sees only what the
    // manual join adds.
    session.report().clear();
    click(QStringLiteral("pic [1-2].dat"));
    ASSERT_TRUE(session.CombineSelected(true, asker));
    EXPECT_TRUE(session.report().isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("pic [1-2].dat"))), "pic [1-2].dat;pic [2-2].dat;");
}

// The first part has no "img" and the join still happens, so only the later part's name is
// checked. Both rows leave the list and nothing is reported.
TEST_F(SessionTest, SubjectNamedPartsWithImgAreJoined) {
    session.subjectNaming = true;
    load({QStringLiteral("pic [1/2]\tbob\tpic [1-2] a.jpg"),
          QStringLiteral("pic [2/2]\tbob\tpic [1-2img0002.dat")});
    session.autoCombine(asker, noProgress());
    EXPECT_TRUE(session.report().isEmpty());
    EXPECT_TRUE(session.rows().isEmpty());
}

// Parts are looked up in per-sender subfolders. A series is skipped and reported as missing when
// one of its senders leads out of the log's folder, either ".." or a path through zz/.. to another
// temporary folder. The file out there is neither read nor changed.
TEST_F(SessionTest, PerSenderFoldersAreFollowedButNeverLeft) {
    session.fromDir = true;
    // A file outside the log's folder that a hostile sender name would point at.
    QTemporaryDir outside;
    const QString victim = writeFile(outside.path() + QStringLiteral("/p2"), "keep");
    QDir().mkdir(path(QStringLiteral("zz")));
    // The sender starts with an existing subfolder and then climbs to the outside folder, so the
    // path resolves outside the log's folder.
    const QString escape =
        QStringLiteral("zz/../") + QDir(dir.path()).relativeFilePath(outside.path());
    // Confirms that the escape path really reaches the outside file, so the later
    // unchanged-content check is meaningful.
    ASSERT_TRUE(QFile::exists(path(escape + QStringLiteral("/p2"))));
    // Senders sort after "bob" where the hostile row is the second part, so that each pair is
    // a series in list order.
    load({QStringLiteral("pic [1/2]\tbob\tp1"), QStringLiteral("pic [2/2]\tbob\tp2"),
          QStringLiteral("evil [1/2]\tbob\te1"),
          QStringLiteral("evil [2/2]\t") + escape + QStringLiteral("\tp2"),
          QStringLiteral("dots [1/2]\t..\tp1"), QStringLiteral("dots [2/2]\tbob\td2")},
         false);
    // load() wrote no files because the senders differ per row; the parts are placed under bob/
    // here, and no ../p1 is written.
    writeFile(path(QStringLiteral("bob/p1")), "p1;");
    writeFile(path(QStringLiteral("bob/p2")), "p2;");
    writeFile(path(QStringLiteral("bob/e1")), "e1;");
    writeFile(path(QStringLiteral("bob/d2")), "d2;");
    session.autoCombine(asker, noProgress());

    EXPECT_EQ(readFile(path(QStringLiteral("bob/p1"))), "p1;p2;");
    EXPECT_EQ(readFile(victim), "keep");
    // e1 and d2 stay unjoined because their partner rows point outside the folder.
    EXPECT_EQ(readFile(path(QStringLiteral("bob/e1"))), "e1;");
    EXPECT_EQ(readFile(path(QStringLiteral("bob/d2"))), "d2;");
    const QString prefix = QString::fromUtf8("ファイルが見つからない: ");
    // Reported in list order: the dots series before evil, each part by part, with paths as
    // written rather than resolved.
    EXPECT_EQ(session.report(), (QStringList{prefix + path(QStringLiteral("../p1")),
                                             prefix + path(QStringLiteral("bob/d2")),
                                             prefix + path(QStringLiteral("bob/e1")),
                                             prefix + path(escape + QStringLiteral("/p2"))}));
    EXPECT_EQ(session.rows().size(), 4);
}

// CheckedEarlierOps reports every path as not a folder, so img0002.dat, which is really a folder,
// passes the check and then fails when read. The run must show one notice, keep all three rows
// unselected, leave every part with its old content and leave no extra entry.
TEST_F(SessionTest, AJoinThatFailsReadingItsSecondPartKeepsEverything) {
    // The second part passes the check and then cannot be read (a folder took its name).
    struct CheckedEarlierOps : FileOps {
        FileStat stat(const Path &p) override {
            FileStat st = FileOps::stat(p);
            st.isDir = false;
            return st;
        }
    } ops;
    // load() below still fills the fixture's session and writes the files; the same log is then
    // loaded into this session.
    NewsExtractorSession checked{ops};
    load({QStringLiteral("pic [1/3]\tbob\ta.uue"), QStringLiteral("pic [2/3]\tbob\timg0002.dat"),
          QStringLiteral("pic [3/3]\tbob\timg0003.dat")});
    QFile::remove(path(QStringLiteral("img0002.dat")));
    QDir().mkdir(path(QStringLiteral("img0002.dat")));
    ASSERT_TRUE(checked.LoadExtractLog(path(QStringLiteral("extract.lst")),
                                       TextCodec(TextCodec::Utf8), noProgress()));
    checked.autoCombine(asker, noProgress());
    EXPECT_EQ(asker.notices, QStringList{QString::fromUtf8("結合中にエラーが発生しました.")});
    EXPECT_EQ(checked.rows().size(), 3);
    EXPECT_EQ(checked.selectedCount(), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("a.uue"))), "a.uue;");
    EXPECT_EQ(readFile(path(QStringLiteral("img0003.dat"))), "img0003.dat;");
    // Listing folders too shows that the img0002.dat folder stays and that no other entry was left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.uue"), QStringLiteral("extract.lst"),
                           QStringLiteral("img0002.dat"), QStringLiteral("img0003.dat")}));
}

// Reading a FIFO part waited for a writer forever, with the working file already made.
TEST_F(SessionTest, APartThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten) {
    // No files are written by load(), since "fifo" must be created as a FIFO rather than a regular
    // file.
    load({QStringLiteral("pic [1/2]\tbob\ta.uue"), QStringLiteral("pic [2/2]\tbob\tfifo")}, false);
    writeFile(path(QStringLiteral("a.uue")), "a.uue;");
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    // Should the join open the FIFO, this writer lets that read end instead of hanging the test.
    std::thread writer([&] {
        // A blocking write open waits until a reader appears: either the join opening the FIFO or
        // the release open below.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    session.autoCombine(asker, noProgress());
    // Release the writer when nobody opened the FIFO.
    const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (release >= 0)
        ::close(release);

    // Both parts are reported with this prefix, not only the FIFO, and no notice is shown.
    const QString prefix = QString::fromUtf8("通常のファイルではない: ");
    EXPECT_EQ(session.report(), (QStringList{prefix + path(QStringLiteral("a.uue")),
                                             prefix + path(QStringLiteral("fifo"))}));
    EXPECT_TRUE(asker.notices.isEmpty());
    EXPECT_EQ(session.rows().size(), 2);
    EXPECT_EQ(readFile(path(QStringLiteral("a.uue"))), "a.uue;");
    // QDir::System is needed for the FIFO to appear in the listing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.uue"), QStringLiteral("extract.lst"),
                           QStringLiteral("fifo")}));

    // The join itself refuses it too, before its working file exists.
    EXPECT_FALSE(
        JoinFiles({path(QStringLiteral("a.uue")), path(QStringLiteral("fifo"))}, FileOps::system())
            .ok());
    // Checks that no working file a.new was created beside a.uue.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.new"))));
    EXPECT_EQ(readFile(path(QStringLiteral("a.uue"))), "a.uue;");
}

// A part listed twice kept its series out of the run without a word.
TEST_F(SessionTest, ASeriesWithAPartListedTwiceSaysWhy) {
    // Series p has part 2 twice and is reported under the duplicate prefix. Series gap has part 3
    // twice but also lacks part 2, and gets no line. Series ok joins normally.
    load({QStringLiteral("pic [1/2]\tbob\tp1"), QStringLiteral("pic [2/2]\tbob\tp2"),
          QStringLiteral("pic [2/2]\tbob\tp2b"), QStringLiteral("gap [1/3]\tbob\tg1"),
          QStringLiteral("gap [3/3]\tbob\tg3"), QStringLiteral("gap [3/3]\tbob\tg3b"),
          QStringLiteral("ok [1/2]\tbob\tk1"), QStringLiteral("ok [2/2]\tbob\tk2")});
    session.autoCombine(asker, noProgress());
    const QString prefix = QString::fromUtf8("番号が重複している: ");
    // "gap" lacks part 2 as well: a duplicate is not its only fault.
    EXPECT_EQ(session.report(),
              (QStringList{prefix + path(QStringLiteral("p1")), prefix + path(QStringLiteral("p2")),
                           prefix + path(QStringLiteral("p2b"))}));
    // The rows left are gap's and p's in list order, and p1 is not joined.
    EXPECT_EQ(fileNames(),
              (QStringList{QStringLiteral("g1"), QStringLiteral("g3"), QStringLiteral("g3b"),
                           QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p2b")}));
    EXPECT_EQ(readFile(path(QStringLiteral("k1"))), "k1;k2;");
    EXPECT_EQ(readFile(path(QStringLiteral("p1"))), "p1;");
}

// Joined rows leave the list only when the run ends; the rows between keep their places.
TEST_F(SessionTest, TheAutomaticRunJoinsEverySeriesAmongOthersInListOrder) {
    // Fifty subjects s00..s49: every third has three parts and the others two; subjects divisible
    // by 7 skip part 2 and must stay. For example, s21 keeps s21_1 and s21_3, while s03 and s47
    // are complete.
    QStringList lines;
    for (int s = 0; s < 50; ++s) {
        // Zero-padding keeps the list's text order equal to the numeric order.
        const QString subject = QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0'));
        const int total = s % 3 == 0 ? 3 : 2;
        for (int part = 1; part <= total; ++part) {
            if (s % 7 == 0 && part == 2)
                continue; // incomplete: stays
            lines << QStringLiteral("%1 [%2/%3]\tbob\t%1_%2").arg(subject).arg(part).arg(total);
        }
    }
    load(lines);
    QStringList stays;
    for (const ExtractLogEntry &row : session.rows())
        if (row.subject.mid(1, 2).toInt() % 7 == 0)
            stays << row.fileName;
    session.autoCombine(asker, noProgress());
    EXPECT_EQ(fileNames(), stays);
    EXPECT_EQ(readFile(path(QStringLiteral("s03_1"))), "s03_1;s03_2;s03_3;");
    EXPECT_EQ(readFile(path(QStringLiteral("s47_1"))), "s47_1;s47_2;");
    EXPECT_TRUE(session.report().isEmpty());
    EXPECT_EQ(session.selectedCount(), 0);
}

// The joins of a run are made durable together; a part that a later series shares with an
// earlier one must see the earlier join first, as it would one series at a time.
TEST_F(SessionTest, ASeriesSharingAPartWithAnEarlierOneSeesThatJoinDone) {
    // a2 is part 2 of a and part 1 of b. Once a is joined, a2 no longer exists, so b reports both
    // its parts as missing and b2 is untouched.
    load({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2"),
          QStringLiteral("b [1/2]\tbob\ta2"), QStringLiteral("b [2/2]\tbob\tb2")});
    session.autoCombine(asker, noProgress());
    EXPECT_EQ(readFile(path(QStringLiteral("a1"))), "a1;a2;");
    EXPECT_EQ(readFile(path(QStringLiteral("b2"))), "b2;");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a2"))));
    const QString prefix = QString::fromUtf8("ファイルが見つからない: ");
    EXPECT_EQ(session.report(), (QStringList{prefix + path(QStringLiteral("a2")),
                                             prefix + path(QStringLiteral("b2"))}));
    // The a2 row left here is b's first part, whose file is gone.
    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral("a2"), QStringLiteral("b2")}));
}

TEST_F(SessionTest, ASeriesWhoseCommitFailsIsToldAndStaysListed) {
    // Rename fails with EACCES only when the target ends in "/b1", so only series b fails at its
    // final step while a and c are joined.
    struct RefusingOps : FileOps {
        Result<void> rename(const Path &from, const Path &to) override {
            return to.text().endsWith(QLatin1String("/b1")) ? failure(EACCES)
                                                            : FileOps::rename(from, to);
        }
    } ops;
    NewsExtractorSession refusing{ops};
    load({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2"),
          QStringLiteral("b [1/2]\tbob\tb1"), QStringLiteral("b [2/2]\tbob\tb2"),
          QStringLiteral("c [1/2]\tbob\tc1"), QStringLiteral("c [2/2]\tbob\tc2")});
    ASSERT_TRUE(refusing.LoadExtractLog(path(QStringLiteral("extract.lst")),
                                        TextCodec(TextCodec::Utf8), noProgress()));
    refusing.autoCombine(asker, noProgress());
    EXPECT_EQ(asker.notices, QStringList{QString::fromUtf8("結合中にエラーが発生しました.")});
    QStringList listed;
    for (const ExtractLogEntry &row : refusing.rows())
        listed << row.fileName;
    EXPECT_EQ(listed, (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(refusing.selectedCount(), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("a1"))), "a1;a2;");
    EXPECT_EQ(readFile(path(QStringLiteral("c1"))), "c1;c2;");
    // The listing holds only these files, so no working file from b's failed step was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("b2"),
                           QStringLiteral("c1"), QStringLiteral("extract.lst")}));
    EXPECT_EQ(readFile(path(QStringLiteral("b1"))), "b1;");
}

// A step() call requests a stop, so the run ends after series a and b's rows stay. begin receives
// 4, the number of rows, and setPosition was called three times with 0.
TEST_F(SessionTest, StopEndsTheAutomaticRunAfterTheCurrentRow) {
    load({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2"),
          QStringLiteral("b [1/2]\tbob\tb1"), QStringLiteral("b [2/2]\tbob\tb2")});
    struct StopAfterFirst : ProgressSink {
        NewsExtractorSession *session;
        QList<int> positions;
        int maximum = -1;
        void begin(int m) override { maximum = m; }
        void setPosition(int p) override { positions << p; }
        // requestStop is called from inside the progress callback, while the run is going.
        void step() override { session->requestStop(); }
    } progress;
    progress.session = &session;
    session.autoCombine(asker, progress);
    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(progress.maximum, 4);
    EXPECT_EQ(progress.positions, (QList<int>{0, 0, 0}));
}

// Deleting a row removes it from the list but leaves its part file on disk.
TEST_F(SessionTest, DeletingRowsTouchesNoFile) {
    load({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2")});
    session.selectOnly(0);
    session.deleteSelected();
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("a2")});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a1"))));
}

// A failed load keeps the earlier rows and the earlier log path.
TEST_F(SessionTest, AMissingLogChangesNothing) {
    load({QStringLiteral("a [1/2]\tbob\ta1"), QStringLiteral("a [2/2]\tbob\ta2")});
    EXPECT_FALSE(session.LoadExtractLog(path(QStringLiteral("missing.lst")),
                                        TextCodec(TextCodec::Utf8), noProgress()));
    EXPECT_EQ(session.rows().size(), 2);
    EXPECT_EQ(session.logPath(), path(QStringLiteral("extract.lst")));
}

} // namespace
} // namespace velmora
