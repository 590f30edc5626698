/*
 * Links the main window's name-tool commands to their dialogs and batch runners. Each entry point
 * uses the context's prompt when one is set; otherwise it uses a WindowPrompt on the parent,
 * created on the stack for that one call. Stored name options are copied into the settings structs
 * the runners take. Results come back as plain values: whether OK was chosen, one result per file,
 * or each renamed file's old and new paths.
 */
#include "tools/names/nameactions.h"

#include "components/windowprompt.h"
#include "core/environment.h"
#include "core/filemover.h"
#include "core/toolcontext.h"
#include "platform/fileops.h"
#include "tools/names/formoption.h"
#include "tools/names/formrenumber.h"
#include "tools/names/formserieslist.h"

#include <QCoreApplication>
#include <QDialog>

namespace velmora {

bool executeOptionDialog(const ToolContext &context, Options &fields) {
    TFormOption form(fields, context.parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The fields take the dialog's values before they are stored, so a failing store still
    // leaves the program running with what the user chose.
    fields = form.options();
    if (const Result<void> saved = saveOptions(context.store, fields); !saved.ok()) {
        // The fallback is built even when a prompt is set, so the conditional below always has an
        // object to bind to.
        WindowPrompt boxes(context.parent);
        (context.prompt ? *context.prompt : boxes).showError(saved.error());
    }
    return true;
}

bool SeriesListReviewer::reviewSeries(SeriesGroups &groups) {
    TFormSeriesList form(groups, m_parent);
    // Returns only whether OK was chosen; the dialog has already edited the groups in place either
    // way.
    return form.exec() == QDialog::Accepted;
}

FileResults executeFileNameTool(const ToolContext &context, const NameOptions &fields,
                                bool deleteAfterPerform, FileMover &mover) {
    NameBatchSettings settings;
    settings.rules.flags = fields.Flags;
    settings.rules.deleteExtension = fields.DeleteExtension;
    settings.rules.convertExtension = fields.ConvertExtension;
    settings.sameNameAction = fields.SameNameAction;
    settings.deleteAfterPerform = deleteAfterPerform;
    // Lives until runNameBatch returns, so the prompt reference it may lend stays valid for the
    // whole batch.
    WindowPrompt boxes(context.parent);
    return runNameBatch(context.selection, settings, mover, context.environment.fileOps(),
                        context.progress, context.prompt ? *context.prompt : boxes);
}

QString autoClassFolderTitle() {
    return QCoreApplication::translate("NameActions", "自動保存先を選んでください.");
}

FileResults executeAutoClassTool(const ToolContext &context, const NameOptions &fields,
                                 const QString &defaultDir, bool deleteAfterPerform,
                                 FileMover &mover, SeriesReviewer *reviewer) {
    WindowPrompt dialogs(context.parent);
    UserPrompt &prompt = context.prompt ? *context.prompt : dialogs;
    QString root = prompt.chooseFolder(autoClassFolderTitle(), defaultDir);
    if (root.isEmpty())
        return {};
    // Whatever the folder chooser returns, the root passed on ends with a "/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    SeriesRules rules{fields.AsNumericChar, fields.DeleteCharCount};
    DistributionSettings settings{fields.SameNameAction, deleteAfterPerform};
    SeriesListReviewer window(context.parent);
    // The window reviewer is a local, so it outlives the classifyBySeries call that uses it.
    SeriesReviewer &review = reviewer ? *reviewer : static_cast<SeriesReviewer &>(window);
    return classifyBySeries(context.selection, root, rules, settings, review, mover,
                            context.environment.fileOps(), context.progress);
}

QList<RenamedFile> executeRenumberTool(const ToolContext &context) {
    TFormRenumber form(context.selection, context.environment, context.parent);
    QList<RenamedFile> result;
    if (form.exec() != QDialog::Accepted)
        return result;
    // Copies the dialog's list into the main window's type; after Cancel the loop is never reached
    // and the result stays empty.
    for (const TFormRenumber::Renamed &r : form.renamed())
        result.append(RenamedFile{r.oldPath, r.newPath});
    return result;
}

} // namespace velmora
