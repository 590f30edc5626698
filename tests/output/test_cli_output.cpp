/*
 * Runs the command-line tool, whose path comes from VELMORA_CLI, as a child process. Its html,
 * index, catalog and copytree commands are judged by exit status, stdout, stderr and the files
 * they leave. Status 0 means the output was written, 2 means refused or failed, and -1 stands for
 * a process that did not exit normally. The html output is compared byte for byte with
 * buildImageListHTML given the same properties, and several tests check that refused runs create
 * nothing. Each test works in its own temporary folder with its own runtime folder.
 */
#include "tools/output/folderindex.h"
#include "tools/output/htmlexport.h"

#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

struct CliRun {
    int status;
    QByteArray out, err;
};

CliRun cli(const QStringList &args) {
    QProcess process;
    process.start(QString::fromUtf8(VELMORA_CLI), args);
    // Waits up to two minutes. A crash gives -1, so it cannot pass for the refusal code 2.
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

class CliOutput : public ::testing::Test {
protected:
    // A private runtime folder keeps the platform's warning about a missing one off stderr.
    CliOutput() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())); }
    QTemporaryDir m_runtime;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QTemporaryDir m_dir;
};

TEST_F(CliOutput, HtmlIsWhatTheWindowWrites) {
    const QStringList files = {path(u"a b.jpg"_s), path(u"sub/表.gif"_s)};
    const CliRun run =
        cli({u"--codepage"_s, u"932"_s, u"html"_s, path(u"p.html"_s), u"--title"_s, u"T&"_s,
             u"--type"_s, u"2"_s, u"--width"_s, u"3"_s, files.at(0), files.at(1)});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // The property is filled as the window would fill it for these options: --title, --type and
    // --width map to Title, OutputType and PreviewSize, captions are the bare file names, and
    // codepage 932 selects TextCodec::Cp932. The pictures need not exist.
    THTMLProperty property;
    property.Title = u"T&"_s;
    property.OutputType = 2;
    property.PreviewSize = 3;
    property.Targets = files;
    property.Captions = {u"a b.jpg"_s, u"表.gif"_s};
    EXPECT_EQ(test::readFile(path(u"p.html"_s)),
              *buildImageListHTML(path(u"p.html"_s), property, TextCodec::Cp932));

    // A type out of range, no pictures and an unknown option each exit 2 with the command's usage,
    // and q.html is never created.
    for (const QStringList &bad :
         {QStringList{u"html"_s, path(u"q.html"_s), u"--type"_s, u"3"_s, files.at(0)},
          QStringList{u"html"_s, path(u"q.html"_s)},
          QStringList{u"html"_s, path(u"q.html"_s), u"--bogus"_s, files.at(0)}}) {
        const CliRun refused = cli(bad);
        EXPECT_EQ(refused.status, 2) << qPrintable(bad.join(u' '));
        EXPECT_TRUE(refused.err.contains("usage: velmora-cli html"));
    }
    EXPECT_FALSE(QFile::exists(path(u"q.html"_s)));
}

// An option the command does not know, one without its value and a number out of its range
// are refused with a line saying which, before anything is written; the first one wrong is
// the one named.
TEST_F(CliOutput, RefusedOptionsSayWhy) {
    const QString picture = path(u"a.jpg"_s);
    // Options may come before or after the pictures and as --name=value; --replace given a value
    // is reported as an unknown option.
    const struct {
        QStringList args;
        const char *said;
    } cases[] = {
        {{u"html"_s, path(u"q.html"_s), u"--bogus"_s, picture}, "unknown option --bogus"},
        {{u"html"_s, path(u"q.html"_s), picture, u"--title"_s}, "option --title needs a value"},
        {{u"html"_s, path(u"q.html"_s), u"--type=3"_s, picture},
         "--type takes a number from 0 to 2"},
        {{u"html"_s, path(u"q.html"_s), u"--width"_s, u"9"_s, u"--type"_s, u"x"_s, picture},
         "--type takes a number from 0 to 2"},
        {{u"index"_s, path(u"top"_s), path(u"q.html"_s), u"--link"_s, u"3"_s},
         "--link takes a number from 0 to 2"},
        {{u"catalog"_s, path(u"q.bmp"_s), u"--quality"_s, u"0"_s, picture},
         "--quality takes a number from 1 to 99"},
        {{u"catalog"_s, path(u"q.bmp"_s), u"--replace=yes"_s, picture}, "unknown option --replace"},
        {{u"copytree"_s, path(u"top"_s), path(u"copy"_s), u"--x"_s}, "unknown option --x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun refused = cli(c.args);
        EXPECT_EQ(refused.status, 2);
        // The reason must be the whole first line of stderr, and the usage of the command named
        // first must appear as well.
        EXPECT_TRUE(refused.err.startsWith(QByteArray("velmora-cli: ") + c.said + '\n'))
            << refused.err.constData();
        EXPECT_TRUE(refused.err.contains("usage: velmora-cli " + c.args.first().toUtf8()));
    }
    EXPECT_FALSE(QFile::exists(path(u"q.html"_s)));
    EXPECT_FALSE(QFile::exists(path(u"q.bmp"_s)));
    EXPECT_FALSE(QFile::exists(path(u"copy"_s)));
}

TEST_F(CliOutput, IndexWritesEveryLevelOrFails) {
    // a holds one picture directly, and b holds another one level below.
    test::writeFile(path(u"top/a/x.jpg"_s), "x");
    test::writeFile(path(u"top/a/b/y.gif"_s), "y");
    const CliRun run =
        cli({u"index"_s, path(u"top"_s), path(u"top/index.html"_s), u"--link"_s, u"2"_s});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(QFile::exists(path(u"top/a/index.html"_s)));
    EXPECT_TRUE(QFile::exists(path(u"top/a/b/index.html"_s)));
    // The top page links a's own page, shows a's picture and counts only the one file directly
    // inside a.
    EXPECT_TRUE(
        test::readFile(path(u"top/index.html"_s))
            .contains("<A HREF=\"a/index.html\"><IMG SRC=\"a/x.jpg\"><BR>a (1 files)</A><BR><P>"));
    // A missing top folder exits 2 with a message.
    const CliRun missing = cli({u"index"_s, path(u"none"_s), path(u"i.html"_s)});
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(missing.err.isEmpty());
}

// A sub-folder's "index.html" that is a link (here to a file outside the tree) is never written
// through: the run stops naming it, and the file it leads to keeps its contents.
TEST_F(CliOutput, IndexNeverWritesThroughALink) {
    test::writeFile(path(u"top/S/x.jpg"_s), "x");
    const QString outside = test::writeFile(path(u"outside.txt"_s), "precious");
    ASSERT_TRUE(QFile::link(outside, path(u"top/S/index.html"_s)));
    const CliRun run =
        cli({u"index"_s, path(u"top"_s), path(u"top/index.html"_s), u"--link"_s, u"2"_s});
    EXPECT_EQ(run.status, 2);
    // The error line starts with the link's path.
    EXPECT_TRUE(QString::fromUtf8(run.err).startsWith(path(u"top/S/index.html"_s) + u": "_s))
        << run.err.constData();
    EXPECT_EQ(test::readFile(outside), "precious");
    EXPECT_TRUE(QFileInfo(path(u"top/S/index.html"_s)).isSymLink());
}

// A picture named in CP932 bytes goes into a CP932 page under those bytes, in "html" and in
// every page of "index"; a UTF-8 page cannot hold the name and is refused.
TEST_F(CliOutput, Cp932NamesGoIntoCp932Pages) {
    const QByteArray name("\x95\x5c\x8e\x86.jpg"); // 表紙.jpg
    test::RawTempDir raw;                          // QTemporaryDir cannot remove such a name
    // This path() hides the fixture's and builds plain string paths inside the raw folder.
    const auto path = [&raw](const QString &relative) { return raw.path() + u'/' + relative; };
    test::makeRawFolder(raw.path(), "top");
    test::makeRawFolder(path(u"top"_s), "sub");
    test::writeRawFile(path(u"top/sub"_s), name, "jpeg");
    const QByteArray link = "<A HREF=\"" + name + "\"><IMG SRC=\"" + name + "\"><BR>" + name;
    // 932 runs first and removes its pages afterwards, so the 65001 run's checks that no page
    // exists see only that run's own output.
    for (const char *codePage : {"932", "65001"}) {
        SCOPED_TRACE(codePage);
        const bool cp932 = QByteArray(codePage) == "932";
        // html: the pictures named by the shell, since QProcess cannot pass such a name.
        QProcess shell;
        shell.setWorkingDirectory(path(u"top/sub"_s));
        // $0 becomes the tool path and $@ the options, and the shell expands *.jpg to the raw name
        // last. exec makes the exit code the tool's own.
        shell.start(u"/bin/sh"_s,
                    {u"-c"_s, u"exec \"$0\" \"$@\" *.jpg"_s, QString::fromUtf8(VELMORA_CLI),
                     u"--codepage"_s, QString::fromLatin1(codePage), u"html"_s,
                     path(u"list.html"_s), u"--type"_s, u"2"_s});
        ASSERT_TRUE(shell.waitForFinished(120000));
        const QByteArray htmlErr = shell.readAllStandardError();
        EXPECT_EQ(shell.exitCode(), cp932 ? 0 : 2) << htmlErr.constData();
        const CliRun index = cli({u"--codepage"_s, QString::fromLatin1(codePage), u"index"_s,
                                  path(u"top"_s), path(u"top/index.html"_s), u"--link"_s, u"2"_s});
        EXPECT_EQ(index.status, cp932 ? 0 : 2) << index.err.constData();
        if (cp932) {
            // list.html sits two levels above the picture, so its links carry the top/sub/ prefix
            // before the raw bytes.
            EXPECT_TRUE(test::readFile(path(u"list.html"_s))
                            .contains("<A HREF=\"top/sub/" + name + "\"><IMG SRC=\"top/sub/" +
                                      name + "\"><BR>" + name))
                << test::readFile(path(u"list.html"_s)).constData();
            EXPECT_TRUE(test::readFile(path(u"top/sub/index.html"_s)).contains(link));
            EXPECT_TRUE(test::readFile(path(u"top/index.html"_s))
                            .contains("<A HREF=\"sub/index.html\"><IMG SRC=\"sub/" + name));
            QFile::remove(path(u"list.html"_s));
            QFile::remove(path(u"top/index.html"_s));
            QFile::remove(path(u"top/sub/index.html"_s));
        } else {
            // Under 65001 both commands must fail with the conversion message and leave no page
            // behind.
            const QString refused = u"文字コードに変換できない文字が含まれています: "_s;
            EXPECT_TRUE(QString::fromUtf8(htmlErr).startsWith(refused)) << htmlErr.constData();
            EXPECT_TRUE(QString::fromUtf8(index.err).startsWith(refused)) << index.err.constData();
            EXPECT_FALSE(QFile::exists(path(u"list.html"_s)));
            EXPECT_FALSE(QFile::exists(path(u"top/index.html"_s)));
        }
    }
}

TEST_F(CliOutput, CatalogSavesByExtensionAndRefusesBadCounts) {
    QStringList files;
    for (int i = 0; i < 7; ++i) {
        QImage picture(300, 150, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 40, 255, 200));
        files.append(path(u"p%1.jpg"_s.arg(i)));
        ASSERT_TRUE(picture.save(files.last()));
    }
    // --bg takes hex RRGGBB, so 102030 is (0x10, 0x20, 0x30); pixel (1, 1) lies in the margin and
    // shows it.
    CliRun run = cli(QStringList{u"catalog"_s, path(u"c.bmp"_s), u"--bg"_s, u"102030"_s} + files);
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QImage bmp(path(u"c.bmp"_s));
    EXPECT_EQ(bmp.width(), 624);
    EXPECT_EQ(QColor(bmp.pixel(1, 1)), QColor(0x10, 0x20, 0x30));
    // BM is the start of every BMP file.
    EXPECT_EQ(test::readFile(path(u"c.bmp"_s)).left(2), "BM");
    run = cli(QStringList{u"catalog"_s, path(u"c.jpg"_s), u"--box"_s, u"60x60"_s, u"--per-line"_s,
                          u"3"_s} +
              files);
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // A 60 x 60 box with three per line gives 3 × 64 + 4 = 196 pixels of width. FF D8 starts every
    // JPEG file.
    EXPECT_EQ(QImage(path(u"c.jpg"_s)).width(), 3 * 64 + 4);
    EXPECT_EQ(test::readFile(path(u"c.jpg"_s)).left(2), "\xFF\xD8");

    // Zero, negative and non-numeric counts all give the same single-line message and status 2.
    for (const char *perLine : {"0", "-1", "x"}) {
        run = cli(QStringList{u"catalog"_s, path(u"d.bmp"_s), u"--per-line"_s,
                              QString::fromUtf8(perLine)} +
                  files);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(QString::fromUtf8(run.err).trimmed(),
                  u"1行あたりの画像数には1以上の整数を指定してください"_s);
    }
    // A catalog too large to hold is refused before drawing, with a message.
    for (const char *box : {"120x2147483645", "20000x20000"}) {
        run = cli(QStringList{u"catalog"_s, path(u"d.bmp"_s), u"--box"_s, QString::fromUtf8(box),
                              u"--per-line"_s, u"1"_s} +
                  files);
        EXPECT_EQ(run.status, 2) << box;
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(u"カタログ画像が大きすぎます"_s))
            << run.err.constData();
    }
    // Saving into a missing folder exits 2 with the save-failure message, and d.bmp from the
    // refused runs was never created.
    run = cli({u"catalog"_s, path(u"no/folder/e.bmp"_s), files.at(0)});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(u"保存に失敗しました"_s));
    EXPECT_FALSE(QFile::exists(path(u"d.bmp"_s)));
}

// The save dialogs' extension rule applies to every output name, and a catalog never replaces
// one of its own pictures ("catalog *.jpg").
TEST_F(CliOutput, OutputNamesNeverReplaceAPicture) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString a = path(u"a.jpg"_s), b = path(u"b.jpg"_s);
    ASSERT_TRUE(picture.save(a));
    ASSERT_TRUE(picture.save(b));
    const QByteArray original = test::readFile(a);

    // The first name is the output: a.jpg gets .html appended instead of being overwritten, and
    // idx becomes idx.html.
    CliRun run = cli({u"html"_s, a, b});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(QFile::exists(path(u"a.jpg.html"_s)));
    run = cli({u"index"_s, m_dir.path(), path(u"idx"_s)});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(QFile::exists(path(u"idx.html"_s)));

    // Without --replace, an existing output is refused. With it, an output that is also an input
    // is still refused, and a.jpg keeps its bytes either way.
    run = cli({u"catalog"_s, a, b});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(u"既に存在します"_s)) << run.err.constData();
    run = cli({u"catalog"_s, u"--replace"_s, a, a, b});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(u"出力先が入力の画像と同じファイルです"_s))
        << run.err.constData();
    EXPECT_EQ(test::readFile(a), original);

    struct Case {
        QStringList args;
        QString written;
        QByteArray magic;
    } cases[] = {
        {{u"--type"_s, u"bmp"_s, path(u"c"_s)}, path(u"c.bmp"_s), "BM"},
        {{u"--type"_s, u"jpg"_s, path(u"d"_s)}, path(u"d.jpg"_s), "\xFF\xD8"},
        {{u"--type"_s, u"bmp"_s, path(u"e.jpg"_s)}, path(u"e.jpg.bmp"_s), "BM"},
        {{u"--type"_s, u"jpg"_s, path(u"f.JPEG"_s)}, path(u"f.JPEG"_s), "\xFF\xD8"},
    };
    // --type picks the extension. A name already ending in that type's extension, in any case or
    // as .JPEG for jpg, keeps its name; any other name gets the extension appended.
    for (const Case &c : cases) {
        run = cli(QStringList{u"catalog"_s} + c.args + QStringList{b});
        EXPECT_EQ(run.status, 0) << run.err.constData();
        EXPECT_EQ(test::readFile(c.written).left(2), c.magic) << qPrintable(c.written);
    }
    // With --replace and --type jpg, the output c becomes c.jpg and is written as JPEG.
    run = cli({u"catalog"_s, u"--replace"_s, path(u"c"_s), u"--type"_s, u"jpg"_s, b});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(test::readFile(path(u"c.jpg"_s)).left(2), "\xFF\xD8");
    // An unknown type is refused, and so is a name with no extension and no --type.
    EXPECT_EQ(cli({u"catalog"_s, u"--type"_s, u"png"_s, path(u"g"_s), b}).status, 2);
    EXPECT_EQ(cli({u"catalog"_s, path(u"g"_s), b}).status, 2);
    EXPECT_EQ(test::readFile(a), original);
}

// Each folder made under dst prints its path relative to src with a status word, and stderr gets a
// closing summary.
TEST_F(CliOutput, CopyTreePrintsProgressLines) {
    QDir().mkpath(path(u"src/A/A1"_s));
    QDir().mkpath(path(u"dst"_s));
    CliRun run = cli({u"copytree"_s, path(u"src"_s), path(u"dst"_s)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(QString::fromUtf8(run.out), u"A :作成\nA/A1 :作成\n"_s);
    EXPECT_EQ(QString::fromUtf8(run.err).trimmed(), u"終了しました."_s);
    // A second run finds both folders present: each line carries the EEXIST text, the summary
    // counts 2 failures and the status is 2.
    run = cli({u"copytree"_s, path(u"src"_s), path(u"dst"_s)});
    const QString exists = u" :失敗 ("_s + FileOps::errorText(EEXIST) + u")\n"_s;
    EXPECT_EQ(QString::fromUtf8(run.out), u"A"_s + exists + u"A/A1"_s + exists);
    EXPECT_EQ(QString::fromUtf8(run.err).trimmed(),
              u"終了しました. 2 個のフォルダを作成できませんでした."_s);
    EXPECT_EQ(run.status, 2);
    // Copying a tree onto itself exits 2.
    EXPECT_EQ(cli({u"copytree"_s, path(u"src"_s), path(u"src"_s)}).status, 2);
}

} // namespace
} // namespace velmora
