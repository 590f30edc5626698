/*
 * Runs the renumbering dialog: a two-column list of each file's old name and new name, fields for
 * the base name, start number, digit count and a fixed extension, buttons to reorder or drop rows,
 * and an optional thumbnail preview. Any field change recomputes the new-name column from the full
 * paths kept in each row, in the list's current order. Column widths are set only after the first
 * show, because the list's width is known only after layout, and they widen with the names.
 * Closing with OK renames the files in done(): a refused name keeps the window open, otherwise
 * renamed() pairs each old path with the path it ended on.
 */
#include "tools/names/formrenumber.h"

#include "core/environment.h"

#include "components/textroom.h"
#include "components/windowprompt.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "tools/names/nameactions.h"
#include "tools/names/namerules.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Column 0 shows a readable form of the name, and the full path lives under this role. Exchanging
// and deleting rows must therefore carry both together.
constexpr int kPathRole = Qt::UserRole;

// The value is clamped to low..high, so the start field runs from 0 to 100 starting at 1, and the
// digit field from 1 to 10 starting at 2, before rowsChanged raises its floor. If no inner edit is
// found, only the spin box is named.
QSpinBox *makeUpDown(const char *name, const char *editName, int low, int high, int value) {
    // The read-only edit and its up-down are one spin box here; its edit carries the
    // edit's name.
    auto *spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setValue(value);
    if (auto *edit = spin->findChild<QLineEdit *>())
        edit->setObjectName(QString::fromLatin1(editName));
    return spin;
}

QLabel *makeLabel(const char *name, const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// With autoDefault off, a focused helper button does not take over Enter, so Enter in a field
// still goes to the default button, "実行".
QPushButton *makeButton(const char *name, const QString &text) {
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormRenumber::TFormRenumber(const QStringList &files, Environment &env, QWidget *parent)
    : QDialog(parent), m_env(env) {
    setObjectName(QStringLiteral("FormRenumber"));
    setProperty("helpPage", QStringLiteral("names")); // no topic number of its own
    setWindowTitle(tr("ファイル名のリナンバリング"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("FileList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("ファイル名"), tr("新ファイル名")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_baseName = new QLineEdit;
    m_baseName->setObjectName(QStringLiteral("EditBaseName"));
    m_start = makeUpDown("EditStart", "FEditStart", 0, 100, 1);
    m_width = makeUpDown("EditWidth", "FEditWidth", 1, 10, 2);
    m_fixedExtension = new QCheckBox(tr("拡張子"));
    m_fixedExtension->setObjectName(QStringLiteral("ChkExtension"));
    m_extension = new QLineEdit;
    m_extension->setObjectName(QStringLiteral("EditExtension"));
    m_up = makeButton("BtnUp", tr("上へ"));
    m_down = makeButton("BtnDown", tr("下へ"));
    m_delete = makeButton("BtnDelete", tr("削除"));
    // These stay disabled until FileListChange sees a selected row.
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    m_delete->setEnabled(false);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("PreviewImage"));
    // The thumbnail requested in FileListChange is bounded by this fixed size.
    m_preview->setFixedSize(187, 217);
    m_preview->setAlignment(Qt::AlignCenter);
    m_previewCheck = new QCheckBox(tr("プレビュー"));
    m_previewCheck->setObjectName(QStringLiteral("ChkPreview"));
    auto *ok = new QPushButton(tr("実行"));
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto *cancel = makeButton("BtnCancel", QStringLiteral("Cancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(makeLabel("Label1", tr("ファイル名")), 0, 0);
    fields->addWidget(m_baseName, 0, 1, 1, 3);
    fields->addWidget(makeLabel("Label2", tr("開始番号")), 1, 0);
    fields->addWidget(m_start, 1, 1);
    fields->addWidget(makeLabel("Label3", tr("数値桁数")), 1, 2);
    fields->addWidget(m_width, 1, 3);
    fields->addWidget(m_fixedExtension, 2, 0);
    fields->addWidget(m_extension, 2, 1, 1, 3);
    auto *order = new QHBoxLayout;
    order->addWidget(m_up);
    order->addWidget(m_down);
    order->addWidget(m_delete);
    order->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(order);
    left->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview);
    right->addWidget(m_previewCheck);
    right->addStretch(1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    // This is only the starting size; sizeColumns may widen the window on first show.
    resize(499, 240);

    for (const QString &path : files) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, displayFileName(fileNamePart(path))); // readable; the path keeps the bytes
        item->setData(0, kPathRole, path);
    }
    // Runs before any connection exists, so raising the digit count here triggers no recompute.
    // The explicit EditBaseNameChange after the connects fills the new names instead.
    rowsChanged();

    connect(m_baseName, &QLineEdit::textChanged, this, &TFormRenumber::EditBaseNameChange);
    connect(m_start, &QSpinBox::valueChanged, this, &TFormRenumber::EditBaseNameChange);
    connect(m_width, &QSpinBox::valueChanged, this, &TFormRenumber::EditBaseNameChange);
    connect(m_extension, &QLineEdit::textChanged, this, &TFormRenumber::EditBaseNameChange);
    // Connected to clicked rather than toggled, so only a user click on the box recomputes the
    // names.
    connect(m_fixedExtension, &QCheckBox::clicked, this, &TFormRenumber::EditBaseNameChange);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFormRenumber::FileListChange);
    connect(m_up, &QPushButton::clicked, this, &TFormRenumber::BtnUpClick);
    connect(m_down, &QPushButton::clicked, this, &TFormRenumber::BtnDownClick);
    connect(m_delete, &QPushButton::clicked, this, &TFormRenumber::BtnDeleteClick);
    // accept ends in done(Accepted), where the renaming actually happens.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Fills column 1 for the first time; fitNewNames does nothing yet because the columns are not
    // sized.
    EditBaseNameChange();
    m_list->setFocus();
}

void TFormRenumber::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first show sizes the columns, so widths the user changed survive later shows.
    if (!m_columnsSized) {
        m_columnsSized = true;
        sizeColumns();
    }
}

// Before the window is laid out the list's width is not its own, and columns split from it
// start outside the list. Sized here, each column is as wide as its widest text; the window
// grows when the two do not fit side by side, and room to spare goes to both.
void TFormRenumber::sizeColumns() {
    // Forces the pending layout so that the viewport width read below belongs to the laid-out
    // window.
    if (QLayout *own = layout())
        own->activate();
    QHeaderView *header = m_list->header();
    const QFontMetrics metrics(m_list->font());
    // The cell's own margins on both sides of the text, and a little air.
    const int margins =
        2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 8;
    auto needed = [&](int column) {
        // Starting from the header's hint keeps each column at least as wide as its caption.
        int widest = header->sectionSizeHint(column);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            widest =
                qMax(widest,
                     metrics.horizontalAdvance(m_list->topLevelItem(row)->text(column)) + margins);
        return widest;
    };
    const int first = needed(0), second = needed(1);
    // A vertical scroll bar may come with more rows than the list shows.
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    int room = m_list->viewport()->width() - scrollBar;
    // For example, needs of 200 and 180 against 300 pixels of room grow the window by 80. The room
    // is then measured again after a fresh layout rather than assumed.
    if (first + second > room) {
        resize(width() + first + second - room, height());
        if (QLayout *own = layout())
            own->activate();
        room = m_list->viewport()->width() - scrollBar;
    }
    // With 7 spare pixels, column 0 gets 3 and column 1 gets 4, so the odd pixel goes to the new
    // names.
    const int spare = qMax(0, room - first - second);
    header->resizeSection(0, first + spare / 2);
    header->resizeSection(1, second + spare - spare / 2);
    keepOnScreen();
}

// The window grows to the right, where it was placed (centred over its parent): past the
// screen's edge, unless it moves back left, and no wider than the screen's free area. Columns
// that still do not fit then scroll.
void TFormRenumber::keepOnScreen() {
    const QScreen *screen = this->screen();
    // Without a screen the window is left as it is.
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Frame thickness on both sides, so the client width can be set from the wanted outer width.
    const int frame = frameGeometry().width() - width();
    if (frameGeometry().width() > available.width())
        resize(qMax(minimumWidth(), available.width() - frame), height());
    const QRect outer = frameGeometry();
    int shift = 0;
    // The window first shifts left to pull its right edge in. If that would push the left edge
    // past the screen, the left edge is pinned instead. For example, available 0..1919 and outer
    // 1500..2100 give a shift of -181.
    if (outer.right() > available.right())
        shift = available.right() - outer.right();
    if (outer.left() + shift < available.left())
        shift = available.left() - outer.left();
    if (shift != 0)
        move(x() + shift, y());
}

TFormRenumber::~TFormRenumber() = default;

RenumberParams TFormRenumber::params() const {
    // Arguments are in aggregate order, so they must follow the field order of RenumberParams.
    return RenumberParams{m_baseName->text(), m_start->value(), m_width->value(),
                          m_fixedExtension->isChecked(), m_extension->text()};
}

void TFormRenumber::EditBaseNameChange() {
    QStringList files;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        files.append(m_list->topLevelItem(i)->data(0, kPathRole).toString());
    // From the names on disk: an extension (bytes and all) carries over to the new name.
    const QList<RenumberRow> rows = renumberRows(files, params());
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setText(1, rows.at(i).newName);
    fitNewNames();
}

// New names that outgrow their column take room the old names do not need, and the window
// grows when that is not enough.
void TFormRenumber::fitNewNames() {
    // Before the first show, sizeColumns sets the widths instead.
    if (!m_columnsSized)
        return;
    QHeaderView *header = m_list->header();
    const int newNames = columnWidthNeeded(m_list, 1);
    // Columns only grow here; names that get shorter leave the width as it is.
    if (header->sectionSize(1) >= newNames)
        return;
    const int room = m_list->viewport()->width();
    // Column 0 gives up whatever room the new names need, but never drops below what its own names
    // need.
    header->resizeSection(0, qMax(columnWidthNeeded(m_list, 0), room - newNames));
    header->resizeSection(1, newNames);
    fitColumnsInWindow(m_list);
    keepOnScreen();
}

void TFormRenumber::rowsChanged() {
    const int lowest = lowestDigitCount(m_list->topLevelItemCount());
    // Raising the value first runs the parameter change (the column is recomputed).
    if (m_width->value() < lowest)
        m_width->setValue(lowest);
    m_width->setMinimum(lowest);
}

void TFormRenumber::FileListChange() {
    QTreeWidgetItem *item = m_list->currentItem();
    // A row can be current without being selected, and the buttons need it to be both.
    const bool selected = item && item->isSelected();
    m_up->setEnabled(selected);
    m_down->setEnabled(selected);
    m_delete->setEnabled(selected);
    // Checking the preview box has no connection of its own, so it takes effect on the next
    // selection change.
    if (!selected || !m_previewCheck->isChecked())
        return;
    const LoadedImage loaded =
        loadImageViaComponent(m_env.imageComponent(), item->data(0, kPathRole).toString(),
                              m_preview->height(), m_preview->width(), true);
    if (loaded.ok)
        m_preview->setPixmap(QPixmap::fromImage(loaded.image));
    else
        m_preview->clear();
}

// Swaps the caption and path of column 0 between rows a and b, leaving the items themselves in
// place. The selection then follows to b, so repeated clicks keep moving the same file.
void TFormRenumber::exchangeRows(int a, int b) {
    QTreeWidgetItem *first = m_list->topLevelItem(a);
    QTreeWidgetItem *second = m_list->topLevelItem(b);
    const QString caption = first->text(0);
    const QVariant path = first->data(0, kPathRole);
    first->setText(0, second->text(0));
    first->setData(0, kPathRole, second->data(0, kPathRole));
    second->setText(0, caption);
    second->setData(0, kPathRole, path);
    m_list->setCurrentItem(second);
    second->setSelected(true);
}

void TFormRenumber::BtnUpClick() {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    // On the first row Up does nothing, and on the last row Down does nothing.
    if (row > 0)
        exchangeRows(row, row - 1);
}

void TFormRenumber::BtnDownClick() {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    if (row + 1 < m_list->topLevelItemCount())
        exchangeRows(row, row + 1);
}

void TFormRenumber::BtnDeleteClick() {
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    // Deleting the item also takes it out of the tree.
    delete item;
    // Fewer rows may allow fewer digits; the value and the column stay as shown.
    m_width->setMinimum(lowestDigitCount(m_list->topLevelItemCount()));
    // Updates the buttons and preview for whichever row is current after the deletion.
    FileListChange();
}

// Both Empty and None give the empty-name text. Every message ends by saying that no file was
// renamed.
QString TFormRenumber::refusalMessage(const QString &newName, NameFault fault) {
    QString text;
    switch (fault) {
    case NameFault::Separator:
        text = tr("新ファイル名「%1」には「/」を使えません。").arg(newName);
        break;
    case NameFault::TooLong:
        text = tr("新ファイル名「%1」が長すぎます（255バイトまで）。").arg(newName);
        break;
    case NameFault::Empty:
    case NameFault::None:
        text = tr("新ファイル名が空です。");
        break;
    }
    return text + QLatin1Char('\n') + tr("どのファイルの名前も変更していません。");
}

QString TFormRenumber::rollbackMessage(const QList<RenumberRow> &rows,
                                       const RenumberOutcome &outcome) {
    const FailedRename &failed = outcome.failed;
    QString text =
        tr("「%1」を「%2」に変更できませんでした（%3）。")
            .arg(displayFileName(fileNamePart(rows.at(failed.row).path)),
                 displayFileName(rows.at(failed.row).newName), FileOps::errorText(failed.error));
    // With no stranded files, every file went back to its original name.
    if (outcome.stranded.isEmpty())
        return text + QLatin1Char('\n') + tr("すべてのファイルを元の名前に戻しました。");
    text += QLatin1Char('\n') + tr("次のファイルは元の名前に戻せませんでした:");
    for (const FailedRename &s : outcome.stranded)
        text += QLatin1Char('\n') + tr("%1 … 元の名前「%2」（%3）")
                                        .arg(displayFileName(s.from),
                                             displayFileName(fileNamePart(s.to)),
                                             FileOps::errorText(s.error));
    return text;
}

void TFormRenumber::done(int result) {
    // Cleared on every close, so Cancel and a refused name both leave renamed() empty.
    m_renamed.clear();
    if (result == QDialog::Accepted) {
        QList<RenumberRow> rows;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_list->topLevelItem(i);
            // The new name is taken from column 1 as last computed, and the old path from the
            // row's stored role.
            rows.append(RenumberRow{item->data(0, kPathRole).toString(), item->text(1)});
        }
        WindowPrompt boxes(this);
        // The injected prompt is used when set; otherwise message boxes over this window, which
        // live only for this call.
        UserPrompt &messages = m_messages ? *m_messages : boxes;
        const RenumberOutcome outcome = renameInTwoPhases(rows, m_env.fileOps(), m_ticks);
        if (outcome.refused()) {
            // Nothing was renamed: the window stays, so that the name can be put right.
            const auto refused = std::find_if(outcome.faults.cbegin(), outcome.faults.cend(),
                                              [](NameFault f) { return f != NameFault::None; });
            const qsizetype row = refused - outcome.faults.cbegin();
            messages.showInformation(refusalMessage(rows.at(row).newName, *refused));
            // Returning without QDialog::done keeps the window open.
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_renamed.append(Renamed{rows.at(i).path, outcome.paths.at(i)});
        if (outcome.rolledBack())
            messages.showInformation(rollbackMessage(rows, outcome));
    }
    QDialog::done(result);
}

} // namespace velmora
