#pragma once

#include <QList>

#include <utility>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace velmora {

class TFormMain;

// When a command can be used. Every rule but Always also waits for the running batch to end.
enum class EnableRule {
    Always,                // even while a batch runs (exit, the views, help)
    Idle,                  // whenever no batch runs
    NeedsItems,            // files are listed
    NeedsSelection,        // files are selected
    NeedsSelectionAndClass // files are selected and a class is chosen
};

// What the enable rules look at.
struct CommandState {
    bool idle = false; // no batch runs
    bool items = false;
    bool selection = false;
    bool classChosen = false;
};

// The main window's commands: every action with its caption, hint ("short|long"), shortcut,
// toolbar image, handler and enable rule, the menus that show them and the toolbar's buttons.
// The table connects each action to its handler.
class CommandTable final {
public:
    explicit CommandTable(TFormMain *window);
    CommandTable(const CommandTable &) = delete;
    CommandTable &operator=(const CommandTable &) = delete;

    QAction *AcSelectFile, *AcSelectFolder, *AcDelete, *AcSelectAll, *AcRename, *AcDeleteFile,
        *AcCRC, *AcImportCSV, *AcImportCRC, *AcExportCSV, *AcExportCRC, *AcExit, *AcSortName,
        *AcSortSize, *AcSortDate, *AcSortFolder, *AcToolBar, *AcToolBarCustomize, *AcToolFileName,
        *AcToolAutoClass, *AcRenumber, *AcGenerateThumbnail, *AcExportHTML, *AcCopyTree,
        *AcIndexHTML, *AcNewsExtractor, *AcDeleteAfterPerform, *AcCOMOption, *AcOption, *AcContents,
        *AcKeyword, *AcHomePage, *AcReadme, *AcAbout, *AcPreviewFit, *AcUndo, *AcPreviewZoom,
        *AcZoomLock;
    QToolBar *ToolBar1 = nullptr;
    QMenu *MnImport = nullptr;
    QMenu *MnExport = nullptr;
    QMenu *PmFileList = nullptr;
    QMenu *PmMove = nullptr; // filled with the classes each time PmFileList opens
    QMenu *PmToolBar = nullptr;
    QList<QAction *> toolBarItems;       // all 21 toolbar items, separators included
    QList<QToolButton *> toolBarButtons; // the 17 buttons, in order
    QList<QAction *> buttonItems;        // toolbar items of the buttons, separators left out

    static bool allows(EnableRule rule, const CommandState &state);
    // A caption as a button or a tool tip shows it: without its access key's mark, and
    // without the brackets of a key added after the text ("ファイル(&F)" -> "ファイル").
    static QString shownCaption(const QString &caption);
    // Enables each command (and the import and export menus) by its rule.
    void applyEnableRules(const CommandState &state);
    // Sets the mark of the sort command of this type (SortKey).
    void showSortType(int type);

private:
    void createActions(TFormMain *window);
    void createMenus(QMainWindow *window);
    void createToolBar(QMainWindow *window);

    QActionGroup *m_sortGroup = nullptr;
    QList<std::pair<QAction *, EnableRule>> m_rules; // every action, in the table's order
};

} // namespace velmora
