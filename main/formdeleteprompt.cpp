/*
 * Builds the delete confirmation dialog: a grid of facts about the file (name, folder, size,
 * height, width) over four answer buttons, beside a fixed-size preview with its check box. The
 * caller sets FileName and FileWording before showing it, and showEvent runs FormShow, which words
 * the question, refits the size and fills in the name, folder and byte size. Every button runs
 * BtnYesClick, which stores that button's tag in Answer and accepts, so the caller reads Answer
 * rather than the dialog's result. The picture, height and width are filled only when the preview
 * box is toggled.
 */
#include "main/formdeleteprompt.h"

#include "core/environment.h"
#include "main/fileinfo.h"
#include "main/loadimage.h"
#include "platform/filename.h"
#include "platform/fileops.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The preview label's fixed size. ChkPreviewClick also passes it to the loader as the starting
// height and width.
constexpr int kPictureWidth = 185;
constexpr int kPictureHeight = 153;

// The label is owned by the dialog through its parent. A null name leaves the object name unset,
// as for the captions, which no code looks up.
QLabel *makeLabel(const QString &text, const char *name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TFormDeletePrompt::TFormDeletePrompt(Environment &env, QWidget *parent)
    : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("FormDeletePrompt"));
    setWindowTitle(tr("削除の確認"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The facts grid (rows 0 to 5, stretch row 6, buttons row 7) fills the left side and takes the
    // spare width; the picture column sits on the right.
    auto *row = new QHBoxLayout(this);
    auto *facts = new QGridLayout;
    Label1 = makeLabel(tr("このファイルを削除してよろしいですか？"), "Label1", this);
    facts->addWidget(Label1, 0, 0, 1, 2);
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setReadOnly(true);
    LbLocate = makeLabel(QString(), "LbLocate", this);
    LbLocate->setWordWrap(true);
    LbFileSize = makeLabel(QString(), "LbFileSize", this);
    LbHeight = makeLabel(tr("不明"), "LbHeight", this);
    LbWidth = makeLabel(tr("不明"), "LbWidth", this);
    facts->addWidget(makeLabel(tr("ファイル名 : "), nullptr, this), 1, 0);
    facts->addWidget(EditFileName, 1, 1);
    facts->addWidget(makeLabel(tr("場所 :"), nullptr, this), 2, 0);
    facts->addWidget(LbLocate, 2, 1);
    facts->addWidget(makeLabel(tr("サイズ : "), nullptr, this), 3, 0);
    facts->addWidget(LbFileSize, 3, 1);
    facts->addWidget(makeLabel(tr("高さ :"), nullptr, this), 4, 0);
    facts->addWidget(LbHeight, 4, 1);
    facts->addWidget(makeLabel(tr("幅 :"), nullptr, this), 5, 0);
    facts->addWidget(LbWidth, 5, 1);
    facts->setRowStretch(6, 1);

    auto *buttons = new QHBoxLayout;
    struct ButtonDef {
        QPushButton *TFormDeletePrompt::*member;
        const char *name;
        const char *caption;
        int tag;
    };
    // Each entry pairs a member with its tag: 0 yes, 1 all yes, 2 no, -1 cancel. QT_TR_NOOP only
    // marks the captions for translation; tr() in the loop translates them.
    static const ButtonDef kButtons[] = {
        {&TFormDeletePrompt::BtnYes, "BtnYes", QT_TR_NOOP("はい"), 0},
        {&TFormDeletePrompt::BtnAllYes, "BtnAllYes", QT_TR_NOOP("すべてはい"), 1},
        {&TFormDeletePrompt::BtnNo, "BtnNo", QT_TR_NOOP("いいえ"), 2},
        {&TFormDeletePrompt::BtnCancel, "BtnCancel", QT_TR_NOOP("キャンセル"), -1},
    };
    for (const ButtonDef &def : kButtons) {
        auto *button = new QPushButton(tr(def.caption), this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setProperty("tag", def.tag);
        // All four buttons share this one slot; the tag property is what tells them apart.
        connect(button, &QPushButton::clicked, this, &TFormDeletePrompt::BtnYesClick);
        buttons->addWidget(button);
        // Writes the button into the member the table names. BtnYes must be set here before
        // setDefault below uses it.
        this->*def.member = button;
    }
    // The prompt opens with the focus on the default button, so Enter answers "はい"; a button
    // the user tabs to takes Enter over while it has the focus.
    BtnYes->setDefault(true);
    BtnYes->setFocus();
    facts->addLayout(buttons, 7, 0, 1, 2);
    row->addLayout(facts, 1);

    auto *pictureColumn = new QVBoxLayout;
    PreviewImage = new QLabel(this);
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setFixedSize(kPictureWidth, kPictureHeight);
    PreviewImage->setAlignment(Qt::AlignCenter);
    ChkPreview = new QCheckBox(tr("プレビュー"), this);
    ChkPreview->setObjectName(QStringLiteral("ChkPreview"));
    pictureColumn->addWidget(PreviewImage);
    pictureColumn->addWidget(ChkPreview);
    row->addLayout(pictureColumn);
    // Starts at 455 by 188, then fixes the size at the larger of that and the layout's minimum in
    // each direction, so longer translated captions still fit.
    resize(455, 188);
    setFixedSize(size().expandedTo(minimumSizeHint()));

    connect(ChkPreview, &QCheckBox::toggled, this, &TFormDeletePrompt::ChkPreviewClick);
}

void TFormDeletePrompt::BtnYesClick() {
    // When not called from a button, Answer keeps its value (-1 unless set before), and the dialog
    // still accepts.
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        Answer = button->property("tag").toInt();
    done(QDialog::Accepted);
}

void TFormDeletePrompt::ChkPreviewClick() {
    QImage image;
    // h and w go in as the picture area's size and come back from the loader as the numbers shown
    // in the height and width labels.
    int h = kPictureHeight, w = kPictureWidth;
    if (!LoadImageFile(m_env.imageComponent(), FileName, &image, h, w, true))
        return; // a failed load changes nothing
    PreviewImage->setPixmap(QPixmap::fromImage(image));
    LbHeight->setText(QString::number(h));
    LbWidth->setText(QString::number(w));
}

void TFormDeletePrompt::FormShow() {
    switch (FileWording) {
    case Wording::Delete:
        Label1->setText(tr("このファイルを削除してよろしいですか？"));
        break;
    case Wording::Trash:
        Label1->setText(tr("このファイルをごみ箱に移動してよろしいですか？"));
        break;
    case Wording::NoTrash:
        Label1->setText(
            tr("このファイルはごみ箱に移動できません。\n完全に削除してよろしいですか？"));
        break;
    }
    // The longer questions take the room they need.
    setFixedSize(QSize(455, 188).expandedTo(minimumSizeHint()));
    // Shown readably; the file itself is reached by its bytes.
    EditFileName->setText(displayFileName(fileNameOfPath(FileName)));
    LbLocate->setText(displayFileName(folderOfPath(FileName)));
    // A missing file or a folder leaves the size empty rather than showing 0 Bytes.
    const FileStat info = m_env.fileOps().stat(FileName);
    LbFileSize->setText(info.exists && !info.isDir
                            ? QString::number(info.size) + QStringLiteral(" Bytes")
                            : QString());
}

void TFormDeletePrompt::showEvent(QShowEvent *event) {
    // FormShow runs before the base showEvent, so the wording, size and facts are set from the
    // current FileName before the dialog appears, on every show.
    FormShow();
    QDialog::showEvent(event);
}

} // namespace velmora
