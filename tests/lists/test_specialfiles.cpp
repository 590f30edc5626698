// Lists that name something other than a file: a FIFO, a device, a socket. Nothing but a regular
// file is ever read for a checksum. Reading a FIFO would wait for a writer for ever, and
// /dev/zero never ends; such a test would hang where the fault is, so this test runs on its
// own, with a short time limit of its own (CMakeLists.txt).
#include "tests/support/testsupport.h"
#include "tools/lists/crc.h"
#include "tools/lists/listfill.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;

namespace {

using namespace Qt::StringLiterals;

const QString kNotAFile = u"通常のファイルではありません"_s;

struct Collect final : ListFillSink {
    QStringList rows; // "status<TAB>name"
    QStringList matched;
    QStringList faults;
    void addRow(const ListRow &row, const QString &matchedPath) override {
        rows << QString::number(row.status) + u'\t' + row.name;
        if (!matchedPath.isEmpty())
            matched << matchedPath;
    }
    void lineFault(const QString &message) override { faults << message; }
};

// A folder holding "pipe.jpg" (a FIFO no one writes to), "socket.jpg" (a listening socket)
// and "a.txt" (a file, "123456789"); "zero" is the relative name of /dev/zero seen from it.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.jpg"_s)).constData(), 0600), 0);
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(path(u"socket.jpg"_s));
        ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ASSERT_EQ(::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_socket, 1), 0);
        test::writeFile(path(u"a.txt"_s), "123456789");
        zero = QDir(dir.path()).relativeFilePath(u"/dev/zero"_s);
        ASSERT_TRUE(zero.startsWith(u"../"_s));
    }
    void TearDown() override {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString zero;
    test::ScopedConfigHome config;

private:
    int m_socket = -1;
};

} // namespace

// The checksum of anything but a regular file is "no file", with a reason, and nothing is read.
TEST_F(SpecialFiles, ChecksumsReadOnlyRegularFiles) {
    for (const QString &name : {u"pipe.jpg"_s, u"socket.jpg"_s, zero, u"/dev/null"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = name.startsWith(u'/') ? name : path(name);
        const FileChecksum crc32 = GetFileCRC32(target, FileOps::system());
        EXPECT_EQ(crc32.status, FileChecksum::Missing);
        EXPECT_EQ(crc32.error, kNotAFile);
        const FileChecksum crc16 = fileCRC16(target, FileOps::system());
        EXPECT_EQ(crc16.status, FileChecksum::Missing);
        EXPECT_EQ(crc16.error, kNotAFile);
    }
    EXPECT_TRUE(GetFileCRC32(path(u"a.txt"_s), FileOps::system()).ok());
}

// Verifying a list that names them reports each as a row without its file (status 3) and goes
// on to the end: the file after them is still checked.
TEST_F(SpecialFiles, VerifyingAListReportsThemAsRowsAndEnds) {
    for (bool crcList : {false, true}) {
        SCOPED_TRACE(crcList ? "crc" : "csv");
        const QList<QByteArray> names{"pipe.jpg", "socket.jpg", zero.toUtf8(), "a.txt"};
        QByteArray data;
        if (crcList) {
            const QByteArray separator =
                QByteArray(qsizetype(zero.size()), '-') + "  ----------  -----------  --------  ";
            data = "Filename\r\n" + separator + "\r\n";
            for (const QByteArray &name : names)
                data += name + QByteArray(zero.size() - name.size(), ' ') +
                        "           9    64 x   48  CBF43926  \r\n";
            data += separator + "\r\n";
        } else {
            for (const QByteArray &name : names)
                data += name + ",9,CBF43926,\r\n";
        }
        const QString list = test::writeFile(path(crcList ? u"l.crc"_s : u"l.csv"_s), data);
        Collect sink;
        const FillResult result = fillFromList(list, crcList, TextCodec(TextCodec::Utf8), sink,
                                               noProgress(), FileOps::system());
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(sink.rows, (QStringList{u"3\tpipe.jpg"_s, u"3\tsocket.jpg"_s, u"3\t"_s + zero,
                                          u"0\ta.txt"_s}));
        EXPECT_EQ(sink.matched, QStringList{path(u"a.txt"_s)});
        EXPECT_TRUE(sink.faults.isEmpty()) << sink.faults.join(u'\n').toStdString();
    }
}

// An export given them leaves them out, as it does a file that is gone, and lists the rest.
TEST_F(SpecialFiles, AnExportLeavesThemOut) {
    Collect sink;
    const QStringList files{path(u"pipe.jpg"_s), path(zero), path(u"a.txt"_s)};
    const FillResult result = fillFromFiles(files, {}, sink, noProgress(), FileOps::system());
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.missing, files.mid(0, 2));
    EXPECT_EQ(sink.rows, QStringList{u"-1\ta.txt"_s});
}

// velmora-cli verify prints the rows, says the list did not match, and ends.
TEST_F(SpecialFiles, VerifyCommandEnds) {
    test::writeFile(path(u"l.csv"_s), "pipe.jpg,9,CBF43926,\r\n" + zero.toUtf8() +
                                          ",9,CBF43926,\r\na.txt,9,CBF43926,\r\n");
    QTemporaryDir runtime;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_CLI_PATH), {u"verify"_s, u"l.csv"_s});
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              u"3\tpipe.jpg\n3\t"_s + zero + u"\n0\ta.txt\n"_s);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
}

namespace {

// One command of velmora-cli given a FIFO among its files, run in the folder of SpecialFiles.
// "{abs}" in an expected text stands for the folder's absolute path.
struct CliCase {
    const char *name;
    QStringList args;
    QString err;      // what it says on stderr, exactly
    QString out;      // what it prints on stdout, exactly
    QString written;  // the file it still writes without the FIFO; empty: none
    QByteArray first; // the written file's first bytes
};

std::string cliCaseName(const ::testing::TestParamInfo<CliCase> &info) {
    return info.param.name;
}

struct SpecialFilesCli : SpecialFiles, ::testing::WithParamInterface<CliCase> {};

} // namespace

// Each command ends, names the FIFO as no regular file, fails (status 2), and does the rest of
// its work: the other files are summed, listed or drawn.
TEST_P(SpecialFilesCli, EndsAndSaysItIsNoRegularFile) {
    const CliCase &c = GetParam();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(path(u"c.png"_s)));
    QTemporaryDir runtime;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_CLI_PATH), c.args);
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    const QString absolute = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QString(c.err).replace(u"{abs}"_s, absolute));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), c.out);
    if (!c.written.isEmpty()) {
        EXPECT_TRUE(test::readFile(path(c.written)).startsWith(c.first)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SpecialFilesCli,
    ::testing::Values(CliCase{"crc16",
                              {u"crc16"_s, u"pipe.jpg"_s},
                              u"pipe.jpg: "_s + kNotAFile + u"\n"_s,
                              {},
                              {},
                              {}},
                      CliCase{"crc32",
                              {u"crc32"_s, u"pipe.jpg"_s, u"a.txt"_s},
                              u"pipe.jpg: "_s + kNotAFile + u"\n"_s,
                              u"CBF43926\t9\ta.txt\n"_s,
                              {},
                              {}},
                      CliCase{"export_csv",
                              {u"export-csv"_s, u"out.csv"_s, u"pipe.jpg"_s, u"a.txt"_s},
                              u"velmora-cli: {abs}/pipe.jpg: "_s + kNotAFile + u"\n"_s,
                              {},
                              u"out.csv"_s,
                              "a.txt,9,CBF43926,"},
                      CliCase{"export_crc",
                              {u"export-crc"_s, u"out.crc"_s, u"pipe.jpg"_s, u"c.png"_s},
                              u"velmora-cli: {abs}/pipe.jpg: "_s + kNotAFile + u"\n"_s,
                              {},
                              u"out.crc"_s,
                              {}},
                      CliCase{"catalog",
                              {u"catalog"_s, u"out.bmp"_s, u"pipe.jpg"_s, u"c.png"_s},
                              u"velmora-cli: {abs}/pipe.jpg: "_s + kNotAFile + u"\n"_s,
                              {},
                              u"out.bmp"_s,
                              "BM"}),
    cliCaseName);
