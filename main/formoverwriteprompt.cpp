/*
 * Builds and runs the overwrite question shown when a file's destination already has a file of
 * that name: one block for the existing file above one for the new file, each with its name,
 * folder, size, a picture and its measurements. The caller sets NewFile and OldFile after
 * construction and before exec; showEvent fills the text fields from them then. Checking a preview
 * box loads that file's picture, and a failed load disables the box, which the caller reads
 * afterwards. Every button closes the dialog as accepted and leaves its tag in Answer.
 */
#include "main/formoverwriteprompt.h"

#include "core/environment.h"
#include "main/fileinfo.h"
#include "main/loadimage.h"
#include "main/movefile.h"
#include "platform/filename.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The picture label's fixed size; it is also the starting height and width handed to the image
// loader.
constexpr int kPictureWidth = 181;
constexpr int kPictureHeight = 157;

// With a null name the label keeps no object name; several callers set one afterwards from the
// block's prefix.
QLabel *namedLabel(const QString &text, const char *name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Carries one block's widgets out of makeBlock so the constructor can store them in the Old or New
// members.
struct Block {
    QLineEdit *fileName;
    QLabel *locate, *size, *height, *width, *picture;
    QCheckBox *preview;
};

// One block: a bold heading, the file's facts on the left, its picture on the right.
QWidget *makeBlock(QWidget *parent, const QString &heading, const char *prefix, Block &b) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *facts = new QGridLayout;
    QLabel *title = namedLabel(heading, nullptr, box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    facts->addWidget(title, 0, 0, 1, 2);
    // The prefix builds the object names, so "Old" gives EditOldFileName, LbOldLocate,
    // ImageOldFile and ChkOldPreview, matching the member names.
    const QString p = QString::fromLatin1(prefix);
    b.fileName = new QLineEdit(box);
    b.fileName->setObjectName(QStringLiteral("Edit") + p + QStringLiteral("FileName"));
    b.fileName->setReadOnly(true);
    b.locate = namedLabel(QString(), nullptr, box);
    b.locate->setObjectName(QStringLiteral("Lb") + p + QStringLiteral("Locate"));
    b.locate->setWordWrap(true);
    b.size = namedLabel(QString(), nullptr, box);
    b.size->setObjectName(QStringLiteral("Lb") + p + QStringLiteral("FileSize"));
    // Height and width keep this text until a picture loads; a failed load leaves it.
    b.height = namedLabel(TFormOverwritePrompt::tr("不明"), nullptr, box);
    b.height->setObjectName(QStringLiteral("Lb") + p + QStringLiteral("Height"));
    b.width = namedLabel(TFormOverwritePrompt::tr("不明"), nullptr, box);
    b.width->setObjectName(QStringLiteral("Lb") + p + QStringLiteral("Width"));
    facts->addWidget(namedLabel(TFormOverwritePrompt::tr("ファイル名 : "), nullptr, box), 1, 0);
    facts->addWidget(b.fileName, 1, 1);
    facts->addWidget(namedLabel(TFormOverwritePrompt::tr("場所 :"), nullptr, box), 2, 0);
    facts->addWidget(b.locate, 2, 1);
    facts->addWidget(namedLabel(TFormOverwritePrompt::tr("サイズ : "), nullptr, box), 3, 0);
    facts->addWidget(b.size, 3, 1);
    facts->addWidget(namedLabel(TFormOverwritePrompt::tr("高さ :"), nullptr, box), 4, 0);
    facts->addWidget(b.height, 4, 1);
    facts->addWidget(namedLabel(TFormOverwritePrompt::tr("幅 :"), nullptr, box), 5, 0);
    facts->addWidget(b.width, 5, 1);
    // The empty last row takes the spare height, so the facts stay at the top beside the taller
    // picture.
    facts->setRowStretch(6, 1);
    row->addLayout(facts, 1);
    auto *pictureColumn = new QVBoxLayout;
    b.picture = new QLabel(box);
    b.picture->setObjectName(QStringLiteral("Image") + p + QStringLiteral("File"));
    // Fixed, so the layout does not move when a picture appears or is cleared.
    b.picture->setFixedSize(kPictureWidth, kPictureHeight);
    b.picture->setAlignment(Qt::AlignCenter);
    b.preview = new QCheckBox(TFormOverwritePrompt::tr("プレビュー"), box);
    b.preview->setObjectName(QStringLiteral("Chk") + p + QStringLiteral("Preview"));
    pictureColumn->addWidget(b.picture);
    pictureColumn->addWidget(b.preview);
    row->addLayout(pictureColumn);
    return box;
}

} // namespace

TFormOverwritePrompt::TFormOverwritePrompt(Environment &env, QWidget *parent)
    : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("FormOverwritePrompt"));
    setWindowTitle(tr("上書き確認"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *column = new QVBoxLayout(this);
    Label1 = namedLabel(tr("移動先に同じ名前のファイルがあります。"), "Label1", this);
    column->addWidget(Label1);
    // Value-initialised, so every pointer is null until makeBlock sets all of them.
    Block old{}, fresh{};
    column->addWidget(makeBlock(this, tr("すでに存在するファイル"), "Old", old));
    column->addWidget(makeBlock(this, tr("新しいファイル"), "New", fresh));
    EditOldFileName = old.fileName;
    LbOldLocate = old.locate;
    LbOldFileSize = old.size;
    LbOldHeight = old.height;
    LbOldWidth = old.width;
    ImageOldFile = old.picture;
    ChkOldPreview = old.preview;
    EditNewFileName = fresh.fileName;
    LbNewLocate = fresh.locate;
    LbNewFileSize = fresh.size;
    LbNewHeight = fresh.height;
    LbNewWidth = fresh.width;
    ImageNewFile = fresh.picture;
    ChkNewPreview = fresh.preview;

    auto *buttons = new QHBoxLayout;
    struct ButtonDef {
        QPushButton *TFormOverwritePrompt::*member;
        const char *name;
        const char *caption;
        int tag;
    };
    // Tags as the window's AskOverwrite reads Answer: 2 overwrites this file, 3 overwrites this
    // and later files, 1 skips this and later ones, 4 cancels. 0 skips only this one, the same as
    // the close box.
    static const ButtonDef kButtons[] = {
        {&TFormOverwritePrompt::BtnOverwrite, "BtnOverwrite", QT_TR_NOOP("上書きする"), 2},
        {&TFormOverwritePrompt::BtnAllOverwrite, "BtnAllOverwrite", QT_TR_NOOP("すべて上書きする"),
         3},
        {&TFormOverwritePrompt::BtnSkip, "BtnSkip", QT_TR_NOOP("上書きしない"), 0},
        {&TFormOverwritePrompt::BtnAllSkip, "BtnAllSkip", QT_TR_NOOP("すべて上書きしない"), 1},
        {&TFormOverwritePrompt::BtnCancel, "BtnCancel", QT_TR_NOOP("キャンセル"), 4},
    };
    // Buttons appear in table order, and each is stored through its member pointer.
    for (const ButtonDef &def : kButtons) {
        auto *button = new QPushButton(tr(def.caption), this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setProperty("tag", def.tag);
        connect(button, &QPushButton::clicked, this, &TFormOverwritePrompt::BtnOverwriteClick);
        buttons->addWidget(button);
        this->*def.member = button;
    }
    // Enter answers with the focused button, and with BtnOverwrite while the focus is elsewhere.
    BtnOverwrite->setDefault(true);
    column->addLayout(buttons);
    resize(456, 380);
    // Fixed at the larger of the designed size and what the layout needs, so longer translated
    // captions are not cut off.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    // Esc is the cancel button; the close box leaves Answer at 0.
    connect(ChkNewPreview, &QCheckBox::toggled, this, &TFormOverwritePrompt::ChkNewPreviewClick);
    // toggled fires on setChecked before exec too, which is how the caller's preset boxes load
    // their pictures before the question is shown.
    connect(ChkOldPreview, &QCheckBox::toggled, this, &TFormOverwritePrompt::ChkOldPreviewClick);
    BtnOverwrite->setFocus();
}

// Every button accepts, so callers go by Answer, not by exec's result.
void TFormOverwritePrompt::BtnOverwriteClick() {
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        Answer = button->property("tag").toInt();
    done(QDialog::Accepted);
}

void TFormOverwritePrompt::loadPreview(const QString &path, QLabel *picture, QLabel *height,
                                       QLabel *width, QCheckBox *box) {
    QImage image;
    int h = kPictureHeight, w = kPictureWidth;
    // h and w go in as the picture box's size; after a successful load their values are shown as
    // the picture's height and width.
    if (LoadImageFile(m_env.imageComponent(), path, &image, h, w, true)) {
        picture->setPixmap(QPixmap::fromImage(image));
        height->setText(QString::number(h));
        width->setText(QString::number(w));
    } else {
        picture->clear();
        // A disabled new-file box tells the caller that the new file did not decode, and the
        // question is then skipped.
        box->setEnabled(false);
    }
}

void TFormOverwritePrompt::ChkNewPreviewClick() {
    loadPreview(NewFile, ImageNewFile, LbNewHeight, LbNewWidth, ChkNewPreview);
}

void TFormOverwritePrompt::ChkOldPreviewClick() {
    loadPreview(OldFile, ImageOldFile, LbOldHeight, LbOldWidth, ChkOldPreview);
}

// Runs at each show, so it reads the NewFile and OldFile values set after construction.
void TFormOverwritePrompt::FormShow() {
    // Shown readably; the files themselves are reached by their bytes.
    EditOldFileName->setText(displayFileName(fileNameOfPath(OldFile)));
    LbOldLocate->setText(displayFileName(folderOfPath(OldFile)));
    LbOldFileSize->setText(FormatFileSize(OldFile, m_env.fileOps()));
    EditNewFileName->setText(displayFileName(fileNameOfPath(NewFile)));
    LbNewLocate->setText(displayFileName(folderOfPath(NewFile)));
    LbNewFileSize->setText(FormatFileSize(NewFile, m_env.fileOps()));
}

void TFormOverwritePrompt::keyPressEvent(QKeyEvent *event) {
    // Only a bare Esc is taken: it answers 4 through the cancel button instead of QDialog's
    // reject, which would leave Answer unset.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormOverwritePrompt::showEvent(QShowEvent *event) {
    FormShow();
    QDialog::showEvent(event);
    // Set after the base showEvent so the overwrite button ends up with the focus, whatever the
    // show gave it.
    BtnOverwrite->setFocus();
}

} // namespace velmora
