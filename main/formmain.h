#pragma once

#include "main/mainwindowsettings.h"
#include "main/movebatch.h"
#include "main/programdialogs.h"
#include "platform/registry.h"

#include <QImage>

#include <functional>
#include <memory>
#include <utility>

#include <QMainWindow>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeView;
class QTreeWidget;
class QUrl;

namespace haldex {
class IHaldexServer;
}

namespace velmora {

class FileListModel;
class TFileInfo;
class TPreviewPane;
class CommandTable;
class TClassPanel;
class TDropDst;
class TSHBrowseForFolderEx;
class StatusPanelText;
class TStatusProgressBar;
class UndoJournal;
class UndoMoves;

// The main window: file list, classes, preview, and the commands every tool hooks into.
class TFormMain final : public QMainWindow, private BatchView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMain)

public:
    // Reads and writes its settings (and those of the tools it opens) through `store`, which
    // outlives the window.
    TFormMain(Registry &store, haldex::IHaldexServer *server, QWidget *parent = nullptr);
    // The same with a store of its own on the user's store file (tests, benches).
    explicit TFormMain(haldex::IHaldexServer *server, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Enables the commands by the selection; false while a batch runs.
    void UpdateControls(bool enable);
    // Writes the current long hint into status panel 1.
    void ShowHint(const QString &longHint);
    void SetSortType(int type);

    MainWindowSettings &settings() { return m_settings; }
    haldex::IHaldexServer *server() const { return m_server; }

    FileListModel *fileListModel() const { return m_model; }
    int previewLoadsStarted() const;

    // A batch disables the commands until it ends (nested batches count).
    void beginBatch();
    void endBatch();
    bool batchRunning() const { return m_batchDepth > 0; }

    // The one way to put paths into the list: files are listed, folders scanned.
    void AddFiles(const QStringList &paths);
    // The selected rows' paths in display order, each with its entry; deselects them.
    int CollectSelectedFiles(QStringList &files, QList<TFileInfo *> *entries = nullptr);
    // Publishes a loaded preview if its file is still the one to show.
    void ShowImage(const QString &sourcePath, bool loaded, QImage image, int height, int width);
    // Blocks until every preview load has finished (before the component goes away).
    void waitForPreviewLoads();

    // Handlers.
    void AcSelectFileExecute();
    void AcSelectFolderExecute();
    void AcDeleteExecute();
    void AcSelectAllExecute();
    void DropDst1FileDrop(const QStringList &files, int x, int y);
    void FileListChange();
    void FileListColumnClick(int column);
    void Timer1Timer();

    // The tools' commands (formmain_tools.cpp).
    void AcCRCExecute();
    void AcImportCSVExecute();
    void AcImportCRCExecute();
    void AcExportCSVExecute();
    void AcExportCRCExecute();
    void AcToolFileNameExecute();
    void AcToolAutoClassExecute();
    void AcRenumberExecute();
    void AcGenerateThumbnailExecute();
    void AcExportHTMLExecute();
    void AcCopyTreeExecute();
    void AcIndexHTMLExecute();
    void AcNewsExtractorExecute();
    void AcOptionExecute();
    // Opens the list editor on a CSV list and adds the files it accepts ("/CSV" too).
    void ImportCSVList(const QString &listFile);

    // ---- classes, moving, deleting and renaming (formmain_move.cpp) ----
    // The classes (TClassPanel); a change of the chosen class updates the commands.
    void TargetDirListChange();
    void addTargetRow(const QString &name, const QString &folder);

    // Moving, deleting and renaming the selected files.
    void BtnMoveClick();
    void MoveSelectedTo(const QString &folder);
    // Space, Left and Right in the file list, and 1-9 with "NumberKeyMove" on; true when the
    // key is used up.
    bool FileListKeyDown(int key);
    void PmFileListPopup(); // rebuilds PmMove from the classes
    void PmMoveToClassClick(QAction *item);
    void PmMoveToOtherClick();
    void AcDeleteFileExecute();
    // Takes back the last move batch (Ctrl+Z), then the one before.
    void AcUndoExecute();
    void AcRenameExecute();
    void FileListEdited(TFileInfo *entry, const QString &text);
    // The prompt windows behind the window's askers.
    bool AskOverwrite(const QString &source, const QString &destination, int &action);
    bool AskDelete(const QString &path, int &state);
    int PromptPreviewFlags = 0; // PromptPreviewFlag bits

    // Seams of the batches: the askers (null: the prompt windows), the file operations (null:
    // the real file system) and the folder picker of "その他のフォルダ" (empty answer: cancel).
    // The name tools move through PolicyMover(overwriteAsker(), fileOps()).
    void setMoveAskers(class OverwriteAsker *overwrite, class DeleteAsker *deleteAsker);
    void setFileOps(class FileOps *ops);
    void setOtherFolderPicker(std::function<QString()> picker);
    // ---- end of classes and moving ----

    void AcExitExecute();
    void AcToolBarExecute();
    void AcToolBarCustomizeExecute();
    void AcDeleteAfterPerformExecute();
    // The preview fitted to its pane or at the picture's own size; stored at once.
    void AcPreviewFitExecute();
    void AcCOMOptionExecute();
    void AcContentsExecute();
    void AcKeywordExecute();
    void AcHomePageExecute();
    void AcReadmeExecute();
    void AcAboutExecute();
    void AcSortNameExecute() { SetSortType(SortByName); }
    void AcSortSizeExecute() { SetSortType(SortBySize); }
    void AcSortDateExecute() { SetSortType(SortByDate); }
    void AcSortFolderExecute() { SetSortType(SortByFolder); }

    // Arguments after the program name; handled once when the window is first shown.
    void setCommandLine(const QStringList &arguments) { m_commandLine = arguments; }
    void FormShow();

    // Reads the stored settings, toolbar state and classes (the creation handler).
    void FormCreate();
    // Writes the settings (the destruction handler); errors are shown, not thrown.
    void FormDestroy();

    // The help manual's folder in the windows' language (help, or en/help, beside the program or
    // in the installation's data folder).
    static QString helpFolder();
    // The home page address (a setting: "HomePage" of the product key, else our default).
    QString homePageAddress() const;
    // How the help, readme and home-page commands open a file or an address; false when
    // nothing could open it. Empty (the default): QDesktopServices::openUrl.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_openUrl = std::move(opener); }
    // The About box and the toolbar chooser (the program hands them in; without them the two
    // commands do nothing).
    void setProgramDialogs(ProgramDialogs dialogs) { m_programDialogs = std::move(dialogs); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TFormMain(Registry *store, haldex::IHaldexServer *server, QWidget *parent);
    // The focused row's entry, or the first selected one when no row has the focus.
    TFileInfo *previewTarget() const;
    // The path as the file system names it, made absolute when it exists, its ".." parts
    // resolved through the file system (absoluteFileName).
    static QString ResolveLongName(const QString &path);
    void ShowNewsExtractorSupport(const QString &extractLog);
    // The selected rows' entries in display order, rows left selected.
    QList<TFileInfo *> selectedEntries() const;
    // The selected rows' paths in display order, rows left selected.
    QStringList selectedPaths() const;
    // Follows a name tool's results: rows leave, take new paths or are deselected.
    void applyFileResults(const QList<struct FileResult> &results);
    OverwriteAsker &overwriteAsker();
    DeleteAsker &deleteAsker();
    FileOps &fileOps();
    // F1 anywhere in the program: the manual at the page of the window (or page of a tab) that
    // has the focus, found by the "helpTopic" (number) or "helpPage" (anchor) property.
    void showHelpFor(const QWidget *focus);

    // The window's controls, found by their names (objectName) from outside.
    // Status bar panels: 0 the number of files, 1 hints, progress texts and the preview size.
    QLabel *statusPanel(int index) const;
    // The settings store every read and write of the window and its tools goes to: the given
    // one, or m_ownStore. A reference, so that const functions can read values (which opens
    // a key: the handle's state, not the window's).
    std::unique_ptr<Registry> m_ownStore;
    Registry &m_store;
    std::unique_ptr<CommandTable> m_commands; // the actions, menus and toolbar
    QTreeView *FileList = nullptr;
    TClassPanel *m_classes = nullptr;
    QTreeWidget *TargetDirList = nullptr; // the panel's list
    QPushButton *BtnMove = nullptr;
    QPushButton *BtnDeleteFile = nullptr;
    QSplitter *HSplitter = nullptr;
    QSplitter *VSplitter = nullptr;
    TPreviewPane *m_preview = nullptr; // ScrollBox1, with Image1 and the debounce Timer1
    TDropDst *DropDst1 = nullptr;
    TSHBrowseForFolderEx *SelectDir = nullptr;
    TStatusProgressBar *StatusProgressBar1 = nullptr;
    QString OpenDialogFilter; // the picture file dialog's filter, with the component's patterns

    void connectCommands(); // each command to its handler
    void createLayout();
    void createStatusBar();
    void applySettingsToWindow();
    // The menu's check mark and the preview follow the stored "PreviewFit".
    void applyPreviewFit();
    void captureWindowIntoSettings();
    // Gives the window this outer rectangle (frame included), moving it only with `position`.
    void placeFrame(const QRect &frame, bool position);
    // Corrects the size to the outer size wanted by placeFrame once the frame is known;
    // `resized` for a resize event, after which another size than the one set stands.
    void finishFramePlacement(bool resized);
    void sortList();
    // Opens the file or address; when nothing opens it, says so and gives the path or address
    // so the user can open it by hand. `what` names it in the message.
    void openOrReport(const QUrl &url, const QString &what);
    std::function<bool(const QUrl &)> m_openUrl;
    ProgramDialogs m_programDialogs;

    haldex::IHaldexServer *m_server;
    MainWindowSettings m_settings;
    QLabel *m_panel0 = nullptr;
    QLabel *m_panel1 = nullptr;
    // Panel 1's texts: the passing ones (hints, progress, the preview's size) and the message
    // a batch left, which stands until the user next changes the list or the selection.
    StatusPanelText *m_panel1Text = nullptr;
    void showFileCount();
    void connectToolActions(); // formmain_tools.cpp
    // ---- classes, moving, deleting and renaming (formmain_move.cpp) ----
    void connectMoveActions();
    // The move and delete batches, and what they see of the window.
    std::unique_ptr<MoveBatch> m_moveBatch;
    std::unique_ptr<UndoJournal> m_undoJournal; // the move batches "元に戻す" takes back
    std::unique_ptr<UndoMoves> m_undoMoves;
    void batchStarted() override;
    void batchEnded() override;
    void rowsLeft() override;
    void keepPainting() override;
    void report(const QString &text) override;
    QObject *m_windowAskers = nullptr; // the prompt windows as askers
    OverwriteAsker *m_overwriteAsker = nullptr;
    DeleteAsker *m_deleteAsker = nullptr;
    FileOps *m_fileOps = nullptr;
    std::function<QString()> m_pickOtherFolder;
    // ---- end of classes and moving ----

    FileListModel *m_model = nullptr;
    int m_batchDepth = 0;
    bool m_closeAfterBatch = false;
    QStringList m_droppedDuringBatch; // added when the running batch ends
    bool m_destroyed = false;
    bool m_shown = false;
    std::optional<QSize> m_pendingFrameSize; // outer size still to reach once framed
    QSize m_pendingClientSize;               // the inside size set meanwhile
    QStringList m_commandLine;
};

// The one main window of the process while it exists, null before and after: how code that
// holds no pointer to it (the start-up's tests) reaches the window the start-up made.
extern TFormMain *FormMain;

} // namespace velmora
