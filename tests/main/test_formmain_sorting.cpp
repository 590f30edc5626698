// Sorting a folder of pictures with the main window: where the list goes on after a move or a
// delete, the sorting switches of the option dialog, and the order of the classes.
#include "core/settingstable.h"
#include "core/settingstore.h"
#include "main/classpanel.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "main/targetlist.h"
#include "platform/registry.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/modalanswer.h"
#include "tests/support/namedchild.h"
#include "tests/support/scriptedaskers.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using namespace velmora;

namespace {

template <class Base = ::testing::Test> struct SortingFixtureOf : test::MainWindowFixtureOf<Base> {
    using Fixture = test::MainWindowFixtureOf<Base>;
    test::ScriptedAskers askers;

    void SetUp() override {
        Fixture::SetUp();
        this->form->moves().setMoveAskers(&askers, &askers);
    }
    // A new window on the same store, as after a restart.
    void restart() {
        this->form.reset();
        this->form = std::make_unique<TFormMain>(*this->environment);
        this->form->moves().setMoveAskers(&askers, &askers);
    }
    void storeSwitch(const Setting<bool> &setting, bool on) {
        Registry store;
        ASSERT_TRUE(saveSetting(store, setting, on).ok());
    }
    QString path(const QString &relative) const {
        return this->dir.path() + QLatin1Char('/') + relative;
    }
    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // A picture whose width tells it apart in the preview's size text.
    QString picture(const QString &relative, int width) {
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_TRUE(image.save(path(relative), "PNG"));
        return path(relative);
    }
    QStringList files(const QString &relative) const {
        return QDir(path(relative)).entryList(QDir::Files, QDir::Name);
    }
    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < this->model()->rowCount(); ++row)
            names << this->model()->entryAt(row)->fileName();
        return names;
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int row = 0; row < this->model()->rowCount(); ++row)
            if (this->ui().FileList()->selectionModel()->isRowSelected(row, QModelIndex()))
                rows << row;
        return rows;
    }
    QString currentName() const {
        const QModelIndex current = this->ui().FileList()->currentIndex();
        return current.isValid() ? this->model()->entryAt(current.row())->fileName() : QString();
    }
    QStringList classNames() const {
        QStringList names;
        for (int i = 0; i < this->ui().TargetDirList()->topLevelItemCount(); ++i)
            names << this->ui().TargetDirList()->topLevelItem(i)->text(0);
        return names;
    }
    TClassPanel *classPanel() const {
        return this->ui().template child<TClassPanel>("PanelTargetList");
    }
    void addClass(const QString &name) { this->form->moves().addTargetRow(name, folder(name)); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(this->ui().FileList(), Qt::Key(key), modifiers);
    }
};

using SortingFixture = SortingFixtureOf<>;

} // namespace

// With both switches on, one key per picture sorts the list from the top: Space moves the
// chosen file, Right chooses the next class, a digit moves to that class.
TEST_F(SortingFixture, OneKeyPerPictureSortsTheListFromTheTop) {
    storeSwitch(settings::SelectNextAfterMove, true);
    storeSwitch(settings::NumberKeyMove, true);
    restart();
    addClass(QStringLiteral("cats"));
    addClass(QStringLiteral("dogs"));
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png"), 11), picture(QStringLiteral("in/b.png"), 12),
         picture(QStringLiteral("in/c.png"), 13), picture(QStringLiteral("in/d.png"), 14),
         picture(QStringLiteral("in/e.png"), 15)});
    ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(0));
    ui().FileList()->setCurrentIndex(model()->index(0, 0)); // selects and focuses a.png

    press(Qt::Key_Space);
    EXPECT_EQ(currentName(), QStringLiteral("b.png"));
    EXPECT_EQ(selectedRows(), QList<int>{0});
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    press(Qt::Key_2);
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(files(QStringLiteral("dogs")),
              (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}));
    press(Qt::Key_1);
    EXPECT_EQ(files(QStringLiteral("cats")),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("d.png")}));
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("e.png")});
    EXPECT_EQ(currentName(), QStringLiteral("e.png"));
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_TRUE(askers.asked.isEmpty());

    // The file chosen after the move is the one previewed.
    this->letPreviewRest();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui().statusPanel(1)->text().startsWith(QLatin1String("H:")); }, 5000));
    EXPECT_EQ(ui().statusPanel(1)->text(), QStringLiteral("H:3 W:15"));

    // A digit without its class does nothing, and is not the list's search by first letter.
    press(Qt::Key_9);
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("e.png")});
    EXPECT_EQ(ui().TargetDirList()->currentItem()->text(0), QStringLiteral("cats"));
}

// The files sorted one key at a time come back one key at a time: Ctrl+Z takes back the last
// move, then the one before, each file under its old name, listed and selected.
TEST_F(SortingFixture, CtrlZTwiceBringsTheLastTwoSortedFilesBack) {
    storeSwitch(settings::SelectNextAfterMove, true);
    storeSwitch(settings::NumberKeyMove, true);
    restart();
    addClass(QStringLiteral("cats"));
    addClass(QStringLiteral("dogs"));
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/a.png"), 11), picture(QStringLiteral("in/b.png"), 12),
         picture(QStringLiteral("in/c.png"), 13), picture(QStringLiteral("in/d.png"), 14),
         picture(QStringLiteral("in/e.png"), 15)});
    ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(0));
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    press(Qt::Key_Space);
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    press(Qt::Key_2);
    press(Qt::Key_1);
    ASSERT_EQ(listedNames(), QStringList{QStringLiteral("e.png")});
    // Ctrl+Z is a window shortcut: it works only in a window on screen and active.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(files(QStringLiteral("in")),
              (QStringList{QStringLiteral("d.png"), QStringLiteral("e.png")}));
    EXPECT_EQ(files(QStringLiteral("cats")), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("d.png"), QStringLiteral("e.png")}));
    EXPECT_EQ(selectedRows(), QList<int>{0});

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(
        files(QStringLiteral("in")),
        (QStringList{QStringLiteral("c.png"), QStringLiteral("d.png"), QStringLiteral("e.png")}));
    EXPECT_EQ(files(QStringLiteral("dogs")), QStringList{QStringLiteral("b.png")});
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("c.png"), QStringLiteral("d.png"),
                                          QStringLiteral("e.png")}));
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(currentName(), QStringLiteral("c.png"));
    EXPECT_TRUE(askers.asked.isEmpty());
}

TEST_F(SortingFixture, DigitsAreTheListsOwnWhileNumberKeysAreOff) {
    addClass(QStringLiteral("cats"));
    form->fileList().AddFiles(
        {picture(QStringLiteral("in/1.png"), 11), picture(QStringLiteral("in/2.png"), 12)});
    ui().FileList()->setCurrentIndex(model()->index(0, 0));
    press(Qt::Key_1);
    EXPECT_TRUE(files(QStringLiteral("cats")).isEmpty());
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png")}));
    EXPECT_EQ(classPanel()->shownClassName(0), QStringLiteral("cats"));
}

// The class list shows the digit of each class while the number keys are on; the names stay.
TEST_F(SortingFixture, OptionDialogNumbersTheClasses) {
    QList<TargetClass> classes;
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        classes.append({QString::fromLatin1(name), folder(QString::fromLatin1(name))});
    {
        Registry store;
        ASSERT_TRUE(saveTargetList(store, classes).ok());
    }
    restart();
    const auto setNumberKeys = [this](bool on) {
        test::answerNextModal([on](QWidget *dialog) {
            test::namedChild<QCheckBox>(dialog, "ChkNumberKeyMove")->setChecked(on);
            test::namedChild<QPushButton>(dialog, "BtnOK")->click();
        });
        ui().action("AcOption")->trigger();
    };
    setNumberKeys(true);
    EXPECT_TRUE(form->settings().NumberKeyMove);
    EXPECT_EQ(classPanel()->shownClassName(0), QStringLiteral("1: a"));
    EXPECT_EQ(classPanel()->shownClassName(8), QStringLiteral("9: i"));
    EXPECT_EQ(classPanel()->shownClassName(9), QStringLiteral("j")); // no key for it
    EXPECT_EQ(classNames().first(), QStringLiteral("a"));
    {
        Registry store;
        ASSERT_TRUE(store.keyExists(kProductKey));
        EXPECT_EQ(*store.read<int>(kProductKey, QStringLiteral("NumberKeyMove")), 1);
    }
    restart(); // read back at start-up
    EXPECT_EQ(classPanel()->shownClassName(1), QStringLiteral("2: b"));
    setNumberKeys(false);
    EXPECT_EQ(classPanel()->shownClassName(1), QStringLiteral("b"));
}

// After a move or a delete the row that followed the last handled one is the current row (the
// row above when none followed), and nothing is selected while "SelectNextAfterMove" is off.
struct FocusCase {
    const char *name;
    bool remove; // "ファイルを削除" instead of a move
    QList<int> selected;
    const char *current;
};

void PrintTo(const FocusCase &c, std::ostream *os) {
    *os << c.name;
}

class FocusAfterBatch : public SortingFixtureOf<::testing::TestWithParam<FocusCase>> {};

TEST_P(FocusAfterBatch, TheListGoesOnBelow) {
    const FocusCase &c = GetParam();
    addClass(QStringLiteral("done"));
    ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(0));
    QStringList sources;
    for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name), 10);
    form->fileList().AddFiles(sources);
    ui().FileList()->setCurrentIndex(model()->index(c.selected.first(), 0));
    for (int row : c.selected)
        ui().FileList()->selectionModel()->select(
            model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (c.remove) {
        askers.answers = {{true, INT_MIN}, {true, INT_MIN}};
        ui().action("AcDeleteFile")->trigger();
    } else {
        press(Qt::Key_Space);
    }
    EXPECT_EQ(model()->rowCount(), 4 - c.selected.size());
    EXPECT_EQ(currentName(), QString::fromLatin1(c.current));
    EXPECT_TRUE(selectedRows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusAfterBatch,
                         ::testing::Values(FocusCase{"move_middle", false, {1}, "c.png"},
                                           FocusCase{"move_last", false, {3}, "c.png"},
                                           FocusCase{"move_scattered", false, {0, 2}, "d.png"},
                                           FocusCase{"move_first", false, {0}, "b.png"},
                                           FocusCase{"delete_middle", true, {1}, "c.png"},
                                           FocusCase{"delete_last", true, {3}, "c.png"},
                                           FocusCase{"delete_two_middle", true, {1, 2}, "d.png"}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// A Cancel stops the batch at the file it was asked about: that file is the current row, and
// the files not yet handled stay selected.
TEST_F(SortingFixture, CancelLeavesTheAskedFileCurrent) {
    const QString target = folder(QStringLiteral("class"));
    QStringList sources;
    for (const char *name : {"1.png", "2.png", "3.png", "4.png"})
        sources << picture(QStringLiteral("in/") + QString::fromLatin1(name), 10);
    picture(QStringLiteral("class/2.png"), 10);
    form->fileList().AddFiles(sources);
    ui().action("AcSelectAll")->trigger();
    askers.answers = {{false, -1}};
    form->moves().MoveSelectedTo(target);
    EXPECT_EQ(askers.asked, QStringList{QStringLiteral("2.png")});
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("2.png"), QStringLiteral("3.png"),
                                          QStringLiteral("4.png")}));
    EXPECT_EQ(currentName(), QStringLiteral("2.png"));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2}));
}

// The classes come back in the order the user left them; a store that holds no order (an
// older one) lists them by name, as it always did.
TEST_F(SortingFixture, ClassOrderIsKeptAcrossARestart) {
    for (const char *name : {"zeta", "Alpha", "mid"}) {
        Registry store;
        ASSERT_TRUE(store.createKey(classKeyPath(QString::fromLatin1(name))));
        store.write(classKeyPath(QString::fromLatin1(name)), QString(),
                    folder(QString::fromLatin1(name)));
    }
    restart();
    ASSERT_EQ(classNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("mid"),
                                         QStringLiteral("zeta")}));

    QTreeWidget *list = ui().TargetDirList();
    list->setCurrentItem(list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier); // at the top already
    EXPECT_EQ(classNames(), (QStringList{QStringLiteral("zeta"), QStringLiteral("Alpha"),
                                         QStringLiteral("mid")}));
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("zeta"));
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier); // at the bottom already
    const QStringList left{QStringLiteral("zeta"), QStringLiteral("mid"), QStringLiteral("Alpha")};
    EXPECT_EQ(classNames(), left);

    // The stored keys keep their folders; each holds its place.
    {
        Registry store;
        ASSERT_TRUE(store.keyExists(classKeyPath(QStringLiteral("mid"))));
        EXPECT_EQ(*store.read<QString>(classKeyPath(QStringLiteral("mid")), QString()),
                  folder(QStringLiteral("mid")));
        EXPECT_EQ(*store.read<int>(classKeyPath(QStringLiteral("mid")), QStringLiteral("Order")),
                  1);
    }
    restart();
    EXPECT_EQ(classNames(), left);
    EXPECT_EQ(ui().TargetDirList()->topLevelItem(2)->text(1), folder(QStringLiteral("Alpha")));
}
