#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

struct NameCase {
    const char *name;
    const char *bytes; // hex
    const char16_t *shown;
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

// Whatever the bytes, the text form converts back to exactly them, and is shown readably.
TEST_P(FileNameTest, KeepsTheBytesAndShowsThemReadably) {
    const QByteArray bytes = QByteArray::fromHex(GetParam().bytes);
    const QString path = decodeFileName(bytes);
    EXPECT_EQ(encodeFileName(path), bytes);
    EXPECT_EQ(displayFileName(path), QStringView(GetParam().shown).toString());
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(
        NameCase{"ascii", "2f746d702f612e6a7067", u"/tmp/a.jpg"},
        NameCase{"utf8", "2fe8a1a82e6a7067", u"/表.jpg"},             // 表 in UTF-8
        NameCase{"cp932", "2f955c8e862e6a7067", u"/表紙.jpg"},        // 表紙 in CP932
        NameCase{"cp932_folder", "2f955c2f612e6a7067", u"/表/a.jpg"}, // the folder alone in CP932
        NameCase{"neither", "2f61ff80622e6a7067", u"/a\\xFF\\x80b.jpg"},
        NameCase{"half_width_kana", "2fc0af", u"/\uFF80\uFF6F"}, // ﾀｯ in CP932, overlong in UTF-8
        NameCase{"surrogate_in_utf8", "2feda080", u"/\\xED\\xA0\\x80"},
        NameCase{"cut_lead_byte", "2f8141e8", u"/\\x81A\\xE8"},
        NameCase{"emoji", "2ff09f93b7", u"/\U0001F4F7"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(FileName, EscapedBytesAreTheOnlyOnesThatNeedTheSlowPath) {
    EXPECT_FALSE(hasEscapedBytes(QStringLiteral("/a/表.jpg")));
    EXPECT_TRUE(hasEscapedBytes(decodeFileName(QByteArray("/a\x95\x5c.jpg"))));
}

// A file whose name is not UTF-8 can be stat'ed, renamed and read through its text form.
TEST(FileName, FileOperationsReachANameThatIsNotUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray raw = folder + "/\x95\x5c\x8e\x86.jpg"; // 表紙.jpg in CP932
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);

    const QString path = decodeFileName(raw);
    FileOps &ops = FileOps::system();
    EXPECT_EQ(ops.stat(path).size, 3);
    EXPECT_EQ(ops.rename(path, decodeFileName(folder + "/sub\x81")).errorCode(), 0);
    EXPECT_TRUE(ops.stat(decodeFileName(folder + "/sub\x81")).exists);
    const int in = openFileForRead(decodeFileName(folder + "/sub\x81"));
    EXPECT_GE(in, 0);
    if (in >= 0)
        ::close(in);
}

// A ".." goes up from where the file system led, as the system resolves it: after a link to
// another folder that is not the folder the text before it names. Everything after the last
// ".." is kept as given, the last part (a link too) being the name acted on.
TEST(FileName, AbsoluteFileNameResolvesDotDotAsTheSystemDoes) {
    test::RawTempDir dir; // removes the names QTemporaryDir cannot reach
    ASSERT_TRUE(dir.isValid());
    char *real = ::realpath(QFile::encodeName(dir.path()).constData(), nullptr);
    ASSERT_NE(real, nullptr);
    const QByteArray root(real);
    ::free(real);
    // sl/lnk -> target/sub, and a picture of the same name in sl/ and target/; the same with
    // folders whose names are CP932 bytes (表 and ソ), not UTF-8.
    for (const char *folder :
         {"/sl", "/sl/sub", "/target", "/target/sub", "/\x95\x5c", "/\x83\x5c", "/\x83\x5c/in"})
        ASSERT_EQ(::mkdir((root + folder).constData(), 0755), 0) << folder;
    for (const char *file : {"/sl/pic.jpg", "/target/pic.jpg", "/\x83\x5c/a\x80.jpg"}) {
        const int fd = ::open((root + file).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << file;
        ::close(fd);
    }
    ASSERT_EQ(::symlink("../target/sub", (root + "/sl/lnk").constData()), 0);
    ASSERT_EQ(::symlink("../\x83\x5c/in", (root + "/\x95\x5c/lnk").constData()), 0);
    struct Case {
        const char *name;
        const char *given; // below the folder
        const char *expected;
    };
    const Case cases[] = {
        {"plain", "/sl/pic.jpg", "/sl/pic.jpg"},
        {"dot and doubled slashes", "/sl/./pic.jpg//", "/sl/pic.jpg"},
        {"dot-dot after a folder", "/sl/sub/../pic.jpg", "/sl/pic.jpg"},
        {"a link, the last part", "/sl/lnk", "/sl/lnk"},
        {"a link, then dot-dot", "/sl/lnk/..", "/target"},
        {"a link, dot-dot, a file", "/sl/lnk/../pic.jpg", "/target/pic.jpg"},
        {"a link, dot-dot, a link", "/sl/lnk/../../sl/lnk", "/sl/lnk"},
        {"dot after the link", "/sl/lnk/./../pic.jpg", "/target/pic.jpg"},
        {"escaped bytes", "/\x95\x5c/lnk/../a\x80.jpg", "/\x83\x5c/a\x80.jpg"},
        {"dot-dot below a missing folder", "/nosuch/../pic.jpg", "/nosuch/../pic.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString given = decodeFileName(root + c.given);
        EXPECT_EQ(encodeFileName(absoluteFileName(given)).toStdString(),
                  (root + c.expected).toStdString());
    }
    EXPECT_EQ(absoluteFileName(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(absoluteFileName(QStringLiteral("/..")), QStringLiteral("/"));
}

// Relative paths are made absolute against the current folder: the escapes of a folder that
// is not UTF-8 survive.
TEST(FileName, AbsoluteFileNameKeepsEscapes) {
    EXPECT_EQ(absoluteFileName(QString()), QString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x83\x5c"; // ソ in CP932
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QString absolute = absoluteFileName(QStringLiteral("b.jpg"));
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(encodeFileName(absolute), folder + "/b.jpg");
    ::rmdir(folder.constData()); // QTemporaryDir cannot reach it
}

TEST(FileName, ArgumentsKeepTheirBytes) {
    QByteArray a("prog"), b("/in/\x95\x5c\x8e\x86.jpg"), c("-x");
    char *argv[] = {a.data(), b.data(), c.data()};
    const QStringList arguments = decodeArguments(3, argv);
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(encodeFileName(arguments.at(0)), b);
    EXPECT_EQ(arguments.at(1), QStringLiteral("-x"));
}

// A text file holds a name that is not UTF-8 only where the name's bytes are text of its code
// page: a CP932 file holds a CP932 name as those bytes (Cp932EscapedName in test_codepage).
// Anything else is refused, and the message names the file as the list shows it.
TEST(FileName, TextCodecsTakeOnlyTheirOwnBytesAndNameTheFileReadably) {
    const QString cp932Name = decodeFileName(QByteArray("\x95\x5c\x8e\x86.jpg"));
    const QString oddName = decodeFileName(QByteArray("\x80\xff.jpg"));
    struct Case {
        int codePage;
        const QString *name;
        const char16_t *shown;
        bool written;
    };
    for (const Case &c : {Case{TextCodec::Cp932, &cp932Name, u"表紙.jpg", true},
                          Case{TextCodec::Utf8, &cp932Name, u"表紙.jpg", false},
                          Case{TextCodec::Cp932, &oddName, u"\\x80\\xFF.jpg", false},
                          Case{TextCodec::Utf8, &oddName, u"\\x80\\xFF.jpg", false}}) {
        SCOPED_TRACE(c.codePage);
        const TextCodec codec(c.codePage);
        EXPECT_EQ(codec.encode(*c.name).has_value(), c.written);
        EXPECT_EQ(codec.firstUnencodable(*c.name).isEmpty(), c.written);
        if (c.written) {
            EXPECT_EQ(codec.encode(*c.name), std::optional<QByteArray>(encodeFileName(*c.name)));
        }
        EXPECT_EQ(TextCodec::unencodableMessage(*c.name),
                  QString::fromUtf8("文字コードに変換できない文字が含まれています: ") +
                      QStringView(c.shown).toString());
    }
}

// A refused call gives the errno (or our own code) and, as its text, errorText() of it: the
// words a window or the command line showed when the calls returned the bare number.
struct RefusalCase {
    const char *name;
    std::function<int(FileOps &, const QString &)> call; // the failure's code; 0 on success
    std::function<QString(const QString &)> message;     // the failure's text
    int code;
};

class FileOpsRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FileOpsRefusalTest, CarriesTheErrnoAndItsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = decodeFileName(QFile::encodeName(dir.path()) + "/\x95\x5c");
    ASSERT_EQ(FileOps::system().makeDir(folder).errorCode(), 0);
    FileOps &ops = FileOps::system();
    EXPECT_EQ(GetParam().call(ops, folder), GetParam().code);
    EXPECT_EQ(GetParam().message(folder), FileOps::errorText(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FileOpsRefusalTest,
    ::testing::Values(
        RefusalCase{"renameMissing",
                    [](FileOps &ops, const QString &f) {
                        return ops.rename(f + QStringLiteral("/gone"), f + QStringLiteral("/b"))
                            .errorCode();
                    },
                    [](const QString &f) {
                        return FileOps::system()
                            .rename(f + QStringLiteral("/gone"), f + QStringLiteral("/b"))
                            .error();
                    },
                    ENOENT},
        RefusalCase{"makeDirTaken",
                    [](FileOps &ops, const QString &f) { return ops.makeDir(f).errorCode(); },
                    [](const QString &f) { return FileOps::system().makeDir(f).error(); }, EEXIST},
        RefusalCase{"readAllMissing",
                    [](FileOps &ops, const QString &f) {
                        return ops.readAll(f + QStringLiteral("/gone")).errorCode();
                    },
                    [](const QString &f) {
                        return FileOps::system().readAll(f + QStringLiteral("/gone")).error();
                    },
                    ENOENT},
        RefusalCase{"removeFolder",
                    [](FileOps &ops, const QString &f) { return ops.removeFile(f).errorCode(); },
                    [](const QString &f) { return FileOps::system().removeFile(f).error(); },
                    EISDIR},
        RefusalCase{"openFolderMissing",
                    [](FileOps &ops, const QString &f) {
                        return ops.openFolder(f + QStringLiteral("/gone")).errorCode();
                    },
                    [](const QString &f) {
                        return FileOps::system().openFolder(f + QStringLiteral("/gone")).error();
                    },
                    ENOENT}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(FileOpsRefusal, ASpecialFileIsOurOwnCode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.path()) + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const Result<int> opened = FileOps::system().openRead(decodeFileName(fifo));
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.failure().is(FailureCode::NotRegularFile));
    EXPECT_EQ(opened.errorCode(), FileOps::kNotRegularFile);
    EXPECT_EQ(opened.error(), QStringLiteral("通常のファイルではありません"));
}

} // namespace
} // namespace velmora
