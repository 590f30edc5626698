#include "main/filelistcontroller.h"

#include "core/environment.h"

#include "components/shbrowseforfolderex.h"
#include "main/fileinfo.h"
#include "main/filelistmodel.h"
#include "main/picturefiledialog.h"
#include "main/statuspaneltext.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// Shows a batch's progress in the status panels and lets the window repaint after each folder
// and while a folder is still being read; closing the window stops a scan.
class StatusObserver final : public AddFilesObserver {
public:
    StatusObserver(QLabel *panel0, StatusPanelText *panel1, const bool &closing)
        : m_panel0(panel0), m_panel1(panel1), m_closing(closing) {}
    void setPanel0(const QString &text) override { m_panel0->setText(text); }
    void setPanel1(const QString &text) override { m_panel1->setText(text); }
    void folderDone() override { QCoreApplication::processEvents(); }
    void waiting() override { QCoreApplication::processEvents(); }
    bool stopRequested() override { return m_closing; }

private:
    QLabel *m_panel0;
    StatusPanelText *m_panel1;
    const bool &m_closing;
};

// The keys that move the current row without a modifier.
bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Space, Left, Right (and the digits) reach the key handler before the file list sees them.
// The navigation keys then select the row they land on, as a click does.
class FileListKeys final : public QObject {
public:
    FileListKeys(QObject *parent, QTreeView *list, const std::function<bool(int)> &handler)
        : QObject(parent), m_list(list), m_handler(handler) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Keys only: the list also gets events while the window is being torn down, when it
        // must not be asked anything.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // While a name is edited the editor (a child of the list) has the focus: its keys,
        // even those it lets pass up to the list, are the editor's.
        const QWidget *focus = QApplication::focusWidget();
        const bool editing = focus && focus != m_list && m_list->isAncestorOf(focus);
        if (event->type() == QEvent::KeyPress && watched == m_list && !editing) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                if (m_handler && m_handler(key->key()))
                    return true;
                if (isNavigationKey(key->key()))
                    return navigate(key);
                return false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The list moves its current row as always; a key that leaves it where it was (Home on
    // the first row, Down on the last) would select nothing, and a row that is current but
    // not selected is neither previewed nor moved: the row reached becomes the selection.
    bool navigate(QKeyEvent *key) {
        static_cast<QObject *>(m_list)->event(key); // past this filter, to the list itself
        QItemSelectionModel *selection = m_list->selectionModel();
        const QModelIndex current = m_list->currentIndex();
        if (!selection || !current.isValid())
            return true;
        const QModelIndexList rows = selection->selectedRows();
        if (rows.size() != 1 || rows.first().row() != current.row())
            selection->select(current,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }

    QTreeView *m_list;
    const std::function<bool(int)> &m_handler; // the controller's, set after the filter
};

} // namespace

FileListController::FileListController(QTreeView *view, MainSettings &settings, Environment &env,
                                       QObject *parent)
    : QObject(parent), m_view(view), m_settings(settings), m_env(env) {
    FileListModel::setFallbackIconProvider([](const QString &path) {
        static QFileIconProvider provider;
        return provider.icon(QFileInfo(path));
    });
    m_model = new FileListModel(m_env.fileOps(), this);
    m_view->setModel(m_model);
    const QList<int> &columnWidths = settings::FileListColumn.fallback;
    for (int i = 0; i < columnWidths.size(); ++i)
        m_view->header()->resizeSection(i, columnWidths.at(i));
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setStretchLastSection(false);
    // A click on a column's title sorts by that column.
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &FileListController::setSortType);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileListController::selectionChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FileListController::selectionChanged);
    // Rows leave the list in many ways (a move, a rename that takes over another listed
    // path, a tool's results): the count follows each of them.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FileListController::showFileCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FileListController::showFileCount);
    m_view->installEventFilter(new FileListKeys(this, m_view, m_keyHandler));
}

FileListController::~FileListController() = default;

void FileListController::setStatusPanels(QLabel *panel0, StatusPanelText *panel1) {
    m_panel0 = panel0;
    m_panel1 = panel1;
}

// ---- batches ----

void FileListController::beginBatch() {
    if (m_batchDepth++ == 0) {
        // A batch is the user's next change to the list: what the last one said is over.
        m_panel1->dismissMessage();
        emit controlsChanged(false);
    }
}

void FileListController::endBatch() {
    if (--m_batchDepth > 0)
        return;
    // Files dropped while the batch ran come in now, as a batch of their own (whose end
    // gives the commands back).
    if (!m_droppedDuringBatch.isEmpty() && !m_closeAfterBatch) {
        AddFiles(std::exchange(m_droppedDuringBatch, {}));
        return;
    }
    m_droppedDuringBatch.clear();
    emit controlsChanged(true);
    if (m_closeAfterBatch) {
        m_closeAfterBatch = false;
        emit closeRequested();
    }
}

// ---- filling the list ----

void FileListController::AddFiles(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    beginBatch();
    m_view->setUpdatesEnabled(false);
    StatusObserver observer(m_panel0, m_panel1, m_closeAfterBatch);
    m_model->AddFiles(paths, (m_settings.Flags & FlagSearchSubFolder) != 0, observer);
    m_view->setUpdatesEnabled(true);
    endBatch();
    selectFirstIfNone();
}

void FileListController::selectFirstIfNone() {
    // A list that was filled with nothing selected starts at its first row, selected and so
    // previewed: the first key then acts on a file the user can see.
    // A batch that adds its results to the list (a tool's) keeps the selection its own.
    QItemSelectionModel *selection = m_view->selectionModel();
    if (batchRunning() || selection->hasSelection() || m_model->rowCount() == 0)
        return;
    selection->setCurrentIndex(m_model->index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListController::dropFiles(const QStringList &files) {
    // A dropped path is resolved as one from the command line: a ".." in it goes up from where
    // the file system led, not from its text.
    QStringList paths;
    paths.reserve(files.size());
    for (const QString &file : files)
        paths << ResolveLongName(file);
    // A drop can arrive while a batch pumps events: adding in the middle of a scan or a move
    // would change the list under it, so the paths wait for the batch's end.
    if (batchRunning()) {
        m_droppedDuringBatch += paths;
        return;
    }
    AddFiles(paths);
}

QString FileListController::ResolveLongName(const QString &path) const {
    // By the path's bytes: QFileInfo cannot reach a name that is not UTF-8. A ".." is resolved
    // through the file system (after a symbolic link it leads elsewhere than its text says);
    // the last part stays the name as given.
    return m_env.fileOps().stat(path).exists ? absoluteFileName(path) : path;
}

void FileListController::chooseFiles() {
    TPictureFileDialog OpenDialog1(m_pictureFilter, m_env, m_view->window());
    if (OpenDialog1.exec() == QDialog::Accepted)
        AddFiles(OpenDialog1.selectedFiles());
}

void FileListController::chooseFolder() {
    TSHBrowseForFolderEx *SelectDir = m_folderBrowser;
    // The window's own text.
    SelectDir->SetCaption(QCoreApplication::translate("velmora::TFormMain", "フォルダから選択"));
    SelectDir->SetSelectFolder(sfManual);
    SelectDir->SetSelectFolderName(m_settings.DefaultDir);
    if (!SelectDir->Execute())
        return;
    m_settings.DefaultDir = SelectDir->FolderName();
    AddFiles({SelectDir->FolderName()});
}

// ---- the selection ----

QList<TFileInfo *> FileListController::selectedEntries() const {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<TFileInfo *> result;
    result.reserve(rows.size());
    for (const QModelIndex &index : rows)
        result << m_model->entryAt(index.row());
    return result;
}

int FileListController::CollectSelectedFiles(QStringList &files, QList<TFileInfo *> *entries) {
    for (TFileInfo *entry : selectedEntries()) {
        files << entry->FullPath;
        if (entries)
            entries->append(entry);
    }
    m_view->selectionModel()->clearSelection();
    return int(files.size());
}

void FileListController::removeSelected() {
    // Only the rows go: the files stay on disk.
    QList<TFileInfo *> entries;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        entries << m_model->entryAt(index.row());
    m_view->setUpdatesEnabled(false);
    m_model->destroyEntries(entries);
    m_view->setUpdatesEnabled(true);
    showFileCount();
    emit controlsChanged(true);
}

void FileListController::selectAll() {
    m_view->selectAll();
    emit controlsChanged(true);
}

void FileListController::selectionChanged() {
    // A batch's own selection changes leave its message standing; the user's end it.
    if (m_batchDepth == 0)
        m_panel1->dismissMessage();
    emit selectionMoved();
    // While a batch runs its own deselection must not re-enable the commands.
    emit controlsChanged(m_batchDepth == 0);
}

// ---- sorting ----

SortKey FileListController::knownSortType(int type) {
    return type >= SortByName && type <= SortByFolder ? static_cast<SortKey>(type)
                                                      : settings::SortType.fallback;
}

void FileListController::setSortType(int type) {
    type = knownSortType(type);
    emit sortTypeShown(type);
    if (type == m_settings.SortType)
        return;
    m_settings.SortType = static_cast<SortKey>(type);
    sortList();
}

void FileListController::sortList() {
    m_model->sortBy(m_settings.SortType);
}

void FileListController::showFileCount() {
    if (m_panel0)
        m_panel0->setText(QString::number(m_model->rowCount()) + QStringLiteral("file(s)"));
}

} // namespace velmora
