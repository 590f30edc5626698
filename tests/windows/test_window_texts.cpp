// Every window at its initial size, on a real X server with the Japanese font the set-up
// installs: each text it shows fits its widget, in Japanese and in English, and in English no
// Japanese text is left beyond the names the test gives its files, folders and classes. A
// picture of each window goes to $VELMORA_SCREENSHOT_DIR (else screenshots/ in the working
// folder) for a person to look at.
#include "app/formabout.h"
#include "app/formsplash.h"
#include "app/programdialogs.h"
#include "app/translations.h"
#include "components/folderbrowserdialog.h"
#include "components/windowprompt.h"
#include "core/versionstring.h"
#include "main/classpanel.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formdeleteprompt.h"
#include "main/formeditclass.h"
#include "main/formmain.h"
#include "main/formoverwriteprompt.h"
#include "main/loadimage.h"
#include "main/movecontroller.h"
#include "main/otherfolderdialog.h"
#include "main/picturefiledialog.h"
#include "platform/codepage.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/scriptedprompt.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"
#include "tests/windows/textfit.h"
#include "tools/lists/crclist.h"
#include "tools/lists/editcsvprompts.h"
#include "tools/lists/formeditcsv.h"
#include "tools/lists/listfill.h"
#include "tools/names/formoption.h"
#include "tools/names/formrenumber.h"
#include "tools/names/formserieslist.h"
#include "tools/names/nameactions.h"
#include "tools/newsextractor/formreport.h"
#include "tools/newsextractor/formtoolnewsextractor.h"
#include "tools/newsextractor/newsextractorwindowasker.h"
#include "tools/output/formcopytree.h"
#include "tools/output/formexporthtml.h"
#include "tools/output/formgeneratethumbnail.h"
#include "tools/output/outputprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velmora;

namespace {

// The language the windows of the running test speak.
UiLanguage g_language = UiLanguage::Japanese;

// The names this test gives pictures, folders and classes, the title of a post it lists, and
// the Japanese language's own name in the language choice: user data, left as it is in
// every language.
const QStringList kUserData = {QStringLiteral("京都旅行"),
                               QStringLiteral("写真"),
                               QStringLiteral("紅葉"),
                               QStringLiteral("風景"),
                               QStringLiteral("分類済み"),
                               QStringLiteral("カタログ_2024"),
                               QStringLiteral("京都の紅葉・嵐山"),
                               QStringLiteral("嵐山"),
                               QStringLiteral("日本語")};

// An empty VELMORA_SCREENSHOT_DIR counts as unset. The folder is made on every call, so the first
// screenshot of a run needs no set-up.
QString screenshotFolder() {
    QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Lets the window lay itself out and paint, then keeps its picture and checks its texts.
void checkWindow(QWidget *window, const QString &name, const QStringList &mayElide = {}) {
    // An ASSERT inside this void helper returns only from checkWindow; the calling test goes on to
    // its next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    // A fixed ten rounds of event processing, not a wait for a condition, so that deferred
    // layouts, resizes and item views settle before the grab and the measure.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const bool english = g_language == UiLanguage::English;
    // Japanese runs keep the plain name and English runs add "_en". Both instances of a
    // parameterised test therefore write into one folder without overwriting each other.
    const QString file = screenshotFolder() + u'/' + name +
                         (english ? QStringLiteral("_en.png") : QStringLiteral(".png"));
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    // `mayElide` names the texts that are allowed to be cut. Any other text that does not fit its
    // widget comes back as one line of `faults`.
    const QStringList faults = test::textFitFaults(window, mayElide);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Only the English run looks for Japanese text that is left. The kUserData strings are excused
    // because the test itself put them into the windows.
    if (english) {
        const QStringList left = test::japaneseLeft(test::visibleTexts(window), kUserData);
        EXPECT_TRUE(left.isEmpty()) << name.toStdString() << " in English still shows:\n"
                                    << left.join(u'\n').toStdString();
    }
}

// Checks the modal window that `open` brings up, then closes it.
void checkModal(const QString &name, const std::function<void()> &open,
                const std::function<void(QWidget *)> &prepare = {}) {
    bool seen = false;
    QTimer timer;
    // open() blocks in the modal's own event loop until the modal closes, so the check has to run
    // from inside that loop. A 0 ms timer fires on each pass until a visible modal widget turns
    // up.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the check, because checkWindow processes events itself and would
        // otherwise enter this slot again.
        timer.stop();
        seen = true;
        if (prepare)
            prepare(modal);
        checkWindow(modal, name);
        // reject() ends QDialog::exec and lets open() return. A modal widget that is not a QDialog
        // is closed instead.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer.start(0);
    open();
    // When open() returns without a modal ever showing, the timer is stopped here and `seen` stays
    // false, and that case is reported.
    timer.stop();
    EXPECT_TRUE(seen) << name.toStdString() << " did not open";
}

// Shows a file dialog's folder once its entries are in (they arrive from a thread).
void waitForEntries(QWidget *window) {
    auto *dialog = qobject_cast<QFileDialog *>(window);
    ASSERT_NE(dialog, nullptr);
    const QString folder = dialog->directory().absolutePath();
    // The model is looked up on every poll because it may not exist yet. rowCount under the
    // folder's index only becomes positive once the file system model's thread has delivered
    // entries. qWaitFor gives up after its default timeout.
    const bool arrived = QTest::qWaitFor([&] {
        auto *model = dialog->findChild<QFileSystemModel *>();
        return model && model->rowCount(model->index(folder)) > 0;
    });
    ASSERT_TRUE(arrived) << folder.toStdString() << " shows no entries";
}

void showFileDialog(QFileDialog *dialog) {
    dialog->show();
    waitForEntries(dialog);
}

// The pictures and names a user's folder holds.
QString writePicture(const QString &path, int width, int height, const char *format = "JPG") {
    // A single flat colour: only the format and the pixel size matter to the windows that show
    // these files.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(70, 120, 180));
    // Parent folders are made because the pictures go into subfolders of the temporary folder,
    // such as 写真 or 分類済み/風景.
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, format);
    return path;
}

// A prompt that records everything plus a report sink that drops every report, so the news
// extractor window can be built with no user to answer it.
class NoAnswers final : public test::ScriptedPrompt, public NewsExtractorReports {
public:
    void showReport(QWidget *, const QStringList &) override {}
};

class Windows : public ::testing::Test {
protected:
    // Member order matters. `home` is built first, so `store` and the TestEnvironment, whose
    // StateFolders::fromXdg reads the variables when it is made, see the temporary folders.
    // Members are destroyed in reverse order, so the variables are restored last.
    test::ScopedConfigHome home;
    Registry store; // the user's store, in the temporary home
    QTemporaryDir dir;
    // A failed load becomes a null pointer that SetUp reports. `server` is a non-owning view,
    // declared after `owned` so that it is initialised after it.
    HaldexServerPtr owned = createHaldexServer().valueOr(nullptr);
    haldex::IHaldexServer *server = owned.get();
    test::TestEnvironment environment{server};

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Qt's own dialogs and buttons speak Japanese in the program, and are measured so.
        ASSERT_TRUE(installJapaneseQtTranslations())
            << "Qt's Japanese catalogue is missing (qt6-translations-l10n)";
        ASSERT_NE(server, nullptr) << "the image component did not load (VELMORA_HALDEX)";
    }
    void TearDown() override {
        // The language goes back to Japanese after each test, so a following test that is not
        // parameterised starts in the program's own language.
        g_language = UiLanguage::Japanese;
        installTranslations(UiLanguage::Japanese);
    }
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    // A few pictures of a trip, as a camera and a user name them.
    QStringList tripPictures() {
        QStringList files;
        // A camera name, Japanese names, a name with a space and parentheses, and a .jpeg
        // extension, so the file list meets each kind of name.
        const QString names[] = {
            QStringLiteral("京都旅行_001.jpg"), QStringLiteral("京都旅行_002.jpg"),
            QStringLiteral("IMG_20240812_153045.jpg"), QStringLiteral("kyoto_trip (1).jpg"),
            QStringLiteral("紅葉-12.jpeg")};
        for (const QString &name : names)
            files << writePicture(path(QStringLiteral("写真/") + name), 320, 240);
        return files;
    }
    // A part of a download large enough for a size column of seven digits.
    QString writeSized(const QString &relative, qint64 size) {
        // resize sets the file's length without the test writing any content, so sizes of several
        // megabytes cost nothing to prepare.
        QFile file(path(relative));
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return file.fileName();
    }
};

// Each window in each language the program speaks.
class WindowsIn : public Windows, public ::testing::WithParamInterface<UiLanguage> {
protected:
    void SetUp() override {
        Windows::SetUp();
        // g_language is set before the catalogue is installed, so checkWindow knows which language
        // it is measuring and which screenshot name to use.
        g_language = GetParam();
        ASSERT_TRUE(installTranslations(g_language)) << "a catalogue is missing";
    }
};

// The name generator gives each instance a readable suffix, "English" or "Japanese", instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Languages, WindowsIn,
                         ::testing::Values(UiLanguage::Japanese, UiLanguage::English),
                         [](const auto &paramInfo) {
                             return std::string(
                                 paramInfo.param == UiLanguage::English ? "English" : "Japanese");
                         });

// The other tests measure texts in this font, so a missing Noto CJK font shows up here under its
// own name instead of as scattered fit faults.
TEST_F(Windows, JapaneseTextIsDrawnWithNotoCJK) {
    QLabel label(QStringLiteral("ファイル数"));
    const QString family = test::japaneseGlyphFamily(&label, label.text());
    EXPECT_TRUE(family.startsWith(QStringLiteral("Noto Sans CJK")) ||
                family.startsWith(QStringLiteral("Noto Serif CJK")))
        << "Japanese text is drawn with \"" << family.toStdString()
        << "\", not Noto CJK: install fonts-noto-cjk (scripts/setup.sh)";
}

// The measure itself: texts cut in each way the windows could cut them are found and named.
TEST_F(Windows, CutTextsAreFound) {
    // Each widget below is given a geometry too small for its text; the faults must name every one
    // as "Probe: " followed by its object name. Tree cells are named by the text they cut, in
    // quotes.
    QWidget window;
    window.setObjectName(QStringLiteral("Probe"));
    window.resize(400, 300);
    auto *label = new QLabel(QStringLiteral("ファイルのサイズが違います"), &window);
    label->setObjectName(QStringLiteral("Narrow"));
    label->setGeometry(0, 0, 60, 20);
    auto *wrapped = new QLabel(QStringLiteral("ファイルのサイズが違います"), &window);
    wrapped->setObjectName(QStringLiteral("Wrapped"));
    wrapped->setWordWrap(true);
    wrapped->setGeometry(0, 30, 101, 32);
    auto *button = new QPushButton(QStringLiteral("ファイルを削除"), &window);
    button->setObjectName(QStringLiteral("Button"));
    button->setGeometry(0, 70, 85, 26);
    auto *check = new QCheckBox(QStringLiteral("次の拡張子のファイルを削除"), &window);
    check->setObjectName(QStringLiteral("Check"));
    check->setGeometry(0, 100, 80, 20);
    auto *edit = new QLineEdit(QStringLiteral(".mpeg"), &window);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(0, 130, 25, 24);
    auto *list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("List"));
    list->addItem(QStringLiteral(".mpeg=.mpg"));
    list->setGeometry(0, 160, 50, 60);
    auto *tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("Tree"));
    tree->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("画像サイズ")});
    new QTreeWidgetItem(tree, {QStringLiteral("a.jpg"), QStringLiteral(" 320 x  240")});
    // Column 0 is 150 px wide, so "a.jpg" fits there. Column 1 is 40 px wide, so both its header
    // and the " 320 x  240" cell must be reported.
    tree->header()->resizeSection(0, 150);
    tree->header()->resizeSection(1, 40);
    tree->header()->setStretchLastSection(false);
    tree->setGeometry(150, 0, 250, 100);
    auto *group = new QGroupBox(QStringLiteral("同名ファイルが存在する場合の動作"), &window);
    group->setObjectName(QStringLiteral("Group"));
    group->setGeometry(0, 230, 90, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString faults = test::textFitFaults(&window).join(u'\n');
    for (const char *name : {"Narrow", "Wrapped", "Button", "Check", "Edit", "List", "Group",
                             "Tree \"画像サイズ\"", "Tree \" 320 x  240\""})
        EXPECT_TRUE(faults.contains(QStringLiteral("Probe: ") + QString::fromUtf8(name)))
            << name << " in\n"
            << faults.toStdString();
    // "a.jpg" must not appear among the faults: the measure does not report texts that fit.
    EXPECT_FALSE(faults.contains(QStringLiteral("a.jpg"))) << faults.toStdString();
}

TEST_P(WindowsIn, MainWindow) {
    TFormMain form(environment);
    form.fileList().AddFiles(tripPictures());
    // One target class has a Japanese name and one a Latin name, each with a folder below 分類済み.
    form.moves().addTargetRow(QStringLiteral("風景"), path(QStringLiteral("分類済み/風景")));
    form.moves().addTargetRow(QStringLiteral("kyoto_trip"), path(QStringLiteral("分類済み/kyoto")));
    // The excused columns are named through tr(), so that they match the headers in the English
    // run as well.
    form.show();
    // Names and folders are as long as the user's: those columns are theirs to widen, and
    // their widths are kept from one start to the next.
    checkWindow(&form, QStringLiteral("FormMain"),
                {QStringLiteral("FileList/") + FileListModel::tr("ファイル名"),
                 QStringLiteral("FileList/") + FileListModel::tr("フォルダ"),
                 QStringLiteral("TargetDirList/") + TClassPanel::tr("フォルダ名")});
}

TEST_P(WindowsIn, MainWindowDialogs) {
    TFormMain form(environment);
    // The dialogs are opened through the window's own actions, the way a user would reach them.
    form.setProgramDialogs(programDialogs());
    form.show();
    // The window must be exposed before the actions are triggered, so that each modal opens over a
    // shown parent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    checkModal(QStringLiteral("FormToolBarCustomize"),
               [&] { test::MainWindowControls(&form).action("AcToolBarCustomize")->trigger(); });
    checkModal(QStringLiteral("FormAbout"),
               [&] { test::MainWindowControls(&form).action("AcAbout")->trigger(); });
}

TEST_P(WindowsIn, About) {
    TFormAbout about(server);
    about.LbVersion->setText(versionString());
    about.show();
    checkWindow(&about, QStringLiteral("FormAboutAlone"));
}

TEST_P(WindowsIn, Splash) {
    auto *splash = new TFormSplash(versionString());
    // Should the splash be destroyed before the end of the test, the QPointer becomes null and the
    // final delete does nothing.
    QPointer<TFormSplash> guard(splash);
    checkWindow(splash, QStringLiteral("FormSplash"));
    delete guard.data();
}

TEST_P(WindowsIn, Option) {
    Options options;
    options.Flags |= FlagDeleteWithExtension | FlagConvertExtension;
    TFormOption form(options);
    form.show();
    // The longest entries chosen, so that both edits show what the lists hold.
    for (const char *name : {"DeleteExtension", "ConvertExtension"}) {
        auto *list = form.findChild<QListWidget *>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr);
        int longest = 0;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().size() > list->item(longest)->text().size())
                longest = i;
        }
        if (list->count() > 0)
            list->setCurrentRow(longest);
    }
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    // Every tab of PageControl1 is checked in turn; the screenshots are numbered from 1.
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        checkWindow(&form, QStringLiteral("FormOption_%1").arg(page + 1));
    }
}

TEST_P(WindowsIn, SeriesList) {
    SeriesGroups groups;
    // 12345 files in the first series give the count column five digits; the other series have
    // fewer.
    const QPair<QString, int> series[] = {{QStringLiteral("京都旅行_"), 12345},
                                          {QStringLiteral("IMG_2024"), 873},
                                          {QStringLiteral("kyoto_trip"), 48},
                                          {QStringLiteral("紅葉"), 7}};
    for (const auto &[name, count] : series) {
        SeriesGroup group;
        group.name = name;
        // Each file is the series name followed by its index, so names grow with the count, up to
        // 京都旅行_12344.
        for (int i = 0; i < count; ++i)
            group.files.append(SeriesFile{name + QString::number(i), i});
        groups.append(group);
    }
    TFormSeriesList form(groups);
    form.show();
    checkWindow(&form, QStringLiteral("FormSeriesList"));
}

TEST_P(WindowsIn, Renumber) {
    TFormRenumber form(tripPictures(), environment);
    form.show();
    // Checked again after a longer Japanese base name is typed, so that texts which follow the
    // edit are measured too.
    checkWindow(&form, QStringLiteral("FormRenumber"));
    auto *baseName = form.findChild<QLineEdit *>(QStringLiteral("EditBaseName"));
    ASSERT_NE(baseName, nullptr);
    baseName->setText(QStringLiteral("京都旅行2024_"));
    checkWindow(&form, QStringLiteral("FormRenumber_Named"));
}

// Every list and comment question is answered with nothing, so no dialog of these prompts opens
// during the check.
struct NoListPrompts final : test::ScriptedPrompt, EditCSVPrompts {
    std::optional<QString> askOpenList(int) override { return std::nullopt; }
    std::optional<FileChoice> askSaveList(int) override { return std::nullopt; }
    std::optional<QString> askComment(const QString &) override { return std::nullopt; }
};

// At most 100000 rounds of events. The loop stops as soon as the form is filled or hidden, and the
// caller's ASSERT on isFilled catches the other outcomes.
void waitFilled(TFormEditCSV &dialog) {
    for (int i = 0; i < 100000 && !dialog.isFilled() && dialog.isVisible(); ++i)
        QCoreApplication::processEvents();
}

TEST_P(WindowsIn, ListEditor) {
    // Pictures of a few megabytes, and a list that finds one of them changed in size.
    const QStringList files = {writeSized(QStringLiteral("写真/IMG_20240812_153045.jpg"), 3456789),
                               writeSized(QStringLiteral("写真/京都旅行_001.jpg"), 1234567),
                               writeSized(QStringLiteral("写真/kyoto_trip (1).jpg"), 98765)};
    // The list has IMG_20240812_153045.jpg at its real size and "kyoto_trip (1).jpg" at 98766, one
    // byte more than the 98765 written. The comparison therefore finds one file changed, which
    // compareResultText(1) is expected to report.
    const QString csv = test::writeFile(path(QStringLiteral("写真/list.csv")),
                                        "IMG_20240812_153045.jpg,3456789,00000000,\r\n"
                                        "kyoto_trip (1).jpg,98766,00000000,\r\n");
    struct Case {
        int mode;
        QString list;
        const char *name;
    };
    // A CRC list as the program writes it, with what it was made for; its columns are as
    // wide as their dashes.
    const QByteArray rule = QByteArray(23, '-') + "  ----------  -----------  --------  \r\n";
    const QString crc = test::writeFile(
        path(QStringLiteral("写真/list.crc")),
        "Generated for: kyoto trip 2024\r\n\r\n"
        "Filename                 Filesize      W x H      CRC-32   Description\r\n" +
            rule + "IMG_20240812_153045.jpg     3456789   320 x  240  00000000  \r\n" + rule);
    const Case cases[] = {{TFormEditCSV::ModeImportCSV, csv, "FormEditCSV_ImportCSV"},
                          {TFormEditCSV::ModeImportCRC, crc, "FormEditCSV_ImportCRC"},
                          {TFormEditCSV::ModeExportCSV, QString(), "FormEditCSV_ExportCSV"},
                          {TFormEditCSV::ModeExportCRC, QString(), "FormEditCSV_ExportCRC"}};
    for (const Case &c : cases) {
        // The CSV import is given no files; the other three modes are given the three files
        // written above.
        QStringList lent = c.mode == TFormEditCSV::ModeImportCSV ? QStringList() : files;
        NoListPrompts prompts;
        TFormEditCSV form(c.mode, lent, c.list, store, environment, nullptr, &prompts, &prompts);
        // A fixed sizer returns the text for 320 x 240 for every file, so no picture is decoded.
        form.setPictureSizer([](const QString &) { return pictureSizeText(320, 240); });
        form.show();
        waitFilled(form);
        ASSERT_TRUE(form.isFilled()) << c.name;
        EXPECT_GT(form.CSVFileList->topLevelItemCount(), 0) << c.name;
        // The row whose result text is the longest.
        for (int i = 0; i < form.CSVFileList->topLevelItemCount(); ++i) {
            // Rows without an icon are skipped. Among the rest, the last row whose status is 1
            // ends up current, since each later match replaces the earlier one.
            if (form.CSVFileList->topLevelItem(i)->icon(0).isNull())
                continue;
            if (form.rows().at(i).status == 1)
                form.CSVFileList->setCurrentItem(form.CSVFileList->topLevelItem(i));
        }
        if (c.mode == TFormEditCSV::ModeImportCSV) {
            EXPECT_EQ(form.LbCompareResult->text(), compareResultText(1));
        }
        checkWindow(&form, QString::fromLatin1(c.name));
    }
}

TEST_P(WindowsIn, ListEditorPrompts) {
    QStringList lent = {writeSized(QStringLiteral("写真/京都旅行_001.jpg"), 1234567)};
    TFormEditCSV form(TFormEditCSV::ModeExportCSV, lent, QString(), store, environment);
    form.show();
    waitFilled(form);
    ASSERT_TRUE(form.isFilled());
    form.CSVFileList->setCurrentItem(form.CSVFileList->topLevelItem(0));
    // The comment dialog needs a current row, which was set just above.
    checkModal(QStringLiteral("EditCSVComment"), [&] { form.BtnEditDiscription->click(); });
    WindowPrompt prompts(&form);
    checkModal(QStringLiteral("EditCSVLineReport"),
               [&] { prompts.showInformation(lineReport(5, kInvalidCsvData)); });
    test::writeFile(path(QStringLiteral("写真/京都旅行.csv")),
                    "京都旅行_001.jpg,1234567,00000000,\r\n");
    // A list file is written into 写真 first, so the dialog has an entry to show and waitForEntries
    // can succeed.
    form.OpenCSVDialog->setDirectory(path(QStringLiteral("写真")));
    showFileDialog(form.OpenCSVDialog);
    checkWindow(form.OpenCSVDialog, QStringLiteral("OpenCSVDialog"));
    form.OpenCSVDialog->hide();
}

TEST_P(WindowsIn, OverwritePrompt) {
    TFormOverwritePrompt form(environment);
    // The old file is 1600 x 1200 and the new one 320 x 240, so the prompt shows two different
    // sizes. Both previews are then switched on and the window is checked again.
    form.OldFile = writePicture(path(QStringLiteral("分類済み/風景/京都旅行_001.jpg")), 1600, 1200);
    form.NewFile = writePicture(path(QStringLiteral("写真/京都旅行_001.jpg")), 320, 240);
    form.show();
    checkWindow(&form, QStringLiteral("FormOverwritePrompt"));
    form.ChkOldPreview->click();
    form.ChkNewPreview->click();
    checkWindow(&form, QStringLiteral("FormOverwritePrompt_Preview"));
}

TEST_P(WindowsIn, DeletePrompt) {
    TFormDeletePrompt form(environment);
    // Checked once without the preview and once after the preview is switched on.
    form.FileName = writePicture(path(QStringLiteral("写真/京都旅行_001.jpg")), 320, 240);
    form.show();
    checkWindow(&form, QStringLiteral("FormDeletePrompt"));
    form.ChkPreview->click();
    checkWindow(&form, QStringLiteral("FormDeletePrompt_Preview"));
}

TEST_P(WindowsIn, EditClass) {
    // The form gets the switchable file operations, which reach the real file system because this
    // test chooses no others.
    TFormEditClass form(environment.ops);
    form.EditClass->setText(QStringLiteral("風景"));
    form.EditFolder->setText(path(QStringLiteral("分類済み/風景")));
    form.show();
    checkWindow(&form, QStringLiteral("FormEditClass"));
}

TEST_P(WindowsIn, OtherFolder) {
    QDir().mkpath(path(QStringLiteral("分類済み/風景")));
    const QString previous = QDir::currentPath();
    // The current folder is set to 分類済み, which holds the 風景 folder, so the dialog has an entry.
    // The block ends the dialog before the previous current folder is put back.
    QDir::setCurrent(path(QStringLiteral("分類済み")));
    {
        OtherFolderDialog dialog;
        showFileDialog(&dialog);
        checkWindow(&dialog, QStringLiteral("OtherFolderDialog"));
    }
    QDir::setCurrent(previous);
}

// Qt's own file dialogs, each at a folder with entries it lists (folders only where it picks a
// folder).
TEST_P(WindowsIn, FileDialogs) {
    // Called only for its files: it fills 写真, which the picture dialog and the save dialog list.
    tripPictures();
    {
        FolderBrowserDialog dialog;
        dialog.setDirectory(dir.path());
        showFileDialog(&dialog);
        checkWindow(&dialog, QStringLiteral("FolderBrowserDialog"));
    }
    {
        TPictureFileDialog dialog(
            buildPictureFilter(
                {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png")}),
            environment);
        dialog.setDirectory(path(QStringLiteral("写真")));
        showFileDialog(&dialog);
        checkWindow(&dialog, QStringLiteral("PictureFileDialog"));
    }
    // chooseFolder blocks in its own loop, so it is checked through checkModal, with
    // waitForEntries as the step that runs before the check.
    checkModal(
        QStringLiteral("AutoClassFolderDialog"),
        [&] { WindowPrompt(nullptr).chooseFolder(autoClassFolderTitle(), dir.path()); },
        waitForEntries);
    // A catalog saved there before.
    writePicture(path(QStringLiteral("写真/カタログ_2024.bmp")), 64, 48, "BMP");
    checkModal(
        QStringLiteral("OutputSaveDialog"),
        [&] {
            // Filter index 1 picks the JPEG entry, and the start folder is 写真, where the BMP
            // catalogue was just written.
            WindowPrompt(nullptr).chooseSaveFile(
                {TFormGenerateThumbnail::tr("サムネイル画像を保存"),
                 {QStringLiteral("Windows Bitmap (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)")},
                 1,
                 path(QStringLiteral("写真"))});
        },
        waitForEntries);
}

TEST_P(WindowsIn, FontAndColourDialogs) {
    // The font is the Noto CJK family that the set-up installs.
    QFont font(QStringLiteral("Noto Sans CJK JP"), 12);
    QColor colour(Qt::black);
    checkModal(QStringLiteral("FontDialog"),
               [&] { outputDialogs().chooseFont(nullptr, font, colour); });
    checkModal(QStringLiteral("ColourDialog"),
               [&] { outputDialogs().chooseColor(nullptr, colour); });
}

TEST_P(WindowsIn, OutputWindows) {
    // The HTML export window is checked in both of its forms: without and with the folder index.
    for (bool folderIndex : {false, true}) {
        TFormExportHTML form(nullptr, store, folderIndex);
        form.show();
        checkWindow(&form, folderIndex ? QStringLiteral("FormExportHTML_FolderIndex")
                                       : QStringLiteral("FormExportHTML"));
    }
    {
        // The thumbnail window is given the trip pictures, which are written again into 写真.
        TFormGenerateThumbnail form(nullptr, store, environment, tripPictures());
        form.show();
        checkWindow(&form, QStringLiteral("FormGenerateThumbnail"));
    }
    {
        TFormCopyTree form(nullptr, environment.env.fileOps());
        form.show();
        checkWindow(&form, QStringLiteral("FormCopyTree"));
    }
}

TEST_P(WindowsIn, NewsExtractor) {
    // Parts of two posts as News Extractor logs them: subject, sender, file name.
    QByteArray log;
    // Three parts of one post, two parts of a second post, and two parts of a third whose subject
    // and file names are Japanese.
    const char *rows[][3] = {
        {"kyoto autumn leaves (2024) [1/3]", "taro@example.jp", "kyoto_autumn.jpg.001"},
        {"kyoto autumn leaves (2024) [2/3]", "taro@example.jp", "kyoto_autumn.jpg.002"},
        {"kyoto autumn leaves (2024) [3/3]", "taro@example.jp", "kyoto_autumn.jpg.003"},
        {"night view [1/2]", "hanako <hanako@example.ne.jp>", "night_view_0123.jpg.001"},
        {"night view [2/2]", "hanako <hanako@example.ne.jp>", "night_view_0123.jpg.002"},
        {"京都の紅葉・嵐山 [1/2]", "jiro@example.jp", "嵐山_紅葉.jpg.001"},
        {"京都の紅葉・嵐山 [2/2]", "jiro@example.jp", "嵐山_紅葉.jpg.002"}};
    // The log in the code page News Extractor writes.
    const TextCodec cp932(TextCodec::Cp932);
    // Each field is encoded to CP932 and followed by a tab. The third field ends its line with CR
    // LF; `field == row[2]` compares pointers, which identify the row's third field.
    for (const auto &row : rows) {
        for (const char *field : row) {
            const std::optional<QByteArray> bytes = cp932.encode(QString::fromUtf8(field));
            // Every text here must be encodable in CP932; an ASSERT stops the test before a
            // partial log is written.
            ASSERT_TRUE(bytes.has_value()) << field;
            log += *bytes + (field == row[2] ? QByteArray("\r\n") : QByteArray("\t"));
        }
    }
    // Only the first post's parts are there: it is joined, the other stays listed.
    for (int i = 0; i < 3; ++i)
        test::writeFile(path(QString::fromLatin1(rows[i][2])), "part");
    // The three parts of the first post were written just before, so the log finds them present.
    // The log itself lies in the temporary folder.
    const QString logPath = test::writeFile(path(QStringLiteral("extract.lst")), log);
    NoAnswers asker;
    // The real file system is passed directly, not the switchable operations.
    TFormToolNewsExtractor form(nullptr, store, logPath, &asker, &asker, FileOps::system());
    form.show();
    // Subjects, senders and file names are as long as the posts': those columns are the
    // user's to widen, and their widths are kept from one start to the next.
    checkWindow(&form, QStringLiteral("FormToolNewsExtractor"),
                {QStringLiteral("ExtractLog/Subject"),
                 QStringLiteral("ExtractLog/") + TFormToolNewsExtractor::tr("投稿者"),
                 QStringLiteral("ExtractLog/") + TFormToolNewsExtractor::tr("ファイル名")});
    // The log must produce rows; an empty list would leave the cut-text check with nothing to
    // measure.
    EXPECT_GT(form.ExtractLog->topLevelItemCount(), 0);
    // Set to the temporary folder, which holds the log and the parts, so the open dialog has
    // entries to show.
    form.OpenDialog1->setDirectory(dir.path());
    showFileDialog(form.OpenDialog1);
    checkWindow(form.OpenDialog1, QStringLiteral("NewsExtractorOpenDialog"));
    form.OpenDialog1->hide();

    // Lines as a join reports them, in the windows' language.
    TFormReport report(
        nullptr,
        g_language == UiLanguage::English
            ? QStringList{QStringLiteral("kyoto_autumn.jpg: 3 files joined"),
                          QStringLiteral("night_view_0123.jpg: part 2 not found")}
            : QStringList{
                  QStringLiteral("kyoto_autumn.jpg: 3 個のファイルを連結しました"),
                  QStringLiteral("night_view_0123.jpg: 2 番目の分割ファイルが見つかりません")});
    // The report's lines are in the run's language, so the English run meets no Japanese text that
    // it would report.
    report.show();
    checkWindow(&report, QStringLiteral("FormReport"));
}

} // namespace
