// The file-name tools run from the main window, with their results applied to its list.
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/haldexbinding.h"
#include "tests/main/mainwindowfixture.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// One renumbering scenario; its label becomes the name of the instantiated test.
struct RenumberCase {
    const char *label;
    QStringList files; // created in this order; each holds its own name
    int start;         // EditStart
    int rowMovedDown;  // a row moved down once in the window before OK; -1: none
    QStringList after; // name -> content, as "name=content"
};

void PrintTo(const RenumberCase &c, std::ostream *os) {
    *os << c.label;
}

class RenumberThroughMainWindow
    : public test::MainWindowFixtureOf<::testing::TestWithParam<RenumberCase>> {
protected:
};

TEST_P(RenumberThroughMainWindow, EveryRenamedFileIsListedOnceUnderItsNewName) {
    const RenumberCase &c = GetParam();
    // Each file is written with its own name as its content, so after renaming, "02.jpg=01.jpg"
    // says the file first called 01.jpg now carries the name 02.jpg.
    for (const QString &name : c.files)
        test::writeFile(dir.filePath(name), name.toUtf8());
    form->fileList().AddFiles({dir.path()});
    ASSERT_EQ(model()->rowCount(), c.files.size());
    form->show();
    ui().action("AcSelectAll")->trigger();

    // This flag is set only after OK is clicked. The assert after the trigger fails if the
    // renumber window never came up as a modal.
    auto driven = std::make_shared<bool>(false);
    test::answerNextModal(
        [driven, start = c.start, rowMovedDown = c.rowMovedDown](QWidget *window) {
            window->findChild<QSpinBox *>(QStringLiteral("EditStart"))->setValue(start);
            // Moving row 0 down once swaps the first two files in the window's order. With start
            // 1, 02.jpg then gets 01 and 01.jpg gets 02, as SwapTwoNames expects.
            if (rowMovedDown >= 0) {
                auto *list = window->findChild<QTreeWidget *>(QStringLiteral("FileList"));
                list->setCurrentItem(list->topLevelItem(rowMovedDown));
                window->findChild<QPushButton *>(QStringLiteral("BtnDown"))->click();
            }
            window->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
            *driven = true;
        });
    ui().action("AcRenumber")->trigger();
    ASSERT_TRUE(*driven);

    // The folder is read back in name order, with each name paired with its content. A file that
    // is lost, doubled or given the wrong name shows up as a mismatch with the expected list.
    QStringList onDisk;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
        onDisk << name + QLatin1Char('=') + QString::fromUtf8(test::readFile(dir.filePath(name)));
    EXPECT_EQ(onDisk, c.after);

    QStringList listed;
    // For every row, a lookup on its FullPath must return that same entry, so the model's path
    // index has to follow the new names and not keep the old ones.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QString path = model()->entryAt(row)->FullPath;
        EXPECT_EQ(model()->find(path), model()->entryAt(row));
        listed << path.mid(dir.path().size() + 1) + QLatin1Char('=') +
                      QString::fromUtf8(test::readFile(path));
    }
    // The model's rows need not be in name order, so the list is sorted before it is compared with
    // the expected list.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.after);
    // Together with the comparison above, this shows each renamed file is listed exactly once,
    // with no entry left under an old name.
    EXPECT_EQ(model()->pathList().count(), c.after.size());
}

// With the base name left empty the new names are the bare numbers.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, RenumberThroughMainWindow,
    ::testing::Values(
        RenumberCase{"ShiftUpOntoOwnNames",
                     {u"01.jpg"_s, u"02.jpg"_s, u"03.jpg"_s},
                     2,
                     -1,
                     {u"02.jpg=01.jpg"_s, u"03.jpg=02.jpg"_s, u"04.jpg=03.jpg"_s}},
        RenumberCase{"ShiftDownOntoOwnNames",
                     {u"02.jpg"_s, u"03.jpg"_s, u"04.jpg"_s},
                     1,
                     -1,
                     {u"01.jpg=02.jpg"_s, u"02.jpg=03.jpg"_s, u"03.jpg=04.jpg"_s}},
        RenumberCase{"SwapTwoNames",
                     {u"01.jpg"_s, u"02.jpg"_s, u"03.jpg"_s},
                     1,
                     0,
                     {u"01.jpg=02.jpg"_s, u"02.jpg=01.jpg"_s, u"03.jpg=03.jpg"_s}},
        RenumberCase{
            "NoOverlap", {u"a.jpg"_s, u"b.gif"_s}, 5, -1, {u"05.jpg=a.jpg"_s, u"06.gif=b.gif"_s}}),
    [](const ::testing::TestParamInfo<RenumberCase> &paramInfo) {
        // Googletest takes each label as the test's name, so a label may hold only letters, digits
        // and underscores.
        return std::string(paramInfo.param.label);
    });

} // namespace
