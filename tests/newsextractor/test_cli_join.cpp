/*
 * Runs the built command-line program as a child process and checks its join command end to end
 * against files in a temporary folder. runCli collects the exit status, or -1 for a crash,
 * together with both output streams decoded as UTF-8. Each test holds a test::ScopedConfigHome for
 * its whole run. It writes an extract log whose lines hold a subject with a part group, a second
 * field and a file name, separated by tabs.
 */
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;
using test::readFile;
using test::writeFile;

struct CliRun {
    int status;
    QString out, err;
};

CliRun runCli(const QStringList &args) {
    QProcess process;
    process.start(QStringLiteral(VELMORA_CLI), args);
    // -1 waits with no time limit, so a program that never ends blocks the test.
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CliJoin, JoinsEveryCompleteSeriesAndReportsTheRest) {
    test::ScopedConfigHome home;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeFile(folder + QStringLiteral("bob/a.uue"), "A");
    writeFile(folder + QStringLiteral("bob/img0002.dat"), "B");
    writeFile(folder + QStringLiteral("bob/x1"), "X");
    const QString log = writeFile(folder + QStringLiteral("extract.lst"),
                                  "pic [1/2]\tbob\ta.uue\r\npic [2/2]\tbob\timg0002.dat\r\n");

    // Each missing part is reported on stdout with its full path beside the log, and the run ends
    // with status 1.
    CliRun run =
        runCli({QStringLiteral("join"), log}); // without --from-dir the parts are not found
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              QString::fromUtf8(
                  "ファイルが見つからない: %1a.uue\nファイルが見つからない: %1img0002.dat\n")
                  .arg(folder));

    // With --from-dir each file is looked for in the folder named by the second field, here bob.
    run = runCli({QStringLiteral("join"), log, QStringLiteral("--from-dir")});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty());
    // The parts are joined into the first part's file, "A" then "B", and the second part's file is
    // removed.
    EXPECT_EQ(readFile(folder + QStringLiteral("bob/a.uue")), "AB");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("bob/img0002.dat")));

    // x1 is one part of a two-part series and must stay as it was.
    writeFile(folder + QStringLiteral("one.lst"), "pic [1/2]\tbob\tx1\r\n");
    run = runCli(
        {QStringLiteral("join"), folder + QStringLiteral("one.lst"), QStringLiteral("--from-dir")});
    EXPECT_EQ(run.status, 1); // a part of two is not joined
    EXPECT_EQ(readFile(folder + QStringLiteral("bob/x1")), "X");

    // A log that cannot be read says why, in the system's words.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder.lst")));
    // A missing log maps to ENOENT and a folder given as the log to EISDIR; only the end of
    // stderr, after ": ", is compared.
    for (const auto &[name, error] :
         {std::pair{"missing.lst", ENOENT}, std::pair{"folder.lst", EISDIR}}) {
        run = runCli({QStringLiteral("join"), folder + QString::fromUtf8(name)});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(
            run.err.endsWith(u": "_s + QString::fromLocal8Bit(std::strerror(error)) + u'\n'))
            << name << ": " << qPrintable(run.err);
    }
    // An unknown option, or no log at all, ends with status 2, apart from the status 1 of a failed
    // join.
    EXPECT_EQ(runCli({QStringLiteral("join"), log, QStringLiteral("--bogus")}).status, 2);
    EXPECT_EQ(runCli({QStringLiteral("join")}).status, 2);
}

// The per-line faults among stderr's lines (Qt may warn there about the environment too).
QString lineFaults(const QString &err) {
    QString faults;
    // Per-line faults carry the " 行目: " marker after their line number; other stderr lines are
    // left out.
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(QString::fromUtf8(" 行目: ")))
            faults += line + u'\n';
    return faults;
}

// A log in another code page used to list nothing and end with status 0.
TEST(CliJoin, LinesThatCannotBeReadAreReportedAndFailTheRun) {
    test::ScopedConfigHome home;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeFile(folder + QStringLiteral("p1"), "1");
    writeFile(folder + QStringLiteral("p2"), "2");
    writeFile(folder + QStringLiteral("k1"), "K");
    writeFile(folder + QStringLiteral("k2"), "L");
    // 写真 in code page 932 (8E CA 90 5E) is no UTF-8.
    const QString log =
        writeFile(folder + QStringLiteral("extract.lst"), "\x8E\xCA\x90\x5E [1/2]\tbob\tk1\r\n"
                                                          "pic [1/2]\tbob\tp1\r\n"
                                                          "pic [2/2]\tbob\tp2\r\n"
                                                          "\x8E\xCA\x90\x5E [2/2]\tbob\tk2\r\n");
    // Each fault line is the 1-based line number followed by this text.
    const QString fault = QString::fromUtf8(" 行目: 文字コードが正しくありません\n");

    CliRun run = runCli(
        {QStringLiteral("--codepage"), QStringLiteral("65001"), QStringLiteral("join"), log});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lineFaults(run.err), u'1' + fault + u'4' + fault);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(readFile(folder + QStringLiteral("p1")), "12"); // what could be read is joined
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("p2")));
    EXPECT_EQ(readFile(folder + QStringLiteral("k1")), "K");

    // A log whose only line fails still ends with status 1 and reports one fault.
    writeFile(folder + QStringLiteral("only.lst"), "\x8E\xCA\x90\x5E [1/2]\tbob\tk1\r\n");
    run = runCli({QStringLiteral("--codepage"), QStringLiteral("65001"), QStringLiteral("join"),
                  folder + QStringLiteral("only.lst")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lineFaults(run.err), u'1' + fault);

    // Read in their own code page the same lines join.
    const QString own =
        writeFile(folder + QStringLiteral("own.lst"), "\x8E\xCA\x90\x5E [1/2]\tbob\tk1\r\n"
                                                      "\x8E\xCA\x90\x5E [2/2]\tbob\tk2\r\n");
    // Code page 932 decodes the same bytes, so k1 and k2 join into "KL".
    run =
        runCli({QStringLiteral("--codepage"), QStringLiteral("932"), QStringLiteral("join"), own});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(lineFaults(run.err).isEmpty());
    EXPECT_EQ(readFile(folder + QStringLiteral("k1")), "KL");
}

} // namespace
} // namespace velmora
