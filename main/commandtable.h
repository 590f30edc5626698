#pragma once

#include <QList>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace velmora {

// The main window's commands: every action with its caption, hint ("short|long"), shortcut and
// toolbar image, the menus that show them and the toolbar's buttons. The window connects each
// action to its handler.
class CommandTable final {
public:
    explicit CommandTable(QMainWindow *window);
    CommandTable(const CommandTable &) = delete;
    CommandTable &operator=(const CommandTable &) = delete;

    QAction *AcSelectFile, *AcSelectFolder, *AcDelete, *AcSelectAll, *AcRename, *AcDeleteFile,
        *AcCRC, *AcImportCSV, *AcImportCRC, *AcExportCSV, *AcExportCRC, *AcExit, *AcSortName,
        *AcSortSize, *AcSortDate, *AcSortFolder, *AcToolBar, *AcToolBarCustomize, *AcToolFileName,
        *AcToolAutoClass, *AcRenumber, *AcGenerateThumbnail, *AcExportHTML, *AcCopyTree,
        *AcIndexHTML, *AcNewsExtractor, *AcDeleteAfterPerform, *AcCOMOption, *AcOption, *AcContents,
        *AcKeyword, *AcHomePage, *AcReadme, *AcAbout, *AcPreviewFit, *AcUndo;
    QToolBar *ToolBar1 = nullptr;
    QMenu *MnImport = nullptr;
    QMenu *MnExport = nullptr;
    QMenu *PmFileList = nullptr;
    QMenu *PmMove = nullptr; // filled with the classes each time PmFileList opens
    QMenu *PmToolBar = nullptr;
    QList<QAction *> toolBarItems;       // all 21 toolbar items, separators included
    QList<QToolButton *> toolBarButtons; // the 17 buttons, in order
    QList<QAction *> buttonItems;        // toolbar items of the buttons, separators left out

private:
    void createActions(QMainWindow *window);
    void createMenus(QMainWindow *window);
    void createToolBar(QMainWindow *window);

    QActionGroup *m_sortGroup = nullptr;
};

} // namespace velmora
