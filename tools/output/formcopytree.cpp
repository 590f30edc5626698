/*
 * A dialog that recreates a folder tree: the user types or browses for a source and a destination
 * folder, and 開始 is enabled only while copyTreeCanStart accepts both texts. Pressing it runs
 * copyFolderTree through the FileOps the dialog was given. The first callback records each
 * relative folder in Folders and adds it to the progress list; the second writes the outcome over
 * the newest list row. When the run returns, a summary built from the failure count is shown and
 * the dialog accepts, so folders() then holds the folders of that run.
 */
#include "tools/output/formcopytree.h"

#include "components/shbrowseforfolderex.h"
#include "platform/fileops.h"
#include "tools/output/copytree.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

// With no prompt passed, messages go through m_ownPrompt, the WindowPrompt member built on this
// window; ops is kept only as a pointer, so it must outlive the dialog.
TFormCopyTree::TFormCopyTree(QWidget *owner, FileOps &ops, UserPrompt *prompt)
    : QDialog(owner), m_prompts(prompt ? prompt : &m_ownPrompt), m_ops(&ops) {
    setObjectName(u"FormCopyTree"_s);
    setProperty("helpTopic", 15);
    setWindowTitle(tr("フォルダ・ツリー構造のコピー"));

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *label1 = new QLabel(tr("コピー元"), this);
    label1->setObjectName(u"Label1"_s);
    EditSource = new QLineEdit(this);
    EditSource->setObjectName(u"EditSource"_s);
    BtnSelectSource = new QPushButton(tr("参照"), this);
    BtnSelectSource->setObjectName(u"BtnSelectSource"_s);
    BtnSelectSource->setAutoDefault(false);
    auto *label2 = new QLabel(tr("コピー先"), this);
    label2->setObjectName(u"Label2"_s);
    EditDest = new QLineEdit(this);
    EditDest->setObjectName(u"EditDest"_s);
    BtnSelectDest = new QPushButton(tr("参照"), this);
    BtnSelectDest->setObjectName(u"BtnSelectDest"_s);
    BtnSelectDest->setAutoDefault(false);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(EditSource, 0, 1);
    grid->addWidget(BtnSelectSource, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(EditDest, 1, 1);
    grid->addWidget(BtnSelectDest, 1, 2);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnStart = new QPushButton(tr("開始"), this);
    BtnStart->setObjectName(u"BtnStart"_s);
    BtnStart->setDefault(true);
    // Start begins disabled and is turned on by EditSourceChange once both folder texts pass
    // copyTreeCanStart.
    BtnStart->setEnabled(false);
    BtnCancel = new QPushButton(tr("キャンセル"), this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnStart);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    ProgressList = new QListWidget(this);
    ProgressList->setObjectName(u"ProgressList"_s);
    layout->addWidget(ProgressList, 1);

    SelectDir = new TSHBrowseForFolderEx(this);
    SelectDir->setObjectName(u"SelectDir"_s);
    SelectDir->SetSelectFolder(sfManual);

    // Both edits feed the same slot, because whether the copy can start depends on the two texts
    // together.
    connect(EditSource, &QLineEdit::textChanged, this, &TFormCopyTree::EditSourceChange);
    connect(EditDest, &QLineEdit::textChanged, this, &TFormCopyTree::EditSourceChange);
    connect(BtnSelectSource, &QPushButton::clicked, this, &TFormCopyTree::BtnSelectSourceClick);
    connect(BtnSelectDest, &QPushButton::clicked, this, &TFormCopyTree::BtnSelectDestClick);
    connect(BtnStart, &QPushButton::clicked, this, &TFormCopyTree::BtnStartClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window is fixed at its natural size, but never smaller than 420 by 320.
    setFixedSize(sizeHint().expandedTo(QSize(420, 320)));
}

TFormCopyTree::~TFormCopyTree() = default;

void TFormCopyTree::EditSourceChange() {
    BtnStart->setEnabled(copyTreeCanStart(EditSource->text(), EditDest->text()));
}

void TFormCopyTree::selectInto(QLineEdit *edit, const QString &caption) {
    SelectDir->SetCaption(caption);
    // The browser opens at whatever the edit holds; if Execute returns false the edit keeps its
    // text.
    SelectDir->SetSelectFolderName(edit->text());
    if (SelectDir->Execute())
        edit->setText(SelectDir->FolderName());
}

void TFormCopyTree::BtnSelectSourceClick() {
    selectInto(EditSource, tr("コピー元の選択"));
}
void TFormCopyTree::BtnSelectDestClick() {
    selectInto(EditDest, tr("コピー先の選択"));
}

void TFormCopyTree::BtnStartClick() {
    // Folders is emptied first so that folders() reports only the folders of this run.
    Folders.clear();
    const int failed = copyFolderTree(
        EditSource->text(), EditDest->text(), *m_ops,
        [this](const QString &relative) {
            Folders.append(relative);
            ProgressList->addItem(relative);
            ProgressList->scrollToBottom();
            // repaint paints the new row at once, because the copy runs inside this click handler
            // and the event loop gets no turn between folders.
            ProgressList->repaint();
        },
        [this](const QString &relative, int error) {
            // The outcome replaces the text of the last row, the one the first callback added most
            // recently.
            ProgressList->item(ProgressList->count() - 1)->setText(copyTreeLine(relative, error));
        });
    // The dialog closes after the summary, whether or not any folder failed.
    m_prompts->showInformation(copyTreeFinishedMessage(failed));
    accept();
}

} // namespace velmora
