#include "tools/lists/listactions.h"

#include "components/windowprompt.h"
#include "core/environment.h"
#include "core/toolcontext.h"
#include "tools/lists/crc.h"
#include "tools/lists/editcsvprompts.h"
#include "tools/lists/formeditcsv.h"

#include "platform/fileops.h"

#include <QFileInfo>

#include <cerrno>

namespace velmora {

namespace {

QStringList importList(int mode, const ToolContext &context, const QString &listFile, int codePage,
                       EditCSVPrompts *prompts) {
    QStringList result;
    TFormEditCSV dialog(mode, result, listFile, context.store, context.environment, context.parent,
                        prompts, context.prompt);
    dialog.setCodePage(codePage);
    dialog.setProgressSink(&context.progress);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return result;
}

void exportList(int mode, const ToolContext &context, int codePage, const QString &homePage,
                EditCSVPrompts *prompts) {
    QStringList list = context.selection;
    TFormEditCSV dialog(mode, list, QString(), context.store, context.environment, context.parent,
                        prompts, context.prompt);
    dialog.setCodePage(codePage);
    dialog.setProgressSink(&context.progress);
    if (!homePage.isEmpty())
        dialog.setHomePage(homePage);
    dialog.exec();
}

} // namespace

QStringList ImportCSVList(const ToolContext &context, const QString &listFile, int codePage,
                          EditCSVPrompts *prompts) {
    return importList(TFormEditCSV::ModeImportCSV, context, listFile, codePage, prompts);
}

QStringList ImportCRCList(const ToolContext &context, const QString &listFile, int codePage,
                          EditCSVPrompts *prompts) {
    return importList(TFormEditCSV::ModeImportCRC, context, listFile, codePage, prompts);
}

void ExportCSVList(const ToolContext &context, int codePage, EditCSVPrompts *prompts) {
    exportList(TFormEditCSV::ModeExportCSV, context, codePage, QString(), prompts);
}

void ExportCRCList(const ToolContext &context, int codePage, const QString &homePage,
                   EditCSVPrompts *prompts) {
    exportList(TFormEditCSV::ModeExportCRC, context, codePage, homePage, prompts);
}

void ShowCRC16(const ToolContext &context) {
    if (context.selection.isEmpty())
        return;
    WindowPrompt boxes(context.parent);
    UserPrompt &show = context.prompt ? *context.prompt : boxes;
    const FileChecksum sum = fileCRC16(context.selection.first(), context.environment.fileOps());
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
