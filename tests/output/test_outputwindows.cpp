#include "platform/fileops.h"
#include "tools/output/formcopytree.h"
#include "tools/output/formexporthtml.h"
#include "tools/output/formgeneratethumbnail.h"
#include "tools/output/outputactions.h"

#include "core/toolcontext.h"
#include "platform/codepage.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/output/recordingprogress.h"
#include "tests/output/scriptedprompts.h"
#include "tests/support/modalanswer.h"
#include "tests/support/namedchild.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>

#include <functional>

namespace velmora {
namespace {

using namespace Qt::StringLiterals;

const QString kProductKey = u"\\Software\\Drosk\\Velmora"_s;

int storedInteger(const QString &key, const QString &name) {
    Registry registry;
    if (!registry.keyExists(key) || !registry.valueExists(key, name))
        return -999;
    return *registry.read<int>(key, name);
}

TEST(FormExportHTML, VariantsAndOkButton) {
    test::ScopedConfigHome home;
    Registry store;
    TFormExportHTML list(nullptr, store, false);
    EXPECT_TRUE(test::namedChild<QWidget>(&list, "PanelFolder")->isHidden());
    EXPECT_TRUE(test::namedChild<QPushButton>(&list, "BtnOK")->isEnabled());
    EXPECT_EQ(list.windowTitle(), u"イメージリストの出力"_s);
    list.show();
    EXPECT_TRUE(test::namedChild<QGroupBox>(&list, "RdOutputType")->isVisible());
    EXPECT_FALSE(test::namedChild<QGroupBox>(&list, "RdLinkFile")->isVisible());

    TFormExportHTML index(nullptr, store, true);
    index.show();
    EXPECT_TRUE(test::namedChild<QWidget>(&index, "PanelFolder")->isVisible());
    EXPECT_TRUE(test::namedChild<QGroupBox>(&index, "RdLinkFile")->isVisible());
    EXPECT_FALSE(test::namedChild<QGroupBox>(&index, "RdOutputType")->isVisible());
    auto *ok = test::namedChild<QPushButton>(&index, "BtnOK");
    EXPECT_FALSE(ok->isEnabled());
    test::namedChild<QLineEdit>(&index, "EditFolder")->setText(u"/x"_s);
    EXPECT_TRUE(ok->isEnabled());
    test::namedChild<QLineEdit>(&index, "EditFolder")->clear();
    EXPECT_FALSE(ok->isEnabled());
}

TEST(FormExportHTML, SettingsReadAndWrittenOnCancel) {
    test::ScopedConfigHome home;
    Registry store;
    {
        Registry registry;
        ASSERT_TRUE(registry.createKey(kProductKey));
        registry.write(kProductKey, u"HTMLOutputType"_s, 2);
        registry.write(kProductKey, u"HTMLLinkPathType"_s, 1);
        registry.write(kProductKey, u"HTMLPreviewSize"_s,
                       9); // outside the group: the default stays
        registry.write(kProductKey, u"HTMLLinkFile"_s, 1);
    }
    {
        TFormExportHTML dialog(nullptr, store, false);
        EXPECT_EQ(dialog.outputType(), 2);
        EXPECT_EQ(dialog.linkPathType(), 1);
        EXPECT_EQ(dialog.previewSize(), 0);
        EXPECT_EQ(dialog.linkFile(), 1);
        TFormExportHTML::setItemIndex(test::namedChild<QGroupBox>(&dialog, "RdPreviewSize"), 3);
        test::namedChild<QPushButton>(&dialog, "BtnCancel")->click();
    }
    EXPECT_EQ(storedInteger(kProductKey, u"HTMLPreviewSize"_s), 3);
    EXPECT_EQ(storedInteger(kProductKey, u"HTMLOutputType"_s), 2);
    EXPECT_EQ(storedInteger(kProductKey, u"HTMLLinkFile"_s), 1);
}

TEST(OutputActions, ExportImageListWritesPageWithHtmlExtension) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    Registry store;
    QTemporaryDir dir;
    const QStringList files = {dir.filePath(u"b.jpg"_s), dir.filePath(u"sub/a&b.jpg"_s)};
    test::ScriptedPrompts prompts;
    prompts.saveAnswers = {FileAnswer{true, dir.filePath(u"page.txt"_s), 1}};
    test::RecordingProgress progress;
    test::answerNextModal([](QWidget *dialog) {
        test::namedChild<QLineEdit>(dialog, "EditTitle")->setText(u"Pics"_s);
        TFormExportHTML::setItemIndex(test::namedChild<QGroupBox>(dialog, "RdOutputType"), 1);
        test::namedChild<QPushButton>(dialog, "BtnOK")->click();
    });
    EXPECT_TRUE(ExportImageListHTML(ToolContext{nullptr, store, files, progress, &prompts, env},
                                    TextCodec::Utf8));
    const QByteArray page = test::readFile(dir.filePath(u"page.txt.html"_s));
    EXPECT_TRUE(page.contains("<TITLE>Pics</TITLE>\r\n"));
    EXPECT_TRUE(page.contains(
        "<A HREF=\"b.jpg\">b.jpg</A><BR>\r\n<A HREF=\"sub/a&b.jpg\">a&b.jpg</A><BR>\r\n"));
    EXPECT_EQ(progress.positions, QList<int>({2, 1}));
    EXPECT_EQ(storedInteger(kProductKey, u"HTMLOutputType"_s), 1);
}

TEST(OutputActions, CancelledOptionsWriteNothingButKeepSettings) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    Registry store;
    QTemporaryDir dir;
    test::ScriptedPrompts prompts;
    prompts.saveAnswers = {FileAnswer{true, dir.filePath(u"page.html"_s), 1}};
    test::answerNextModal([](QWidget *dialog) {
        TFormExportHTML::setItemIndex(test::namedChild<QGroupBox>(dialog, "RdLinkPathType"), 1);
        test::namedChild<QPushButton>(dialog, "BtnCancel")->click();
    });
    EXPECT_FALSE(ExportImageListHTML(
        ToolContext{nullptr, store, {dir.filePath(u"a.jpg"_s)}, noProgress(), &prompts, env},
        TextCodec::Utf8));
    EXPECT_TRUE(prompts.saveRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"page.html"_s)));
    EXPECT_EQ(storedInteger(kProductKey, u"HTMLLinkPathType"_s), 1);
    // No selection: nothing at all.
    EXPECT_FALSE(ExportImageListHTML(ToolContext{nullptr, store, {}, noProgress(), &prompts, env},
                                     TextCodec::Utf8));
}

TEST(OutputActions, IndexStartsInChosenFolderAndWritesEveryLevel) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    Registry store;
    QTemporaryDir dir;
    test::writeFile(dir.filePath(u"top/s/t/x.jpg"_s), "x");
    const QString top = dir.filePath(u"top"_s);
    test::ScriptedPrompts prompts;
    prompts.saveAnswers = {FileAnswer{true, top + u"/index"_s, 1}};
    test::answerNextModal([top](QWidget *dialog) {
        test::namedChild<QLineEdit>(dialog, "EditFolder")->setText(top);
        TFormExportHTML::setItemIndex(test::namedChild<QGroupBox>(dialog, "RdLinkFile"), 2);
        test::namedChild<QPushButton>(dialog, "BtnOK")->click();
    });
    EXPECT_TRUE(MakeIndexHTML(ToolContext{nullptr, store, {}, noProgress(), &prompts, env},
                              TextCodec::Utf8));
    ASSERT_EQ(prompts.saveRequests.size(), 1);
    EXPECT_EQ(prompts.saveRequests.first().startFolder, top);
    EXPECT_TRUE(test::readFile(top + u"/index.html"_s)
                    .contains("<A HREF=\"s/index.html\">s (0 files)</A><BR>"));
    EXPECT_TRUE(QFile::exists(top + u"/s/index.html"_s));
    EXPECT_TRUE(QFile::exists(top + u"/s/t/index.html"_s));
}

class ThumbnailDialog : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = createHaldexServer().valueOr(nullptr);
        ASSERT_NE(m_server, nullptr);
        m_env = std::make_unique<test::TestEnvironment>(m_server.get());
        for (int i = 0; i < 3; ++i) {
            QImage picture(240, 120, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 255, 200));
            m_files.append(m_dir.filePath(u"p%1.jpg"_s.arg(i)));
            ASSERT_TRUE(picture.save(m_files.last()));
        }
    }
    void TearDown() override {
        m_env.reset();
        m_server.reset();
    }
    test::ScopedConfigHome m_home;
    Registry m_store; // the user's store, in the temporary home
    QTemporaryDir m_dir;
    QStringList m_files;
    HaldexServerPtr m_server;
    std::unique_ptr<test::TestEnvironment> m_env;
    test::ScriptedPrompts m_prompts;
};

TEST_F(ThumbnailDialog, DefaultsAndOkButtonRule) {
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    EXPECT_EQ(dialog.windowTitle(), u"サムネイル画像の生成"_s);
    EXPECT_EQ(test::namedChild<QLineEdit>(&dialog, "EditImageWidth")->text(), u"120"_s);
    EXPECT_EQ(test::namedChild<QLineEdit>(&dialog, "EditImageHeight")->text(), u"120"_s);
    EXPECT_EQ(test::namedChild<QLineEdit>(&dialog, "EditImagePerLine")->text(), u"5"_s);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "LbQuality")->text(), u"90"_s);
    EXPECT_EQ(dialog.GetAlignment(), 0);
    auto *ok = test::namedChild<QPushButton>(&dialog, "BtnOK");
    EXPECT_TRUE(ok->isEnabled());
    for (const char *text : {"0", "-3", "abc", ""}) {
        test::namedChild<QLineEdit>(&dialog, "EditImageHeight")->setText(QString::fromUtf8(text));
        EXPECT_FALSE(ok->isEnabled()) << text;
    }
    test::namedChild<QLineEdit>(&dialog, "EditImageHeight")->setText(u"64"_s);
    EXPECT_TRUE(ok->isEnabled());
    test::namedChild<QLineEdit>(&dialog, "EditImagePerLine")->setText(u"x"_s); // takes no part
    EXPECT_TRUE(ok->isEnabled());
    test::namedChild<QSlider>(&dialog, "JPEGQuality")->setValue(42);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "LbQuality")->text(), u"42"_s);
    test::namedChild<QLineEdit>(&dialog, "EditTitle")->setText(u"Trip"_s);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "TitleSample")->text(), u"Trip"_s);
    dialog.SetAlignment(2);
    EXPECT_TRUE(test::namedChild<QToolButton>(&dialog, "BtnAlignRight")->isChecked());
    EXPECT_EQ(dialog.GetAlignment(), 2);
    dialog.SetAlignment(7);
    EXPECT_EQ(dialog.GetAlignment(), 2);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "TitleSample")->font(), dialog.font());
    m_prompts.fontAccepted = true;
    m_prompts.fontAnswer = QFont(u"DejaVu Serif"_s, 20);
    test::namedChild<QPushButton>(&dialog, "BtnFont")->click();
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "TitleSample")->font().pointSize(), 12);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "TitleSample")->font().family(), u"DejaVu Serif"_s);
}

TEST_F(ThumbnailDialog, StoredValuesAreRead) {
    {
        Registry registry;
        ASSERT_TRUE(registry.createKey(thumbnailSettingsKey()));
        registry.write(thumbnailSettingsKey(), u"Title"_s, u"Stored"_s);
        registry.write(thumbnailSettingsKey(), u"TextAlign"_s, 3);
        registry.write(thumbnailSettingsKey(), u"ImagePerLine"_s, 8);
        registry.write(thumbnailSettingsKey(), u"JPEGQuality"_s, 33);
    }
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    EXPECT_EQ(test::namedChild<QLineEdit>(&dialog, "EditTitle")->text(), u"Stored"_s);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "TitleSample")->text(), u"Stored"_s);
    EXPECT_EQ(dialog.GetAlignment(), 0);
    EXPECT_EQ(test::namedChild<QLineEdit>(&dialog, "EditImagePerLine")->text(), u"8"_s);
    EXPECT_EQ(test::namedChild<QLabel>(&dialog, "LbQuality")->text(), u"33"_s);
}

TEST_F(ThumbnailDialog, RefusedPerLineKeepsDialogOpen) {
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    dialog.show();
    for (const char *text : {"0", "-2", "five"}) {
        test::namedChild<QLineEdit>(&dialog, "EditImagePerLine")->setText(QString::fromUtf8(text));
        test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
        EXPECT_TRUE(dialog.isVisible()) << text;
    }
    EXPECT_EQ(m_prompts.errors, QStringList(3, perLineRefusedMessage()));
    EXPECT_TRUE(m_prompts.saveRequests.isEmpty());
    Registry registry;
    EXPECT_FALSE(registry.keyExists(thumbnailSettingsKey()));
}

TEST_F(ThumbnailDialog, SavesCatalogAndStoresSettings) {
    const QString out = m_dir.filePath(u"catalog.bmp"_s);
    m_prompts.saveAnswers = {FileAnswer{true, out, 1}};
    m_prompts.colorAnswer = QColor(0x10, 0x20, 0x30);
    m_prompts.fontAccepted = true;
    m_prompts.fontAnswer = QFont(u"DejaVu Sans"_s, 14);
    m_prompts.fontAnswer.setItalic(true);
    m_prompts.fontColorAnswer = QColor(0xFF, 0, 0);
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    test::namedChild<QLineEdit>(&dialog, "EditImagePerLine")->setText(u"2"_s);
    test::namedChild<QPushButton>(&dialog, "BtnSelectBGColor")->click();
    test::namedChild<QPushButton>(&dialog, "BtnFont")->click();
    test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    ASSERT_EQ(m_prompts.saveRequests.size(), 1);
    EXPECT_EQ(m_prompts.saveRequests.first().title, u"サムネイル画像を保存"_s);
    const QImage saved(out);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), 252); // (120 + 4) x 2 + 4
    EXPECT_EQ(QColor(saved.pixel(1, 1)), QColor(0x10, 0x20, 0x30));
    Registry registry;
    ASSERT_TRUE(registry.keyExists(thumbnailSettingsKey()));
    EXPECT_EQ(registry.valueNames(thumbnailSettingsKey()).size(), 15);
    EXPECT_EQ(*registry.read<int>(thumbnailSettingsKey(), u"ImagePerLine"_s), 2);
    EXPECT_EQ(*registry.read<int>(thumbnailSettingsKey(), u"BGColor"_s), 0x302010);
    EXPECT_EQ(*registry.read<int>(thumbnailSettingsKey(), u"FilterIndex"_s), 1);
    EXPECT_EQ(*registry.read<QString>(thumbnailSettingsKey(), u"FontFace"_s), u"DejaVu Sans"_s);
    EXPECT_EQ(*registry.read<int>(thumbnailSettingsKey(), u"FontSize"_s), 14);
    EXPECT_EQ(*registry.read<int>(thumbnailSettingsKey(), u"FontColor"_s), 0x0000FF);
    EXPECT_TRUE(*registry.read<int>(thumbnailSettingsKey(), u"FontStyleItalic"_s) != 0);
    EXPECT_FALSE(*registry.read<int>(thumbnailSettingsKey(), u"FontStyleBold"_s) != 0);
}

TEST_F(ThumbnailDialog, FailedSaveIsReportedAndSettingsStored) {
    m_prompts.saveAnswers = {FileAnswer{true, m_dir.filePath(u"missing/c.jpg"_s), 2}};
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
    EXPECT_EQ(m_prompts.errors, QStringList({u"保存に失敗しました"_s}));
    EXPECT_EQ(storedInteger(thumbnailSettingsKey(), u"FilterIndex"_s), 2);
}

// A name typed without its extension gets the chosen type's, for JPEG as for Windows bitmap.
TEST_F(ThumbnailDialog, NameWithoutExtensionGetsTheChosenTypes) {
    struct Case {
        const char *typed;
        int filterIndex;
        const char *written;
        QByteArray magic;
    };
    for (const Case &c :
         {Case{"plain", 1, "plain.bmp", "BM"}, Case{"photo", 2, "photo.jpg", "\xFF\xD8"}}) {
        m_prompts.saveAnswers = {
            FileAnswer{true, m_dir.filePath(QString::fromUtf8(c.typed)), c.filterIndex}};
        TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
        test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
        EXPECT_TRUE(m_prompts.errors.isEmpty());
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QString::fromUtf8(c.typed)))) << c.typed;
        EXPECT_EQ(test::readFile(m_dir.filePath(QString::fromUtf8(c.written))).left(2), c.magic)
            << c.written;
    }
}

// A long catalog shows its progress, keeps the window answering, and stops on キャンセル or
// Esc part of the way through, writing neither the catalog nor the settings.
TEST_F(ThumbnailDialog, DrawingStopsOnCancelWritingNothing) {
    QStringList files;
    for (int i = 0; i < 60; ++i) {
        files.append(m_dir.filePath(u"many%1.png"_s.arg(i)));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 6, 255, 200));
        ASSERT_TRUE(picture.save(files.last()));
    }
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "キャンセル");
        const QString out = m_dir.filePath(byEsc ? u"esc.bmp"_s : u"button.bmp"_s);
        m_prompts.saveAnswers = {FileAnswer{true, out, 1}};
        TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, files, &m_prompts, &m_prompts);
        dialog.show();
        auto *bar = test::namedChild<QProgressBar>(&dialog, "StatusProgressBar1");
        auto *stop = test::namedChild<QPushButton>(&dialog, "BtnStop");
        EXPECT_FALSE(stop->isVisible());
        EXPECT_EQ(stop->text(), u"キャンセル"_s);
        int furthest = 0;
        bool asked = false;
        QObject::connect(bar, &QProgressBar::valueChanged, &dialog, [&](int value) {
            furthest = std::max(furthest, value);
            if (value < 10 || asked)
                return;
            asked = true;
            // Through the event queue, as a click or a key press arrives.
            QTimer::singleShot(0, &dialog, [&] {
                EXPECT_TRUE(dialog.isDrawing());
                EXPECT_TRUE(stop->isVisible());
                EXPECT_FALSE(test::namedChild<QPushButton>(&dialog, "BtnOK")->isEnabled());
                if (byEsc)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    QTest::mouseClick(stop, Qt::LeftButton);
            });
        });
        test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(bar->maximum(), 60);
        EXPECT_GE(furthest, 10);
        EXPECT_LT(furthest, 59); // stopped part of the way
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(m_prompts.errors.isEmpty());
        EXPECT_TRUE(dialog.isVisible()); // open again with its values
        EXPECT_FALSE(dialog.isDrawing());
        EXPECT_FALSE(stop->isVisible());
        EXPECT_TRUE(test::namedChild<QPushButton>(&dialog, "BtnOK")->isEnabled());
        Registry registry;
        EXPECT_FALSE(registry.keyExists(thumbnailSettingsKey()));
    }
}

TEST_F(ThumbnailDialog, CancelledSaveStoresNothing) {
    TFormGenerateThumbnail dialog(nullptr, m_store, *m_env, m_files, &m_prompts, &m_prompts);
    test::namedChild<QPushButton>(&dialog, "BtnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    Registry registry;
    EXPECT_FALSE(registry.keyExists(thumbnailSettingsKey()));
}

TEST(FormCopyTree, StartRuleAndRun) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(u"src/A/A1"_s));
    QDir().mkpath(dir.filePath(u"dst"_s));
    test::ScriptedPrompts prompts;
    TFormCopyTree dialog(nullptr, FileOps::system(), &prompts);
    EXPECT_EQ(dialog.windowTitle(), u"フォルダ・ツリー構造のコピー"_s);
    auto *start = test::namedChild<QPushButton>(&dialog, "BtnStart");
    auto *source = test::namedChild<QLineEdit>(&dialog, "EditSource");
    auto *dest = test::namedChild<QLineEdit>(&dialog, "EditDest");
    EXPECT_FALSE(start->isEnabled());
    source->setText(dir.filePath(u"src"_s));
    EXPECT_FALSE(start->isEnabled());
    dest->setText(dir.filePath(u"src"_s));
    EXPECT_FALSE(start->isEnabled());
    dest->setText(dir.filePath(u"dst"_s));
    EXPECT_TRUE(start->isEnabled());
    start->click();
    auto *list = test::namedChild<QListWidget>(&dialog, "ProgressList");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u"A :作成"_s);
    EXPECT_EQ(list->item(1)->text(), u"A/A1 :作成"_s);
    EXPECT_EQ(prompts.informations, QStringList({u"終了しました."_s}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"dst/A/A1"_s)).isDir());

    // Run again, every folder exists: each line gives the reason, the message the count.
    TFormCopyTree again(nullptr, FileOps::system(), &prompts);
    test::namedChild<QLineEdit>(&again, "EditSource")->setText(dir.filePath(u"src"_s));
    test::namedChild<QLineEdit>(&again, "EditDest")->setText(dir.filePath(u"dst"_s));
    test::namedChild<QPushButton>(&again, "BtnStart")->click();
    auto *lines = test::namedChild<QListWidget>(&again, "ProgressList");
    ASSERT_EQ(lines->count(), 2);
    EXPECT_EQ(lines->item(0)->text(), u"A :失敗 ("_s + FileOps::errorText(EEXIST) + u')');
    EXPECT_EQ(prompts.informations.last(),
              u"終了しました. 2 個のフォルダを作成できませんでした."_s);
}

} // namespace
} // namespace velmora
