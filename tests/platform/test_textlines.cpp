/*
 * Tests the line helpers splitLines and joinLinesCrlf, the atomic writer writeFileAtomically, and
 * FileOps::errorText. splitLines treats CR, LF and CRLF each as one line end, and joinLinesCrlf
 * ends every line with CRLF, so the two round-trip. The writer tests check that a successful write
 * replaces the contents. They also check that a failed write leaves the old file and no extra file
 * in the folder, and that the error text names the path and ends with the system's strerror text.
 * Failures part-way through a write are provoked by lowering RLIMIT_FSIZE with SIGXFSZ ignored,
 * either inline or through the FileSizeLimit guard.
 */
#include "platform/fileops.h"
#include "platform/textlines.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace velmora {
namespace {

// name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct SplitCase {
    const char *name;
    QByteArray input;
    QList<QByteArray> lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, EndsLinesAtCrLfAndCrLf) {
    EXPECT_EQ(splitLines(GetParam().input), GetParam().lines);
}

// A final line end adds no empty line after it: "\r\n\r\nx\r\n\r\n" gives four lines, not five. An
// LF followed by CR counts as two ends, and bytes other than CR and LF, including a zero byte,
// pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    ::testing::Values(
        SplitCase{"empty", QByteArray(), {}}, SplitCase{"one_without_end", "abc", {"abc"}},
        SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}}, SplitCase{"lf", "a\nb\n", {"a", "b"}},
        SplitCase{"cr", "a\rb\r", {"a", "b"}},
        SplitCase{"mixed_last_open", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        SplitCase{"lf_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
        SplitCase{"empty_lines_kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        SplitCase{"only_end", "\n", {""}},
        SplitCase{"cp932_trail_bytes_untouched", "\x95\x5c\r\n\x83\x5c", {"\x95\x5c", "\x83\x5c"}},
        SplitCase{"zero_byte_inside", QByteArray("a\0b\n", 4), {QByteArray("a\0b", 3)}}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// An empty list gives empty output, while a single empty line still gets its CRLF. Because
// splitLines drops nothing after a final end, splitting the joined bytes returns the same list.
TEST(JoinLinesCrlf, EveryLineEndsWithCrLf) {
    EXPECT_EQ(joinLinesCrlf({}), QByteArray());
    EXPECT_EQ(joinLinesCrlf({""}), QByteArray("\r\n"));
    EXPECT_EQ(joinLinesCrlf({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    const QList<QByteArray> lines{"x", "y z", ""};
    EXPECT_EQ(splitLines(joinLinesCrlf(lines)), lines);
}

TEST(WriteFileAtomically, WritesAndReplaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const Result<void> first = writeFileAtomically(path, "first");
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(test::readFile(path), QByteArray("first"));
    const Result<void> second = writeFileAtomically(path, "second\r\n");
    ASSERT_TRUE(second) << second.error().toStdString();
    EXPECT_EQ(test::readFile(path), QByteArray("second\r\n"));
    // Only the target is in the folder, so no temporary file is left behind after the replace.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

// A write that fails half-way (here: the file size limit, which holds for root as well).
TEST(WriteFileAtomically, FailureKeepsOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    test::writeFile(path, "old contents");
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of the signal
    // ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // 4096 bytes is far below the 100000 bytes written next, so the write fails part-way through.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Result<void> result = writeFileAtomically(path, QByteArray(100000, 'x'));
    const bool written = result.ok();
    // The outcome is captured first and the limit and handler are restored before any check runs,
    // so the later reads and expectations are not subject to the lowered limit.
    const QString &error = result.error();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("keep.txt"))) << error.toStdString();
    EXPECT_EQ(test::readFile(path), QByteArray("old contents"));
    // Listing only files shows that the failed write left no temporary file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

TEST(WriteFileAtomically, MissingFolderIsAnError) {
    QTemporaryDir dir;
    const Result<void> result =
        writeFileAtomically(dir.filePath(QStringLiteral("no/such/out.txt")), "x");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error().isEmpty());
}

// The file size limit holds for root as well: a write past it fails with EFBIG as a full disk
// fails with ENOSPC, half-way through.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor can raise it back.
    // isSet reports whether setrlimit accepted the change.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Restores the limit and handler on every exit, including an early return from a failed
    // ASSERT.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_set; }

private:
    // The limits and SIGXFSZ handler in force before construction, put back by the destructor.
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

struct WriteErrorCase {
    const char *name;
    // below a fresh folder holding "old.txt", the folder "folder" and "dev/full", a link to
    // /dev/full (a link, so that a writer that replaced its target would replace only the link)
    const char *target;
    // The errno whose strerror text the error message must end with.
    int error;
    // When true, the case runs under a 4096-byte FileSizeLimit.
    bool sizeLimited;
};

class WriteErrorTest : public ::testing::TestWithParam<WriteErrorCase> {};

// Every failed write says which file and gives the system's own reason; the old file stays and
// nothing temporary is left beside it.
TEST_P(WriteErrorTest, CarriesTheSystemsReason) {
    const WriteErrorCase &c = GetParam();
    QTemporaryDir dir;
    test::writeFile(dir.filePath(QStringLiteral("old.txt")), "old contents");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dev")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("dev/full"))));
    const QString target = dir.filePath(QString::fromUtf8(c.target));
    QString error;
    bool written = false;
    {
        // The optional applies the limit only to sizeLimited cases, and the enclosing block ends
        // before the checks so the limit is gone by then.
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimited) {
            limit.emplace(4096);
            ASSERT_TRUE(limit->isSet());
        }
        const Result<void> result = writeFileAtomically(target, QByteArray(100000, 'x'));
        written = result.ok();
        error = result.error();
    }
    EXPECT_FALSE(written);
    // The expected message form is the native-separator path, then ": ", then the system text.
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(target) + QStringLiteral(": ")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(std::strerror(c.error))))
        << error.toStdString();
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("old.txt"))), QByteArray("old contents"));
    // This holds for a new target too, such as new.txt, which must not be left as a partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteErrorTest,
    ::testing::Values(WriteErrorCase{"full_device", "dev/full", ENOSPC, false},
                      WriteErrorCase{"folder_in_place", "folder", EISDIR, false},
                      WriteErrorCase{"missing_folder", "no/such/out.txt", ENOENT, false},
                      WriteErrorCase{"file_as_folder", "old.txt/out.txt", ENOTDIR, false},
                      WriteErrorCase{"past_size_limit", "old.txt", EFBIG, true},
                      WriteErrorCase{"new_file_past_size_limit", "new.txt", EFBIG, true}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST(WriteFileAtomically, KeepsTheModeAndWritesThroughALink) {
    QTemporaryDir dir;
    const QString real = test::writeFile(dir.filePath(QStringLiteral("real.txt")), "old");
    // Owner read, write and execute is a mode a freshly created file would not usually get, so
    // seeing it afterwards shows that it was carried over.
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(real, link));
    const Result<void> result = writeFileAtomically(link, "new");
    ASSERT_TRUE(result) << result.error().toStdString();
    // The link is still a link, so the new contents went to the real file instead of replacing the
    // link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(real), QByteArray("new"));
    // Qt also reports the User flags because the test's own user owns the file.
    EXPECT_EQ(QFile::permissions(real), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Every errno has its own text, never "Unknown error".
TEST(FileOpsErrorText, IsTheSystemsTextForEveryErrno) {
    // Walks each errno from 1 through EHWPOISON and compares against strerror, skipping numbers
    // that strerror calls unknown.
    for (int e = 1; e <= EHWPOISON; ++e) {
        const char *text = std::strerror(e);
        if (std::strncmp(text, "Unknown error", 13) == 0)
            continue; // numbers glibc leaves unused (41, 58)
        EXPECT_EQ(FileOps::errorText(e), QString::fromLocal8Bit(text)) << e;
    }
    // Spot checks for two errno values the writer tests rely on.
    EXPECT_EQ(FileOps::errorText(ENOSPC), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_FALSE(FileOps::errorText(EISDIR).contains(QStringLiteral("Unknown")));
}

} // namespace
} // namespace velmora
