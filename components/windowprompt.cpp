/*
 * Turns the prompt requests into Qt message boxes and file dialogs parented to the window widget.
 * Questions map each Answer to a standard button and back again. File requests go through
 * runFileDialog, which widens the dialog's texts, sets the filters and preselects the requested
 * one, runs the dialog modally and reports the chosen path with a 1-based filter index. A
 * cancelled dialog, or one with no selection, gives a default FileAnswer, or an empty path for
 * folders.
 */
#include "components/windowprompt.h"

#include "components/textroom.h"

#include <QFileDialog>
#include <QMessageBox>

namespace velmora {

namespace {

// Each case gives a distinct button, which ask() needs to map the pressed button back to its
// answer.
QMessageBox::StandardButton buttonOf(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::YesToAll:
        return QMessageBox::YesToAll;
    case Answer::NoToAll:
        return QMessageBox::NoToAll;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    // Reached only for a value outside the listed cases; NoButton adds nothing when or-ed into a
    // button set.
    return QMessageBox::NoButton;
}

FileAnswer runFileDialog(QFileDialog &dialog, const FileRequest &request) {
    // Set up before exec() so the widening applies from the dialog's first showing.
    keepFileDialogTextsWhole(&dialog);
    dialog.setNameFilters(request.filters);
    // filterIndex is 1-based: with three filters, 1 selects the first and 3 the last, while 0 or 4
    // leaves the dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
    FileAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.path = dialog.selectedFiles().first();
    // indexOf gives -1 for a filter not in the list, so the sum is 0 and is lifted to 1; the
    // second filter gives 1 + 1 = 2.
    answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = 1;
    return answer;
}

} // namespace

void WindowPrompt::showInformation(const QString &text) {
    QMessageBox::information(m_parent, QStringLiteral("Velmora"), text);
}

void WindowPrompt::showError(const QString &text) {
    QMessageBox::critical(m_parent, QStringLiteral("Velmora"), text);
}

Answer WindowPrompt::ask(const Question &question) {
    QMessageBox::StandardButtons buttons;
    // The box shows the union of the answers' buttons, so a repeated answer adds no second button.
    for (Answer answer : question.answers)
        buttons |= buttonOf(answer);
    const QMessageBox::StandardButton defaultButton =
        question.defaultAnswer ? buttonOf(*question.defaultAnswer) : QMessageBox::NoButton;
    const QMessageBox::StandardButton pressed =
        QMessageBox::question(m_parent, question.title, question.text, buttons, defaultButton);
    // The pressed button is found among the answers; any button that matches none of them gives
    // escapeAnswer.
    for (Answer answer : question.answers)
        if (buttonOf(answer) == pressed)
            return answer;
    return question.escapeAnswer;
}

FileAnswer WindowPrompt::chooseSaveFile(const FileRequest &request) {
    QFileDialog dialog(m_parent, request.title, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist; a new name is fine
    return runFileDialog(dialog, request);
}

FileAnswer WindowPrompt::chooseOpenFile(const FileRequest &request) {
    QFileDialog dialog(m_parent, request.title, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, request);
}

QString WindowPrompt::chooseFolder(const QString &title, const QString &startFolder) {
    QFileDialog dialog(m_parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Together with Directory mode, this lists folders only, so the result is a folder path.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    keepFileDialogTextsWhole(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace velmora
