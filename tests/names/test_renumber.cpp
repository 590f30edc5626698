/*
 * Tests renaming a batch of files to numbered names. renumberedName builds each new name from a
 * prefix, a start number, a digit count, and either the file's own extension or a fixed one.
 * renameInTwoPhases first moves every file to a temporary name and then to its new name, so names
 * that swap within the batch never collide. The TwoPhase fixture gives each test a fresh temporary
 * folder, a FailingOps layer that refuses chosen renames, and a tick counter that yields 0x1000,
 * 0x1001 and so on for the temporary names. The parameterised suites check that a bad new name
 * refuses the whole batch up front, and that a failure in the second phase puts files back on
 * their old names.
 */
#include "fakes.h"
#include "tests/support/testsupport.h"
#include "tools/names/renumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

TEST(RenumberNames, FromTheParameters) {
    // Three captions with different extensions and case show that each file's own extension is
    // carried over as written, upper-case "JPG" included.
    const QStringList captions = {QStringLiteral("b.jpg"), QStringLiteral("a.gif"),
                                  QStringLiteral("c.JPG")};
    // Each caption is numbered by its index, so the name at index n gets start + n.
    auto names = [&](const RenumberParams &params) {
        QStringList out;
        for (int i = 0; i < captions.size(); ++i)
            out.append(renumberedName(captions[i], i, params));
        return out;
    };
    // Prefix "trip", start 1, two digits, own extension: index 0 gives 1 padded to "01", hence
    // "trip01.jpg".
    RenumberParams params{QStringLiteral("trip"), 1, 2, false, {}};
    EXPECT_EQ(names(params),
              (QStringList{QStringLiteral("trip01.jpg"), QStringLiteral("trip02.gif"),
                           QStringLiteral("trip03.JPG")}));
    // With a fixed extension the caption's own extension is dropped and the given text is appended
    // as it stands; the expected names show no dot put in front of it.
    params.fixedExtension = true;
    params.extension = QStringLiteral("jpg");
    EXPECT_EQ(names(params), (QStringList{QStringLiteral("trip01jpg"), QStringLiteral("trip02jpg"),
                                          QStringLiteral("trip03jpg")}));
    // An empty prefix leaves just the padded number and the extension.
    params = RenumberParams{QString(), 1, 2, false, {}};
    EXPECT_EQ(names(params), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("02.gif"),
                                          QStringLiteral("03.JPG")}));
    // A "%s" in the prefix stays literal text rather than acting as a format directive. Start 100
    // with two digits gives "100", so the digit count pads but never cuts.
    params = RenumberParams{QString::fromUtf8("旅%s"), 100, 2, false, {}};
    EXPECT_EQ(names(params),
              (QStringList{QString::fromUtf8("旅%s100.jpg"), QString::fromUtf8("旅%s101.gif"),
                           QString::fromUtf8("旅%s102.JPG")}));
    // renumberFormat yields a printf-style pattern of prefix, number zero-padded to the given
    // width, then extension; width 10 gives "%010d".
    EXPECT_EQ(renumberFormat(2), QByteArray("%s%02d%s"));
    EXPECT_EQ(renumberFormat(10), QByteArray("%s%010d%s"));
    // A caption without an extension gets no dot: start 0 with three digits gives "x000".
    EXPECT_EQ(renumberedName(QStringLiteral("noext"), 0,
                             RenumberParams{QStringLiteral("x"), 0, 3, false, {}}),
              QStringLiteral("x000"));
}

// lowestDigitCount gives how many decimal digits the row count itself needs, with 0 still taking
// one digit: 9 needs 1, 10 needs 2, 1000 needs 4.
TEST(RenumberNames, LowestDigitCount) {
    const QList<std::pair<int, int>> table = {{0, 1},  {1, 1},   {9, 1},   {10, 2},  {12, 2},
                                              {99, 2}, {100, 3}, {999, 3}, {1000, 4}};
    for (const auto &[rows, digits] : table)
        EXPECT_EQ(lowestDigitCount(rows), digits) << rows;
}

TEST(RenumberNames, TemporaryName) {
    // The temporary name is the folder as given, then "vm", the tick as eight upper-case hex
    // digits, the row in decimal, and ".tmp": tick 0xBEEF and row 7 give "vm0000BEEF7.tmp".
    EXPECT_EQ(temporaryName(QStringLiteral("/a/"), 0xBEEFu, 7),
              QStringLiteral("/a/vm0000BEEF7.tmp"));
    // nameTooLong counts UTF-8 bytes rather than characters, and 255 is the largest length it
    // accepts.
    EXPECT_TRUE(nameTooLong(QString(256, QLatin1Char('a'))));
    EXPECT_FALSE(nameTooLong(QString(255, QLatin1Char('a'))));
    EXPECT_TRUE(nameTooLong(QString(86, QChar(0x8868)))); // 258 bytes in UTF-8
}

class TwoPhase : public testing::Test {
protected:
    QTemporaryDir dir;
    FailingOps ops;
    // Starting value of the counter; each call of ticks returns it and then steps it by one, so
    // successive temporary names differ.
    quint32 tick = 0x1000;
    TickCounter ticks = [this] { return tick++; };

    // Absolute path of a name inside the test folder; the name may include a subfolder.
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QString make(const QString &name, const QByteArray &content) {
        return writeFile(path(name), content);
    }
    // Lists only regular files directly in the test folder, sorted by name, so a left-over
    // temporary file shows up here while subfolders do not.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

// The two rows want each other's names, so renaming one straight away would land on a file that
// still exists. The contents prove the files really traded names, and the count proves no
// temporary file was left.
TEST_F(TwoPhase, BatchFilesSwapNamesWithoutConflict) {
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("pic02.jpg"), "two"), QStringLiteral("pic01.jpg")},
        {make(QStringLiteral("pic01.jpg"), "one"), QStringLiteral("pic02.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks).paths;
    EXPECT_EQ(after,
              (QStringList{path(QStringLiteral("pic01.jpg")), path(QStringLiteral("pic02.jpg"))}));
    EXPECT_EQ(readFile(path(QStringLiteral("pic01.jpg"))), QByteArray("two"));
    EXPECT_EQ(readFile(path(QStringLiteral("pic02.jpg"))), QByteArray("one"));
    EXPECT_EQ(files().size(), 2);
}

TEST_F(TwoPhase, TakenTemporaryNameIsMadeAgain) {
    // The temporary name that tick 0x1000 and row 0 would produce, "vm000010000.tmp", is already
    // held by an unrelated file. The rename has to use another name and leave that file's content
    // alone.
    make(temporaryName(QString(), 0x1000, 0), "in the way");
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks).paths;
    EXPECT_EQ(after[0], path(QStringLiteral("n1.jpg")));
    EXPECT_EQ(readFile(path(temporaryName(QString(), 0x1000, 0))), QByteArray("in the way"));
}

TEST_F(TwoPhase, TemporaryRenameFailureGoesStraightToTheNewName) {
    // Every rename to row 0's temporary name is refused, and the tick source below always returns
    // 0x1000, so every temporary name tried for row 0 is the refused one. The file must then go to
    // its new name directly, leaving no temporary file behind.
    ops.failRenameTo = {temporaryName(QString(), 0x1000, 0)};
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, [] { return quint32(0x1000); }).paths;
    EXPECT_EQ(after[0], path(QStringLiteral("n1.jpg")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("n1.jpg")});
}

TEST_F(TwoPhase, FilesOfDifferentFoldersKeepTheirFolders) {
    // Each new name is a bare file name and lands in the folder of the file it renames, x or y.
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("x/a.jpg"), "a"), QStringLiteral("s1.jpg")},
        {make(QStringLiteral("y/b.jpg"), "b"), QStringLiteral("s2.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks).paths;
    EXPECT_EQ(after,
              (QStringList{path(QStringLiteral("x/s1.jpg")), path(QStringLiteral("y/s2.jpg"))}));
}

// A new name that cannot be given refuses the batch before anything is renamed: a "/" would
// name a file in another folder (or none), and the files would be left on their temporary
// names.
struct RefusedName {
    // Shown by PrintTo in failure messages and used as the instantiated test's name.
    const char *label;
    QString newName;
    // The fault expected for the second row; the first row always carries a valid name and expects
    // NameFault::None.
    NameFault fault;
    friend void PrintTo(const RefusedName &c, std::ostream *os) { *os << c.label; }
};

class RefusedNames : public TwoPhase, public testing::WithParamInterface<RefusedName> {};

// Row 0 is valid and row 1 carries the bad name, so one bad row must stop the whole batch: no file
// changes, ops counts no rename at all, and the paths come back as given.
TEST_P(RefusedNames, NothingIsRenamed) {
    const RefusedName &c = GetParam();
    const QList<RenumberRow> rows = {{make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")},
                                     {make(QStringLiteral("b.jpg"), "b"), c.newName}};
    const RenumberOutcome outcome = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(ops.renames, 0);
    EXPECT_EQ(outcome.paths, (QStringList{rows[0].path, rows[1].path}));
    // faults holds one entry per row, in row order.
    EXPECT_EQ(outcome.faults, (QList<NameFault>{NameFault::None, c.fault}));
    EXPECT_TRUE(outcome.refused());
    EXPECT_FALSE(outcome.done());
}

// TooLong is 252 'x' plus ".jpg", 256 characters, one over the 255-byte limit; a NUL character is
// reported as NameFault::Separator like the slashes.
INSTANTIATE_TEST_SUITE_P(
    Renumber, RefusedNames,
    testing::Values(RefusedName{"SeparatorInTheBaseName", QStringLiteral("nosuch/x02.jpg"),
                                NameFault::Separator},
                    RefusedName{"BaseNameThatIsAFolder", QStringLiteral("/02.jpg"),
                                NameFault::Separator},
                    RefusedName{"Nul", QStringLiteral("x") + QChar(0) + QStringLiteral("02.jpg"),
                                NameFault::Separator},
                    RefusedName{"TooLong", QString(252, QLatin1Char('x')) + QStringLiteral(".jpg"),
                                NameFault::TooLong},
                    RefusedName{"Empty", QString(), NameFault::Empty}),
    [](const testing::TestParamInfo<RefusedName> &paramInfo) { return paramInfo.param.label; });

// A rename of the second phase that fails sends every file back to its old name; a file that
// cannot go back either is named with the name that holds it. Failures come from the
// file-operation layer (renames to or from chosen names are refused) or from a file outside
// the batch that holds a new name.
struct SecondPhaseFailure {
    const char *label;
    QStringList oldNames; // the batch, in row order; the content of each file is its name
    QStringList newNames;
    QStringList outsiders; // files outside the batch (content "outsider")
    QStringList failTo;    // names no file can be given
    QStringList failFrom;  // names no file can leave
    int failedRow;         // the row whose second-phase rename failed
    // The errno value the failed rename must report: EEXIST when an outsider holds the new name,
    // EACCES when the file layer refuses.
    int error;
    QStringList filesAfter; // every file of the folder afterwards (sorted)
    QStringList stranded;   // "name on disk=old name" for files that could not go back
    friend void PrintTo(const SecondPhaseFailure &c, std::ostream *os) { *os << c.label; }
};

class SecondPhaseFailures : public TwoPhase,
                            public testing::WithParamInterface<SecondPhaseFailure> {};

TEST_P(SecondPhaseFailures, FilesGoBackToTheirOldNames) {
    const SecondPhaseFailure &c = GetParam();
    for (const QString &name : c.outsiders)
        make(name, "outsider");
    QList<RenumberRow> rows;
    // Each file's content is its own old name, so after a rollback the content tells whether the
    // file is back under the right name.
    for (qsizetype i = 0; i < c.oldNames.size(); ++i)
        rows.append({make(c.oldNames[i], c.oldNames[i].toUtf8()), c.newNames[i]});
    // The fail sets hold bare file names, as the cases list them. Temporary names among them
    // follow the counter: row 1 of a batch starting at tick 0x1000 gets 0x1001, giving
    // "vm000010011.tmp".
    ops.failRenameTo = QSet<QString>(c.failTo.cbegin(), c.failTo.cend());
    ops.failRenameFrom = QSet<QString>(c.failFrom.cbegin(), c.failFrom.cend());

    const RenumberOutcome outcome = renameInTwoPhases(rows, ops, ticks);

    EXPECT_EQ(files(), c.filesAfter);
    EXPECT_TRUE(outcome.rolledBack());
    EXPECT_FALSE(outcome.done());
    // In OutsiderHoldsANewName, row 1 finds trip02.jpg held by a file outside the batch, so the
    // second phase stops at row 1 with EEXIST and row 0 goes back from trip01.jpg to a.jpg.
    EXPECT_EQ(outcome.failed.row, c.failedRow);
    EXPECT_EQ(outcome.failed.error, c.error);
    // failed.to is the full path of the new name the failed row was heading for.
    EXPECT_EQ(outcome.failed.to, path(c.newNames[c.failedRow]));
    QStringList stranded;
    // Each stranded entry has from set to where the file sits now and to set to the old name it
    // could not return to. Its content and its entry in paths must both point at where it actually
    // is.
    for (const FailedRename &s : outcome.stranded) {
        stranded.append(QFileInfo(s.from).fileName() + QLatin1Char('=') +
                        QFileInfo(s.to).fileName());
        EXPECT_EQ(readFile(s.from), QFileInfo(s.to).fileName().toUtf8()) << "holds its file";
        EXPECT_EQ(outcome.paths[s.row], s.from);
    }
    EXPECT_EQ(stranded, c.stranded);
    // Rows reported at their original path must hold their own content again.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (outcome.paths[i] == rows[i].path) {
            EXPECT_EQ(readFile(rows[i].path), c.oldNames[i].toUtf8()) << "back at its old name";
        }
    }
    for (const QString &name : c.outsiders)
        EXPECT_EQ(readFile(path(name)), QByteArray("outsider"));
}

// Temporary names are "vm" + the counter (from 0x1000, one step per name) + the row + ".tmp".
INSTANTIATE_TEST_SUITE_P(
    Renumber, SecondPhaseFailures,
    testing::Values(
        SecondPhaseFailure{
            "OutsiderHoldsANewName",
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
            {QStringLiteral("trip01.jpg"), QStringLiteral("trip02.jpg")},
            {QStringLiteral("trip02.jpg")},
            {},
            {},
            1,
            EEXIST,
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("trip02.jpg")},
            {}},
        // The first two swapped names before the third was refused: both go back.
        SecondPhaseFailure{
            "SwappedNamesAreUndone",
            {QStringLiteral("pic02.jpg"), QStringLiteral("pic01.jpg"), QStringLiteral("c.jpg")},
            {QStringLiteral("pic01.jpg"), QStringLiteral("pic02.jpg"), QStringLiteral("pic03.jpg")},
            {},
            {QStringLiteral("pic03.jpg")},
            {},
            2,
            EACCES,
            {QStringLiteral("c.jpg"), QStringLiteral("pic01.jpg"), QStringLiteral("pic02.jpg")},
            {}},
        // A file whose temporary rename failed went straight for its new name.
        SecondPhaseFailure{
            "FileWithoutATemporaryName",
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
            {QStringLiteral("n1.jpg"), QStringLiteral("n2.jpg"), QStringLiteral("n3.jpg")},
            {},
            {QStringLiteral("vm000010011.tmp"), QStringLiteral("n3.jpg")},
            {},
            2,
            EACCES,
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
            {}},
        // The second file can leave neither its temporary name for its new name nor for its
        // old one: it stays where it is, and is named.
        SecondPhaseFailure{
            "WayBackRefusedToo",
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
            {QStringLiteral("n1.jpg"), QStringLiteral("n2.jpg"), QStringLiteral("n3.jpg")},
            {},
            {},
            {QStringLiteral("vm000010011.tmp")},
            1,
            EACCES,
            {QStringLiteral("a.jpg"), QStringLiteral("c.jpg"), QStringLiteral("vm000010011.tmp")},
            {QStringLiteral("vm000010011.tmp=b.jpg")}}),
    [](const testing::TestParamInfo<SecondPhaseFailure> &paramInfo) {
        // The label names each instantiated test.
        return paramInfo.param.label;
    });

} // namespace
