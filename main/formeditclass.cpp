/*
 * Builds the dialog that registers a class: a name field, and a folder field with a browse button,
 * over OK and Cancel in a fixed-size grid. Any text change in either field runs EditFolderChange,
 * which enables OK only when isAcceptableClass accepts both texts through the file operations.
 * Browse opens the folder chooser at the typed folder and writes the chosen one back, which
 * re-checks OK through the same signal. On showing, the folder field widens to fit its text, up to
 * half the screen's width.
 */
#include "main/formeditclass.h"

#include "components/shbrowseforfolderex.h"
#include "components/textroom.h"
#include "main/targetlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace velmora {

TFormEditClass::TFormEditClass(FileOps &ops, QWidget *parent) : QDialog(parent), m_ops(ops) {
    setObjectName(QStringLiteral("FormEditClass"));
    setProperty("helpTopic", 9);
    setWindowTitle(tr("分類フォルダの登録"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(tr("分類名"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditClass = new QLineEdit(this);
    EditClass->setObjectName(QStringLiteral("EditClass"));
    Label2 = new QLabel(tr("フォルダ"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditFolder = new QLineEdit(this);
    EditFolder->setObjectName(QStringLiteral("EditFolder"));
    BtnBrowse = new QPushButton(tr("参照"), this);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    // OK stays disabled until a textChanged signal runs the check. A caller that fills both fields
    // before showing therefore gets OK enabled already.
    BtnOK->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    SelectDir = new TSHBrowseForFolderEx(this);
    SelectDir->setObjectName(QStringLiteral("SelectDir"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EditClass, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(EditFolder, 1, 1);
    grid->addWidget(BtnBrowse, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 240);
    // The 240-pixel minimum of the edit column is what sets the designed width here.
    setFixedSize(sizeHint());

    // textChanged also fires when the caller or the browser sets a text.
    connect(EditClass, &QLineEdit::textChanged, this, &TFormEditClass::EditFolderChange);
    connect(EditFolder, &QLineEdit::textChanged, this, &TFormEditClass::EditFolderChange);
    connect(BtnBrowse, &QPushButton::clicked, this, &TFormEditClass::BtnBrowseClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The folder the dialog opens with shows whole: the box widens to it, up to half the screen.
void TFormEditClass::showEvent(QShowEvent *event) {
    // Only widening refits the dialog; a short folder keeps the designed width. On a
    // 1920-pixel-wide screen, a folder needing 1200 pixels gets 960.
    int widest = lineEditWidthFor(EditFolder, EditFolder->text());
    if (const QScreen *screen = this->screen())
        widest = qMin(widest, screen->availableGeometry().width() / 2);
    if (widest > EditFolder->width()) {
        EditFolder->setMinimumWidth(widest);
        setFixedSize(sizeHint());
    }
    QDialog::showEvent(event);
}

void TFormEditClass::EditFolderChange() {
    // Runs for both fields, since a name change can turn an acceptable pair unacceptable just as a
    // folder change can.
    BtnOK->setEnabled(isAcceptableClass(EditClass->text(), EditFolder->text(), m_ops));
}

void TFormEditClass::BtnBrowseClick() {
    // Starts the chooser at the typed folder. When it is cancelled the field keeps its text and OK
    // its state.
    SelectDir->SetSelectFolder(sfManual);
    SelectDir->SetSelectFolderName(EditFolder->text());
    if (SelectDir->Execute())
        EditFolder->setText(SelectDir->FolderName());
}

} // namespace velmora
