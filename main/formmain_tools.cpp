// The main window's tool commands: each hands the selection and the settings to its tool.
#include "main/commandtable.h"
#include "main/formmain.h"

#include "components/shbrowseforfolderex.h"
#include "main/classpanel.h"
#include "main/filelistmodel.h"
#include "main/policymover.h"
#include "main/statuspaneltext.h"
#include "main/statusprogress.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "tools/lists/listactions.h"
#include "tools/names/nameactions.h"
#include "tools/newsextractor/formtoolnewsextractor.h"
#include "tools/output/outputactions.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTreeView>

namespace velmora {

void TFormMain::connectToolActions() {
    connect(m_commands->AcCRC, &QAction::triggered, this, &TFormMain::AcCRCExecute);
    connect(m_commands->AcImportCSV, &QAction::triggered, this, &TFormMain::AcImportCSVExecute);
    connect(m_commands->AcImportCRC, &QAction::triggered, this, &TFormMain::AcImportCRCExecute);
    connect(m_commands->AcExportCSV, &QAction::triggered, this, &TFormMain::AcExportCSVExecute);
    connect(m_commands->AcExportCRC, &QAction::triggered, this, &TFormMain::AcExportCRCExecute);
    connect(m_commands->AcToolFileName, &QAction::triggered, this,
            &TFormMain::AcToolFileNameExecute);
    connect(m_commands->AcToolAutoClass, &QAction::triggered, this,
            &TFormMain::AcToolAutoClassExecute);
    connect(m_commands->AcRenumber, &QAction::triggered, this, &TFormMain::AcRenumberExecute);
    connect(m_commands->AcGenerateThumbnail, &QAction::triggered, this,
            &TFormMain::AcGenerateThumbnailExecute);
    connect(m_commands->AcExportHTML, &QAction::triggered, this, &TFormMain::AcExportHTMLExecute);
    connect(m_commands->AcCopyTree, &QAction::triggered, this, &TFormMain::AcCopyTreeExecute);
    connect(m_commands->AcIndexHTML, &QAction::triggered, this, &TFormMain::AcIndexHTMLExecute);
    connect(m_commands->AcNewsExtractor, &QAction::triggered, this,
            &TFormMain::AcNewsExtractorExecute);
    connect(m_commands->AcOption, &QAction::triggered, this, &TFormMain::AcOptionExecute);
}

namespace {

// Frames a tool run: commands disabled meanwhile, progress in the status bar.
class ToolRun {
public:
    ToolRun(TFormMain *form, TStatusProgressBar *bar, StatusPanelText *panel)
        : m_form(form), progress(bar, panel) {
        m_form->beginBatch();
    }
    ~ToolRun() {
        progress.end();
        m_form->endBatch();
    }
    ToolRun(const ToolRun &) = delete;
    ToolRun &operator=(const ToolRun &) = delete;

private:
    TFormMain *m_form;

public:
    StatusProgress progress;
};

} // namespace

void TFormMain::AcCRCExecute() {
    const QList<TFileInfo *> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    velmora::ShowCRC16(this, entries.first()->FullPath, fileOps());
}

void TFormMain::ImportCSVList(const QString &listFile) {
    QStringList files;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text);
        files = velmora::ImportCSVList(this, m_store, m_env, listFile, run.progress,
                                       storedCodePage(m_store));
    }
    AddFiles(files);
}

void TFormMain::AcImportCSVExecute() {
    ImportCSVList(QString());
}

void TFormMain::AcImportCRCExecute() {
    QStringList files;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text);
        files = velmora::ImportCRCList(this, m_store, m_env, QString(), run.progress,
                                       storedCodePage(m_store));
    }
    AddFiles(files);
}

void TFormMain::AcExportCSVExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    QStringList files;
    CollectSelectedFiles(files);
    ExportCSVList(this, m_store, m_env, files, run.progress, storedCodePage(m_store));
}

void TFormMain::AcExportCRCExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    QStringList files;
    CollectSelectedFiles(files);
    ExportCRCList(this, m_store, m_env, files, run.progress, storedCodePage(m_store),
                  homePageAddress());
}
// ---- the file-name tools ----

QStringList TFormMain::selectedPaths() const {
    QStringList paths;
    for (const TFileInfo *entry : selectedEntries())
        paths << entry->FullPath;
    return paths;
}

void TFormMain::applyFileResults(const FileResults &results) {
    // Every entry is found by its old path before any path changes: once a renamed entry
    // takes a path over, the entry that stood there is destroyed, and when the batch's new
    // names overlap its old ones (renumbering 01, 02, 03 from 2, or two names swapped) that
    // entry is one the batch renamed too.
    struct Change {
        TFileInfo *entry;
        const FileResult *result;
    };
    QList<Change> changes;
    QList<TFileInfo *> dropped;
    for (const FileResult &r : results) {
        TFileInfo *entry = m_model->find(r.oldPath);
        if (!entry)
            continue;
        if (r.dropFromList)
            dropped << entry;
        else
            changes.append({entry, &r});
    }
    // Dropped entries go first, so no rename below can destroy one of them under the list.
    m_model->destroyEntries(dropped);
    // Selections are cleared while every entry still lives: a rename below may destroy an
    // entry of the batch whose file it replaced.
    for (const Change &c : std::as_const(changes)) {
        if (!c.result->deselect)
            continue;
        const int row = m_model->rowOf(c.entry);
        if (row >= 0)
            FileList->selectionModel()->select(
                m_model->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    // Renamed entries first step aside to keys no file can have (a path never holds NUL),
    // so each takes its new path over only from an entry this batch does not rename.
    qsizetype aside = 0;
    for (const Change &c : std::as_const(changes))
        if (c.result->path != c.result->oldPath)
            m_model->SetPath(c.entry, QChar(u'\0') + QString::number(aside++));
    for (const Change &c : std::as_const(changes))
        if (c.result->path != c.result->oldPath)
            m_model->SetPath(c.entry, c.result->path);
    showFileCount();
}

void TFormMain::AcToolFileNameExecute() {
    const QStringList files = selectedPaths();
    FileResults results;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text);
        PolicyMover mover(overwriteAsker(), fileOps());
        results = executeFileNameTool(this, files, m_settings, m_settings.DeleteAfterPerform, mover,
                                      run.progress, fileOps());
    }
    applyFileResults(results);
}

void TFormMain::AcToolAutoClassExecute() {
    const QStringList files = selectedPaths();
    FileResults results;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text);
        PolicyMover mover(overwriteAsker(), fileOps());
        auto pickFolder = [this](const QString &title, const QString &start) {
            SelectDir->SetCaption(title);
            SelectDir->SetSelectFolder(sfManual);
            SelectDir->SetSelectFolderName(start);
            return SelectDir->Execute() ? SelectDir->FolderName() : QString();
        };
        results = executeAutoClassTool(this, files, m_settings, m_settings.DefaultDir,
                                       m_settings.DeleteAfterPerform, mover, run.progress,
                                       pickFolder, fileOps());
    }
    applyFileResults(results);
}

void TFormMain::AcRenumberExecute() {
    QList<RenamedFile> renamed;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text);
        QStringList files;
        CollectSelectedFiles(files);
        renamed = executeRenumberTool(this, m_env, files);
    }
    FileResults results;
    for (const RenamedFile &r : renamed)
        results.append({r.oldPath, r.newPath, FileOutcome::Moved, false, false});
    applyFileResults(results);
    m_model->resort();
}
void TFormMain::AcGenerateThumbnailExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    QStringList files;
    CollectSelectedFiles(files);
    GenerateThumbnail(this, m_store, m_env, files);
}

void TFormMain::AcExportHTMLExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    // The selection is taken (its rows deselected) only once both dialogs were accepted: a
    // cancelled export leaves the user's selection as it was.
    QStringList files;
    for (const TFileInfo *entry : selectedEntries())
        files << entry->FullPath;
    ExportImageListHTML(this, m_store, files, run.progress, storedCodePage(m_store), nullptr,
                        [this] { FileList->selectionModel()->clearSelection(); });
}

void TFormMain::AcCopyTreeExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    CopyTree(this, fileOps());
}

void TFormMain::AcIndexHTMLExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    MakeIndexHTML(this, m_store, run.progress, storedCodePage(m_store));
}

void TFormMain::AcNewsExtractorExecute() {
    ShowNewsExtractorSupport(QString());
}
void TFormMain::AcOptionExecute() {
    Options options;
    static_cast<NameOptions &>(options) = m_settings;
    options.codePage = storedCodePage(m_store);
    options.language = storedLanguage(m_store);
    if (!executeOptionDialog(this, options, m_store))
        return;
    static_cast<NameOptions &>(m_settings) = options;
    m_classes->setNumbered(m_settings.NumberKeyMove);
    applyPreviewFit();
}
void TFormMain::ShowNewsExtractorSupport(const QString &extractLog) {
    ToolRun run(this, StatusProgressBar1, m_panel1Text);
    velmora::ShowNewsExtractorSupport(this, m_store, extractLog, fileOps());
}

} // namespace velmora
