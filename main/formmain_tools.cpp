// The main window's tool commands: each hands the selection and the settings to its tool.
#include "main/commandtable.h"
#include "main/formmain.h"

#include "components/shbrowseforfolderex.h"
#include "components/windowprompt.h"
#include "core/environment.h"
#include "core/toolcontext.h"
#include "main/classpanel.h"
#include "main/filelistmodel.h"
#include "main/policymover.h"
#include "main/previewpane.h"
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

namespace {

// Frames a tool run: commands disabled meanwhile, progress in the status bar, and the context
// the tool gets (the main window as parent, its store, environment and the selection).
class ToolRun {
public:
    ToolRun(TFormMain *form, TStatusProgressBar *bar, StatusPanelText *panel, Registry &store,
            Environment &env, QStringList selection = {})
        : m_form(form), progress(bar, panel), context{.parent = form,
                                                      .store = store,
                                                      .selection = std::move(selection),
                                                      .progress = progress,
                                                      .environment = env} {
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
    ToolContext context;
};

// The main window's prompt for the automatic classification: its destination is chosen in the
// window's own folder browser (SelectDir).
class SelectDirPrompt final : public WindowPrompt {
public:
    SelectDirPrompt(QWidget *parent, TSHBrowseForFolderEx *selectDir)
        : WindowPrompt(parent), m_selectDir(selectDir) {}
    QString chooseFolder(const QString &title, const QString &startFolder) override {
        m_selectDir->SetCaption(title);
        m_selectDir->SetSelectFolder(sfManual);
        m_selectDir->SetSelectFolderName(startFolder);
        return m_selectDir->Execute() ? m_selectDir->FolderName() : QString();
    }

private:
    TSHBrowseForFolderEx *m_selectDir;
};

} // namespace

void TFormMain::AcCRCExecute() {
    if (selectedEntries().isEmpty())
        return;
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
    velmora::ShowCRC16(run.context);
}

void TFormMain::ImportCSVList(const QString &listFile) {
    QStringList files;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env);
        files = velmora::ImportCSVList(run.context, listFile, storedCodePage(m_store));
    }
    AddFiles(files);
}

void TFormMain::AcImportCSVExecute() {
    ImportCSVList(QString());
}

void TFormMain::AcImportCRCExecute() {
    QStringList files;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env);
        files = velmora::ImportCRCList(run.context, QString(), storedCodePage(m_store));
    }
    AddFiles(files);
}

void TFormMain::AcExportCSVExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
    FileList->selectionModel()->clearSelection(); // the rows are taken (CollectSelectedFiles)
    ExportCSVList(run.context, storedCodePage(m_store));
}

void TFormMain::AcExportCRCExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
    FileList->selectionModel()->clearSelection();
    ExportCRCList(run.context, storedCodePage(m_store), homePageAddress());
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
    FileResults results;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
        PolicyMover mover(overwriteAsker(), fileOps());
        results =
            executeFileNameTool(run.context, m_settings, m_settings.DeleteAfterPerform, mover);
    }
    applyFileResults(results);
}

void TFormMain::AcToolAutoClassExecute() {
    FileResults results;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
        PolicyMover mover(overwriteAsker(), fileOps());
        SelectDirPrompt prompt(this, SelectDir);
        run.context.prompt = &prompt;
        results = executeAutoClassTool(run.context, m_settings, m_settings.DefaultDir,
                                       m_settings.DeleteAfterPerform, mover);
    }
    applyFileResults(results);
}

void TFormMain::AcRenumberExecute() {
    QList<RenamedFile> renamed;
    {
        ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
        FileList->selectionModel()->clearSelection();
        renamed = executeRenumberTool(run.context);
    }
    FileResults results;
    for (const RenamedFile &r : renamed)
        results.append({r.oldPath, r.newPath, FileOutcome::Moved, false, false});
    applyFileResults(results);
    m_model->resort();
}
void TFormMain::AcGenerateThumbnailExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
    FileList->selectionModel()->clearSelection();
    GenerateThumbnail(run.context);
}

void TFormMain::AcExportHTMLExecute() {
    // The selection is taken (its rows deselected) only once both dialogs were accepted: a
    // cancelled export leaves the user's selection as it was.
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env, selectedPaths());
    ExportImageListHTML(run.context, storedCodePage(m_store),
                        [this] { FileList->selectionModel()->clearSelection(); });
}

void TFormMain::AcCopyTreeExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env);
    CopyTree(run.context);
}

void TFormMain::AcIndexHTMLExecute() {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env);
    MakeIndexHTML(run.context, storedCodePage(m_store));
}

void TFormMain::AcNewsExtractorExecute() {
    ShowNewsExtractorSupport(QString());
}
void TFormMain::AcOptionExecute() {
    Options options;
    static_cast<NameOptions &>(options) = m_settings;
    options.codePage = storedCodePage(m_store);
    options.language = storedLanguage(m_store);
    // Not a batch: the commands stay enabled and nothing shows progress.
    if (!executeOptionDialog(ToolContext{this, m_store, {}, noProgress(), nullptr, m_env}, options))
        return;
    static_cast<NameOptions &>(m_settings) = options;
    m_classes->setNumbered(m_settings.NumberKeyMove);
    applyPreviewFit();
    m_preview->setPrefetchAhead(m_settings.PrefetchAhead);
}
void TFormMain::ShowNewsExtractorSupport(const QString &extractLog) {
    ToolRun run(this, StatusProgressBar1, m_panel1Text, m_store, m_env);
    velmora::ShowNewsExtractorSupport(run.context, extractLog);
}

} // namespace velmora
