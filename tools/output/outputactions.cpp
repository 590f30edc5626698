#include "tools/output/outputactions.h"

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
SaveFileAnswer askHtmlFile(QWidget *parent, OutputPrompts &prompts, const QString &startFolder) {
    SaveFileRequest request;
    request.filters = {u"HTML (*.html)"_s, u"All (*)"_s};
    request.startFolder = startFolder;
    SaveFileAnswer answer = prompts.askSaveFile(parent, request);
    if (answer.accepted)
        answer.path = applyHtmlExtensionRule(answer.path, answer.filterIndex == 1);
    return answer;
}

QString fileNamePart(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash >= 0 ? path.mid(slash + 1) : path;
}

} // namespace

bool ExportImageListHTML(QWidget *parent, Registry &store, const QStringList &files,
                         ProgressSink &progress, int codePage, OutputPrompts *prompts,
                         const std::function<void()> &accepted) {
    if (files.isEmpty())
        return false;
    OutputPrompts &ask = prompts ? *prompts : dialogPrompts();
    THTMLProperty property;
    {
        TFormExportHTML dialog(parent, store, false, &ask);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        property.LinkPathType = dialog.linkPathType();
        property.PreviewSize = dialog.previewSize();
        property.OutputType = dialog.outputType();
        property.Title = dialog.title();
    }
    const SaveFileAnswer answer = askHtmlFile(parent, ask, QString());
    if (!answer.accepted)
        return false;
    if (accepted)
        accepted();
    property.Targets = files;
    for (const QString &file : files)
        property.Captions.append(fileNamePart(file));
    const Result<void> written = WriteImageListHTML(answer.path, property, codePage, &progress);
    if (!written) {
        ask.showError(parent, written.error());
        return false;
    }
    return true;
}

bool MakeIndexHTML(QWidget *parent, Registry &store, ProgressSink &progress, int codePage,
                   OutputPrompts *prompts) {
    OutputPrompts &ask = prompts ? *prompts : dialogPrompts();
    THTMLProperty property;
    QString folder;
    {
        TFormExportHTML dialog(parent, store, true, &ask);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        property.LinkPathType = dialog.linkPathType();
        property.PreviewSize = dialog.previewSize();
        property.LinkFile = dialog.linkFile();
        property.Title = dialog.title();
        folder = dialog.folder();
    }
    property.OutputType = 2;
    const SaveFileAnswer answer = askHtmlFile(parent, ask, folder);
    if (!answer.accepted)
        return false;
    const Result<FolderPictures> index =
        MakeFolderIndex(answer.path, folder, false, property, codePage, &progress);
    if (!index) {
        ask.showError(parent, index.error());
        return false;
    }
    return true;
}

void GenerateThumbnail(QWidget *parent, Registry &store, Environment &env, const QStringList &files,
                       OutputPrompts *prompts) {
    TFormGenerateThumbnail dialog(parent, store, env, files, prompts);
    dialog.exec();
}

void CopyTree(QWidget *parent, FileOps &ops, OutputPrompts *prompts) {
    TFormCopyTree dialog(parent, ops, prompts);
    dialog.exec();
}

} // namespace velmora
