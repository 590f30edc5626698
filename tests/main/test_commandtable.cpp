/*
 * Checks which commands the window enables, in three layers. First, the pure rule function
 * CommandTable::allows is checked against hand-written states. Next, every action, menu and the
 * move button of a live window is compared with that same function across five window states.
 * Last, the kCommandRules table is checked for completeness against the window's actions. A final
 * table checks CommandTable::shownCaption, which strips access-key marks from captions. The window
 * cases set items, target class and selection first, then call UpdateControls with the idle flag,
 * so the controls reflect that state before they are read.
 */
#include "main/commandtable.h"
#include "main/filelistcontroller.h"
#include "main/formmain.h"
#include "main/movecontroller.h"
#include "tests/main/mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// ---- the rules themselves ----

struct RuleCase {
    EnableRule rule;
    // Filled by brace order in the table below, the same order that the window test uses to build
    // its CommandState, so each row reads idle, items, selection, class chosen.
    CommandState state;
    bool allowed;
};

class EnableRules : public ::testing::TestWithParam<RuleCase> {};

// Each row pairs one rule with one state. For example, NeedsSelection under {idle, items, no
// selection, class chosen} must be false, so a chosen class never stands in for a selection.
TEST_P(EnableRules, AllowByTheState) {
    const RuleCase &c = GetParam();
    EXPECT_EQ(CommandTable::allows(c.rule, c.state), c.allowed);
}

// state: idle, items, selection, class chosen
INSTANTIATE_TEST_SUITE_P(
    Table, EnableRules,
    ::testing::Values(
        RuleCase{EnableRule::Always, {false, false, false, false}, true},
        RuleCase{EnableRule::Idle, {true, false, false, false}, true},
        RuleCase{EnableRule::Idle, {false, true, true, true}, false},
        RuleCase{EnableRule::NeedsItems, {true, true, false, false}, true},
        RuleCase{EnableRule::NeedsItems, {true, false, false, false}, false},
        RuleCase{EnableRule::NeedsItems, {false, true, false, false}, false},
        RuleCase{EnableRule::NeedsSelection, {true, true, true, false}, true},
        RuleCase{EnableRule::NeedsSelection, {true, true, false, true}, false},
        RuleCase{EnableRule::NeedsSelection, {false, true, true, false}, false},
        RuleCase{EnableRule::NeedsSelectionAndClass, {true, true, true, true}, true},
        RuleCase{EnableRule::NeedsSelectionAndClass, {true, true, true, false}, false},
        RuleCase{EnableRule::NeedsSelectionAndClass, {true, true, false, true}, false},
        RuleCase{EnableRule::NeedsSelectionAndClass, {false, true, true, true}, false}));

// ---- every command of the window by its rule ----

struct CommandRule {
    const char *name; // the action's objectName, or a menu's or the move button's
    EnableRule rule;
};

// What each command of the main window needs, as users have always seen it.
const CommandRule kCommandRules[] = {
    {"AcSelectFile", EnableRule::Idle},
    {"AcSelectFolder", EnableRule::Idle},
    {"AcDelete", EnableRule::NeedsSelection},
    {"AcSelectAll", EnableRule::NeedsItems},
    {"AcRename", EnableRule::NeedsSelection},
    {"AcDeleteFile", EnableRule::NeedsSelection},
    {"AcCRC", EnableRule::NeedsSelection},
    {"AcImportCSV", EnableRule::Idle},
    {"AcImportCRC", EnableRule::Idle},
    {"AcExportCSV", EnableRule::NeedsSelection},
    {"AcExportCRC", EnableRule::NeedsSelection},
    {"AcExit", EnableRule::Always},
    {"AcSortName", EnableRule::Always},
    {"AcSortSize", EnableRule::Always},
    {"AcSortDate", EnableRule::Always},
    {"AcSortFolder", EnableRule::Always},
    {"AcToolBar", EnableRule::Always},
    {"AcToolBarCustomize", EnableRule::Always},
    {"AcToolFileName", EnableRule::NeedsSelection},
    {"AcToolAutoClass", EnableRule::NeedsSelection},
    {"AcRenumber", EnableRule::NeedsSelection},
    {"AcGenerateThumbnail", EnableRule::NeedsSelection},
    {"AcExportHTML", EnableRule::NeedsSelection},
    {"AcCopyTree", EnableRule::Idle},
    {"AcIndexHTML", EnableRule::Idle},
    {"AcNewsExtractor", EnableRule::Idle},
    {"AcDeleteAfterPerform", EnableRule::Idle},
    {"AcCOMOption", EnableRule::Idle},
    {"AcOption", EnableRule::Idle},
    {"AcContents", EnableRule::Always},
    {"AcKeyword", EnableRule::Always},
    {"AcHomePage", EnableRule::Always},
    {"AcReadme", EnableRule::Always},
    {"AcAbout", EnableRule::Always},
    {"AcPreviewFit", EnableRule::Always},
    {"AcUndo", EnableRule::Idle},
    {"AcPreviewZoom", EnableRule::Always},
    {"AcZoomLock", EnableRule::Always},
    {"MnImport", EnableRule::Idle},
    {"MnExport", EnableRule::NeedsSelection},
    {"BtnMove", EnableRule::NeedsSelectionAndClass},
};

// A state of the window: what is listed, selected and chosen, and whether a batch runs.
struct WindowState {
    // Passed to SCOPED_TRACE so a failing expectation names the state it was checked in.
    const char *what;
    bool items;
    bool selection;
    bool classChosen;
    // False stands for a running batch; it is handed straight to UpdateControls rather than
    // starting real work.
    bool idle;
};

class CommandsFollowTheirRules
    : public test::MainWindowFixtureOf<::testing::TestWithParam<WindowState>> {
protected:
    // Tries an action first, then a menu, and only then a button through MainWindowControls. Any
    // name that matches neither an action nor a menu is therefore looked up as a button.
    bool enabled(const char *name) const {
        const QString objectName = QString::fromLatin1(name);
        if (const auto *action = form->findChild<QAction *>(objectName))
            return action->isEnabled();
        if (const auto *menu = form->findChild<QMenu *>(objectName))
            return menu->isEnabled();
        return ui().button(name)->isEnabled();
    }
};

TEST_P(CommandsFollowTheirRules, InEveryState) {
    const WindowState &s = GetParam();
    SCOPED_TRACE(s.what);
    // The file only needs to exist so that AddFiles can list it.
    const QString file = dir.filePath(QStringLiteral("a.jpg"));
    QFile(file).open(QIODevice::WriteOnly);
    if (s.items)
        form->fileList().AddFiles({file});
    // The target row is added in every state, so the states differ only in whether it is chosen,
    // not in whether it exists.
    form->moves().addTargetRow(QStringLiteral("class"), dir.path());
    if (s.classChosen)
        ui().TargetDirList()->setCurrentItem(ui().TargetDirList()->topLevelItem(0));
    else
        ui().TargetDirList()->clearSelection();
    if (s.selection)
        form->fileList().selectAll();
    else // a filled list starts with its first row selected
        ui().FileList()->clearSelection();
    // Guards the setup itself: if the listing came out other than the state says, the checks below
    // would compare the window against the wrong state.
    ASSERT_EQ(model()->rowCount() > 0, s.items);
    form->UpdateControls(s.idle);
    // The expected values come from the rule function under the same flags, so kCommandRules is
    // the only place a command's rule is written.
    const CommandState state{s.idle, s.items, s.selection, s.classChosen};
    for (const CommandRule &c : kCommandRules) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabled(c.name), CommandTable::allows(c.rule, state));
    }
}

// The listed and selected states each lack one of the two conditions BtnMove needs. Listed has a
// class chosen but nothing selected, and selected has a selection but no class. So the button must
// stay disabled in both and enable only in "selected, class".
INSTANTIATE_TEST_SUITE_P(States, CommandsFollowTheirRules,
                         ::testing::Values(WindowState{"empty", false, false, false, true},
                                           WindowState{"listed", true, false, true, true},
                                           WindowState{"selected", true, true, false, true},
                                           WindowState{"selected, class", true, true, true, true},
                                           WindowState{"in a batch", true, true, true, false}));

// Every command the table lists is one of the window's, and the table leaves none out.
TEST(CommandTable, EveryActionHasItsRule) {
    test::ScopedConfigHome home;
    // Built without the fixture and without passing a component, since only the window's actions
    // are enumerated.
    test::TestEnvironment environment;
    TFormMain form(environment);
    const test::MainWindowControls ui(&form);
    int actions = 0;
    // Menus and BtnMove are left out of both counts; only objectNames starting with "Ac" take
    // part.
    for (const QAction *action : form.actions())
        if (action->objectName().startsWith(QStringLiteral("Ac")))
            ++actions;
    int listed = 0;
    for (const CommandRule &c : kCommandRules)
        if (QByteArray(c.name).startsWith("Ac")) {
            // Catches a table entry that names no action of the window.
            EXPECT_NE(ui.action(c.name), nullptr) << c.name;
            ++listed;
        }
    // Together with the lookups above, equal counts mean no Ac action of the window lacks a rule,
    // provided the table names each action once.
    EXPECT_EQ(actions, listed);
}

// ---- captions as buttons and tool tips show them ----

struct CaptionCase {
    const char *caption;
    const char *shown;
};

class ShownCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ShownCaptions, LoseTheirAccessKeysMark) {
    const CaptionCase &c = GetParam();
    EXPECT_EQ(CommandTable::shownCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown));
}

// A trailing "(&D)" goes with its parentheses. A lone & before a letter is dropped. "&&" becomes a
// literal &, even inside parentheses. A final & with nothing after it is kept. Parentheses without
// & and the empty string pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Table, ShownCaptions,
                         ::testing::Values(CaptionCase{"ファイルを削除(&D)", "ファイルを削除"},
                                           CaptionCase{"&Delete File", "Delete File"},
                                           CaptionCase{"Add F&older…", "Add Folder…"},
                                           CaptionCase{"ファイル", "ファイル"},
                                           CaptionCase{"Drag && Drop", "Drag & Drop"},
                                           CaptionCase{"(&&)", "(&)"}, CaptionCase{"a(b)", "a(b)"},
                                           CaptionCase{"end&", "end&"}, CaptionCase{"", ""}));

} // namespace
