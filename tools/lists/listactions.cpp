#include "tools/lists/listactions.h"

#include "core/environment.h"

#include "tools/lists/crc.h"
#include "tools/lists/editcsvprompts.h"
#include "tools/lists/formeditcsv.h"

#include "platform/fileops.h"

#include <QFileInfo>

#include <cerrno>

namespace velmora {

namespace {

QStringList importList(int mode, QWidget *parent, Registry &store, Environment &env,
                       const QString &listFile, ProgressSink &progress, int codePage,
                       EditCSVPrompts *prompts) {
    QStringList result;
    TFormEditCSV dialog(mode, result, listFile, store, env, parent, prompts);
    dialog.setCodePage(codePage);
    dialog.setProgressSink(&progress);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return result;
}

void exportList(int mode, QWidget *parent, Registry &store, Environment &env,
                const QStringList &files, ProgressSink &progress, int codePage,
                const QString &homePage, EditCSVPrompts *prompts) {
    QStringList list = files;
    TFormEditCSV dialog(mode, list, QString(), store, env, parent, prompts);
    dialog.setCodePage(codePage);
    dialog.setProgressSink(&progress);
    if (!homePage.isEmpty())
        dialog.setHomePage(homePage);
    dialog.exec();
}

} // namespace

QStringList ImportCSVList(QWidget *parent, Registry &store, Environment &env,
                          const QString &listFile, ProgressSink &progress, int codePage,
                          EditCSVPrompts *prompts) {
    return importList(TFormEditCSV::ModeImportCSV, parent, store, env, listFile, progress, codePage,
                      prompts);
}

QStringList ImportCRCList(QWidget *parent, Registry &store, Environment &env,
                          const QString &listFile, ProgressSink &progress, int codePage,
                          EditCSVPrompts *prompts) {
    return importList(TFormEditCSV::ModeImportCRC, parent, store, env, listFile, progress, codePage,
                      prompts);
}

void ExportCSVList(QWidget *parent, Registry &store, Environment &env, const QStringList &files,
                   ProgressSink &progress, int codePage, EditCSVPrompts *prompts) {
    exportList(TFormEditCSV::ModeExportCSV, parent, store, env, files, progress, codePage,
               QString(), prompts);
}

void ExportCRCList(QWidget *parent, Registry &store, Environment &env, const QStringList &files,
                   ProgressSink &progress, int codePage, const QString &homePage,
                   EditCSVPrompts *prompts) {
    exportList(TFormEditCSV::ModeExportCRC, parent, store, env, files, progress, codePage, homePage,
               prompts);
}

void ShowCRC16(QWidget *parent, const QString &path, FileOps &ops, EditCSVPrompts *prompts) {
    DialogPrompts boxes(parent);
    EditCSVPrompts &show = prompts ? *prompts : boxes;
    const FileChecksum sum = fileCRC16(path, {}, ops);
    if (sum.ok())
        show.showInformation(crc16Text(quint16(sum.crc)));
    else
        show.showError(sum.error.isEmpty() ? FileOps::errorText(ENOENT) : sum.error);
}

bool isCsvCommandLine(const QStringList &arguments, QString *listFile, FileOps &ops) {
    listFile->clear();
    if (arguments.isEmpty() ||
        arguments.first().compare(QLatin1String("/CSV"), Qt::CaseInsensitive) != 0)
        return false;
    // By the path's bytes: a list whose name is not UTF-8 is still found.
    if (arguments.size() >= 2) {
        const FileStat st = ops.stat(arguments.at(1));
        if (st.exists && !st.isDir)
            *listFile = arguments.at(1);
    }
    return true;
}

} // namespace velmora
