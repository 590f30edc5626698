#include "platform/installpaths.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Which of a program's files exist below a temporary root ("bin" is the program's folder);
// expected is where the program is to look, relative to the root: for the manual and the
// readme in Japanese and in English.
struct LayoutCase {
    const char *name;
    std::vector<const char *> files;
    const char *component;
    const char *help;
    const char *readme;
    const char *englishHelp;
    const char *englishReadme;
};

class InstallPathsTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstallPathsTest, FindsTheProgramsFilesBesideItElseInTheInstallation) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    for (const char *file : GetParam().files)
        test::writeFile(root.filePath(QString::fromUtf8(file)), "x");
    const QString programDir = root.filePath(QStringLiteral("bin"));
    EXPECT_EQ(componentModulePath(programDir),
              root.filePath(QString::fromUtf8(GetParam().component)));
    EXPECT_EQ(programFilePath(programDir, QStringLiteral("help")),
              root.filePath(QString::fromUtf8(GetParam().help)));
    EXPECT_EQ(programFilePath(programDir, QStringLiteral("readme.txt")),
              root.filePath(QString::fromUtf8(GetParam().readme)));

    const struct {
        QString language, name;
        const char *expected;
    } documents[] = {
        {QString(), QStringLiteral("help"), GetParam().help},
        {QString(), QStringLiteral("readme.txt"), GetParam().readme},
        {QStringLiteral("en"), QStringLiteral("help"), GetParam().englishHelp},
        {QStringLiteral("en"), QStringLiteral("readme.txt"), GetParam().englishReadme},
    };
    for (const auto &document : documents)
        EXPECT_EQ(programDocumentPath(programDir, document.name, document.language),
                  root.filePath(QString::fromUtf8(document.expected)))
            << document.language.toStdString() << " " << document.name.toStdString();
}

// The windows' language is the documents' language until it is changed.
TEST(DocumentsLanguage, KeepsWhatWasSet) {
    const QString before = documentsLanguage();
    setDocumentsLanguage(QStringLiteral("en"));
    EXPECT_EQ(documentsLanguage(), QStringLiteral("en"));
    setDocumentsLanguage(QString());
    EXPECT_EQ(documentsLanguage(), QString());
    setDocumentsLanguage(before);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InstallPathsTest,
    ::testing::Values(
        // The build folder: everything beside the program.
        LayoutCase{"build_folder",
                   {"bin/libhaldex.so", "bin/help/index.html", "bin/readme.txt",
                    "bin/en/help/index.html", "bin/en/readme.txt"},
                   "bin/libhaldex.so",
                   "bin/help",
                   "bin/readme.txt",
                   "bin/en/help",
                   "bin/en/readme.txt"},
        // An installation: the component in its private folder, the rest in the data folder.
        LayoutCase{"installed",
                   {"lib/velmora/libhaldex.so", "share/velmora/help/index.html",
                    "share/velmora/readme.txt", "share/velmora/en/help/index.html",
                    "share/velmora/en/readme.txt"},
                   "lib/velmora/libhaldex.so",
                   "share/velmora/help",
                   "share/velmora/readme.txt",
                   "share/velmora/en/help",
                   "share/velmora/en/readme.txt"},
        // Beside the program wins when both are there.
        LayoutCase{"both",
                   {"bin/libhaldex.so", "lib/velmora/libhaldex.so", "bin/readme.txt",
                    "share/velmora/readme.txt", "share/velmora/help/index.html",
                    "bin/en/readme.txt", "share/velmora/en/readme.txt",
                    "share/velmora/en/help/index.html"},
                   "bin/libhaldex.so",
                   "share/velmora/help",
                   "bin/readme.txt",
                   "share/velmora/en/help",
                   "bin/en/readme.txt"},
        // An installation without the translations: English reads the Japanese documents.
        LayoutCase{"untranslated",
                   {"lib/velmora/libhaldex.so", "share/velmora/help/index.html",
                    "share/velmora/readme.txt"},
                   "lib/velmora/libhaldex.so",
                   "share/velmora/help",
                   "share/velmora/readme.txt",
                   "share/velmora/help",
                   "share/velmora/readme.txt"},
        // Nothing: the component is named where an installation keeps it, the others beside
        // the program (which is where a failure to open them then points).
        LayoutCase{"missing",
                   {},
                   "lib/velmora/libhaldex.so",
                   "bin/help",
                   "bin/readme.txt",
                   "bin/en/help",
                   "bin/en/readme.txt"}),
    [](const ::testing::TestParamInfo<LayoutCase> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

} // namespace
} // namespace velmora
