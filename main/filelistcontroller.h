#pragma once

#include "core/mainsettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTreeView;

namespace velmora {

class Environment;

class FileListModel;
class StatusPanelText;
class TFileInfo;
class TSHBrowseForFolderEx;

// The main window's file list: the view and its model, the scans that fill it (from the file
// and folder dialogs, drops and the command line), its keys, the selection and the sorting.
// It also counts the batches that run over the list: while one runs the commands are disabled
// and dropped files wait.
class FileListController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListController)

public:
    // Gives `view` a model of its own; the sort type and the scan's flags are read from
    // `settings`, which outlives the controller.
    FileListController(QTreeView *view, MainSettings &settings, Environment &env, QObject *parent);
    ~FileListController() override;

    QTreeView *view() const { return m_view; }
    FileListModel *model() const { return m_model; }
    // Panel 0 shows the number of files; panel 1 the scan's progress and the batches' messages.
    void setStatusPanels(QLabel *panel0, StatusPanelText *panel1);
    // "ファイルの選択" lists what the picture file dialog (with this filter) returns.
    void setPictureFilter(const QString &filter) { m_pictureFilter = filter; }
    // "フォルダの選択" asks with this folder browser.
    void setFolderBrowser(TSHBrowseForFolderEx *browser) { m_folderBrowser = browser; }
    // Keys the list gets (without modifiers) go here first; true when the key is used up.
    void setKeyHandler(std::function<bool(int)> handler) { m_keyHandler = std::move(handler); }

    // A batch disables the commands until it ends (nested batches count).
    void beginBatch();
    void endBatch();
    bool batchRunning() const { return m_batchDepth > 0; }
    // Asks for closeRequested once the running batch ends (a scan stops early).
    void closeAfterBatch() { m_closeAfterBatch = true; }

    // The one way to put paths into the list: files are listed, folders scanned.
    void AddFiles(const QStringList &paths);
    // Paths dropped on the window or given on the command line: resolved, then added (after
    // the running batch, if one runs).
    void dropFiles(const QStringList &files);
    // The path as the file system names it, made absolute when it exists, its ".." parts
    // resolved through the file system (absoluteFileName).
    QString ResolveLongName(const QString &path) const;
    // The commands that fill the list: the picture file dialog and the folder browser.
    void chooseFiles();
    void chooseFolder();

    // The selected rows' entries in display order, rows left selected.
    QList<TFileInfo *> selectedEntries() const;
    // The selected rows' paths in display order, each with its entry; deselects them.
    int CollectSelectedFiles(QStringList &files, QList<TFileInfo *> *entries = nullptr);
    // "リストから削除": the selected rows leave the list, their files stay on disk.
    void removeSelected();
    void selectAll();

    // Sorts by one of the four types (another value stands for the default); the list
    // re-sorts only when the type changes.
    void setSortType(int type);
    // Sorts by the type in the settings.
    void sortList();
    // A sort type outside the four (a stored value edited by hand or written by something
    // else) stands for the default, so that the menu, the toolbar and the list agree on one
    // sort.
    static SortKey knownSortType(int type);
    void showFileCount();

signals:
    // The commands follow: `enable` is false while a batch runs.
    void controlsChanged(bool enable);
    // The current row or the selection changed (the preview follows).
    void selectionMoved();
    // The sort type now in force, for the menu's and toolbar's marks.
    void sortTypeShown(int type);
    // The window was closed during a batch, which has now ended.
    void closeRequested();

private:
    void selectionChanged();
    void selectFirstIfNone();

    QTreeView *m_view;
    FileListModel *m_model;
    MainSettings &m_settings;
    Environment &m_env;
    QLabel *m_panel0 = nullptr;
    StatusPanelText *m_panel1 = nullptr;
    QString m_pictureFilter;
    TSHBrowseForFolderEx *m_folderBrowser = nullptr;
    std::function<bool(int)> m_keyHandler;
    int m_batchDepth = 0;
    bool m_closeAfterBatch = false;
    QStringList m_droppedDuringBatch; // added when the running batch ends
};

} // namespace velmora
