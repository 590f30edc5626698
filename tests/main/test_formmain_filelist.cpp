#include "core/settingstable.h"
#include "core/settingstore.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/filename.h"
#include "platform/haldexbinding.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/forwardingserver.h"
#include "tests/support/modalanswer.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <memory>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

struct MainWindowFixture : test::MainWindowFixtureOf<> {
    QString picture(const QString &name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.path() + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }
    void selectRow(int row) {
        ui().FileList()->setCurrentIndex(model()->index(row, 0)); // selects and focuses
    }
};

} // namespace

TEST_F(MainWindowFixture, NothingSelectedDisablesSelectionCommandsButNotAdding) {
    form->fileList().AddFiles(
        {picture(QStringLiteral("a.png"), 4, 4), picture(QStringLiteral("b.png"), 4, 4)});
    ui().FileList()->selectionModel()->clearSelection();
    EXPECT_FALSE(ui().button("BtnMove")->isEnabled());
    EXPECT_FALSE(ui().action("AcDelete")->isEnabled());
    EXPECT_FALSE(ui().action("AcToolFileName")->isEnabled());
    EXPECT_TRUE(ui().action("AcSelectAll")->isEnabled());
    EXPECT_TRUE(ui().action("AcSelectFile")->isEnabled());
    EXPECT_TRUE(ui().action("AcSelectFolder")->isEnabled());
    selectRow(0);
    EXPECT_TRUE(ui().action("AcDelete")->isEnabled());
    EXPECT_FALSE(ui().button("BtnMove")->isEnabled()); // no class selected
}

TEST_F(MainWindowFixture, CollectSelectedFilesGivesDisplayOrderAndDeselects) {
    const QString a = picture(QStringLiteral("a.png"), 4, 4),
                  b = picture(QStringLiteral("b.png"), 4, 4),
                  c = picture(QStringLiteral("c.png"), 4, 4);
    form->fileList().AddFiles({c, a, b});
    ui().action("AcSelectAll")->trigger();
    QStringList files;
    EXPECT_EQ(form->fileList().CollectSelectedFiles(files), 3);
    EXPECT_EQ(files, (QStringList{a, b, c}));
    EXPECT_FALSE(ui().FileList()->selectionModel()->hasSelection());
}

TEST_F(MainWindowFixture, RemovingRowsKeepsTheFilesOnDisk) {
    const QString a = picture(QStringLiteral("a.png"), 4, 4),
                  b = picture(QStringLiteral("b.png"), 4, 4);
    form->fileList().AddFiles({a, b});
    selectRow(0);
    ui().action("AcDelete")->trigger();
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(ui().statusPanel(0)->text(), QStringLiteral("1file(s)"));
}

TEST_F(MainWindowFixture, ColumnClickSortsAndTheActiveSortIsKept) {
    form->fileList().AddFiles(
        {picture(QStringLiteral("big.png"), 300, 300), picture(QStringLiteral("a.png"), 2, 2)});
    emit ui().FileList()->header()->sectionClicked(1);
    EXPECT_TRUE(ui().action("AcSortSize")->isChecked());
    EXPECT_EQ(model()->entryAt(0)->fileName(), QStringLiteral("a.png"));
    EXPECT_EQ(form->settings().SortType, 1);
}

TEST_F(MainWindowFixture, HoldingTheArrowKeyLoadsOnceAfterTheLastKey) {
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << picture(QStringLiteral("p%1.png").arg(i), 30 + i, 20);
    form->fileList().AddFiles(paths);
    form->show();
    selectRow(0);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(ui().FileList(), Qt::Key_Down);
        environment->clock.advance(300); // each key comes before the preview's 400 ms are over
    }
    EXPECT_EQ(form->previewLoadsStarted(), 0);
    environment->clock.advance(99);
    EXPECT_EQ(form->previewLoadsStarted(), 0);
    environment->clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui().statusPanel(1)->text().startsWith(QLatin1String("H:")); }, 5000));
    EXPECT_EQ(form->previewLoadsStarted(), 1);
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:20 W:35")); // height first
    EXPECT_EQ(ui().child<QLabel>("Image1")->pixmap().size(), QSize(35, 20));
}

TEST_F(MainWindowFixture, StaleResultsAreDroppedAndBadFilesReported) {
    const QString a = picture(QStringLiteral("a.png"), 10, 10);
    const QString bad = test::writeFile(dir.path() + QStringLiteral("/b.png"), "not a picture");
    form->fileList().AddFiles({a, bad});
    selectRow(1);
    // A result for a.png arriving while b.png is focused is not shown, even a failed one.
    form->ShowImage(a, true, QImage(10, 10, QImage::Format_RGB32), 10, 10);
    form->ShowImage(a, false, QImage(), 0, 0);
    EXPECT_TRUE(ui().child<QLabel>("Image1")->pixmap().isNull());
    EXPECT_TRUE(ui().statusPanel(1)->text().isEmpty());
    letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui().statusPanel(1)->text().isEmpty(); }, 5000));
    EXPECT_EQ(ui().statusPanel(1)->text(), QString::fromUtf8("ロードできません."));
}

TEST_F(MainWindowFixture, CommandLinePathsAreAddedInOneBatch) {
    picture(QStringLiteral("x.png"), 4, 4);
    form->setCommandLine(
        {dir.path(), dir.path() + QStringLiteral("/missing.jpg"), QStringLiteral("/CSV")});
    form->FormShow();
    EXPECT_EQ(model()->rowCount(), 3);
    TFileInfo *missing = model()->find(QStringLiteral("/CSV"));
    ASSERT_NE(missing, nullptr); // a switch counts only as the first argument
    EXPECT_EQ(missing->Size, -1);
}

// A ".." after a symbolic link goes up from the link's target, as the system resolves it: a
// path from the command line or a drop lists the file (or scans the folder) the system
// reaches, so that a delete or a move that follows acts on that one.
TEST_F(MainWindowFixture, PathsWithDotDotAfterALinkListWhatTheSystemReaches) {
    test::RawTempDir raw; // removes the names QTemporaryDir cannot reach
    ASSERT_TRUE(raw.isValid());
    char *real = ::realpath(QFile::encodeName(raw.path()).constData(), nullptr);
    ASSERT_NE(real, nullptr);
    const QByteArray root(real);
    ::free(real);
    // sl/lnk -> target/sub, a pic.jpg in both sl/ and target/; the same with folders named in
    // CP932 bytes (表 -> ソ/in).
    for (const char *folder :
         {"/sl", "/target", "/target/sub", "/\x95\x5c", "/\x83\x5c", "/\x83\x5c/in"})
        ASSERT_EQ(::mkdir((root + folder).constData(), 0755), 0) << folder;
    for (const char *file : {"/sl/pic.jpg", "/target/pic.jpg", "/\x83\x5c/a\x80.jpg"})
        test::writeRawFile(decodeFileName(root), QByteArray(file + 1), "x");
    ASSERT_EQ(::symlink("../target/sub", (root + "/sl/lnk").constData()), 0);
    ASSERT_EQ(::symlink("../\x83\x5c/in", (root + "/\x95\x5c/lnk").constData()), 0);
    struct Case {
        const char *given; // below the folder
        const char *listed;
    };
    const Case cases[] = {
        {"/sl/pic.jpg", "/sl/pic.jpg"},
        {"/sl/lnk/../pic.jpg", "/target/pic.jpg"},
        {"/sl/lnk/..", "/target/pic.jpg"}, // the folder scanned is target/, not sl/
        {"/\x95\x5c/lnk/../a\x80.jpg", "/\x83\x5c/a\x80.jpg"},
    };
    for (const bool dropped : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(dropped ? "dropped " : "command line ") + c.given);
            while (model()->rowCount() > 0)
                model()->destroyEntry(model()->entryAt(0));
            const QString given = decodeFileName(root + c.given);
            if (dropped) {
                form->fileList().dropFiles({given});
            } else {
                form->setCommandLine({given});
                form->FormShow();
            }
            ASSERT_EQ(model()->rowCount(), 1);
            EXPECT_EQ(encodeFileName(model()->entryAt(0)->FullPath).toStdString(),
                      (root + c.listed).toStdString());
            EXPECT_EQ(model()->entryAt(0)->Size, 1);
        }
    }
}

TEST_F(MainWindowFixture, SwitchesWithAMissingFileOpenNothingAddNothingAndStayOpen) {
    form->show();
    for (const char *option : {"/csv", "/CSV", "/nesupport", "/NESupport"}) {
        auto opened = std::make_shared<bool>(false);
        test::answerNextModal(
            [opened](QWidget *modal) {
                *opened = true;
                modal->close();
            },
            test::Modal::IfAny);
        form->setCommandLine(
            {QString::fromLatin1(option), dir.path() + QStringLiteral("/none.csv")});
        form->FormShow();
        QCoreApplication::processEvents(); // a posted exit would run here
        EXPECT_FALSE(*opened) << option;
        EXPECT_EQ(model()->rowCount(), 0) << option;
        EXPECT_TRUE(form->isVisible()) << option;
    }
}

// Stands between the program and the real component: holds every LoadImage until opened and
// counts the loads that entered and left it.
class GatedServer final : public test::ForwardingServer {
public:
    using ForwardingServer::ForwardingServer;
    haldex::HRESULT LoadImage(char *path, std::int32_t *height, std::int32_t *width,
                              std::int32_t fit, std::uint8_t **image) override {
        {
            std::unique_lock lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        const haldex::HRESULT hr = m_inner->LoadImage(path, height, width, fit, image);
        std::lock_guard lock(m_mutex);
        ++m_left;
        return hr;
    }

    bool waitEntered(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_entered >= count; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    int left() {
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    int m_left = 0;
    bool m_open = false;
};

// The window goes while its preview loads are still inside the component: it waits for every
// one of them (so the component may be released right after it) and none of their results
// reaches it afterwards.
TEST_F(MainWindowFixture, ClosingWhileLoadsRunWaitsForEveryLoad) {
    GatedServer gated(server.get());
    form.reset();
    environment = std::make_unique<test::TestEnvironment>(&gated);
    form = std::make_unique<TFormMain>(*environment);
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << picture(QStringLiteral("big%1.png").arg(i), 200, 150);
    form->fileList().AddFiles(paths);
    for (int i = 0; i < 4; ++i) {
        selectRow(i);
        letPreviewRest();
    }
    EXPECT_EQ(form->previewLoadsStarted(), 4);
    ASSERT_TRUE(gated.waitEntered(4)); // all four are held inside the component
    EXPECT_EQ(gated.left(), 0);
    // Opened from another thread once the main thread is (very likely) inside the window's
    // destructor; should the main thread be slower, the test only checks less, never fails.
    std::thread opener([&gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gated.open();
    });
    QPointer<TFormMain> watched(form.get());
    form.reset();
    const int leftWhenGone = gated.left();
    opener.join();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(leftWhenGone, 4); // the destructor waited for every load
    EXPECT_EQ(gated.entered(), 4);
    QCoreApplication::sendPostedEvents(); // results posted to the window are gone with it
    QCoreApplication::processEvents();
}

// Closing the window while a folder scan runs stops the scan after the folder at hand: the
// files found so far are listed (each with its row, in order), the rest is left, and the
// window closes once the batch has ended.
TEST_F(MainWindowFixture, ClosingDuringAFolderScanStopsItAndCloses) {
    form->settings().Flags |= FlagSearchSubFolder;
    for (int f = 0; f < 30; ++f)
        for (int i = 0; i < 3; ++i)
            test::writeFile(dir.path() + QStringLiteral("/scan/f%1/sub/%2.jpg").arg(f).arg(i), "x");
    form->show();
    // Runs at the first chance the scan gives the window to handle events.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    form->fileList().AddFiles({dir.path() + QStringLiteral("/scan")});
    EXPECT_GT(model()->rowCount(), 0);
    EXPECT_LT(model()->rowCount(), 90);
    EXPECT_EQ(model()->pathList().count(), model()->rowCount());
    for (int r = 0; r < model()->rowCount(); ++r)
        EXPECT_EQ(model()->find(model()->entryAt(r)->FullPath), model()->entryAt(r));
    EXPECT_EQ(ui().statusPanel(0)->text(), QString::number(model()->rowCount()));
    QTRY_VERIFY(!form->isVisible());
}

namespace {

struct StoredSortCase {
    int stored;
    int used; // the sort the menu, the toolbar and the list agree on
};

void PrintTo(const StoredSortCase &c, std::ostream *os) {
    *os << "stored " << c.stored;
}

using StoredSortType = test::MainWindowFixtureOf<::testing::TestWithParam<StoredSortCase>>;

} // namespace

// Whatever "SortType" holds, exactly one sort is marked in the menu and on the toolbar, and the
// list is sorted by that one; a value outside the four stands for the name sort.
TEST_P(StoredSortType, MenuToolBarAndListAgree) {
    form.reset(); // writes its settings as it goes
    {
        Registry store;
        ASSERT_TRUE(
            saveSetting(store, settings::SortType, static_cast<SortKey>(GetParam().stored)).ok());
    }
    form = std::make_unique<TFormMain>(*environment); // reads the store
    // Each sort puts the three in another order, and the order they are added in is none
    // of them: name a b c, size b c a, date a c b, folder c b a.
    struct File {
        const char *path;
        int side;
        int day;
    };
    const File files[] = {{"x/c.png", 40, 2}, {"z/a.png", 300, 1}, {"y/b.png", 2, 3}};
    QStringList paths;
    for (const File &f : files) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(f.path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QImage image(f.side, f.side, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path, "PNG"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 5, f.day), QTime(12, 0)),
                                     QFileDevice::FileModificationTime));
        paths << path;
    }
    form->fileList().AddFiles(paths);

    const char *const actions[] = {"AcSortName", "AcSortSize", "AcSortDate", "AcSortFolder"};
    const char *const buttons[] = {"BtnSortFileName", "BtnSortSize", "BtnSortDate",
                                   "BtnSortFolder"};
    const char *const orders[] = {"abc", "bca", "acb", "cba"};
    const int used = GetParam().used;
    for (int type = 0; type < 4; ++type) {
        EXPECT_EQ(ui().action(actions[type])->isChecked(), type == used) << actions[type];
        EXPECT_EQ(ui().child<QToolButton>(buttons[type])->isChecked(), type == used)
            << buttons[type];
    }
    QString order;
    for (int row = 0; row < model()->rowCount(); ++row)
        order += model()->entryAt(row)->fileName().at(0);
    EXPECT_EQ(order, QLatin1String(orders[used]));
    EXPECT_EQ(form->settings().SortType, used);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSortType,
                         ::testing::Values(StoredSortCase{0, 0}, StoredSortCase{1, 1},
                                           StoredSortCase{2, 2}, StoredSortCase{3, 3},
                                           StoredSortCase{4, 0}, StoredSortCase{7, 0},
                                           StoredSortCase{-1, 0}, StoredSortCase{INT_MAX, 0},
                                           StoredSortCase{INT_MIN, 0}));

namespace {

// A platform's file icon as some desktops give it: a valid icon that draws the file's icon
// when the platform reaches the file, and nothing at all when it cannot (a name that is not
// UTF-8).
class PlatformFileIconEngine final : public QIconEngine {
public:
    explicit PlatformFileIconEngine(bool reached) : m_reached(reached) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
        if (m_reached)
            painter->fillRect(rect, Qt::darkRed);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal) override {
        if (!m_reached)
            return {};
        QPixmap drawn(size);
        drawn.fill(Qt::darkRed);
        return drawn;
    }
    QIconEngine *clone() const override { return new PlatformFileIconEngine(m_reached); }

private:
    bool m_reached;
};

// No icon theme: the icons come from the file icon provider, as on a desktop without a theme.
class NoIconTheme {
public:
    NoIconTheme() : m_name(QIcon::themeName()), m_paths(QIcon::themeSearchPaths()) {
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
    }
    ~NoIconTheme() {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QString m_name;
    QStringList m_paths;
};

class ExtensionIcons : public test::MainWindowFixtureOf<::testing::TestWithParam<bool>> {};

} // namespace

// A file whose name the platform cannot reach (CP932 bytes) gets no icon, but the files of
// its type after it, in the same batch and in later ones, get theirs.
TEST_P(ExtensionIcons, AFileWithoutAnIconLeavesTheOthersOfItsTypeTheirs) {
    NoIconTheme noTheme;
    if (GetParam()) {
        FileListModel::setFallbackIconProvider([](const QString &path) {
            return QIcon(new PlatformFileIconEngine(QFileInfo::exists(path)));
        });
    } // else the window's own provider
    test::RawTempDir raw;
    ASSERT_TRUE(raw.isValid());
    const QString cover = test::writeRawFile(raw.path(), "\x95\x5c\x8e\x86.jpg"); // 表紙.jpg
    const QString b = test::writeRawFile(raw.path(), "b.jpg");
    const QString c = test::writeRawFile(raw.path(), "c.jpg");
    form->fileList().AddFiles({cover, b});
    form->fileList().AddFiles({c});
    for (const QString &path : {b, c}) {
        SCOPED_TRACE(path.toStdString());
        TFileInfo *entry = model()->find(path);
        ASSERT_NE(entry, nullptr);
        const QIcon icon =
            model()->index(model()->rowOf(entry), 0).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, ExtensionIcons, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &paramInfo) {
                             return paramInfo.param ? "PlatformFileIcon" : "WindowsOwn";
                         });

// ---- keys of the list ----

namespace {

struct KeysFixture : MainWindowFixture {
    test::ScriptedAskers askers;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        form->moves().setMoveAskers(&askers, &askers);
    }
    // Shortcuts work only in a window on screen and active, the list holding the focus.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ui().FileList()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui().FileList()->hasFocus(); }, 5000));
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (ui().FileList()->selectionModel()->isRowSelected(row, QModelIndex()))
                rows << row;
        return rows;
    }
    QLineEdit *renameEditor(int row) const {
        return qobject_cast<QLineEdit *>(ui().FileList()->indexWidget(model()->index(row, 0)));
    }
};

} // namespace

// A folder listed with nothing selected: its first row is selected and previewed at once, and
// Home and Down select the row they reach even where it was current already.
TEST_F(KeysFixture, HomeAndDownSelectAndPreviewTheRowTheyReach) {
    form->fileList().AddFiles({picture(QStringLiteral("a.png"), 31, 20),
                               picture(QStringLiteral("b.png"), 32, 20),
                               picture(QStringLiteral("c.png"), 33, 20)});
    EXPECT_EQ(selectedRows(), QList<int>{0});
    letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui().statusPanel(1)->text() == QStringLiteral("H:20 W:31"); }, 5000))
        << ui().statusPanel(1)->text().toStdString();

    showActive();
    // The first row current but no longer selected (as a Ctrl+click leaves it).
    ui().FileList()->selectionModel()->clearSelection();
    ASSERT_EQ(ui().FileList()->currentIndex().row(), 0);
    QTest::keyClick(ui().FileList(), Qt::Key_Home);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_TRUE(ui().action("AcDeleteFile")->isEnabled()); // the commands follow

    QTest::keyClick(ui().FileList(), Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui().statusPanel(1)->text() == QStringLiteral("H:20 W:32"); }, 5000))
        << ui().statusPanel(1)->text().toStdString();

    QTest::keyClick(ui().FileList(), Qt::Key_End);
    QTest::keyClick(ui().FileList(), Qt::Key_Down); // already on the last row
    EXPECT_EQ(selectedRows(), QList<int>{2});
}

struct DeleteKeyCase {
    const char *what;
    Qt::KeyboardModifiers modifiers;
    bool inEditor; // pressed while the name is edited
    QStringList asked;
    int rowsLeft;
    const char *editorText; // after the key, when in the editor
};

class DeleteKey : public KeysFixture, public ::testing::WithParamInterface<DeleteKeyCase> {};

// Delete in the list asks as ファイルを削除 does (answered no here: the file stays); with Shift
// the rows leave the list and the files stay; in the rename editor it deletes a character.
TEST_P(DeleteKey, ReachesTheCommandOfItsPlace) {
    const DeleteKeyCase &c = GetParam();
    const QString a = picture(QStringLiteral("a.png"), 4, 4);
    const QString b = picture(QStringLiteral("b.png"), 4, 4);
    form->fileList().AddFiles({a, b});
    ASSERT_NO_FATAL_FAILURE(showActive());
    selectRow(0);
    if (!c.asked.isEmpty())
        askers.answers.emplace_back(false, INT_MIN);
    QWidget *target = ui().FileList();
    if (c.inEditor) {
        ui().action("AcRename")->trigger();
        QLineEdit *editor = renameEditor(0);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
        editor->setCursorPosition(0);
        target = editor;
    }
    QTest::keyClick(target, Qt::Key_Delete, c.modifiers);
    EXPECT_EQ(askers.asked, c.asked);
    EXPECT_EQ(model()->rowCount(), c.rowsLeft);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    if (c.inEditor) {
        QLineEdit *editor = renameEditor(0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.editorText));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeleteKey,
    ::testing::Values(
        DeleteKeyCase{"Delete", Qt::NoModifier, false, {QStringLiteral("a.png")}, 2, ""},
        DeleteKeyCase{"Shift+Delete", Qt::ShiftModifier, false, {}, 1, ""},
        DeleteKeyCase{"Delete in the editor", Qt::NoModifier, true, {}, 2, ".png"}),
    [](const ::testing::TestParamInfo<DeleteKeyCase> &paramInfo) {
        return std::to_string(paramInfo.index);
    });

struct StemSelectionCase {
    const char *name;
    const char *selected;
};

class RenameSelection : public KeysFixture,
                        public ::testing::WithParamInterface<StemSelectionCase> {};

// F2 starts with the stem selected, so that typing keeps the extension.
TEST_P(RenameSelection, F2SelectsTheStem) {
    const StemSelectionCase &c = GetParam();
    test::writeFile(dir.path() + QLatin1Char('/') + QString::fromUtf8(c.name), "x");
    form->fileList().AddFiles({dir.path() + QLatin1Char('/') + QString::fromUtf8(c.name)});
    ASSERT_NO_FATAL_FAILURE(showActive());
    selectRow(0);
    QTest::keyClick(ui().FileList(), Qt::Key_F2);
    QLineEdit *editor = renameEditor(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(editor->selectedText(), QString::fromUtf8(c.selected));
    EXPECT_EQ(editor->selectionStart(), 0);
    QTest::keyClick(editor, Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Table, RenameSelection,
                         ::testing::Values(StemSelectionCase{"photo.jpg", "photo"},
                                           StemSelectionCase{"archive.tar.gz", "archive.tar"},
                                           StemSelectionCase{"README", "README"},
                                           StemSelectionCase{".hidden", ".hidden"},
                                           StemSelectionCase{"表紙.png", "表紙"}),
                         [](const ::testing::TestParamInfo<StemSelectionCase> &paramInfo) {
                             return std::to_string(paramInfo.index);
                         });
