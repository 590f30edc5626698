/*
 * Unit tests for reading extract logs. ParsePartGroup finds and cuts the part group from a
 * subject, and SubjectDataWord packs two subject lengths into one word. ParseExtractLog turns a
 * log's bytes into rows through a code page, reporting progress and per-line faults, and
 * ExtractLogCompare orders the rows. The parse helper reads UTF-8 by default, with no progress
 * display.
 */
#include "core/progress.h"
#include "platform/codepage.h"
#include "tools/newsextractor/extractlog.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace velmora {
namespace {

struct PartGroupCase {
    const char *subject;
    const char *shortened; // subject after the call
    int part;
    int total;
};

class ParsePartGroupTest : public ::testing::TestWithParam<PartGroupCase> {};

TEST_P(ParsePartGroupTest, FindsTheLastGroupWithASlash) {
    const PartGroupCase &c = GetParam();
    QString subject = QString::fromUtf8(c.subject);
    int part = 0, total = 0;
    // The call cuts the group, brackets included but not the blanks around it, from subject in
    // place and returns the total.
    const int returned = ParsePartGroup(subject, part, total);
    EXPECT_EQ(subject, QString::fromUtf8(c.shortened));
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(returned, c.total);
}

// Round and square brackets both work but must match, and the last group holding a slash is taken.
// A number that cannot be read, or that overflows int like 99999999999, gives -1 while the group
// is still cut. A group at the very start is not taken.
INSTANTIATE_TEST_SUITE_P(
    Subjects, ParsePartGroupTest,
    ::testing::Values(PartGroupCase{"photo [02/10] vacation", "photo  vacation", 2, 10},
                      PartGroupCase{"pic (1/3)", "pic ", 1, 3},
                      PartGroupCase{"pic [1/3]", "pic ", 1, 3},
                      PartGroupCase{"pic (x) [1/3]", "pic (x) ", 1, 3},
                      PartGroupCase{"pic [1/3] (x)", "pic  (x)", 1, 3},
                      PartGroupCase{"[1/3] pic", "[1/3] pic", -1, -1},
                      PartGroupCase{"pic [ 1 / 3 ]", "pic ", 1, 3},
                      PartGroupCase{"pic [a/3]", "pic ", -1, 3},
                      PartGroupCase{"pic [1/x]", "pic ", 1, -1},
                      PartGroupCase{"pic [1/99999999999]", "pic ", 1, -1},
                      PartGroupCase{"pic (1/3] x", "pic (1/3] x", -1, -1},
                      PartGroupCase{"写真 [1/2] です", "写真  です", 1, 2},
                      PartGroupCase{"no group at all", "no group at all", -1, -1},
                      PartGroupCase{"x) y]", "x) y]", -1, -1}, PartGroupCase{"", "", -1, -1}));

TEST(SubjectDataWord, FullLengthHighAndReplyAdjustedLengthLow) {
    struct Case {
        const char *subject;
        quint32 high, low;
    } cases[] = {
        {"abc [1/2]", 9, 9}, {"Re: abc [1/2]", 13, 9}, {"re:abc", 6, 3}, {"Re:\t  x", 7, 1},
        {"Re:", 3, 0},       {"RE: abc", 7, 7}, // only "re:" and "Re:" count as a reply
        {"x Re: abc", 9, 9},
    };
    for (const Case &c : cases) {
        // The high half is the subject's full length; the low half is its length after a leading
        // "Re:" or "re:" and any blanks or tabs that follow: "Re:\t  x" is 7 long and 1 after the
        // prefix.
        const quint32 word = SubjectDataWord(QString::fromUtf8(c.subject));
        EXPECT_EQ(word >> 16, c.high) << c.subject;
        EXPECT_EQ(word & 0xFFFF, c.low) << c.subject;
    }
}

QList<ExtractLogEntry> parse(const QByteArray &data, int codePage = TextCodec::Utf8) {
    return ParseExtractLog(data, TextCodec(codePage), noProgress());
}

TEST(ParseExtractLog, KeepsRowsWithATotalOfTwoOrMoreInListOrder) {
    // Lines end at CRLF, LF or a lone CR. A line with one tab has no sender and a line without a
    // tab is dropped. A total of 1, or no group at all, drops the row, and tabs after the second
    // stay in the file name.
    const QByteArray log = "pic [2/3]\tbob\timg0002.dat\r\n"
                           "single [1/1]\tbob\tone.dat\n"
                           "no tab at all [1/2]\r"
                           "one tab [1/2]\tonly.dat\n"
                           "pic [1/3]\tbob\ta.uue\n"
                           "pic [3/3]\tbob\timg0003.dat\twith tab.dat\n"
                           "plain subject\tbob\tx.jpg\n";
    const QList<ExtractLogEntry> rows = parse(log);
    // Rows come back sorted rather than in file order: "one tab " sorts before "pic ", and the pic
    // parts follow by part number.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].subject, QStringLiteral("one tab "));
    EXPECT_EQ(rows[0].sender, QString());
    EXPECT_EQ(rows[0].fileName, QStringLiteral("only.dat"));
    EXPECT_EQ(rows[1].fileName, QStringLiteral("a.uue"));
    EXPECT_EQ(rows[2].fileName, QStringLiteral("img0002.dat"));
    EXPECT_EQ(rows[3].fileName, QStringLiteral("img0003.dat\twith tab.dat"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(rows[i].subject, QStringLiteral("pic "));
        EXPECT_EQ(rows[i].sender, QStringLiteral("bob"));
        EXPECT_EQ(rows[i].part, i);
        EXPECT_EQ(rows[i].total, 3);
        // The data word is taken from the subject before the group is cut: "pic [1/3]" is 9 long
        // with no reply prefix.
        EXPECT_EQ(rows[i].dataWord, (9u << 16) | 9u);
    }
    // Each row gets its own id.
    EXPECT_NE(rows[1].id, rows[2].id);
}

TEST(ParseExtractLog, DecodesTheCodePage) {
    // 写真 in code page 932 is 8E CA 90 5E.
    const QByteArray log = "\x8E\xCA\x90\x5E [1/2]\t\x8E\xCA\tp1.dat\r\n";
    const QList<ExtractLogEntry> rows = parse(log, TextCodec::Cp932);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].subject, QString::fromUtf8("写真 "));
    EXPECT_EQ(rows[0].sender, QString::fromUtf8("写"));
}

TEST(ParseExtractLog, ReportsEachLineThatDoesNotDecodeByItsNumber) {
    // A log written in UTF-8 read in code page 932: "画像" ends in a lead byte (8F) that the
    // blank after it cannot follow. Line 3 is plain ASCII and reads in both.
    const QByteArray utf8Lines = "\xE7\x94\xBB\xE5\x83\x8F [1/2]\tbob\tp1\r\n"
                                 "\xE7\x94\xBB\xE5\x83\x8F [2/2]\tbob\tp2\n";
    const QByteArray log = utf8Lines + "pic [1/2]\tbob\tq1\r" + "pic [2/2]\tbob\tq2\xFF\r\n";
    QStringList faults;
    const QList<ExtractLogEntry> rows =
        ParseExtractLog(log, TextCodec(TextCodec::Cp932), noProgress(), &faults);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].fileName, QStringLiteral("q1"));
    const QString fault = QString::fromUtf8(" 行目: 文字コードが正しくありません");
    // Faults are numbered by line from 1, in line order.
    EXPECT_EQ(faults, (QStringList{u'1' + fault, u'2' + fault, u'4' + fault}));

    faults.clear();
    // The same two lines read as UTF-8 decode without faults.
    EXPECT_EQ(ParseExtractLog(utf8Lines, TextCodec(TextCodec::Utf8), noProgress(), &faults).size(),
              2);
    EXPECT_TRUE(faults.isEmpty());
}

TEST(ExtractLogCompare, OrdersBySubjectSenderTotalTextThenPartNumber) {
    const auto row = [](const char *subject, const char *sender, int total, int part) {
        ExtractLogEntry e;
        e.subject = QString::fromUtf8(subject);
        e.sender = QString::fromUtf8(sender);
        e.total = total;
        e.part = part;
        return e;
    };
    // Subject decides first, then sender, then the total as text, and the part last as a number,
    // where -1 sorts before 1.
    EXPECT_LT(ExtractLogCompare(row("a", "z", 3, 1), row("b", "a", 3, 1)), 0);
    EXPECT_LT(ExtractLogCompare(row("a", "a", 3, 3), row("a", "b", 3, 1)), 0);
    // The total compares as text: "10" before "3".
    EXPECT_LT(ExtractLogCompare(row("a", "a", 10, 5), row("a", "a", 3, 1)), 0);
    EXPECT_LT(ExtractLogCompare(row("a", "a", 3, 2), row("a", "a", 3, 10)), 0);
    EXPECT_LT(ExtractLogCompare(row("a", "a", 3, -1), row("a", "a", 3, 1)), 0);
    EXPECT_EQ(ExtractLogCompare(row("a", "a", 3, 2), row("a", "a", 3, 2)), 0);
}

TEST(ParseExtractLog, ReportsProgressAndEndsAtZero) {
    struct Recorder : ProgressSink {
        QList<int> positions;
        void setPosition(int p) override { positions << p; }
    } recorder;
    ParseExtractLog("a [1/2]\tx\ta\nb [2/2]\tx\tb\n", TextCodec(TextCodec::Utf8), recorder);
    // The position is 0 at the start, then 0 and 50 for the two lines, each the share of lines
    // read before it, and back to 0 at the end.
    EXPECT_EQ(recorder.positions, (QList<int>{0, 0, 50, 0}));
}

} // namespace
} // namespace velmora
