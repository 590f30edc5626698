// What the program writes into files never changes with the windows' language: the same list
// and the same page, written through the windows in English and in Japanese, are the same bytes.
#include "app/translations.h"
#include "core/toolcontext.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "tests/output/recordingprogress.h"
#include "tests/output/scriptedprompts.h"
#include "tests/support/modalanswer.h"
#include "tests/support/namedchild.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"
#include "tools/lists/crclist.h"
#include "tools/lists/editcsvprompts.h"
#include "tools/lists/formeditcsv.h"
#include "tools/lists/listfill.h"
#include "tools/output/formexporthtml.h"
#include "tools/output/outputactions.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct SaveTo final : test::ScriptedPrompt, EditCSVPrompts {
    QString target;
    int type = 0;
    std::optional<QString> askOpenList(int) override { return std::nullopt; }
    std::optional<FileChoice> askSaveList(int) override { return FileChoice{target, type}; }
    std::optional<QString> askComment(const QString &) override { return std::nullopt; }
    void showError(const QString &text) override { ADD_FAILURE() << text.toStdString(); }
};

// A CRC list with its one line that changes from one writing to the next, the time it was
// written, left blank.
QByteArray withoutWriteTime(QByteArray list) {
    const qsizetype at = list.indexOf("\r\nGenerated at: ");
    EXPECT_GE(at, 0);
    if (at >= 0)
        list.remove(at + 16, list.indexOf("\r\n", at + 2) - (at + 16));
    return list;
}

class FilesByLanguage : public ::testing::Test {
protected:
    test::ScopedConfigHome home;
    QTemporaryDir dir;
    QStringList pictures;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : {QStringLiteral("京都旅行_001.jpg"), QStringLiteral("a&b.jpg")})
            pictures << test::writeFile(dir.filePath(QStringLiteral("写真/") + name), "picture");
    }
    void TearDown() override { installTranslations(UiLanguage::Japanese); }

    // A list of the pictures as the list editor writes it; `unknownShown` is the picture-size
    // column of the row whose picture cannot be decoded.
    QByteArray writeList(int mode, int type, const QString &name, QString *unknownShown) {
        SaveTo prompts;
        prompts.target = dir.filePath(name);
        prompts.type = type;
        QStringList lent = pictures;
        Registry store;
        test::TestEnvironment env;
        TFormEditCSV form(mode, lent, QString(), store, env, nullptr, &prompts, &prompts);
        form.setCodePage(TextCodec::Cp932);
        form.setHomePage(QStringLiteral("https://example.org/"));
        // The first picture is a picture of known size, the second cannot be decoded.
        form.setPictureSizer([](const QString &path) {
            return path.endsWith(QStringLiteral("a&b.jpg")) ? kUnknownPictureSize
                                                            : pictureSizeText(640, 480);
        });
        form.show();
        for (int i = 0; i < 100000 && !form.isFilled(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(form.isFilled());
        EXPECT_EQ(form.CSVFileList->topLevelItemCount(), 2);
        if (form.CSVFileList->topLevelItemCount() == 2)
            *unknownShown = form.CSVFileList->topLevelItem(1)->text(2);
        form.BtnOK->click();
        return test::readFile(dir.filePath(name));
    }

    QByteArray writePage(const QString &name) {
        Registry store;
        test::ScriptedPrompts prompts;
        prompts.saveAnswers = {FileAnswer{true, dir.filePath(name), 1}};
        test::RecordingProgress progress;
        test::TestEnvironment env;
        test::answerNextModal([](QWidget *dialog) {
            test::namedChild<QLineEdit>(dialog, "EditTitle")->setText(QStringLiteral("紅葉"));
            TFormExportHTML::setItemIndex(test::namedChild<QGroupBox>(dialog, "RdOutputType"), 1);
            test::namedChild<QPushButton>(dialog, "BtnOK")->click();
        });
        EXPECT_TRUE(ExportImageListHTML(
            ToolContext{nullptr, store, pictures, progress, &prompts, env}, TextCodec::Cp932));
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'\n').toStdString();
        return test::readFile(dir.filePath(name));
    }
};

TEST_F(FilesByLanguage, ListsAndPagesAreTheSameBytesInEnglishAndJapanese) {
    struct Written {
        QByteArray csv, crc, page;
        QString unknownShown;
    };
    Written written[2];
    const UiLanguage languages[] = {UiLanguage::Japanese, UiLanguage::English};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(installTranslations(languages[i]));
        const QString suffix = i == 0 ? QStringLiteral("_ja") : QStringLiteral("_en");
        QString shown;
        written[i].csv =
            writeList(TFormEditCSV::ModeExportCSV, 0,
                      QStringLiteral("list") + suffix + QStringLiteral(".csv"), &shown);
        written[i].crc = writeList(TFormEditCSV::ModeExportCRC, 1,
                                   QStringLiteral("list") + suffix + QStringLiteral(".crc"),
                                   &written[i].unknownShown);
        written[i].page = writePage(QStringLiteral("page") + suffix + QStringLiteral(".html"));
    }
    // The windows spoke each language...
    EXPECT_EQ(written[0].unknownShown, QStringLiteral("不明"));
    EXPECT_EQ(written[1].unknownShown, QStringLiteral("Unknown"));
    // ...and wrote the same files, with the list's own Japanese where the list has it.
    const TextCodec cp932(TextCodec::Cp932);
    EXPECT_FALSE(written[0].csv.isEmpty());
    EXPECT_EQ(written[1].csv, written[0].csv);
    EXPECT_TRUE(written[0].crc.contains(*cp932.encode(kUnknownPictureSize)));
    EXPECT_EQ(withoutWriteTime(written[1].crc), withoutWriteTime(written[0].crc));
    EXPECT_TRUE(written[0].page.contains(*cp932.encode(QStringLiteral("京都旅行_001.jpg"))));
    EXPECT_EQ(written[1].page, written[0].page);
}

} // namespace
