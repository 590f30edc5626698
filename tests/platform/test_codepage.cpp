#include "platform/codepage.h"
#include "platform/filename.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace velmora {
namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

struct MappingCase {
    const char *name;
    const char16_t *text;
    const char *bytes; // hex
};

class Cp932MappingTest : public ::testing::TestWithParam<MappingCase> {};

// Characters whose bytes differ between the Shift-JIS tables in use: Microsoft's is the one.
TEST_P(Cp932MappingTest, EncodesAndDecodesByMicrosoftsTable) {
    const TextCodec codec(TextCodec::Cp932);
    const QString text = QStringView(GetParam().text).toString();
    const QByteArray bytes = hex(GetParam().bytes);
    EXPECT_EQ(codec.encode(text), std::optional<QByteArray>(bytes));
    EXPECT_EQ(codec.decode(bytes), std::optional<QString>(text));
    EXPECT_TRUE(codec.firstUnencodable(text).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932MappingTest,
    ::testing::Values(
        MappingCase{"hyou_trail_5c", u"表", "955c"}, MappingCase{"so_trail_5c", u"ソ", "835c"},
        MappingCase{"nou_trail_5c", u"能", "945c"},
        MappingCase{"circled_one_nec_row13", u"①", "8740"},
        MappingCase{"fullwidth_tilde", u"～", "8160"},
        MappingCase{"halfwidth_katakana", u"ｱｲｳｴｵﾝﾟ｡", "b1b2b3b4b5dddfa1"},
        MappingCase{"backslash_and_tilde_are_ascii", u"\\~", "5c7e"},
        MappingCase{"horizontal_bar", u"―", "815c"}, MappingCase{"fullwidth_minus", u"－", "817c"},
        MappingCase{"parallel", u"∥", "8161"}, MappingCase{"fullwidth_not_sign", u"￢", "81ca"},
        MappingCase{"because_prefers_jis_row", u"∵", "81e6"},
        MappingCase{"roman_one_prefers_nec_row", u"Ⅰ", "8754"},
        MappingCase{"small_roman_prefers_ibm_row", u"ⅰ", "fa40"},
        MappingCase{"ibm_kanji_prefers_ibm_row", u"纊", "fa5c"},
        MappingCase{"numero_and_kabu", u"№㈱", "8782878a"},
        MappingCase{"user_defined_area", u"\uE000\uE757", "f040f9fc"},
        MappingCase{"control_characters_unchanged", u"\u001a\u001c\u007f\t", "1a1c7f09"},
        MappingCase{"mixed_path", u"C:\\画像\\ﾃｽﾄ.jpg", "433a5c89e6919c5cc3bdc42e6a7067"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

struct RefusedCase {
    const char *name;
    const char16_t *text;
    const char16_t *unencodable;
};

class Cp932RefusalTest : public ::testing::TestWithParam<RefusedCase> {};

// Text the code page cannot hold is refused, never written with "?" or a look-alike.
TEST_P(Cp932RefusalTest, RefusesAndNamesTheCharacter) {
    const TextCodec codec(TextCodec::Cp932);
    const QString text = QStringView(GetParam().text).toString();
    EXPECT_EQ(codec.encode(text), std::nullopt);
    EXPECT_EQ(codec.firstUnencodable(text), QStringView(GetParam().unencodable).toString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932RefusalTest,
    ::testing::Values(
        RefusedCase{"e_acute", u"café.jpg", u"é"}, RefusedCase{"wave_dash", u"a〜b", u"〜"},
        RefusedCase{"yen_sign", u"¥100", u"¥"}, RefusedCase{"em_dash", u"a—b", u"—"},
        RefusedCase{"minus_sign", u"−1", u"−"}, RefusedCase{"double_vertical_line", u"‖", u"‖"},
        RefusedCase{"cent_sign", u"¢", u"¢"}, RefusedCase{"not_sign_latin1", u"¬", u"¬"},
        RefusedCase{"overline", u"‾", u"‾"}, RefusedCase{"byte_order_mark", u"\uFEFFa", u"\uFEFF"},
        RefusedCase{"outside_bmp", u"x😀y", u"😀"}, RefusedCase{"first_of_several", u"表é〜", u"é"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

struct UndecodableCase {
    const char *name;
    const char *bytes;
};

class Cp932UndecodableTest : public ::testing::TestWithParam<UndecodableCase> {};

TEST_P(Cp932UndecodableTest, RefusesBytesOutsideTheTable) {
    EXPECT_EQ(TextCodec(TextCodec::Cp932).decode(hex(GetParam().bytes)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932UndecodableTest,
                         ::testing::Values(UndecodableCase{"byte_80", "4180"},
                                           UndecodableCase{"byte_a0", "a0"},
                                           UndecodableCase{"byte_fd", "fd"},
                                           UndecodableCase{"byte_ff", "41ff42"},
                                           UndecodableCase{"lead_at_end", "4195"},
                                           UndecodableCase{"bad_trail_7f", "957f"},
                                           UndecodableCase{"bad_trail_control", "950a"},
                                           UndecodableCase{"unassigned_pair", "85a0"},
                                           UndecodableCase{"unassigned_row_eb", "eb40"}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// Every character the codec maps round-trips, and every byte pair that decodes reads back
// after encoding as the same text (the duplicate rows encode to their preferred twin).
TEST(Cp932Codec, EveryMappedCharacterRoundTrips) {
    const TextCodec codec(TextCodec::Cp932);
    int mapped = 0;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString text{QChar(char16_t(u))};
        const std::optional<QByteArray> bytes = codec.encode(text);
        if (!bytes) {
            ASSERT_EQ(codec.firstUnencodable(text), text);
            continue;
        }
        ++mapped;
        ASSERT_EQ(codec.decode(*bytes), std::optional<QString>(text)) << std::hex << unsigned(u);
    }
    // 127 + 63 single bytes, the JIS rows, NEC and IBM extensions, and 1880 user-defined
    // characters, each once.
    EXPECT_EQ(mapped, 9396);
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            QByteArray bytes;
            bytes.append(char(lead));
            bytes.append(char(trail));
            const std::optional<QString> text = codec.decode(bytes);
            if (!text || text->size() != 1 || (lead > 0x9F && lead < 0xE0))
                continue;
            ++pairs;
            const std::optional<QByteArray> back = codec.encode(*text);
            ASSERT_TRUE(back.has_value());
            ASSERT_EQ(codec.decode(*back), text);
        }
    }
    EXPECT_EQ(pairs, 9795 - 191);
}

// The whole table against glibc's WINDOWS-31J character map (Microsoft's table, published
// separately from the converter the codec is built on), where the locales package is there.
TEST(Cp932Codec, MatchesThePublishedCharacterMap) {
    const QString mapFile = QStringLiteral("/usr/share/i18n/charmaps/WINDOWS-31J.gz");
    if (!QFileInfo::exists(mapFile))
        GTEST_SKIP() << "no " << mapFile.toStdString();
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), mapFile});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    const QList<QByteArray> lines = gzip.readAllStandardOutput().split('\n');
    const TextCodec codec(TextCodec::Cp932);
    QSet<char16_t> writable;
    QSet<QByteArray> readable;
    bool inMap = false;
    for (QByteArray line : lines) {
        if (line.startsWith("CHARMAP") || line.startsWith("END CHARMAP")) {
            inMap = line.startsWith("CHARMAP");
            continue;
        }
        if (!inMap)
            continue;
        const bool readOnly = line.startsWith("%IRREVERSIBLE%");
        if (readOnly)
            line.remove(0, 14);
        if (!line.startsWith("<U"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        ASSERT_GE(fields.size(), 2);
        const char16_t u = char16_t(fields.at(0).mid(2, 4).toUInt(nullptr, 16));
        const QByteArray bytes = QByteArray::fromHex(QByteArray(fields.at(1)).replace("/x", ""));
        const QString text{QChar(u)};
        readable.insert(bytes);
        EXPECT_EQ(codec.decode(bytes), std::optional<QString>(text)) << bytes.toHex().constData();
        if (!readOnly) {
            writable.insert(u);
            EXPECT_EQ(codec.encode(text), std::optional<QByteArray>(bytes))
                << std::hex << unsigned(u);
        }
    }
    ASSERT_EQ(readable.size(), 9795);
    for (int u = 0; u < 0x10000; ++u) {
        if (u >= 0xDC80 && u <= 0xDCFF)
            continue; // a file name's own bytes, not characters (Cp932EscapedName below)
        const QString text{QChar(char16_t(u))};
        EXPECT_EQ(codec.encode(text).has_value(), writable.contains(char16_t(u))) << std::hex << u;
    }
    for (int lead = 0; lead < 0x100; ++lead) {
        const QByteArray one(1, char(lead));
        EXPECT_EQ(codec.decode(one).has_value(), readable.contains(one)) << std::hex << lead;
        for (int trail = 0; trail < 0x100; ++trail) {
            QByteArray two = one;
            two.append(char(trail));
            if (readable.contains(one) && readable.contains(QByteArray(1, char(trail))))
                continue; // two characters of one byte each
            EXPECT_EQ(codec.decode(two).has_value(), readable.contains(two))
                << std::hex << lead << ' ' << trail;
        }
    }
}

TEST(Cp932Codec, LongTextRoundTrips) {
    const TextCodec codec(TextCodec::Cp932);
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("表示ソフト能力①～ｶﾀｶﾅ\\path%1\r\n").arg(i);
    const std::optional<QByteArray> bytes = codec.encode(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(codec.decode(*bytes), std::optional<QString>(text));
}

TEST(Utf8Codec, RoundTripsAnyWellFormedText) {
    const TextCodec codec(TextCodec::Utf8);
    const QString text = QStringLiteral("café 〜 ¥ 表 😀 ①");
    const std::optional<QByteArray> bytes = codec.encode(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, text.toUtf8());
    EXPECT_EQ(codec.decode(*bytes), std::optional<QString>(text));
    EXPECT_TRUE(codec.firstUnencodable(text).isEmpty());
}

TEST(Utf8Codec, RefusesBrokenInput) {
    const TextCodec codec(TextCodec::Utf8);
    for (const char *bad : {"41e381", "41c3", "eda080", "c0af", "f4908080", "41ff", "80"})
        EXPECT_EQ(codec.decode(hex(bad)), std::nullopt) << bad;
    QString lone = QStringLiteral("ab");
    lone.insert(1, QChar(0xD800));
    EXPECT_EQ(codec.encode(lone), std::nullopt);
    EXPECT_EQ(codec.firstUnencodable(lone), QString(QChar(0xD800)));
}

TEST(Utf8Codec, DropsLeadingByteOrderMark) {
    EXPECT_EQ(TextCodec(TextCodec::Utf8).decode(hex("efbbbf41")),
              std::optional<QString>(QStringLiteral("A")));
}

TEST(TextCodec, AnythingButUtf8MeansCp932) {
    EXPECT_EQ(TextCodec(65001).codePage(), 65001);
    EXPECT_EQ(TextCodec(932).codePage(), 932);
    EXPECT_EQ(TextCodec(1252).codePage(), 932);
    EXPECT_EQ(TextCodec(0).codePage(), 932);
    EXPECT_EQ(TextCodec().codePage(), 932);
}

TEST(TextCodec, UnencodableMessageNamesTheText) {
    EXPECT_EQ(TextCodec::unencodableMessage(QStringLiteral("café.jpg")),
              QStringLiteral("文字コードに変換できない文字が含まれています: café.jpg"));
}

struct EscapedNameCase {
    const char *what;
    // A text around the name: "%1" stands for the name's file-name form (escapes for the
    // bytes that are not UTF-8, see platform/filename.h).
    const char *text;
    QByteArray name;     // the name's bytes on the file system
    const char *written; // hex of the CP932 text; nullptr: refused
    const char16_t *unencodable;
};

class Cp932EscapedName : public ::testing::TestWithParam<EscapedNameCase> {};

// A name unpacked from a Windows archive keeps its CP932 bytes; a CP932 text holds exactly
// those bytes, so they are written as they are, wherever the name stands in the text (a path,
// a list line, a page line). Bytes that are no CP932 text are still refused, and UTF-8 text
// never takes bytes that are not UTF-8.
TEST_P(Cp932EscapedName, WritesTheNamesOwnBytes) {
    const EscapedNameCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text).arg(decodeFileName(c.name));
    const TextCodec sjis(TextCodec::Cp932);
    if (c.written) {
        EXPECT_EQ(sjis.encode(text), std::optional<QByteArray>(hex(c.written)));
        EXPECT_EQ(sjis.firstUnencodable(text), QString());
    } else {
        EXPECT_EQ(sjis.encode(text), std::nullopt);
        EXPECT_EQ(sjis.firstUnencodable(text), QStringView(c.unencodable).toString());
    }
    EXPECT_EQ(TextCodec(TextCodec::Utf8).encode(text), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Cp932EscapedName,
    ::testing::Values(
        // 表紙.jpg: 95 5C 8E 86, the trail byte 5C a backslash when taken alone
        EscapedNameCase{"hyoushi", "%1", QByteArray("\x95\x5c\x8e\x86.jpg"), "955c8e862e6a7067",
                        nullptr},
        EscapedNameCase{"in_a_path", "/home/写真/%1", QByteArray("\x95\x5c\x8e\x86.jpg"),
                        "2f686f6d652f8eca905e2f955c8e862e6a7067", nullptr},
        EscapedNameCase{"in_a_list_line", "%1,3,352441C2,表紙", QByteArray("\x95\x5c\x8e\x86.jpg"),
                        "955c8e862e6a70672c332c33353234343143322c955c8e86", nullptr},
        EscapedNameCase{"in_a_page_line", "<A HREF=\"sub/%1\">%1 (0 KB)</A>",
                        QByteArray("\x83\x5c"),
                        "3c4120485245463d227375622f835c223e835c202830204b42293c2f413e", nullptr},
        // ﾃｩ (C3 A9) reads as é in UTF-8: a name of both kinds of bytes
        EscapedNameCase{"halfwidth_bytes_that_are_utf8", "%1", QByteArray("\x95\x5c\xc3\xa9"),
                        "955cc3a9", nullptr},
        EscapedNameCase{"not_cp932", "a/%1", QByteArray("\x80\xff.jpg"), nullptr, u"\xDC80"},
        EscapedNameCase{"lead_byte_cut_off", "%1.jpg", QByteArray("x\x95"), nullptr, u"\xDC95"},
        EscapedNameCase{"good_name_beside_a_bad_one", "%1", QByteArray("\x95\x5c\x8e\x86/\x80"),
                        nullptr, u"\xDC80"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.what); });

} // namespace
} // namespace velmora
