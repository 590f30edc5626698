#include "fakes.h"
#include "tests/support/testsupport.h"
#include "tools/names/renumber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

TEST(RenumberNames, FromTheParameters) {
    const QStringList captions = {QStringLiteral("b.jpg"), QStringLiteral("a.gif"),
                                  QStringLiteral("c.JPG")};
    auto names = [&](const RenumberParams &params) {
        QStringList out;
        for (int i = 0; i < captions.size(); ++i)
            out.append(renumberedName(captions[i], i, params));
        return out;
    };
    RenumberParams params{QStringLiteral("trip"), 1, 2, false, {}};
    EXPECT_EQ(names(params),
              (QStringList{QStringLiteral("trip01.jpg"), QStringLiteral("trip02.gif"),
                           QStringLiteral("trip03.JPG")}));
    params.fixedExtension = true;
    params.extension = QStringLiteral("jpg");
    EXPECT_EQ(names(params), (QStringList{QStringLiteral("trip01jpg"), QStringLiteral("trip02jpg"),
                                          QStringLiteral("trip03jpg")}));
    params = RenumberParams{QString(), 1, 2, false, {}};
    EXPECT_EQ(names(params), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("02.gif"),
                                          QStringLiteral("03.JPG")}));
    params = RenumberParams{QString::fromUtf8("旅%s"), 100, 2, false, {}};
    EXPECT_EQ(names(params),
              (QStringList{QString::fromUtf8("旅%s100.jpg"), QString::fromUtf8("旅%s101.gif"),
                           QString::fromUtf8("旅%s102.JPG")}));
    EXPECT_EQ(renumberFormat(2), QByteArray("%s%02d%s"));
    EXPECT_EQ(renumberFormat(10), QByteArray("%s%010d%s"));
    EXPECT_EQ(renumberedName(QStringLiteral("noext"), 0,
                             RenumberParams{QStringLiteral("x"), 0, 3, false, {}}),
              QStringLiteral("x000"));
}

TEST(RenumberNames, LowestDigitCount) {
    const QList<std::pair<int, int>> table = {{0, 1},  {1, 1},   {9, 1},   {10, 2},  {12, 2},
                                              {99, 2}, {100, 3}, {999, 3}, {1000, 4}};
    for (const auto &[rows, digits] : table)
        EXPECT_EQ(lowestDigitCount(rows), digits) << rows;
}

TEST(RenumberNames, TemporaryName) {
    EXPECT_EQ(temporaryName(QStringLiteral("/a/"), 0xBEEFu, 7),
              QStringLiteral("/a/vm0000BEEF7.tmp"));
    EXPECT_TRUE(nameTooLong(QString(256, QLatin1Char('a'))));
    EXPECT_FALSE(nameTooLong(QString(255, QLatin1Char('a'))));
    EXPECT_TRUE(nameTooLong(QString(86, QChar(0x8868)))); // 258 bytes in UTF-8
}

class TwoPhase : public testing::Test {
protected:
    QTemporaryDir dir;
    FailingOps ops;
    quint32 tick = 0x1000;
    TickCounter ticks = [this] { return tick++; };

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QString make(const QString &name, const QByteArray &content) {
        return writeFile(path(name), content);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(TwoPhase, BatchFilesSwapNamesWithoutConflict) {
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("pic02.jpg"), "two"), QStringLiteral("pic01.jpg")},
        {make(QStringLiteral("pic01.jpg"), "one"), QStringLiteral("pic02.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after,
              (QStringList{path(QStringLiteral("pic01.jpg")), path(QStringLiteral("pic02.jpg"))}));
    EXPECT_EQ(readFile(path(QStringLiteral("pic01.jpg"))), QByteArray("two"));
    EXPECT_EQ(readFile(path(QStringLiteral("pic02.jpg"))), QByteArray("one"));
    EXPECT_EQ(files().size(), 2);
}

TEST_F(TwoPhase, OutsiderHoldingTheTargetKeepsTheTemporaryName) {
    make(QStringLiteral("trip02.jpg"), "outsider");
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("trip01.jpg")},
        {make(QStringLiteral("b.jpg"), "b"), QStringLiteral("trip02.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after[0], path(QStringLiteral("trip01.jpg")));
    EXPECT_TRUE(after[1].endsWith(QStringLiteral("1.tmp")));
    EXPECT_TRUE(QFileInfo(after[1]).fileName().startsWith(QStringLiteral("vm")));
    EXPECT_EQ(readFile(after[1]), QByteArray("b"));
    EXPECT_EQ(readFile(path(QStringLiteral("trip02.jpg"))), QByteArray("outsider"));
}

TEST_F(TwoPhase, TakenTemporaryNameIsMadeAgain) {
    make(temporaryName(QString(), 0x1000, 0), "in the way");
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after[0], path(QStringLiteral("n1.jpg")));
    EXPECT_EQ(readFile(path(temporaryName(QString(), 0x1000, 0))), QByteArray("in the way"));
}

TEST_F(TwoPhase, RefusedRenamesLeaveEachFileUnderOneOfItsNames) {
    // The first file cannot take a temporary name and goes straight to its new name; the
    // second cannot take its new name and stays on its temporary one; the third is refused
    // in both phases and keeps its old name. Nothing is lost.
    ops.failRenameFrom = {QStringLiteral("c.jpg")};
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")},
        {make(QStringLiteral("b.jpg"), "b"), QStringLiteral("n2.jpg")},
        {make(QStringLiteral("c.jpg"), "c"), QStringLiteral("n3.jpg")}};
    ops.failRenameTo = {QStringLiteral("n2.jpg")};
    class FirstTempFails final : public FileOps {};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after[0], path(QStringLiteral("n1.jpg")));
    EXPECT_TRUE(after[1].endsWith(QStringLiteral(".tmp")));
    EXPECT_EQ(after[2], path(QStringLiteral("c.jpg")));
    EXPECT_EQ(readFile(after[0]), QByteArray("a"));
    EXPECT_EQ(readFile(after[1]), QByteArray("b"));
    EXPECT_EQ(readFile(after[2]), QByteArray("c"));
    EXPECT_EQ(files().size(), 3);
}

TEST_F(TwoPhase, TemporaryRenameFailureGoesStraightToTheNewName) {
    ops.failRenameTo = {temporaryName(QString(), 0x1000, 0)};
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), QStringLiteral("n1.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, [] { return quint32(0x1000); });
    EXPECT_EQ(after[0], path(QStringLiteral("n1.jpg")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("n1.jpg")});
}

TEST_F(TwoPhase, TooLongNameIsRefusedForItsRowOnly) {
    const QString longName = QString(252, QLatin1Char('x')) + QStringLiteral(".jpg");
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("a.jpg"), "a"), longName},
        {make(QStringLiteral("b.jpg"), "b"), QStringLiteral("n2.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after[0], path(QStringLiteral("a.jpg")));
    EXPECT_EQ(after[1], path(QStringLiteral("n2.jpg")));
}

TEST_F(TwoPhase, FilesOfDifferentFoldersKeepTheirFolders) {
    const QList<RenumberRow> rows = {
        {make(QStringLiteral("x/a.jpg"), "a"), QStringLiteral("s1.jpg")},
        {make(QStringLiteral("y/b.jpg"), "b"), QStringLiteral("s2.jpg")}};
    const QStringList after = renameInTwoPhases(rows, ops, ticks);
    EXPECT_EQ(after,
              (QStringList{path(QStringLiteral("x/s1.jpg")), path(QStringLiteral("y/s2.jpg"))}));
}

} // namespace
