/*
 * Checks the list-format functions on their own: thousands grouping, list-name extension rules,
 * and the writing and reading of two list kinds. One kind is a comma-separated list; the other is
 * a fixed-column CRC list with a header and a footer. Rows are built with small helpers and turned
 * into bytes through a code-page codec. Where a test round-trips, the same bytes are read back and
 * each record field is compared. A malformed data line gets its own fault text, a CRC list without
 * a separator gets one list-wide error, and a refused write carries its reason in the Result's
 * error with no bytes.
 */
#include "tools/lists/crclist.h"

#include <QList>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Both codecs are built once and shared by every test; kSjis is the CP932 codec, under which a
// double-byte character counts as two bytes in column widths and length limits.
const TextCodec kSjis(TextCodec::Cp932);
const TextCodec kUtf8(TextCodec::Utf8);

// Dereferences the encode result without checking it, so callers pass only text CP932 can hold;
// the tests use it to build expected bytes.
QByteArray sjis(const QString &text) {
    return *kSjis.encode(text);
}

// Builds a row as the writers take it: the size is stored as plain decimal text, so 1234567
// becomes "1234567" and the CRC writer adds the grouping itself; the comment defaults to empty.
ListRow row(const QString &name, qint64 size, const QString &picture, const QString &crc,
            const QString &comment = QString()) {
    ListRow r;
    r.name = name;
    r.size = QString::number(size);
    r.pictureSize = picture;
    r.crc = crc;
    r.comment = comment;
    return r;
}

// Fills CrcListInfo in aggregate order: description, generator text, time text, home page. The
// layout tests show these as the Generated for, by, at and Find it at lines, with the generator
// text keeping its trailing space.
CrcListInfo info(const QString &description = QString()) {
    return CrcListInfo{description, QStringLiteral("Velmora Version 2.1.2 Build 341 "),
                       QStringLiteral("2026/12/14 17:00:00"),
                       QStringLiteral("https://example.org/")};
}

} // namespace

// Width is a minimum: shorter results are left-padded with spaces, and longer ones such as
// 1,000,000,000 (13 characters for width 10) are not cut. The sign goes before the groups, and the
// qint64 minimum, which has no positive counterpart, must still come out fully grouped.
TEST(FormatThousands, GroupsAndPads) {
    struct Case {
        qint64 value;
        int width;
        const char *text;
    } cases[] = {
        {0, 10, "         0"},
        {999, 10, "       999"},
        {1000, 10, "     1,000"},
        {1234567, 10, " 1,234,567"},
        {1234567, 0, "1,234,567"},
        {-5, 0, "-5"},
        {-1234, 6, "-1,234"},
        {1000000000, 10, "1,000,000,000"},
        {Q_INT64_C(3000000000), 0, "3,000,000,000"},
        {std::numeric_limits<qint64>::min(), 0, "-9,223,372,036,854,775,808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatThousands(c.value, c.width), QString::fromLatin1(c.text)) << c.value;
}

// Type 0 adds .csv and type 1 adds .crc unless the name already ends in that extension in any
// letter case; any other extension is kept and the new one appended, so list.crc with type 0
// becomes list.crc.csv. Type 2 leaves every name alone, and a dot in a folder such as /d.x is not
// taken as an extension.
TEST(ListNames, ExtensionRuleAndFolder) {
    struct Case {
        const char *path;
        int type;
        const char *result;
    } cases[] = {
        {"/d/list", 0, "/d/list.csv"},         {"/d/list.CSV", 0, "/d/list.CSV"},
        {"/d/list.crc", 0, "/d/list.crc.csv"}, {"/d/list.txt", 1, "/d/list.txt.crc"},
        {"/d/list.Crc", 1, "/d/list.Crc"},     {"/d.x/list", 1, "/d.x/list.crc"},
        {"/d/list.txt", 2, "/d/list.txt"},     {"/d/list", 2, "/d/list"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applyListExtension(QString::fromUtf8(c.path), c.type),
                  QString::fromUtf8(c.result))
            << c.path;
    // The folder keeps its trailing slash so that a record path is simply folder plus name; a bare
    // file name has no folder and gives an empty string.
    EXPECT_EQ(listFolder(QStringLiteral("/a/b/list.csv")), QStringLiteral("/a/b/"));
    EXPECT_EQ(listFolder(QStringLiteral("list.csv")), QString());
    // lineReport puts the line number and a fixed suffix before the fault text, the form the
    // editor later shows in its notices.
    EXPECT_EQ(lineReport(12, kInvalidCrcValue), QStringLiteral("12 行目: 無効なCRC値"));
}

// Each CSV line is name, size, CRC and comment joined by commas and ended with CRLF. The picture
// size is left out, an empty comment still leaves the third comma, and a comment holding commas is
// written as it stands. No rows give no bytes at all.
TEST(CsvList, WritesFourFieldsPerLine) {
    const QList<ListRow> rows{
        row(QStringLiteral("a.jpg"), 9, kUnknownPictureSize, QStringLiteral("CBF43926")),
        row(QStringLiteral("表紙.jpg"), 0, kUnknownPictureSize, QStringLiteral("00000000"),
            QStringLiteral("x,y"))};
    const Result<QByteArray> out = writeCsvList(rows, kSjis);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(*out,
              "a.jpg,9,CBF43926,\r\n" + sjis(QStringLiteral("表紙.jpg")) + ",0,00000000,x,y\r\n");
    EXPECT_EQ(*writeCsvList({}, kSjis), QByteArray());
}

// The CP932 codec cannot hold a character of this name, so the whole list is refused with no
// partial bytes, while the same rows encode under UTF-8.
TEST(CsvList, RefusesTextTheCodePageCannotHold) {
    const QList<ListRow> rows{
        row(QStringLiteral("a〜b.jpg"), 1, kUnknownPictureSize, QStringLiteral("00000001"))};
    const Result<QByteArray> out = writeCsvList(rows, kSjis);
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.valueOr({}).isEmpty());
    EXPECT_TRUE(writeCsvList(rows, kUtf8).ok());
}

// Each line of a CSV list and what reading it gives.
TEST(CsvList, ReadsLinesAndReportsFaults) {
    // Cases that expect a fault leave name, size, CRC and comment at their empty defaults; those
    // fields are compared only when no fault is expected.
    struct Case {
        const char *line;
        const QString fault;
        const char *name = "", *size = "", *crc = "", *comment = "";
    } cases[] = {
        {"a.jpg,9,CBF43926,c", QString(), "a.jpg", "9", "CBF43926", "c"},
        {"a.jpg,9,CBF43926,c,d,e", QString(), "a.jpg", "9", "CBF43926", "c,d,e"}, // five commas
        {"a.jpg,9,cbf43926,", QString(), "a.jpg", "9", "cbf43926", ""}, // lower case, empty comment
        {"a.jpg,9,0xCBF43926,", kInvalidCrcValue},
        {"a.jpg,9,CBF43926", kInvalidCsvData},
        {"", kInvalidCsvData},
        {"a.jpg,9,,", kInvalidCrcValue},
        {"a.jpg,9,123456789,", kInvalidCrcValue},
        {"a.jpg,9, CBF4,", kInvalidCrcValue},
        {"a.jpg,9,-1,", kInvalidCrcValue},
        {"a.jpg,-1,CBF43926,", kInvalidFileSize},
        {"a.jpg,-5,CBF43926,", QString(), "a.jpg", "-5", "CBF43926", ""},
        {"a.jpg,  +7,CBF43926,", QString(), "a.jpg", "  +7", "CBF43926", ""},
        {"a.jpg,7 ,CBF43926,", kInvalidFileSize},
        {"a.jpg,,CBF43926,", kInvalidFileSize},
        {"a.jpg,1e3,CBF43926,", kInvalidFileSize},
        {"a.jpg,99999999999999999999,CBF43926,", kInvalidFileSize},
        {"big.bin,3000000000,CBF43926,", QString(), "big.bin", "3000000000", "CBF43926", ""},
        {" b .jpg,1,1, spaced ", QString(), " b .jpg", "1", "1", " spaced "}, // nothing trimmed
        // Names holding commas: the shortest name after which a size and a CRC follow.
        {"a,b.jpg,9,CBF43926,c", QString(), "a,b.jpg", "9", "CBF43926", "c"},
        {"a,b,c.jpg,9,CBF43926,", QString(), "a,b,c.jpg", "9", "CBF43926", ""},
        {"a,9,b.jpg,9,CBF43926,x,1,2,", QString(), "a,9,b.jpg", "9", "CBF43926", "x,1,2,"},
        {",,9,1,", QString(), ",", "9", "1", ""},
        {"a,1,2,x,9,ABC,", QString(), "a", "1", "2", "x,9,ABC,"}, // first split valid: kept
        {"a,b.jpg,9,CBF43926", kInvalidFileSize},                 // the CRC is not ended by a comma
        {"a,b.jpg,-1,CBF43926,", kInvalidCrcValue},               // judged on the first split
        {"a,b.jpg,9,xyz,", kInvalidFileSize},
    };
    // The cases pin these rules: fewer than three commas make invalid CSV data; the comment is
    // everything after the third field, commas included; the CRC must be one to eight hex digits
    // and nothing else, in either case, and is kept as written; the size may have leading spaces
    // and a plus sign but no trailing space, exponent or value beyond qint64; no field is trimmed.
    for (const Case &c : cases) {
        const ParsedList parsed =
            readCsvList(QByteArray(c.line) + "\r\n", QStringLiteral("/l/x.csv"), kSjis);
        // A malformed data line never sets the list-wide error; it is reported only through that
        // line's fault.
        ASSERT_TRUE(parsed.error.isEmpty());
        ASSERT_EQ(parsed.lines.size(), 1) << c.line;
        const ListLine &line = parsed.lines.first();
        EXPECT_EQ(line.number, 1);
        EXPECT_EQ(line.fault, c.fault) << c.line;
        if (c.fault.isEmpty()) {
            EXPECT_EQ(line.record.name, QString::fromUtf8(c.name));
            EXPECT_EQ(line.record.path, QStringLiteral("/l/") + QString::fromUtf8(c.name));
            EXPECT_EQ(line.record.size, QString::fromUtf8(c.size));
            EXPECT_EQ(line.record.crc, QString::fromUtf8(c.crc));
            EXPECT_EQ(line.record.comment, QString::fromUtf8(c.comment));
            // A CSV list carries no picture size, so every record read from one gets the unknown
            // marker.
            EXPECT_EQ(line.record.pictureSize, kUnknownPictureSize);
        }
    }
    // The field parsers can also be called on their own: lower-case hex gives the same value as
    // upper case, and a size above the 32-bit range such as 3000000000 fits the qint64 result.
    quint32 crc = 0;
    qint64 size = 0;
    ASSERT_TRUE(parseCrcField(QStringLiteral("cbf43926"), &crc));
    EXPECT_EQ(crc, 0xCBF43926u);
    ASSERT_TRUE(parseSizeField(QStringLiteral("3000000000"), &size));
    EXPECT_EQ(size, Q_INT64_C(3000000000));
}

TEST(CsvList, LineNumbersAndEndingsAndShiftJisNames) {
    const QByteArray data = sjis(QStringLiteral("表紙.jpg,3,352441C2,ソ\\表")) +
                            "\rbad\nx,1,1,\r\n" + QByteArray("\x81\x00\x81,1,1,\r\n", 10);
    const ParsedList parsed = readCsvList(data, QStringLiteral("/l/list.csv"), kSjis);
    ASSERT_EQ(parsed.lines.size(), 4);
    // The double-byte name, and a comment mixing a backslash with double-byte characters, decode
    // back to the same text.
    EXPECT_EQ(parsed.lines[0].record.name, QStringLiteral("表紙.jpg"));
    EXPECT_EQ(parsed.lines[0].record.comment, QStringLiteral("ソ\\表"));
    EXPECT_EQ(parsed.lines[1].number, 2);
    EXPECT_EQ(parsed.lines[1].fault, kInvalidCsvData);
    EXPECT_TRUE(parsed.lines[2].fault.isEmpty());
    EXPECT_EQ(parsed.lines[3].fault, kUndecodableLine);
}

// A name holding CR or LF cannot be read back from either list: writing is refused, naming it.
TEST(ListWriting, RefusesNamesWithLineBreaks) {
    // Each form of break, LF, CR and CRLF, is tried, and the bad row is second so that a valid
    // first row cannot let the list through.
    for (const QString &name :
         {QStringLiteral("a\nb.jpg"), QStringLiteral("a\rb.jpg"), QStringLiteral("a\r\nb.jpg")}) {
        const QList<ListRow> rows{
            row(QStringLiteral("ok.jpg"), 1, kUnknownPictureSize, QStringLiteral("00000001")),
            row(name, 2, kUnknownPictureSize, QStringLiteral("00000002"))};
        // The message shows CR and LF as the two-character escapes \r and \n, so a name with a
        // real CRLF in it appears with a literal \r\n in the text.
        QString shown = name;
        shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        const Result<QByteArray> csv = writeCsvList(rows, kSjis);
        EXPECT_EQ(csv.error(), kLineBreakInName + shown);
        EXPECT_TRUE(csv.valueOr({}).isEmpty());
        // The CRC list is written in UTF-8 here, so its refusal can only come from the break and
        // not from the code page.
        const Result<QByteArray> crc = writeCrcList(rows, info(), kUtf8);
        EXPECT_EQ(crc.error(), kLineBreakInName + shown);
        EXPECT_TRUE(crc.valueOr({}).isEmpty());
    }
}

struct LineBreakCase {
    const char *what;
    const char16_t *comment;     // of the second row
    const char16_t *description; // "Generated for:" of the CRC list
    const char16_t *homePage;    // "Find it at:" of the CRC list
    bool inCsv;                  // the CSV list holds the text too (only comments)
    const char16_t *shown;       // the text as the message shows it
};

// A parameterised fixture with no state of its own; every case comes from the instantiation below.
class ListTextWithLineBreak : public ::testing::TestWithParam<LineBreakCase> {};

// Every text of a list line is one line: a comment or a description holding CR or LF would
// split its line (a description "x\n--------" even ends the records of a CRC list before the
// first), so the list is refused with a message naming the text, as a name with a break is.
TEST_P(ListTextWithLineBreak, IsRefusedNamingTheText) {
    const LineBreakCase &c = GetParam();
    const QList<ListRow> rows{
        row(QStringLiteral("ok.jpg"), 1, kUnknownPictureSize, QStringLiteral("00000001")),
        row(QStringLiteral("b.jpg"), 2, kUnknownPictureSize, QStringLiteral("00000002"),
            QStringView(c.comment).toString())};
    CrcListInfo listInfo = info(QStringView(c.description).toString());
    // An empty home page keeps the one from info(); only a non-empty one replaces it, since
    // *c.homePage tests the first character for NUL.
    if (*c.homePage)
        listInfo.homePage = QStringView(c.homePage).toString();
    // The expected message is the shared prefix followed by the escaped text, the same for both
    // writers and both codecs.
    const QString message = kLineBreakInText + QStringView(c.shown).toString();
    // Both code pages must refuse in the same way, so the break check does not depend on whether
    // the text can be encoded.
    for (const TextCodec &codec : {kSjis, kUtf8}) {
        SCOPED_TRACE(codec.codePage());
        const Result<QByteArray> crc = writeCrcList(rows, listInfo, codec);
        EXPECT_EQ(crc.error(), message);
        EXPECT_TRUE(crc.valueOr({}).isEmpty());
        const Result<QByteArray> csv = writeCsvList(rows, codec);
        // Descriptions and the home page exist only in the CRC list, so the CSV writer must accept
        // those rows.
        if (c.inCsv) {
            EXPECT_EQ(csv.error(), message);
        } else {
            EXPECT_TRUE(csv.ok()) << csv.error().toStdString();
        }
    }
}

// Each case puts a break into exactly one text; the last lambda turns each what string into the
// name of the generated test.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListTextWithLineBreak,
    ::testing::Values(LineBreakCase{"comment_lf", u"first\nsecond", u"", u"", true,
                                    u"first\\nsecond"},
                      LineBreakCase{"comment_cr", u"a\rb", u"", u"", true, u"a\\rb"},
                      LineBreakCase{"comment_crlf_separator", u"x\r\n--------", u"", u"", true,
                                    u"x\\r\\n--------"},
                      LineBreakCase{"description_lf_separator", u"", u"set\n--------", u"", false,
                                    u"set\\n--------"},
                      LineBreakCase{"description_cr", u"", u"a\rb", u"", false, u"a\\rb"},
                      LineBreakCase{"home_page_lf", u"", u"", u"https://example.org/\nx", false,
                                    u"https://example.org/\\nx"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.what); });

// A list written for names with commas reads back to the same rows.
TEST(CsvList, NamesWithCommasReadBack) {
    // The round trip works because the first comma splits leave no valid size and CRC: for
    // 写真,1.jpg the name 写真 would make 1.jpg the size, which fails. For a,b,c.jpg the splits a and
    // a,b fail in the same way before a,b,c.jpg with size 12 succeeds.
    const QList<ListRow> rows{
        row(QStringLiteral("写真,1.jpg"), 5, kUnknownPictureSize, QStringLiteral("0000ABCD"),
            QStringLiteral("c,d")),
        row(QStringLiteral("a,b,c.jpg"), 12, kUnknownPictureSize, QStringLiteral("CBF43926"))};
    const Result<QByteArray> written = writeCsvList(rows, kSjis);
    ASSERT_TRUE(written.ok());
    const ParsedList parsed = readCsvList(*written, QStringLiteral("/l/x.csv"), kSjis);
    ASSERT_EQ(parsed.lines.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ListLine &line = parsed.lines.at(i);
        EXPECT_TRUE(line.fault.isEmpty()) << i;
        EXPECT_EQ(line.record.name, rows.at(i).name);
        EXPECT_EQ(line.record.size, rows.at(i).size);
        EXPECT_EQ(line.record.crc, rows.at(i).crc);
        EXPECT_EQ(line.record.comment, rows.at(i).comment);
    }
}

// The name column is as wide as the longest name but never narrower than Filename, 8 here. Columns
// are parted by two spaces, sizes are right-aligned in 10 with grouping, and picture sizes take
// 11. So a.jpg gets 3 pad spaces, 2 parting spaces and 7 padding before 999, and the total 999 +
// 1234567 = 1235566 prints as 1,235,566.
TEST(CrcList, WritesTheLayout) {
    const QList<ListRow> rows{
        row(QStringLiteral("a.jpg"), 999, QStringLiteral("  64 x   48"), QStringLiteral("CBF43926"),
            QStringLiteral("c")),
        row(QStringLiteral("b.png"), 1234567, kUnknownPictureSize, QStringLiteral("00000000"))};
    const Result<QByteArray> out = writeCrcList(rows, info(QStringLiteral("my set")), kSjis);
    ASSERT_TRUE(out.ok());
    const QByteArray unknown = sjis(kUnknownPictureSize);
    const QByteArray expected = "Generated for: my set\r\n"
                                "Generated by: Velmora Version 2.1.2 Build 341 \r\n"
                                "Generated at: 2026/12/14 17:00:00\r\n"
                                "Find it at: https://example.org/\r\n"
                                "\r\n"
                                "Filename   Filesize      W x H      CRC-32   Description\r\n"
                                "--------  ----------  -----------  --------  \r\n"
                                "a.jpg            999    64 x   48  CBF43926  c\r\n"
                                "b.png      1,234,567         " +
                                unknown +
                                "  00000000  \r\n"
                                "--------  ----------  -----------  --------  \r\n"
                                "\r\n"
                                "Count of files: 2\r\n"
                                "Total of sizes: 1,235,566\r\n";
    EXPECT_EQ(*out, expected);
}

TEST(CrcList, EmptyListAndWideNames) {
    // With no rows the heading and both separator lines are still written and the footer gives 0
    // and 0; with an empty description the Generated for line is dropped, so the list starts at
    // Generated by.
    const QByteArray empty = *writeCrcList({}, info(), kSjis);
    EXPECT_EQ(empty, "Generated by: Velmora Version 2.1.2 Build 341 \r\n"
                     "Generated at: 2026/12/14 17:00:00\r\n"
                     "Find it at: https://example.org/\r\n"
                     "\r\n"
                     "Filename   Filesize      W x H      CRC-32   Description\r\n"
                     "--------  ----------  -----------  --------  \r\n"
                     "--------  ----------  -----------  --------  \r\n"
                     "\r\n"
                     "Count of files: 0\r\n"
                     "Total of sizes: 0\r\n");
    // Four double-byte characters and ".jp" are 11 bytes in Shift-JIS: the name column is 11 wide.
    const QList<ListRow> rows{row(QStringLiteral("表紙表紙.jp"), 1, QStringLiteral("   1 x    1"),
                                  QStringLiteral("00000001"))};
    const QList<QByteArray> lines = writeCrcList(rows, info(), kSjis)->split('\n');
    EXPECT_EQ(lines[4], "Filename      Filesize      W x H      CRC-32   Description\r");
    EXPECT_EQ(lines[5], "-----------  ----------  -----------  --------  \r");
    EXPECT_EQ(lines[6].indexOf("00000001"), 11 + 27);
    EXPECT_EQ(lines[6].indexOf("         1"), 11 + 2);
}

// What the system writes, it reads back: names, CRCs and comments, in both code pages.
TEST(CrcList, ReadsBackWhatItWrote) {
    // The same round trip runs for both codecs, over a double-byte name with a comma in its
    // comment, a name with a space, a padded comment and a size beyond 32 bits.
    for (const TextCodec *codec : {&kSjis, &kUtf8}) {
        const QList<ListRow> rows{row(QStringLiteral("表紙.jpg"), 1000,
                                      QStringLiteral("1024 x  768"), QStringLiteral("0000BEEF"),
                                      QStringLiteral("表紙, です")),
                                  row(QStringLiteral("a b.png"), 5, kUnknownPictureSize,
                                      QStringLiteral("CBF43926"), QStringLiteral("  x  ")),
                                  row(QStringLiteral("huge.bin"), Q_INT64_C(3000000000),
                                      QStringLiteral("12000 x 9000"), QStringLiteral("12345678"))};
        // The description is written with spaces around it and read back trimmed.
        const Result<QByteArray> out = writeCrcList(rows, info(QStringLiteral(" 説明 ")), *codec);
        ASSERT_TRUE(out.ok());
        const ParsedList parsed = readCrcList(*out, QStringLiteral("/l/x.crc"), *codec);
        ASSERT_TRUE(parsed.error.isEmpty());
        EXPECT_EQ(parsed.description, QStringLiteral("説明"));
        ASSERT_EQ(parsed.lines.size(), 3);
        // record.size is the column text as written, so sizes come back grouped, 1000 as 1,000;
        // comments are trimmed, so "  x  " comes back as x.
        const QStringList sizes{QStringLiteral("1,000"), QStringLiteral("5"),
                                QStringLiteral("3,000,000,000")};
        const QStringList comments{QStringLiteral("表紙, です"), QStringLiteral("x"), QString()};
        for (int i = 0; i < 3; ++i) {
            const ListLine &line = parsed.lines.at(i);
            EXPECT_TRUE(line.fault.isEmpty()) << i << line.fault.toStdString();
            EXPECT_EQ(line.number, 8 + i);
            EXPECT_EQ(line.record.name, rows[i].name);
            EXPECT_EQ(line.record.path, QStringLiteral("/l/") + rows[i].name);
            EXPECT_EQ(line.record.crc, rows[i].crc);
            EXPECT_EQ(line.record.size, sizes[i]);
            // The picture column comes back trimmed of its alignment padding.
            EXPECT_EQ(line.record.pictureSize, rows[i].pictureSize.trimmed());
            EXPECT_EQ(line.record.comment, comments[i]);
        }
    }
}

TEST(CrcList, ReadingFaults) {
    // No separator: reported once, nothing read.
    const ParsedList none =
        readCrcList("Generated for: x\r\nabc\r\n", QStringLiteral("/l/x.crc"), kSjis);
    EXPECT_EQ(none.error, kNoSeparatorLine);
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(readCrcList(QByteArray(), QStringLiteral("/l/x.crc"), kSjis).error, kNoSeparatorLine);

    // A hand-written list: an empty data line and a bad CRC fail on their line numbers; the
    // footer is not read; "Generated for:" is exact.
    const QByteArray data = "generated for: not this\r\n"
                            "Filename   Filesize      W x H      CRC-32   Description\r\n"
                            "--------  ----------  -----------  --------  \r\n"
                            "x.jpg            999    64 x   48  CBF43926  c\r\n"
                            "\r\n"
                            "y.jpg            999    64 x   48  0xBF4392  c\r\n"
                            "--------  ----------  -----------  --------  \r\n"
                            "z.jpg            999    64 x   48  zzzzzzzz  c\r\n";
    const ParsedList parsed = readCrcList(data, QStringLiteral("/l/x.crc"), kSjis);
    EXPECT_TRUE(parsed.description.isEmpty());
    ASSERT_EQ(parsed.lines.size(), 3);
    EXPECT_TRUE(parsed.lines[0].fault.isEmpty());
    EXPECT_EQ(parsed.lines[0].number, 4);
    EXPECT_EQ(parsed.lines[1].number, 5);
    EXPECT_EQ(parsed.lines[1].fault, kInvalidCrcValue);
    EXPECT_EQ(parsed.lines[2].number, 6);
    EXPECT_EQ(parsed.lines[2].fault, kInvalidCrcValue);
}

// A list made on Windows in Shift-JIS: columns are counted in bytes, a double-byte name takes
// two per character.
TEST(CrcList, ShiftJisColumnsCountBytes) {
    // The first dash run of the separator is 10 long, so the name column is 10 bytes although
    // Filename is shorter. The 8-byte name is followed by 2 pad bytes, 2 parting spaces and the
    // size right-aligned in 10, which makes the 13 spaces before 9.
    const QByteArray data = "Generated for: " + sjis(QStringLiteral("表紙の説明")) +
                            "\r\n"
                            "\r\n"
                            "Filename   Filesize      W x H      CRC-32   Description\r\n"
                            "----------  ----------  -----------  --------  \r\n" +
                            sjis(QStringLiteral("表紙.jpg")) +
                            "             9   640 x  480  CBF43926  " +
                            sjis(QStringLiteral("コメント")) +
                            "\r\n"
                            "----------  ----------  -----------  --------  \r\n";
    const ParsedList parsed = readCrcList(data, QStringLiteral("/l/x.crc"), kSjis);
    ASSERT_TRUE(parsed.error.isEmpty());
    EXPECT_EQ(parsed.description, QStringLiteral("表紙の説明"));
    ASSERT_EQ(parsed.lines.size(), 1);
    EXPECT_TRUE(parsed.lines[0].fault.isEmpty());
    EXPECT_EQ(parsed.lines[0].record.name, QStringLiteral("表紙.jpg"));
    // The picture column is trimmed at its ends but keeps its inner spacing.
    EXPECT_EQ(parsed.lines[0].record.pictureSize, QStringLiteral("640 x  480"));
    // crcValue holds the parsed number next to the CRC text.
    EXPECT_EQ(parsed.lines[0].record.crcValue, 0xCBF43926u);
    EXPECT_EQ(parsed.lines[0].record.comment, QStringLiteral("コメント"));
}
