/*
 * Backs the list editor's prompts with real Qt dialogs. The two file dialogs handed in are reused
 * on every call, so the folder and filter chosen last time carry over. The comment is asked in an
 * input box built for each call, whose line edit limits the text by its bytes in the code page
 * given to setCodePage. Each method returns nullopt when the user cancels or when its file dialog
 * was not given.
 */
#include "tools/lists/editcsvprompts.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QValidator>

namespace velmora {

namespace {

// Refuses input longer than a number of bytes in the text code page. Text the code page cannot
// hold at all is let through: saving refuses it later with a message that names it.
class ByteLengthValidator final : public QValidator {
public:
    ByteLengthValidator(int codePage, int maxBytes, QObject *parent)
        : QValidator(parent), m_codec(codePage), m_maxBytes(maxBytes) {}
    State validate(QString &input, int &) const override {
        const std::optional<QByteArray> bytes = m_codec.encode(input);
        // Text the code page cannot encode gives nullopt and is Acceptable. Only encodable text
        // over the limit is refused: with maxBytes 255, text that encodes to 256 bytes is Invalid
        // even if it has fewer than 255 characters.
        return bytes && bytes->size() > m_maxBytes ? Invalid : Acceptable;
    }

private:
    TextCodec m_codec;
    int m_maxBytes;
};

int typeOf(const QFileDialog *dialog) {
    // The selected filter's position in the dialog's filter list, or -1 if it is not among them.
    // The callers' filter order makes 0, 1 and 2 the FileChoice file types.
    return int(dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

} // namespace

EditCSVDialogs::EditCSVDialogs(QWidget *parent, QFileDialog *openDialog, QFileDialog *saveDialog)
    : m_parent(parent), m_open(openDialog), m_save(saveDialog) {}

std::optional<QString> EditCSVDialogs::askOpenList(int initialType) {
    if (!m_open)
        return std::nullopt;
    // value() yields an empty filter name when initialType is out of range, so no particular
    // filter is asked for.
    m_open->selectNameFilter(m_open->nameFilters().value(initialType));
    if (m_open->exec() != QDialog::Accepted || m_open->selectedFiles().isEmpty())
        return std::nullopt;
    return m_open->selectedFiles().first();
}

std::optional<EditCSVPrompts::FileChoice> EditCSVDialogs::askSaveList(int initialType) {
    if (!m_save)
        return std::nullopt;
    m_save->selectNameFilter(m_save->nameFilters().value(initialType));
    if (m_save->exec() != QDialog::Accepted || m_save->selectedFiles().isEmpty())
        return std::nullopt;
    // A filter that typeOf cannot find (-1) is reported as type 0.
    return FileChoice{m_save->selectedFiles().first(), std::max(0, typeOf(m_save))};
}

std::optional<QString> EditCSVDialogs::askComment(const QString &current) {
    QInputDialog box(m_parent);
    box.setWindowTitle(QCoreApplication::translate("DialogPrompts", "コメントの編集"));
    box.setLabelText(
        QCoreApplication::translate("DialogPrompts", "画像に関するコメントを入力してください"));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(current);
    if (QLineEdit *edit = box.findChild<QLineEdit *>()) {
        // Caps the characters at 255. The validator below also caps the bytes, which with
        // multi-byte characters allows fewer characters.
        edit->setMaxLength(255);
        // Parented to the line edit, so the validator is deleted with the box when this call
        // returns.
        edit->setValidator(new ByteLengthValidator(m_codePage, 255, edit));
    }
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace velmora
