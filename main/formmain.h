#pragma once

#include "main/mainwindowsettings.h"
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

class FileListController;
class FileListModel;
class FileOps;
class MoveController;
class OverwriteAsker;
class TFileInfo;
class TPreviewPane;
class CommandTable;
class Environment;
class TClassPanel;
class TDropDst;
class TSHBrowseForFolderEx;
class StatusPanelText;
class TStatusProgressBar;

// The main window: the layout of the file list, classes and preview, the menus and the toolbar,
// and the wiring of the commands to the controllers that carry them out.
class TFormMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMain)

public:
    // Reads and writes its settings (and those of the tools it opens) through `store`, and
    // reaches files, time and the image component through `env`; both outlive the window.
    TFormMain(Registry &store, Environment &env, QWidget *parent = nullptr);
    // The same with a store of its own on the user's store file (tests, benches).
    explicit TFormMain(Environment &env, QWidget *parent = nullptr);
    ~TFormMain() override;

    // The file list (its view, model, scans, selection and sorting) and the batches over it.
    FileListController &fileList() const { return *m_fileList; }
    // Moving, deleting, renaming and undoing, with their prompts and seams.
    MoveController &moves() const { return *m_moves; }
    MainWindowSettings &settings() { return m_settings; }

    // Enables the commands by the selection (each by its rule in the command table); false
    // while a batch runs.
    void UpdateControls(bool enable);
    // Writes the current long hint into status panel 1.
    void ShowHint(const QString &longHint);
    Environment &environment() const { return m_env; }

    // A batch disables the commands until it ends (nested batches count).
    void beginBatch();
    void endBatch();

    // The preview (TPreviewPane) as the window shows it.
    int previewLoadsStarted() const;
    // Publishes a loaded preview if its file is still the one to show.
    void ShowImage(const QString &sourcePath, bool loaded, QImage image, int height, int width);
    // Blocks until every preview load has finished (before the component goes away).
    void waitForPreviewLoads();
    void Timer1Timer();

    // Arguments after the program name; handled once when the window is first shown.
    void setCommandLine(const QStringList &arguments) { m_commandLine = arguments; }
    void FormShow();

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
    // The command table's rows call the window's own command handlers.
    friend class CommandTable;

    TFormMain(Registry *store, Environment &env, QWidget *parent);

    // The window's own commands.
    void AcToolBarExecute();
    void AcToolBarCustomizeExecute();
    void AcDeleteAfterPerformExecute();
    // The preview fitted to its pane or at the picture's own size; stored at once.
    void AcPreviewFitExecute();
    // Z: the preview between fit and 100 % at the pane's centre.
    void AcPreviewZoomExecute();
    // The preview keeps its zoom and position from picture to picture; stored at once.
    void AcZoomLockExecute();
    void AcCOMOptionExecute();
    void AcContentsExecute();
    void AcKeywordExecute();
    void AcHomePageExecute();
    void AcReadmeExecute();
    void AcAboutExecute();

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
    void ShowNewsExtractorSupport(const QString &extractLog);
    // Follows a name tool's results: rows leave, take new paths or are deselected.
    void applyFileResults(const QList<struct FileResult> &results);
    // The selected rows' paths in display order, rows left selected.
    QStringList selectedPaths() const;
    // What the tools' commands reach through the controllers.
    void AddFiles(const QStringList &paths);
    int CollectSelectedFiles(QStringList &files);
    QList<TFileInfo *> selectedEntries() const;
    void showFileCount();
    OverwriteAsker &overwriteAsker();
    FileOps &fileOps();

    // Reads the stored settings, toolbar state and classes (the creation handler).
    void FormCreate();
    // Writes the settings (the destruction handler); errors are shown, not thrown.
    void FormDestroy();
    // F1 anywhere in the program: the manual at the page of the window (or page of a tab) that
    // has the focus, found by the "helpTopic" (number) or "helpPage" (anchor) property.
    void showHelpFor(const QWidget *focus);

    // The settings store every read and write of the window and its tools goes to: the given
    // one, or m_ownStore. A reference, so that const functions can read values (which opens
    // a key: the handle's state, not the window's).
    std::unique_ptr<Registry> m_ownStore;
    Registry &m_store;
    std::unique_ptr<CommandTable> m_commands; // the actions, menus and toolbar
    QTreeView *FileList = nullptr;
    FileListModel *m_model = nullptr; // the file list's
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
    FileListController *m_fileList = nullptr;
    MoveController *m_moves = nullptr;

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
    // Opens the file or address; when nothing opens it, says so and gives the path or address
    // so the user can open it by hand. `what` names it in the message.
    void openOrReport(const QUrl &url, const QString &what);
    std::function<bool(const QUrl &)> m_openUrl;
    ProgramDialogs m_programDialogs;

    Environment &m_env;
    haldex::IHaldexServer *m_server; // the environment's image component
    MainWindowSettings m_settings;
    QLabel *m_panel0 = nullptr;
    QLabel *m_panel1 = nullptr;
    // Panel 1's texts: the passing ones (hints, progress, the preview's size) and the message
    // a batch left, which stands until the user next changes the list or the selection.
    StatusPanelText *m_panel1Text = nullptr;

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
