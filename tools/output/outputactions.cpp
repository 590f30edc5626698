#include "tools/output/outputactions.h"

#include "components/windowprompt.h"
#include "core/environment.h"
#include "core/toolcontext.h"
#include "tools/output/folderindex.h"
#include "tools/output/formcopytree.h"
#include "tools/output/formexporthtml.h"
#include "tools/output/formgeneratethumbnail.h"
#include "tools/output/htmlexport.h"
#include "tools/output/outputprompts.h"

#include <QFileInfo>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

// SaveHTMLDialog: filter "HTML|*.html|All|*.*"; asks before replacing, the folder must exist.
FileAnswer askHtmlFile(UserPrompt &prompt, const QString &startFolder) {
    FileRequest request;
    request.filters = {u"HTML (*.html)"_s, u"All (*)"_s};
    request.startFolder = startFolder;
    FileAnswer answer = prompt.chooseSaveFile(request);
    if (answer.accepted)
        answer.path = applyHtmlExtensionRule(answer.path, answer.filterIndex == 1);
    return answer;
}

QString fileNamePart(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash >= 0 ? path.mid(slash + 1) : path;
}

} // namespace

bool ExportImageListHTML(const ToolContext &context, int codePage,
                         const std::function<void()> &accepted) {
    const QStringList &files = context.selection;
    if (files.isEmpty())
        return false;
    WindowPrompt boxes(context.parent);
    UserPrompt &ask = context.prompt ? *context.prompt : boxes;
    THTMLProperty property;
    {
        TFormExportHTML dialog(context.parent, context.store, false, context.prompt);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        property.LinkPathType = dialog.linkPathType();
        property.PreviewSize = dialog.previewSize();
        property.OutputType = dialog.outputType();
        property.Title = dialog.title();
    }
    const FileAnswer answer = askHtmlFile(ask, QString());
    if (!answer.accepted)
        return false;
    if (accepted)
        accepted();
    property.Targets = files;
    for (const QString &file : files)
        property.Captions.append(fileNamePart(file));
    const Result<void> written =
        WriteImageListHTML(answer.path, property, codePage, &context.progress);
    if (!written) {
        ask.showError(written.error());
        return false;
    }
    return true;
}

bool MakeIndexHTML(const ToolContext &context, int codePage) {
    WindowPrompt boxes(context.parent);
    UserPrompt &ask = context.prompt ? *context.prompt : boxes;
    THTMLProperty property;
    QString folder;
    {
        TFormExportHTML dialog(context.parent, context.store, true, context.prompt);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        property.LinkPathType = dialog.linkPathType();
        property.PreviewSize = dialog.previewSize();
        property.LinkFile = dialog.linkFile();
        property.Title = dialog.title();
        folder = dialog.folder();
    }
    property.OutputType = 2;
    const FileAnswer answer = askHtmlFile(ask, folder);
    if (!answer.accepted)
        return false;
    const Result<FolderPictures> index =
        MakeFolderIndex(answer.path, folder, false, property, codePage,
                        context.environment.fileOps(), &context.progress);
    if (!index) {
        ask.showError(index.error());
        return false;
    }
    return true;
}

void GenerateThumbnail(const ToolContext &context, OutputPrompts *fonts) {
    TFormGenerateThumbnail dialog(context.parent, context.store, context.environment,
                                  context.selection, context.prompt, fonts);
    dialog.exec();
}

void CopyTree(const ToolContext &context) {
    TFormCopyTree dialog(context.parent, context.environment.fileOps(), context.prompt);
    dialog.exec();
}

} // namespace velmora
