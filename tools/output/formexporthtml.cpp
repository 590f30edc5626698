/*
 * A dialog for the options of an image-list page or, with folderIndex, of a folder index. Each of
 * the four radio groups is a box that owns a QButtonGroup whose ids are the zero-based item
 * positions; itemIndex and setItemIndex find that group as the box's child, and those ids are what
 * the settings hold. The output-type and link-file groups share one stacked place, and the variant
 * decides which is shown; only the folder-index variant shows the folder row and ties OK to a
 * non-empty folder. The choices are loaded after the defaults are set, and written back in done(),
 * or in the destructor if done() never ran.
 */
#include "tools/output/formexporthtml.h"

#include "components/shbrowseforfolderex.h"
#include "core/settingstore.h"
#include "platform/registry.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

// The button group is a child of the box so itemIndex can find it later, and each button's id is
// its position, so item 0 has id 0.
QGroupBox *makeRadioGroup(QWidget *parent, const QString &name, const QString &caption,
                          const QStringList &items) {
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    auto *buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), box);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

} // namespace

int TFormExportHTML::itemIndex(const QGroupBox *group) {
    // A box without a QButtonGroup child, or with nothing checked, yields -1, since checkedId
    // returns -1 when no button is checked.
    const auto *buttons = group->findChild<QButtonGroup *>();
    return buttons ? buttons->checkedId() : -1;
}

void TFormExportHTML::setItemIndex(QGroupBox *group, int index) {
    auto *buttons = group->findChild<QButtonGroup *>();
    // An index with no button, such as 2 in the two-item link-path group, leaves the current
    // choice unchanged.
    if (!buttons || !buttons->button(index))
        return;
    buttons->button(index)->setChecked(true);
}

TFormExportHTML::TFormExportHTML(QWidget *owner, Registry &store, bool folderIndex,
                                 UserPrompt *prompt)
    : QDialog(owner), m_folderIndex(folderIndex), m_store(store),
      m_prompts(prompt ? prompt : &m_ownPrompt) {
    setObjectName(u"FormExportHTML"_s);
    setProperty("helpTopic", 23);
    setWindowTitle(tr("イメージリストの出力"));

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(tr("タイトル"), this));
    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(u"EditTitle"_s);
    titleRow->addWidget(EditTitle);
    layout->addLayout(titleRow);

    PanelFolder = new QWidget(this);
    PanelFolder->setObjectName(u"PanelFolder"_s);
    auto *folderRow = new QHBoxLayout(PanelFolder);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(new QLabel(tr("フォルダ"), PanelFolder));
    EditFolder = new QLineEdit(PanelFolder);
    EditFolder->setObjectName(u"EditFolder"_s);
    folderRow->addWidget(EditFolder);
    BtnBrowse = new QPushButton(tr("参照"), PanelFolder);
    BtnBrowse->setObjectName(u"BtnBrowse"_s);
    BtnBrowse->setAutoDefault(false);
    folderRow->addWidget(BtnBrowse);
    layout->addWidget(PanelFolder);

    auto *groups = new QHBoxLayout;
    RdOutputType = makeRadioGroup(
        this, u"RdOutputType"_s, tr("出力の種類"),
        {tr("イメージ"), tr("イメージへのリンク"), tr("イメージのプレビューとリンク")});
    RdLinkFile = makeRadioGroup(
        this, u"RdLinkFile"_s, tr("リンク先"),
        {tr("フォルダ"), tr("index.html (存在する場合のみ)"), tr("index.html (自動で生成)")});
    // The two groups share one place; the variant decides which is in front.
    auto *typeHolder = new QWidget(this);
    m_typeStack = new QStackedLayout(typeHolder);
    m_typeStack->addWidget(RdOutputType);
    m_typeStack->addWidget(RdLinkFile);
    groups->addWidget(typeHolder);
    auto *rightColumn = new QVBoxLayout;
    RdLinkPathType = makeRadioGroup(this, u"RdLinkPathType"_s, tr("リンクのパス"),
                                    {tr("HTMLとの相対パス"), tr("「file:///」と絶対パス")});
    RdPreviewSize = makeRadioGroup(
        this, u"RdPreviewSize"_s, tr("プレビューの横幅"),
        {tr("指定しない"), u" 64 pixel"_s, u"128 pixel"_s, u"256 pixel"_s, u"512 pixel"_s});
    rightColumn->addWidget(RdLinkPathType);
    rightColumn->addWidget(RdPreviewSize);
    groups->addLayout(rightColumn);
    layout->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new QPushButton(tr("作成"), this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(u"Cancel"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    SelectFolder = new TSHBrowseForFolderEx(this);
    SelectFolder->setObjectName(u"SelectFolder"_s);

    // Every group starts at its first choice, so one is checked even when no stored value is
    // loaded over it.
    for (QGroupBox *group : {RdOutputType, RdLinkFile, RdLinkPathType, RdPreviewSize})
        setItemIndex(group, 0);

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditFolder, &QLineEdit::textChanged, this, &TFormExportHTML::EditFolderChange);
    connect(BtnBrowse, &QPushButton::clicked, this, &TFormExportHTML::BtnBrowseClick);

    // In the folder-index variant OK follows the folder text, so with the initially empty edit it
    // starts disabled; the image-list variant hides the folder row and keeps OK enabled.
    if (m_folderIndex) {
        m_typeStack->setCurrentWidget(RdLinkFile);
        EditFolderChange();
    } else {
        PanelFolder->hide();
        m_typeStack->setCurrentWidget(RdOutputType);
        BtnOK->setEnabled(true);
    }
    // Loaded last so that a valid stored choice overrides the defaults just set.
    readSettings();
    layout->setSizeConstraint(QLayout::SetFixedSize); // fixed border, shrinks to fit
}

// writeSettings sets m_settingsWritten, so only a dialog that was never closed through done()
// writes here.
TFormExportHTML::~TFormExportHTML() {
    // Nothing can be shown from a destructor; done() reports write failures.
    if (!m_settingsWritten)
        (void)writeSettings();
}

QString TFormExportHTML::title() const {
    return EditTitle->text();
}
QString TFormExportHTML::folder() const {
    return EditFolder->text();
}
int TFormExportHTML::outputType() const {
    return itemIndex(RdOutputType);
}
int TFormExportHTML::linkPathType() const {
    return itemIndex(RdLinkPathType);
}
int TFormExportHTML::previewSize() const {
    return itemIndex(RdPreviewSize);
}
int TFormExportHTML::linkFile() const {
    return itemIndex(RdLinkFile);
}

// OK, Cancel and Esc all end in done(), so the choices are stored however the dialog closes; a
// failed write is shown, but the dialog still closes.
void TFormExportHTML::done(int result) {
    if (const Result<void> written = writeSettings(); !written.ok())
        m_prompts->showError(written.error());
    QDialog::done(result);
}

// Only the folder-index variant ties OK to the folder; the other keeps OK enabled from
// construction.
void TFormExportHTML::EditFolderChange() {
    if (m_folderIndex)
        BtnOK->setEnabled(!EditFolder->text().isEmpty());
}

void TFormExportHTML::BtnBrowseClick() {
    // A cancelled browse leaves the folder text as it was.
    if (SelectFolder->Execute())
        EditFolder->setText(SelectFolder->FolderName());
}

void TFormExportHTML::readSettings() {
    // Each setting is paired with the group it fills, so one loop loads all four.
    const std::pair<const Setting<int> &, QGroupBox *> values[] = {
        {settings::HTMLOutputType, RdOutputType},
        {settings::HTMLLinkPathType, RdLinkPathType},
        {settings::HTMLPreviewSize, RdPreviewSize},
        {settings::HTMLLinkFile, RdLinkFile}};
    for (const auto &[setting, group] : values) {
        // A value outside the group's choices, or of another type, keeps the default choice.
        int index = 0;
        // setItemIndex is reached only when loadSettingIfValid accepts the stored value, and even
        // then an index without a button changes nothing.
        if (loadSettingIfValid(m_store, setting, index))
            setItemIndex(group, index);
    }
}

Result<void> TFormExportHTML::writeSettings() {
    // The flag is set before writing, so the destructor does not try again even when this write
    // fails.
    m_settingsWritten = true;
    SettingsWriter key(m_store);
    // The checked button ids are stored as they are, the same zero-based positions readSettings
    // puts back.
    key.write(settings::HTMLOutputType, itemIndex(RdOutputType));
    key.write(settings::HTMLLinkPathType, itemIndex(RdLinkPathType));
    key.write(settings::HTMLPreviewSize, itemIndex(RdPreviewSize));
    key.write(settings::HTMLLinkFile, itemIndex(RdLinkFile));
    // The writer's status after all four writes is returned for done() to show.
    return key.status();
}

} // namespace velmora
