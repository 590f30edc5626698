#include "tools/names/nameactions.h"

#include "components/textroom.h"
#include "core/filemover.h"
#include "platform/fileops.h"
#include "tools/names/formoption.h"
#include "tools/names/formrenumber.h"
#include "tools/names/formserieslist.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace velmora {

bool executeOptionDialog(QWidget *parent, Options &fields, Registry &registry) {
    TFormOption form(fields, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The fields take the dialog's values before they are stored, so a failing store still
    // leaves the program running with what the user chose.
    fields = form.options();
    if (const Result<void> saved = saveOptions(registry, fields); !saved.ok())
        QMessageBox::critical(parent, QStringLiteral("Velmora"), saved.error());
    return true;
}

void MessageBoxSink::showMessage(const QString &text) {
    QMessageBox::information(m_parent, QStringLiteral("Velmora"), text);
}

bool SeriesListReviewer::reviewSeries(SeriesGroups &groups) {
    TFormSeriesList form(groups, m_parent);
    return form.exec() == QDialog::Accepted;
}

FileResults executeFileNameTool(QWidget *parent, const QStringList &selected,
                                const NameOptions &fields, bool deleteAfterPerform,
                                FileMover &mover, ProgressSink &progress, FileOps &ops,
                                MessageSink *messages) {
    NameBatchSettings settings;
    settings.rules.flags = fields.Flags;
    settings.rules.deleteExtension = fields.DeleteExtension;
    settings.rules.convertExtension = fields.ConvertExtension;
    settings.sameNameAction = fields.SameNameAction;
    settings.deleteAfterPerform = deleteAfterPerform;
    MessageBoxSink boxes(parent);
    MessageSink &sink = messages ? *messages : static_cast<MessageSink &>(boxes);
    return runNameBatch(selected, settings, mover, ops, progress, sink);
}

QString autoClassFolderTitle() {
    return QCoreApplication::translate("NameActions", "自動保存先を選んでください.");
}

QString pickAutoClassFolder(QWidget *parent, const QString &defaultDir) {
    QFileDialog dialog(parent, autoClassFolderTitle(), defaultDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    keepFileDialogTextsWhole(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

FileResults executeAutoClassTool(QWidget *parent, const QStringList &selected,
                                 const NameOptions &fields, const QString &defaultDir,
                                 bool deleteAfterPerform, FileMover &mover, ProgressSink &progress,
                                 const FolderPicker &pickFolder, FileOps &ops,
                                 SeriesReviewer *reviewer) {
    QString root;
    if (pickFolder)
        root = pickFolder(autoClassFolderTitle(), defaultDir);
    else
        root = pickAutoClassFolder(parent, defaultDir);
    if (root.isEmpty())
        return {};
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    SeriesRules rules{fields.AsNumericChar, fields.DeleteCharCount};
    DistributionSettings settings{fields.SameNameAction, deleteAfterPerform};
    SeriesListReviewer window(parent);
    SeriesReviewer &review = reviewer ? *reviewer : static_cast<SeriesReviewer &>(window);
    return classifyBySeries(selected, root, rules, settings, review, mover, ops, progress);
}

QList<RenamedFile> executeRenumberTool(QWidget *parent, Environment &env,
                                       const QStringList &selected) {
    TFormRenumber form(selected, env, parent);
    QList<RenamedFile> result;
    if (form.exec() != QDialog::Accepted)
        return result;
    for (const TFormRenumber::Renamed &r : form.renamed())
        result.append(RenamedFile{r.oldPath, r.newPath});
    return result;
}

} // namespace velmora
