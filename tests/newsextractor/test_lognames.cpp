#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/newsextractor/extractlog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// An extract log in a folder whose name is not UTF-8 (given on the command line as bytes) is
// read by those bytes.
TEST(ExtractLogNames, LogInAFolderNamedInCp932IsRead) {
    QTemporaryDir dir;
    const QByteArray folder = encodeFileName(dir.path()) + "/\x83\x5c\x83\x74\x83\x67"; // ソフト
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray log = folder + "/extract.lst";
    const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray line("pictures [1/2]\tsender\ta.jpg\r\n");
    ASSERT_EQ(::write(fd, line.constData(), size_t(line.size())), ssize_t(line.size()));
    ::close(fd);
    const auto entries = LoadExtractLog(decodeFileName(log), TextCodec(TextCodec::Utf8),
                                        noProgress(), FileOps::system());
    std::filesystem::remove_all(folder.toStdString()); // QTemporaryDir cannot reach it
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->first().fileName, QStringLiteral("a.jpg"));
}

} // namespace
} // namespace velmora
