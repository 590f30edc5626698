/*
 * Drives the rename tool's dialogs from the outside with GoogleTest and Qt Test: the options form,
 * the options dialog and its stored values, the series-list regrouping form, the renumbering form
 * and the automatic-classification tool. Each test builds a form from plain data, looks up its
 * widgets by object name with namedChild, changes them as a user would, and then checks what the
 * form gives back, the files left in a temporary folder, or the values read back from a fresh
 * Registry. Modal dialogs are answered by a callback registered with answerNextModal before the
 * call that opens them. Prompts, messages, file operations and tick counts are injected through
 * fakes so that failures and temporary names can be predicted.
 */
#include "core/toolcontext.h"
#include "fakes.h"
#include "platform/filename.h"
#include "platform/registry.h"
#include "tests/support/modalanswer.h"
#include "tests/support/namedchild.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"
#include "tools/names/formoption.h"
#include "tools/names/formrenumber.h"
#include "tools/names/formserieslist.h"
#include "tools/names/nameactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Collects the texts of a list widget's rows in display order, so a whole list can be compared in
// one assertion.
QStringList items(QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Collects the texts of one column across the top-level rows of a tree, in display order; child
// rows are not included.
QStringList column(QTreeWidget *tree, int col) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.append(tree->topLevelItem(i)->text(col));
    return out;
}

// Checks that the options form shows each field of Options in its widget and that options()
// rebuilds an equal Options. CompareSize shows as the second same-name radio button, and code page
// 65001 as the second code-page button.
TEST(FormOption, FilledFromTheOptionsAndGivesThemBack) {
    Options options;
    options.Flags = FlagDeleteWithExtension | FlagSearchSubFolder | FlagOverwriteWithValidImage;
    options.SameNameAction = SameNamePolicy::CompareSize;
    options.codePage = 65001;
    options.AsNumericChar = QStringLiteral("_-");
    options.DeleteCharCount = 7;
    TFormOption form(options);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("動作の設定"));
    auto *pages = test::namedChild<QTabWidget>(&form, "PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QString::fromUtf8("動作"));
    EXPECT_EQ(pages->tabText(1), QString::fromUtf8("一括処理"));
    EXPECT_EQ(pages->tabText(2), QString::fromUtf8("自動分類"));
    EXPECT_EQ(pages->tabText(3), QString::fromUtf8("移動と表示"));
    EXPECT_TRUE(test::namedChild<QRadioButton>(&form, "RgSameNameAction_1")->isChecked());
    EXPECT_EQ(test::namedChild<QRadioButton>(&form, "RgSameNameAction_2")->text(),
              QString::fromUtf8("サイズと内容を比較し、同じなら上書き、違うなら確認 （低速）"));
    EXPECT_TRUE(test::namedChild<QRadioButton>(&form, "RgCodePage_1")->isChecked());
    EXPECT_EQ(test::namedChild<QGroupBox>(&form, "RgCodePage")->title(),
              QString::fromUtf8("テキストファイルの文字コード"));
    EXPECT_TRUE(test::namedChild<QCheckBox>(&form, "ChkDeleteWithExtension")->isChecked());
    EXPECT_FALSE(test::namedChild<QCheckBox>(&form, "ChkRemoveParentheses")->isChecked());
    EXPECT_EQ(test::namedChild<QCheckBox>(&form, "ChkRemoveHyphen")->text(),
              QString::fromUtf8("ハイフンつき数字を除去"));
    EXPECT_EQ(items(test::namedChild<QListWidget>(&form, "DeleteExtension")),
              Options::defaultDeleteExtension());
    EXPECT_EQ(items(test::namedChild<QListWidget>(&form, "ConvertExtension")),
              Options::defaultConvertExtension());
    EXPECT_EQ(test::namedChild<QLineEdit>(&form, "EditAsNumericChar")->text(),
              QStringLiteral("_-"));
    EXPECT_EQ(test::namedChild<QSpinBox>(&form, "EditDeleteCharCount")->value(), 7);
    // A form built from options and left untouched must give back exactly the same options.
    EXPECT_EQ(form.options(), options);

    // Turning ForceLowerCase on and SearchSubFolder off changes only those two bits:
    // DeleteWithExtension and OverwriteWithValidImage stay set. The fourth same-name button maps
    // to Overwrite, and the first code-page button to 932.
    test::namedChild<QCheckBox>(&form, "ChkForceLowerCase")->setChecked(true);
    test::namedChild<QCheckBox>(&form, "ChkSearchSubFolder")->setChecked(false);
    test::namedChild<QRadioButton>(&form, "RgSameNameAction_3")->setChecked(true);
    test::namedChild<QRadioButton>(&form, "RgCodePage_0")->setChecked(true);
    const Options edited = form.options();
    EXPECT_EQ(edited.Flags,
              FlagDeleteWithExtension | FlagForceLowerCase | FlagOverwriteWithValidImage);
    EXPECT_EQ(edited.SameNameAction, SameNamePolicy::Overwrite);
    EXPECT_EQ(edited.codePage, 932);

    // Out-of-range input: an enum value with no radio button falls back to Ask, and a flag mask
    // with extra bits is cut down to the bits the form has check boxes for.
    Options outOfRange;
    outOfRange.SameNameAction = static_cast<SameNamePolicy>(9);
    outOfRange.Flags = 0xFF;
    TFormOption repaired(outOfRange);
    EXPECT_EQ(repaired.options().SameNameAction, SameNamePolicy::Ask);
    EXPECT_EQ(repaired.options().Flags, FlagAllOptions); // all seven bits are rebuilt
}

// The sorting switches: one check box each on the last page, off by default, each given back
// on its own.
TEST(FormOption, SortingSwitches) {
    // One row of the table: the check box's object name, its expected label, and the bool member
    // of Options that it controls.
    struct Switch {
        const char *check;
        const char *text;
        // A pointer to a bool member, so a single loop can read and set each switch through .* on
        // any Options value.
        bool Options::*field;
    };
    const Switch switches[] = {
        {"ChkSelectNextAfterMove", "移動後に次のファイルを選択", &Options::SelectNextAfterMove},
        {"ChkNumberKeyMove", "数字キー (1～9) でその番号の分類へ移動", &Options::NumberKeyMove},
        {"ChkPreviewFit", "ウィンドウに合わせて表示", &Options::PreviewFit},
        {"ChkDeleteToTrash", "ごみ箱に移動する", &Options::DeleteToTrash},
    };
    // A form built from default Options, used to check that each switch starts unchecked both on
    // the page and in options().
    TFormOption plain{Options{}};
    auto *page = test::namedChild<QWidget>(&plain, "TabSheet4");
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.check);
        auto *check = test::namedChild<QCheckBox>(page, s.check);
        EXPECT_EQ(check->text(), QString::fromUtf8(s.text));
        EXPECT_FALSE(check->isChecked());
        EXPECT_FALSE(plain.options().*s.field);

        // An Options with only this switch on must check only its box. Unchecking it must give
        // back default Options, which proves that no other field depends on this switch.
        Options on;
        on.*s.field = true;
        TFormOption form(on);
        EXPECT_TRUE(test::namedChild<QCheckBox>(&form, s.check)->isChecked());
        EXPECT_EQ(form.options(), on);
        test::namedChild<QCheckBox>(&form, s.check)->setChecked(false);
        EXPECT_EQ(form.options(), Options{});
    }
}

// How many rows the preview reads ahead: a spin box 0-8 with its label on the sorting page,
// 2 by default; each value comes back as it was set.
TEST(FormOption, PrefetchAheadSpinBox) {
    // The limits 0 and 8 and the default 2 are checked directly. Then the values 0, 1 and 8 make a
    // round trip through a new form.
    TFormOption plain{Options{}};
    auto *page = test::namedChild<QWidget>(&plain, "TabSheet4");
    auto *spin = test::namedChild<QSpinBox>(page, "EditPrefetchAhead");
    auto *label = test::namedChild<QLabel>(page, "LbPrefetchAhead");
    EXPECT_EQ(label->text(), QString::fromUtf8("進む方向に先読みする画像の数"));
    EXPECT_EQ(label->buddy(), spin);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 8);
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(plain.options().PrefetchAhead, 2);
    for (const int ahead : {0, 1, 8}) {
        SCOPED_TRACE(ahead);
        Options set;
        set.PrefetchAhead = ahead;
        TFormOption form(set);
        EXPECT_EQ(test::namedChild<QSpinBox>(&form, "EditPrefetchAhead")->value(), ahead);
        EXPECT_EQ(form.options(), set);
    }
}

// OK stores the spin box's number as "PrefetchAhead".
TEST(OptionDialog, OkStoresPrefetchAhead) {
    // A temporary config home gives the Registry a store file of its own, so the test never
    // touches real settings.
    ScopedConfigHome home;
    Registry registry(home.storeFile());
    test::TestEnvironment env;
    Options fields;
    // Registers the answer for the next modal dialog: it sets the spin box to 0 and presses OK
    // while executeOptionDialog is blocked in the dialog's loop.
    test::answerNextModal([](QWidget *dialog) {
        test::namedChild<QSpinBox>(dialog, "EditPrefetchAhead")->setValue(0);
        test::namedChild<QPushButton>(dialog, "BtnOK")->click();
    });
    EXPECT_TRUE(executeOptionDialog(ToolContext{nullptr, registry, {}, noProgress(), nullptr, env},
                                    fields));
    EXPECT_EQ(fields.PrefetchAhead, 0);
    // A second Registry reads the store file again, which shows that the value was written to the
    // file and is not only held in the first object.
    Registry reread(home.storeFile());
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("PrefetchAhead")), 0);
}

// Adding and removing entries in both extension lists. The delete list starts with five default
// entries, so the added ".jpg" becomes row 5 and the count becomes 6.
TEST(FormOption, ListEditing) {
    TFormOption form{Options{}};
    auto *edit = test::namedChild<QLineEdit>(&form, "EditExtension");
    auto *add = test::namedChild<QPushButton>(&form, "BtnAddExtension");
    auto *list = test::namedChild<QListWidget>(&form, "DeleteExtension");
    auto *remove = test::namedChild<QPushButton>(&form, "BtnDeleteExtension");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // The text " jpg " is trimmed and given a leading dot, and the edit box is rewritten with the
    // normalized ".jpg".
    edit->setText(QStringLiteral(" jpg "));
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(edit->text(), QStringLiteral(".jpg"));
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(list->item(5)->text(), QStringLiteral(".jpg"));
    // ".JPG" matches the existing ".jpg" with case ignored, and a blank entry is ignored, so the
    // count stays 6.
    edit->setText(QStringLiteral(".JPG"));
    add->click();
    edit->setText(QStringLiteral("   "));
    add->click();
    EXPECT_EQ(list->count(), 6);
    // Selecting a row copies its text into the edit box and enables removal. After removal nothing
    // is selected, so the button turns off again.
    list->setCurrentRow(1);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral(".doc"));
    remove->click();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(items(list).contains(QStringLiteral(".doc")));

    auto *from = test::namedChild<QLineEdit>(&form, "EditTargetExt");
    auto *to = test::namedChild<QLineEdit>(&form, "EditNewExt");
    auto *add2 = test::namedChild<QPushButton>(&form, "BtnAddExtension2");
    auto *map = test::namedChild<QListWidget>(&form, "ConvertExtension");
    // The add button for the conversion map needs both the source and the target extension. Both
    // are normalized with a leading dot when the pair is added.
    from->setText(QStringLiteral("jpeg"));
    EXPECT_FALSE(add2->isEnabled());
    to->setText(QStringLiteral("jpg"));
    EXPECT_TRUE(add2->isEnabled());
    add2->click();
    EXPECT_EQ(from->text(), QStringLiteral(".jpeg"));
    EXPECT_EQ(to->text(), QStringLiteral(".jpg"));
    EXPECT_EQ(map->count(), 4); // .jpeg is mapped already
    // Only spaces are trimmed and case is kept: "TIFF" and " tif" become ".TIFF=.tif", appended as
    // row 4 after the four default pairs.
    from->setText(QStringLiteral("TIFF"));
    to->setText(QStringLiteral(" tif"));
    add2->click();
    EXPECT_EQ(map->item(4)->text(), QStringLiteral(".TIFF=.tif"));
    // Row 3 is the default pair .htm=.html. Selecting it splits the pair back into the two edit
    // boxes, and deleting it brings the count back to 4.
    map->setCurrentRow(3);
    EXPECT_EQ(from->text(), QStringLiteral(".htm"));
    EXPECT_EQ(to->text(), QStringLiteral(".html"));
    test::namedChild<QPushButton>(&form, "BtnDeleteExtension2")->click();
    EXPECT_EQ(map->count(), 4);
    EXPECT_FALSE(test::namedChild<QPushButton>(&form, "BtnDeleteExtension2")->isEnabled());
}

// The series form sorts groups by name with case ignored (a, b, C, d) and shows each group's file
// count in column 1. Merges and renames write through to the groups vector that was passed by
// reference.
TEST(SeriesList, SortedMergedAndRenamed) {
    SeriesGroups groups = {
        {QStringLiteral("b"), {{QStringLiteral("b1"), 0}}},
        {QStringLiteral("C"), {{QStringLiteral("c1"), 1}, {QStringLiteral("c2"), 2}}},
        {QStringLiteral("a"), {{QStringLiteral("a1"), 3}}},
        {QStringLiteral("d"), {{QStringLiteral("d1"), 4}}}};
    RecordingMessages messages;
    TFormSeriesList form(groups, nullptr, &messages);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("シリーズの再分類"));
    auto *list = test::namedChild<QTreeWidget>(&form, "SeriesList");
    auto *combine = test::namedChild<QPushButton>(&form, "BtnCombine");
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                            QStringLiteral("C"), QStringLiteral("d")}));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("1"), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_FALSE(combine->isEnabled());

    // Combine stays off while only one row is selected and turns on at two or more.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(combine->isEnabled());
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    EXPECT_TRUE(combine->isEnabled());
    // Merging b (1 file), C (2) and d (1) leaves one group named b with 1+2+1 = 4 files. The
    // vector shrinks from four groups to two.
    combine->click();
    EXPECT_FALSE(combine->isEnabled());
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("b")); // the moves keep the groups' own order
    EXPECT_EQ(groups[0].files.size(), 4);

    // Each of these three names is refused with a message, and the list keeps its names.
    form.SeriesListEdited(list->topLevelItem(1), QStringLiteral("b"));
    form.SeriesListEdited(list->topLevelItem(1), QStringLiteral("B"));
    form.SeriesListEdited(list->topLevelItem(1), QStringLiteral("A"));
    EXPECT_EQ(messages.messages, (QStringList{QString::fromUtf8("bはすでに存在します"),
                                              QString::fromUtf8("Bはすでに存在します"),
                                              QString::fromUtf8("Aはすでに存在します")}));
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // An accepted rename re-sorts the list: "0first" sorts before "a", so the renamed row moves to
    // the top. The group in the vector takes the new name.
    form.SeriesListEdited(list->topLevelItem(1), QStringLiteral("0first"));
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("0first"), QStringLiteral("a")}));
    EXPECT_EQ(groups[0].name, QStringLiteral("0first"));
}

// A series taken from a name that is not UTF-8 is shown readably, found by its own text when
// combined, and left alone when its shown name is committed unchanged.
TEST(SeriesList, SeriesFromACp932NameIsShownReadably) {
    // The series name is made from raw non-UTF-8 bytes through decodeFileName, as a name read from
    // disk would be.
    const QString series = velmora::decodeFileName(QByteArray("\x95\x5c\x8e\x86")); // 表紙
    SeriesGroups groups = {{series, {{QStringLiteral("x1"), 0}}},
                           {QStringLiteral("z"), {{QStringLiteral("z1"), 1}}}};
    RecordingMessages messages;
    TFormSeriesList form(groups, nullptr, &messages);
    auto *list = test::namedChild<QTreeWidget>(&form, "SeriesList");
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("z"), QString::fromUtf8("表紙")}));
    // Committing the decoded text that the row shows must not replace the group's name, which
    // still holds the decoded form of the original bytes.
    form.SeriesListEdited(list->topLevelItem(1), QString::fromUtf8("表紙"));
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(groups[0].name, series);
    // The two rows are found by their shown text. Merging them leaves one row with 2 files and one
    // group.
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(0)->setSelected(true);
    test::namedChild<QPushButton>(&form, "BtnCombine")->click();
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("2")});
    ASSERT_EQ(groups.size(), 1);
}

// Edits the name in the tree's own in-place editor, so the commit goes through the view's delegate
// rather than a direct call to SeriesListEdited.
TEST(SeriesList, InPlaceEditRenamesOrRefuses) {
    SeriesGroups groups = {{QStringLiteral("Sunset"), {{QStringLiteral("Sunset01"), 0}}},
                           {QStringLiteral("Pic"), {{QStringLiteral("Pic01"), 1}}}};
    RecordingMessages messages;
    TFormSeriesList form(groups, nullptr, &messages);
    form.show();
    auto *list = test::namedChild<QTreeWidget>(&form, "SeriesList");
    // Opens the editor on a row, types the text, presses Return and waits until the editor is
    // gone, so the next call finds a fresh editor.
    auto edit = [&](int row, const QString &text) {
        list->editItem(list->topLevelItem(row), 0);
        auto *editor = list->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the edit through a queued call
        // Runs the deferred deletion of the closed editor. Without it the old QLineEdit would
        // still be a child of the viewport, and the next lookup could find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(list->viewport()->findChild<QLineEdit *>(), nullptr);
    };
    // Sorted, the rows are Pic and Sunset, so row 1 is Sunset.
    edit(1, QStringLiteral("sunset")); // the row's own name, in another case
    EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8("sunsetはすでに存在します")});
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("Pic"), QStringLiteral("Sunset")}));
    // Renaming Sunset to Dawn moves it to row 0. The single message from the refused edit is the
    // only one recorded.
    edit(1, QStringLiteral("Dawn"));
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("Dawn"), QStringLiteral("Pic")}));
    EXPECT_EQ(groups[0].name, QStringLiteral("Dawn"));
    EXPECT_EQ(messages.messages.size(), 1);

    // Names that would put the files into the destination root, above it or elsewhere.
    messages.messages.clear();
    // Each name is refused with its own message: "..", "." and a name containing "/" are called
    // unusable, and the empty name has a separate message.
    for (const QString &name :
         {QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("up/x")})
        edit(0, name);
    EXPECT_EQ(messages.messages, (QStringList{QString::fromUtf8("..はシリーズ名に使えません"),
                                              QString::fromUtf8(".はシリーズ名に使えません"),
                                              QString::fromUtf8("シリーズ名が空です"),
                                              QString::fromUtf8("up/xはシリーズ名に使えません")}));
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("Dawn"), QStringLiteral("Pic")}));
    EXPECT_EQ(groups[0].name, QStringLiteral("Dawn"));
}

// Gives each renumbering test a new temporary folder and a test environment. make writes a file
// into that folder and returns the path that writeFile gives back.
class Renumber : public testing::Test {
protected:
    QTemporaryDir dir;
    test::TestEnvironment env;
    QString make(const QString &name, const QByteArray &content) {
        return writeFile(dir.path() + QLatin1Char('/') + name, content);
    }
};

// Both columns are sized once the window is laid out: at its initial size each column is as
// wide as its widest text and both lie inside the list's visible area.
TEST_F(Renumber, ColumnsFitTheirTextsAtTheInitialSize) {
    // Long source names and a long base name make both columns wider than a small default width
    // would fit.
    const QStringList files = {make(QStringLiteral("summer_holiday_beach_0001.jpg"), "a"),
                               make(QStringLiteral("summer_holiday_beach_0002.jpg"), "b"),
                               make(QStringLiteral("b.jpg"), "c")};
    TFormRenumber form(files, env);
    test::namedChild<QLineEdit>(&form, "EditBaseName")
        ->setText(QStringLiteral("trip_to_the_northern_coast_"));
    form.show();
    // Waits until the window is exposed, so that layout and the column sizing that follows it have
    // run before sizes are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *list = test::namedChild<QTreeWidget>(&form, "FileList");
    const QFontMetrics metrics(list->font());
    QHeaderView *header = list->header();
    // The viewport width is the visible area that each column must fit into, scroll position taken
    // into account.
    const int visible = list->viewport()->width();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        int widest = 0;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(list->topLevelItem(row)->text(c)));
        EXPECT_GE(header->sectionSize(c), widest);
        EXPECT_GE(header->sectionViewportPosition(c), 0);
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), visible);
    }
}

// Long texts typed key by key into the base name or the fixed extension widen the new-name
// column and the window with it, but never past the room of its screen: the whole window stays
// inside the screen's available area, as wide as that at most.
TEST_F(Renumber, TypingLongNamesKeepsTheWindowOnTheScreen) {
    // The same check is run for each field that feeds the new names. Each pass builds a new form
    // from new files.
    for (const char *field : {"EditBaseName", "EditExtension"}) {
        SCOPED_TRACE(field);
        const QStringList files = {make(QStringLiteral("a.jpg"), "a"),
                                   make(QStringLiteral("b.jpg"), "b")};
        TFormRenumber form(files, env);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The fixed extension is checked, so text in EditExtension also changes the new names.
        test::namedChild<QCheckBox>(&form, "ChkExtension")->setChecked(true);
        const QRect available = form.screen()->availableGeometry();
        auto *edit = test::namedChild<QLineEdit>(&form, field);
        edit->setFocus();
        // Types 200 characters one key at a time, so the window is resized after each keystroke
        // and not only once.
        QTest::keyClicks(edit, QString(200, QLatin1Char('w')));
        ASSERT_EQ(edit->text().size(), 200);
        EXPECT_LE(form.width(), available.width());
        EXPECT_TRUE(available.contains(form.frameGeometry()))
            << form.frameGeometry().x() << "+" << form.frameGeometry().width() << " in "
            << available.x() << "+" << available.width();
    }
}

// With the default parameters, names are a two-digit counter from 1 followed by each file's own
// extension in its own case. Rows keep the order of the list passed in.
TEST_F(Renumber, NamesFollowTheParametersAndOkRenames) {
    const QStringList files = {make(QStringLiteral("b.jpg"), "b"),
                               make(QStringLiteral("a.gif"), "a"),
                               make(QStringLiteral("c.JPG"), "c")};
    TFormRenumber form(files, env);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("ファイル名のリナンバリング"));
    auto *list = test::namedChild<QTreeWidget>(&form, "FileList");
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("a.gif"),
                                            QStringLiteral("c.JPG")}));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("02.gif"),
                                            QStringLiteral("03.JPG")}));
    test::namedChild<QLineEdit>(&form, "EditBaseName")->setText(QStringLiteral("trip"));
    EXPECT_EQ(column(list, 1),
              (QStringList{QStringLiteral("trip01.jpg"), QStringLiteral("trip02.gif"),
                           QStringLiteral("trip03.JPG")}));
    // With the fixed-extension box checked, the typed text is appended as it stands, with no dot
    // added, in place of each file's extension.
    test::namedChild<QLineEdit>(&form, "EditExtension")->setText(QStringLiteral("jpg"));
    test::namedChild<QCheckBox>(&form, "ChkExtension")->click();
    EXPECT_EQ(column(list, 1),
              (QStringList{QStringLiteral("trip01jpg"), QStringLiteral("trip02jpg"),
                           QStringLiteral("trip03jpg")}));
    test::namedChild<QCheckBox>(&form, "ChkExtension")->click();
    // The start number 100 gives three digits even though the width is 2: the width is a minimum,
    // not a cap.
    test::namedChild<QSpinBox>(&form, "EditStart")->setValue(100);
    EXPECT_EQ(column(list, 1),
              (QStringList{QStringLiteral("trip100.jpg"), QStringLiteral("trip101.gif"),
                           QStringLiteral("trip102.JPG")}));
    // Start is set back to 1, so accept() renames to trip01.jpg, trip02.gif and trip03.JPG.
    test::namedChild<QSpinBox>(&form, "EditStart")->setValue(1);

    // accept() performs the renames. renamed() reports them in list order, so index 1 is a.gif,
    // now trip02.gif.
    form.accept();
    const auto renamed = form.renamed();
    ASSERT_EQ(renamed.size(), 3);
    EXPECT_EQ(renamed[1].newPath, dir.path() + QStringLiteral("/trip02.gif"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("trip01.jpg"), QStringLiteral("trip02.gif"),
                           QStringLiteral("trip03.JPG")}));
    // The content check shows that b.jpg, the first row, became trip01.jpg; a match of the folder
    // listing alone would not prove which file went where.
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/trip01.jpg")), QByteArray("b"));
}

// A name that is not UTF-8 (CP932 from a Windows archive) is listed readably and renumbered
// by its bytes.
TEST_F(Renumber, NameInCp932IsShownReadablyAndRenamed) {
    // Builds the raw byte path of a file whose name is not valid UTF-8, inside the temporary
    // folder.
    const QByteArray raw =
        velmora::encodeFileName(dir.path()) + "/\x95\x5c\x8e\x86.jpg"; // 表紙.jpg
    // The file is created with POSIX open on the raw bytes, so the name on disk is exactly those
    // bytes.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "p", 1), 1);
    ::close(fd);
    // The form is given the decoded QString of the raw path. The rename must map it back to the
    // same bytes to find the file.
    TFormRenumber form({velmora::decodeFileName(raw)}, env);
    auto *list = test::namedChild<QTreeWidget>(&form, "FileList");
    EXPECT_EQ(column(list, 0), QStringList{QString::fromUtf8("表紙.jpg")});
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("01.jpg")});
    form.accept();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("01.jpg")});
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/01.jpg")), QByteArray("p"));
}

// Moving or removing rows leaves the new-name column as it was until a parameter changes. Only
// then are the names worked out again for the new order.
TEST_F(Renumber, OrderButtonsLeaveTheColumnUntilTheNextChange) {
    const QStringList files = {make(QStringLiteral("b.jpg"), "b"),
                               make(QStringLiteral("a.gif"), "a"),
                               make(QStringLiteral("c.png"), "c")};
    TFormRenumber form(files, env);
    auto *list = test::namedChild<QTreeWidget>(&form, "FileList");
    auto *up = test::namedChild<QPushButton>(&form, "BtnUp");
    auto *remove = test::namedChild<QPushButton>(&form, "BtnDelete");
    EXPECT_FALSE(up->isEnabled());
    // Up needs a current row, and it moves that row and keeps it current.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_TRUE(up->isEnabled());
    up->click();
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.jpg"),
                                            QStringLiteral("c.png")}));
    // After the move, a.gif sits at row 0 but the column still shows "01.jpg" from the old order.
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("02.gif"),
                                            QStringLiteral("03.png")}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    // Two moves down carry b.jpg and then c.png above a.gif, which ends last.
    test::namedChild<QPushButton>(&form, "BtnDown")->click();
    test::namedChild<QPushButton>(&form, "BtnDown")->click();
    EXPECT_EQ(column(list, 0), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.png"),
                                            QStringLiteral("a.gif")}));
    list->setCurrentItem(list->topLevelItem(1));
    // Removing c.png drops its row and its shown name. The two rows left keep 01.jpg and 03.png
    // until the base name changes, and then they become x01.jpg and x02.gif.
    remove->click();
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("01.jpg"), QStringLiteral("03.png")}));
    test::namedChild<QLineEdit>(&form, "EditBaseName")->setText(QStringLiteral("x"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("x01.jpg"), QStringLiteral("x02.gif")}));

    // The renaming uses the column as shown; the removed file keeps its name.
    list->setCurrentItem(list->topLevelItem(0));
    up->click(); // first row: nothing moves
    // reject() renames nothing: renamed() is empty and the folder holds the original three names.
    form.reject();
    EXPECT_TRUE(form.renamed().isEmpty());
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.jpg"), QStringLiteral("c.png")}));
}

// With 12 rows the counter needs at least two digits, so the width spin box has minimum 2 and
// clamps 1 up to 2.
TEST_F(Renumber, TwelveRowsNeedTwoDigits) {
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files.append(make(QStringLiteral("f%1.jpg").arg(QChar(u'a' + i)), "x"));
    TFormRenumber form(files, env);
    auto *width = test::namedChild<QSpinBox>(&form, "EditWidth");
    EXPECT_EQ(width->minimum(), 2);
    width->setValue(1);
    EXPECT_EQ(width->value(), 2);
    // Width 3 with start 1 gives row 11 (the twelfth file) the counter 12, padded to "012".
    width->setValue(3);
    EXPECT_EQ(test::namedChild<QTreeWidget>(&form, "FileList")->topLevelItem(11)->text(1),
              QStringLiteral("012.jpg"));
}

// OK with a name that cannot be given renames nothing, says why and keeps the window open;
// a renaming that fails half-way (a name held by a file outside the batch, a rename the file
// system refuses) is undone and reported, naming a file that cannot go back.
struct RenumberFailure {
    // The case name, printed by PrintTo and used as the test-name suffix by the name generator
    // below.
    const char *label;
    QString baseName;
    QStringList failFrom;     // names no file can leave (the file-operation layer refuses)
    bool staysOpen;           // the window is still shown after OK
    QStringList filesAfter;   // the folder afterwards
    QStringList newPaths;     // renamed(), file names of the new paths; empty: none
    QStringList messageParts; // texts the one message holds
    friend void PrintTo(const RenumberFailure &c, std::ostream *os) { *os << c.label; }
};

// The failure cases reuse the Renumber fixture, so each case gets its own temporary folder and
// environment.
class RenumberFailures : public Renumber, public testing::WithParamInterface<RenumberFailure> {};

// Two batch files, pic02 and pic01, are renumbered from 2 with the case's base name. The outsider
// pic03.jpg is not in the batch, and its content must survive every case.
TEST_P(RenumberFailures, AreReportedAndLoseNoName) {
    const RenumberFailure &c = GetParam();
    const QStringList files = {make(QStringLiteral("pic02.jpg"), "two"),
                               make(QStringLiteral("pic01.jpg"), "one")};
    // The file outside the batch already holds the name the second row would get, pic03.jpg.
    make(QStringLiteral("pic03.jpg"), "outsider");
    FailingOps ops;
    ops.failRenameFrom = QSet<QString>(c.failFrom.cbegin(), c.failFrom.cend());
    RecordingMessages messages;
    // File operations go through FailingOps, which refuses renames from the names listed in
    // failFrom.
    env.ops.use(&ops);
    TFormRenumber form(files, env);
    // A fixed tick value makes the temporary name used during renaming predictable; the expected
    // name vm00000ABC1.tmp contains it.
    form.setTickCounter([] { return quint32(0xABC); });
    form.setMessages(messages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    test::namedChild<QLineEdit>(&form, "EditBaseName")->setText(c.baseName);
    test::namedChild<QSpinBox>(&form, "EditStart")->setValue(2);
    // Clicking OK, rather than calling accept(), runs the checks and the reporting that the button
    // triggers.
    test::namedChild<QPushButton>(&form, "BtnOK")->click();

    // Each case yields exactly one message, and it must contain every expected part.
    EXPECT_EQ(form.isVisible(), c.staysOpen);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), c.filesAfter);
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/pic03.jpg")), QByteArray("outsider"));
    QStringList newPaths;
    for (const auto &r : form.renamed())
        newPaths.append(QFileInfo(r.newPath).fileName());
    EXPECT_EQ(newPaths, c.newPaths);
    ASSERT_EQ(messages.messages.size(), 1);
    for (const QString &part : c.messageParts)
        EXPECT_TRUE(messages.messages[0].contains(part)) << messages.messages[0].toStdString();
}

// SeparatorInTheBaseName: the first new name, nosuch/x02.jpg, holds a "/", so the form stops
// before any rename and stays open. NameHeldByAFileOutsideTheBatch: pic01 cannot become pic03, so
// the work is undone and both files end at their own names. WayBackRefused: pic01, parked under
// the temporary name, cannot go back, so it stays there and the message names it.
INSTANTIATE_TEST_SUITE_P(
    Renumber, RenumberFailures,
    testing::Values(
        RenumberFailure{
            "SeparatorInTheBaseName",
            QStringLiteral("nosuch/x"),
            {},
            true,
            {QStringLiteral("pic01.jpg"), QStringLiteral("pic02.jpg"), QStringLiteral("pic03.jpg")},
            {},
            {QString::fromUtf8("新ファイル名「nosuch/x02.jpg」には「/」を使えません。"),
             QString::fromUtf8("どのファイルの名前も変更していません。")}},
        RenumberFailure{
            "NameHeldByAFileOutsideTheBatch",
            QStringLiteral("pic"),
            {},
            false,
            {QStringLiteral("pic01.jpg"), QStringLiteral("pic02.jpg"), QStringLiteral("pic03.jpg")},
            {QStringLiteral("pic02.jpg"), QStringLiteral("pic01.jpg")},
            {QString::fromUtf8("「pic01.jpg」を「pic03.jpg」に変更できませんでした（"),
             QString::fromUtf8("すべてのファイルを元の名前に戻しました。")}},
        RenumberFailure{"WayBackRefused",
                        QStringLiteral("pic"),
                        {QStringLiteral("vm00000ABC1.tmp")},
                        false,
                        {QStringLiteral("pic02.jpg"), QStringLiteral("pic03.jpg"),
                         QStringLiteral("vm00000ABC1.tmp")},
                        {QStringLiteral("pic02.jpg"), QStringLiteral("vm00000ABC1.tmp")},
                        {QString::fromUtf8("「pic01.jpg」を「pic03.jpg」に変更できませんでした（"),
                         QString::fromUtf8("次のファイルは元の名前に戻せませんでした:"),
                         QStringLiteral("/vm00000ABC1.tmp") +
                             QString::fromUtf8(" … 元の名前「pic01.jpg」（")}}),
    [](const testing::TestParamInfo<RenumberFailure> &paramInfo) { return paramInfo.param.label; });

// First run: the prompt answers no folder, so nothing is moved and the results are empty. The one
// folder request must carry the title and the start folder that were passed in.
TEST(AutoClassTool, FolderCancelChangesNothingAndOkMoves) {
    QTemporaryDir dir;
    const QString a = writeFile(dir.path() + QStringLiteral("/in/a01.jpg"), "a");
    FileOps &ops = FileOps::system();
    ScriptedMover mover(ops);
    ScopedConfigHome home;
    Registry store(home.storeFile());
    test::TestEnvironment env;
    test::ScriptedPrompt cancel; // no folder chosen
    const FileResults none =
        executeAutoClassTool(ToolContext{nullptr, store, {a}, noProgress(), &cancel, env},
                             Options{}, QStringLiteral("/start"), false, mover);
    EXPECT_TRUE(none.isEmpty());
    ASSERT_EQ(cancel.folderRequests.size(), 1);
    const QString askedTitle = cancel.folderRequests[0].first;
    const QString askedStart = cancel.folderRequests[0].second;
    EXPECT_EQ(askedTitle, QString::fromUtf8("自動保存先を選んでください."));
    EXPECT_EQ(askedStart, QStringLiteral("/start"));

    // Second run: the prompt returns an existing root, and a01.jpg is moved into a series folder
    // "a" under it, returned as the single result.
    const QString root = dir.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(root));
    ScriptedReviewer reviewer;
    test::ScriptedPrompt chosen;
    chosen.folderAnswers << root;
    const FileResults results =
        executeAutoClassTool(ToolContext{nullptr, store, {a}, noProgress(), &chosen, env},
                             Options{}, QString(), false, mover, &reviewer);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].path, root + QStringLiteral("/a/a01.jpg"));
}

// Cancel returns false, leaves fields at their defaults and creates no key in the store, even
// though a box was checked inside the dialog.
TEST(OptionDialog, CancelStoresNothingAndOkStoresTheValues) {
    ScopedConfigHome home;
    Registry registry(home.storeFile());
    test::TestEnvironment env;
    Options fields;
    test::answerNextModal([](QWidget *dialog) {
        test::namedChild<QCheckBox>(dialog, "ChkRemoveHyphen")->setChecked(true);
        test::namedChild<QPushButton>(dialog, "BtnCancel")->click();
    });
    EXPECT_FALSE(executeOptionDialog(ToolContext{nullptr, registry, {}, noProgress(), nullptr, env},
                                     fields));
    EXPECT_EQ(fields, Options{});
    EXPECT_FALSE(registry.keyExists(kProductKey));

    // The OK run changes several widgets at once and adds the entry "a,b" to the delete list, to
    // show how an entry that contains a comma is stored.
    test::answerNextModal([](QWidget *dialog) {
        test::namedChild<QCheckBox>(dialog, "ChkRemoveHyphen")->setChecked(true);
        test::namedChild<QRadioButton>(dialog, "RgCodePage_1")->setChecked(true);
        test::namedChild<QCheckBox>(dialog, "ChkSelectNextAfterMove")->setChecked(true);
        test::namedChild<QCheckBox>(dialog, "ChkDeleteToTrash")->setChecked(true);
        test::namedChild<QLineEdit>(dialog, "EditExtension")->setText(QStringLiteral("a,b"));
        test::namedChild<QPushButton>(dialog, "BtnAddExtension")->click();
        test::namedChild<QPushButton>(dialog, "BtnOK")->click();
    });
    EXPECT_TRUE(executeOptionDialog(ToolContext{nullptr, registry, {}, noProgress(), nullptr, env},
                                    fields));
    // Only RemoveHyphen was checked, yet RemoveParentheses is also set: it is already on in
    // default Options. Flags is stored as the int 0x22.
    EXPECT_EQ(fields.Flags, FlagRemoveParentheses | FlagRemoveHyphen);
    EXPECT_TRUE(fields.SelectNextAfterMove);
    EXPECT_FALSE(fields.NumberKeyMove);
    Registry reread(home.storeFile());
    ASSERT_TRUE(reread.keyExists(kProductKey));
    // The defaults that were never touched are written too: SameNameAction 4, AsNumericChar
    // "_()~[]", DeleteCharCount 3 and the four default conversion pairs.
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("Flags")), 0x22);
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("SameNameAction")), 4);
    EXPECT_EQ(*reread.read<QString>(kProductKey, QStringLiteral("AsNumericChar")),
              QStringLiteral("_()~[]"));
    // The lists are stored comma-separated. The added ".a,b" holds a comma, so it is written in
    // double quotes to keep it one entry.
    EXPECT_EQ(*reread.read<QString>(kProductKey, QStringLiteral("DeleteExtension")),
              QStringLiteral(".txt,.doc,.htm,.html,.mid,\".a,b\""));
    EXPECT_EQ(*reread.read<QString>(kProductKey, QStringLiteral("ConvertExtension")),
              QStringLiteral(".jpeg=.jpg,.jpe=.jpg,.mpeg=.mpg,.htm=.html"));
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("DeleteCharCount")), 3);
    // The second code-page button stores 65001, and each bool switch is stored as 0 or 1.
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("CodePage")), 65001);
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("SelectNextAfterMove")), 1);
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("NumberKeyMove")), 0);
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("PreviewFit")), 0);
    EXPECT_EQ(*reread.read<int>(kProductKey, QStringLiteral("DeleteToTrash")), 1);
}

} // namespace
