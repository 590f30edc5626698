#include "tools/names/formoption.h"

#include "components/textroom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const char *const kSameNameItems[] = {
    QT_TRANSLATE_NOOP("velmora::TFormOption", "スキップする"),
    QT_TRANSLATE_NOOP("velmora::TFormOption", "サイズを比較し、同じなら上書き、違うなら確認"),
    QT_TRANSLATE_NOOP("velmora::TFormOption",
                      "サイズと内容を比較し、同じなら上書き、違うなら確認 （低速）"),
    QT_TRANSLATE_NOOP("velmora::TFormOption", "上書きする"),
    QT_TRANSLATE_NOOP("velmora::TFormOption", "確認する"),
};

// The width a list needs to show its entries whole beside a vertical scroll bar.
int listWidthFor(const QListWidget *list) {
    return list->sizeHintForColumn(0) + 2 * list->frameWidth() +
           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}

QStringList listItems(const QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

} // namespace

TFormOption::TFormOption(const Options &options, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(tr("動作の設定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildActionPage(), tr("動作"));
    m_pages->addTab(buildBatchPage(), tr("一括処理"));
    m_pages->addTab(buildClassPage(), tr("自動分類"));
    m_pages->addTab(buildSortingPage(), tr("移動と表示"));

    QPushButton *ok = makeButton("BtnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = makeButton("BtnCancel", QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    resize(424, 308);

    // Fill from the options. A stored policy out of range shows as "ask": left unchecked it
    // would come back as -1, which every batch reads as "cancel".
    QAbstractButton *policy = m_sameNameAction->button(static_cast<int>(options.SameNameAction));
    (policy ? policy : m_sameNameAction->button(static_cast<int>(SameNamePolicy::Ask)))
        ->setChecked(true);
    m_codePage->button(options.codePage == kCodePageUtf8 ? 1 : 0)->setChecked(true);
    m_language->setCurrentIndex(std::max(0, m_language->findData(options.language)));
    m_deleteWithExtension->setChecked(options.Flags & FlagDeleteWithExtension);
    m_removeParentheses->setChecked(options.Flags & FlagRemoveParentheses);
    m_convertExtension->setChecked(options.Flags & FlagConvertExtension);
    m_searchSubFolder->setChecked(options.Flags & FlagSearchSubFolder);
    m_forceLowerCase->setChecked(options.Flags & FlagForceLowerCase);
    m_removeHyphen->setChecked(options.Flags & FlagRemoveHyphen);
    m_overwriteWithValidImage->setChecked(options.Flags & FlagOverwriteWithValidImage);
    m_deleteExtension->addItems(options.DeleteExtension);
    m_convertExtensionList->addItems(options.ConvertExtension);
    m_asNumericChar->setText(options.AsNumericChar);
    m_deleteCharCount->setValue(options.DeleteCharCount);
    m_selectNextAfterMove->setChecked(options.SelectNextAfterMove);
    m_numberKeyMove->setChecked(options.NumberKeyMove);
    m_previewFit->setChecked(options.PreviewFit);
    m_deleteToTrash->setChecked(options.DeleteToTrash);
    m_prefetchAhead->setValue(options.PrefetchAhead);

    // The extension boxes and lists hold their longest entry whole (".mpeg=.mpg" and the
    // like); a box is never narrower than a four-letter extension.
    QString longestExtension = QStringLiteral(".jpeg");
    for (const QString &item : options.DeleteExtension + options.ConvertExtension) {
        for (const QString &part : item.split(QLatin1Char('='))) {
            if (m_editExtension->fontMetrics().horizontalAdvance(part) >
                m_editExtension->fontMetrics().horizontalAdvance(longestExtension))
                longestExtension = part;
        }
    }
    for (QLineEdit *edit : {m_editExtension, m_editTargetExt, m_editNewExt})
        edit->setMinimumWidth(lineEditWidthFor(edit, longestExtension));
    m_deleteExtension->setMinimumWidth(
        std::max(listWidthFor(m_deleteExtension), m_editExtension->minimumWidth()));
    m_convertExtensionList->setMinimumWidth(
        std::max(listWidthFor(m_convertExtensionList),
                 m_editTargetExt->minimumWidth() + m_editNewExt->minimumWidth()));
}

TFormOption::~TFormOption() = default;

QCheckBox *TFormOption::makeCheck(const char *name, const QString &caption) {
    auto *check = new QCheckBox(caption);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QPushButton *TFormOption::makeButton(const char *name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QWidget *TFormOption::buildActionPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    page->setProperty("helpTopic", 20);
    auto *group = new QGroupBox(tr("同名ファイルが存在する場合の動作"));
    group->setObjectName(QStringLiteral("RgSameNameAction"));
    m_sameNameAction = new QButtonGroup(this);
    auto *groupLayout = new QVBoxLayout(group);
    for (int i = 0; i < 5; ++i) {
        auto *item = new QRadioButton(tr(kSameNameItems[i]));
        item->setObjectName(QStringLiteral("RgSameNameAction_%1").arg(i));
        m_sameNameAction->addButton(item, i);
        groupLayout->addWidget(item);
    }
    m_searchSubFolder = makeCheck("ChkSearchSubFolder", tr("フォルダ追加時、サブフォルダも検索"));
    m_overwriteWithValidImage =
        makeCheck("ChkOverwriteWithValidImage", tr("ロードできないファイルで上書きしない"));

    auto *codePage = new QGroupBox(tr("テキストファイルの文字コード"));
    codePage->setObjectName(QStringLiteral("RgCodePage"));
    m_codePage = new QButtonGroup(this);
    auto *codeLayout = new QHBoxLayout(codePage);
    const QString captions[] = {QStringLiteral("Shift-JIS (CP932)"), QStringLiteral("UTF-8")};
    for (int i = 0; i < 2; ++i) {
        auto *item = new QRadioButton(captions[i]);
        item->setObjectName(QStringLiteral("RgCodePage_%1").arg(i));
        m_codePage->addButton(item, i);
        codeLayout->addWidget(item);
    }
    codeLayout->addStretch(1);

    // The windows' language. Each language is named in itself, so that whoever cannot read
    // the language in use still finds their own.
    auto *languageLabel = new QLabel(tr("表示言語"));
    languageLabel->setObjectName(QStringLiteral("LbLanguage"));
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("CbLanguage"));
    m_language->addItem(tr("自動"), QStringLiteral("auto"));
    m_language->addItem(QStringLiteral("日本語"), QStringLiteral("ja"));
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    languageLabel->setBuddy(m_language);
    auto *languageNote = new QLabel(tr("次回の起動時から有効になります"));
    languageNote->setObjectName(QStringLiteral("LbLanguageNote"));
    languageNote->setEnabled(false);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(m_language);
    languageRow->addWidget(languageNote);
    languageRow->addStretch(1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(m_searchSubFolder);
    layout->addWidget(m_overwriteWithValidImage);
    layout->addWidget(codePage);
    layout->addLayout(languageRow);
    layout->addStretch(1);
    return page;
}

QWidget *TFormOption::buildBatchPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    page->setProperty("helpTopic", 21);

    auto *nameGroup = new QGroupBox(tr("ファイル名に対する処理"));
    nameGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_removeParentheses = makeCheck("ChkRemoveParentheses", tr("括弧つき数字を除去"));
    m_removeHyphen = makeCheck("ChkRemoveHyphen", tr("ハイフンつき数字を除去"));
    m_forceLowerCase = makeCheck("ChkForceLowerCase", tr("すべて小文字に変換する"));
    auto *nameLayout = new QVBoxLayout(nameGroup);
    nameLayout->addWidget(m_removeParentheses);
    nameLayout->addWidget(m_removeHyphen);
    nameLayout->addWidget(m_forceLowerCase);
    nameLayout->addStretch(1);

    // Delete list.
    m_deleteWithExtension = makeCheck("ChkDeleteWithExtension", tr("次の拡張子のファイルを削除"));
    auto *deleteGroup = new QGroupBox;
    deleteGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_editExtension = new QLineEdit;
    m_editExtension->setObjectName(QStringLiteral("EditExtension"));
    m_deleteExtension = new QListWidget;
    m_deleteExtension->setObjectName(QStringLiteral("DeleteExtension"));
    m_addExtension = makeButton("BtnAddExtension", tr("追加"));
    m_deleteExtensionButton = makeButton("BtnDeleteExtension", tr("削除"));
    m_addExtension->setEnabled(false);
    m_deleteExtensionButton->setEnabled(false);
    auto *deleteLayout = new QGridLayout(deleteGroup);
    deleteLayout->addWidget(m_editExtension, 0, 0);
    deleteLayout->addWidget(m_addExtension, 0, 1);
    deleteLayout->addWidget(m_deleteExtension, 1, 0);
    deleteLayout->addWidget(m_deleteExtensionButton, 1, 1, Qt::AlignTop);

    // Conversion list.
    m_convertExtension = makeCheck("ChkConvertExtension", tr("次の拡張子を変換"));
    auto *convertGroup = new QGroupBox;
    convertGroup->setObjectName(QStringLiteral("GroupBox3"));
    m_editTargetExt = new QLineEdit;
    m_editTargetExt->setObjectName(QStringLiteral("EditTargetExt"));
    m_editNewExt = new QLineEdit;
    m_editNewExt->setObjectName(QStringLiteral("EditNewExt"));
    auto *equals = new QLabel(QStringLiteral("="));
    equals->setObjectName(QStringLiteral("Label1"));
    m_convertExtensionList = new QListWidget;
    m_convertExtensionList->setObjectName(QStringLiteral("ConvertExtension"));
    m_addExtension2 = makeButton("BtnAddExtension2", tr("追加"));
    m_deleteExtension2 = makeButton("BtnDeleteExtension2", tr("削除"));
    m_addExtension2->setEnabled(false);
    m_deleteExtension2->setEnabled(false);
    auto *pair = new QHBoxLayout;
    pair->addWidget(m_editTargetExt);
    pair->addWidget(equals);
    pair->addWidget(m_editNewExt);
    auto *convertLayout = new QGridLayout(convertGroup);
    convertLayout->addLayout(pair, 0, 0);
    convertLayout->addWidget(m_addExtension2, 0, 1);
    convertLayout->addWidget(m_convertExtensionList, 1, 0);
    convertLayout->addWidget(m_deleteExtension2, 1, 1, Qt::AlignTop);

    auto *deleteColumn = new QVBoxLayout;
    deleteColumn->addWidget(m_deleteWithExtension);
    deleteColumn->addWidget(deleteGroup);
    auto *convertColumn = new QVBoxLayout;
    convertColumn->addWidget(m_convertExtension);
    convertColumn->addWidget(convertGroup);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(nameGroup);
    layout->addLayout(deleteColumn);
    layout->addLayout(convertColumn);

    connect(m_editExtension, &QLineEdit::textChanged, this, &TFormOption::EditExtensionChange);
    connect(m_addExtension, &QPushButton::clicked, this, &TFormOption::BtnAddExtensionClick);
    connect(m_deleteExtension, &QListWidget::itemSelectionChanged, this,
            &TFormOption::DeleteExtensionClick);
    connect(m_deleteExtensionButton, &QPushButton::clicked, this,
            &TFormOption::BtnDeleteExtensionClick);
    connect(m_editTargetExt, &QLineEdit::textChanged, this, &TFormOption::EditTargetExtChange);
    connect(m_editNewExt, &QLineEdit::textChanged, this, &TFormOption::EditTargetExtChange);
    connect(m_addExtension2, &QPushButton::clicked, this, &TFormOption::BtnAddExtension2Click);
    connect(m_convertExtensionList, &QListWidget::itemSelectionChanged, this,
            &TFormOption::ConvertExtensionClick);
    connect(m_deleteExtension2, &QPushButton::clicked, this,
            &TFormOption::BtnDeleteExtension2Click);
    return page;
}

QWidget *TFormOption::buildClassPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    page->setProperty("helpTopic", 22);
    auto *numericLabel = new QLabel(tr("数字として扱う文字"));
    numericLabel->setObjectName(QStringLiteral("Label2"));
    m_asNumericChar = new QLineEdit;
    m_asNumericChar->setObjectName(QStringLiteral("EditAsNumericChar"));
    auto *countLabel = new QLabel(tr("添え字として許す文字数"));
    countLabel->setObjectName(QStringLiteral("Label3"));
    // The up-down and the read-only edit it is bound to are one spin box here; its edit
    // carries the edit's name.
    m_deleteCharCount = new QSpinBox;
    m_deleteCharCount->setObjectName(QStringLiteral("EditDeleteCharCount"));
    m_deleteCharCount->setRange(0, 100);
    m_deleteCharCount->setSingleStep(1);
    if (auto *edit = m_deleteCharCount->findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("FEditDeleteCharCount"));
    auto *layout = new QGridLayout(page);
    layout->addWidget(numericLabel, 0, 0);
    layout->addWidget(m_asNumericChar, 0, 1);
    layout->addWidget(countLabel, 1, 0);
    layout->addWidget(m_deleteCharCount, 1, 1, Qt::AlignLeft);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget *TFormOption::buildSortingPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));
    page->setProperty("helpPage", QStringLiteral("sorting"));
    m_selectNextAfterMove = makeCheck("ChkSelectNextAfterMove", tr("移動後に次のファイルを選択"));
    m_numberKeyMove = makeCheck("ChkNumberKeyMove", tr("数字キー (1～9) でその番号の分類へ移動"));
    m_previewFit = makeCheck("ChkPreviewFit", tr("ウィンドウに合わせて表示"));
    m_deleteToTrash = makeCheck("ChkDeleteToTrash", tr("ごみ箱に移動する"));
    // 0 suits slow network folders: only the row reached is loaded.
    m_prefetchAhead = new QSpinBox;
    m_prefetchAhead->setObjectName(QStringLiteral("EditPrefetchAhead"));
    m_prefetchAhead->setRange(0, 8);
    auto *prefetchLabel = new QLabel(tr("進む方向に先読みする画像の数"));
    prefetchLabel->setObjectName(QStringLiteral("LbPrefetchAhead"));
    prefetchLabel->setBuddy(m_prefetchAhead);
    auto *prefetchRow = new QHBoxLayout;
    prefetchRow->addWidget(prefetchLabel);
    prefetchRow->addWidget(m_prefetchAhead);
    prefetchRow->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_selectNextAfterMove);
    layout->addWidget(m_numberKeyMove);
    layout->addWidget(m_previewFit);
    layout->addWidget(m_deleteToTrash);
    layout->addLayout(prefetchRow);
    layout->addStretch(1);
    return page;
}

Options TFormOption::options() const {
    Options result;
    int flags = 0;
    if (m_deleteWithExtension->isChecked())
        flags |= FlagDeleteWithExtension;
    if (m_removeParentheses->isChecked())
        flags |= FlagRemoveParentheses;
    if (m_convertExtension->isChecked())
        flags |= FlagConvertExtension;
    if (m_searchSubFolder->isChecked())
        flags |= FlagSearchSubFolder;
    if (m_forceLowerCase->isChecked())
        flags |= FlagForceLowerCase;
    if (m_removeHyphen->isChecked())
        flags |= FlagRemoveHyphen;
    if (m_overwriteWithValidImage->isChecked())
        flags |= FlagOverwriteWithValidImage;
    result.Flags = flags;
    result.SameNameAction = m_sameNameAction->checkedId() < 0
                                ? SameNamePolicy::Ask
                                : static_cast<SameNamePolicy>(m_sameNameAction->checkedId());
    result.codePage = m_codePage->checkedId() == 1 ? kCodePageUtf8 : kCodePageShiftJis;
    result.language = m_language->currentData().toString();
    result.AsNumericChar = m_asNumericChar->text();
    result.DeleteCharCount = m_deleteCharCount->value();
    result.DeleteExtension = listItems(m_deleteExtension);
    result.ConvertExtension = listItems(m_convertExtensionList);
    result.SelectNextAfterMove = m_selectNextAfterMove->isChecked();
    result.NumberKeyMove = m_numberKeyMove->isChecked();
    result.PreviewFit = m_previewFit->isChecked();
    result.DeleteToTrash = m_deleteToTrash->isChecked();
    result.PrefetchAhead = m_prefetchAhead->value();
    return result;
}

void TFormOption::EditExtensionChange() {
    m_addExtension->setEnabled(!m_editExtension->text().isEmpty());
}

void TFormOption::BtnAddExtensionClick() {
    const QString extension = normalizedExtension(m_editExtension->text());
    if (extension.isEmpty())
        return;
    m_editExtension->setText(extension);
    for (const QString &item : listItems(m_deleteExtension)) {
        if (item.compare(extension, Qt::CaseInsensitive) == 0)
            return;
    }
    m_deleteExtension->addItem(extension);
}

void TFormOption::DeleteExtensionClick() {
    QListWidgetItem *item = m_deleteExtension->currentItem();
    const bool selected = item && item->isSelected();
    m_deleteExtensionButton->setEnabled(selected);
    if (selected)
        m_editExtension->setText(item->text());
}

void TFormOption::BtnDeleteExtensionClick() {
    QListWidgetItem *item = m_deleteExtension->currentItem();
    if (item && item->isSelected())
        delete m_deleteExtension->takeItem(m_deleteExtension->row(item));
    m_deleteExtensionButton->setEnabled(false);
}

void TFormOption::EditTargetExtChange() {
    m_addExtension2->setEnabled(!m_editTargetExt->text().isEmpty() &&
                                !m_editNewExt->text().isEmpty());
}

void TFormOption::BtnAddExtension2Click() {
    const QString from = normalizedExtension(m_editTargetExt->text());
    const QString to = normalizedExtension(m_editNewExt->text());
    if (from.isEmpty() || to.isEmpty())
        return;
    m_editTargetExt->setText(from);
    m_editNewExt->setText(to);
    if (findMapping(listItems(m_convertExtensionList), from) < 0)
        m_convertExtensionList->addItem(from + QLatin1Char('=') + to);
}

void TFormOption::ConvertExtensionClick() {
    QListWidgetItem *item = m_convertExtensionList->currentItem();
    const bool selected = item && item->isSelected();
    m_deleteExtension2->setEnabled(selected);
    if (!selected)
        return;
    const QString text = item->text();
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    m_editTargetExt->setText(eq < 0 ? text : text.left(eq));
    m_editNewExt->setText(eq < 0 ? QString() : text.mid(eq + 1));
}

void TFormOption::BtnDeleteExtension2Click() {
    QListWidgetItem *item = m_convertExtensionList->currentItem();
    if (item && item->isSelected())
        delete m_convertExtensionList->takeItem(m_convertExtensionList->row(item));
    m_deleteExtension2->setEnabled(false);
}

} // namespace velmora
