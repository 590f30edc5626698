/*
 * Builds the dialog that lists each series group as a row and lets the user merge selected rows or
 * rename one in place. Each row keeps the series' raw name under kSeriesRole, and every action
 * finds its group by that name in the shared SeriesGroups, so rows and groups stay tied after
 * sorting. Selection changes turn the merge button on or off. An accepted edit goes from the
 * delegate to SeriesListEdited, which lets renameSeries decide. Changes reach the groups at once,
 * so rejecting the dialog leaves them in place.
 */
#include "tools/names/formserieslist.h"

#include "components/textroom.h"
#include "components/windowprompt.h"
#include "core/filemover.h"
#include "platform/filename.h"

#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace {

// The series name itself; the row shows it readably when it came from a name that is not UTF-8.
constexpr int kSeriesRole = Qt::UserRole;

// Reads the raw name, not the shown text; the two differ for names that are not UTF-8.
QString seriesOf(const QTreeWidgetItem *item) {
    return item->data(0, kSeriesRole).toString();
}

// Rows sort by the series name with the user's collation.
class SeriesItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        // Built once, on the first comparison, and shared by every row after that.
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        // Compares the shown text whatever column is sorted, so a name decoded from non-UTF-8
        // bytes sorts by what the user sees.
        return collator.compare(text(0), other.text(0)) < 0;
    }
};

// In-place editing of the name column: the accepted text goes to the window, which decides
// whether the row takes it. The count column is not editable.
class CaptionDelegate final : public QStyledItemDelegate {
public:
    CaptionDelegate(QObject *parent,
                    std::function<void(const QModelIndex &, const QString &)> edited)
        : QStyledItemDelegate(parent), m_edited(std::move(edited)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        // Column 1 gets no editor, so the count cannot be typed over even though the item as a
        // whole is editable.
        if (index.column() != 0)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override {
        // Nothing is written into the model here. The text reaches the window only through
        // m_edited, and the row changes only if SeriesListEdited accepts it. An editor that is not
        // a line edit is ignored.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            m_edited(index, edit->text());
    }

private:
    std::function<void(const QModelIndex &, const QString &)> m_edited;
};

} // namespace

TFormSeriesList::TFormSeriesList(SeriesGroups &groups, QWidget *parent, UserPrompt *messages)
    : QDialog(parent), m_groups(groups), m_messages(messages) {
    setObjectName(QStringLiteral("FormSeriesList"));
    setWindowTitle(tr("シリーズの再分類"));
    setProperty("helpTopic", 14);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *label1 = new QLabel(tr("以下のシリーズ名が検出されました。"));
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 =
        new QLabel(tr("ここで誤って検出されたシリーズを、手動で分類しなおすことができます。"));
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("SeriesList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("シリーズ名"), tr("ファイル数")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts only with the edit key or with a click on a row that is already selected.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_list->header()->resizeSection(0, 235);
    m_list->header()->resizeSection(1, 70);
    m_list->setItemDelegate(
        new CaptionDelegate(m_list, [this](const QModelIndex &index, const QString &text) {
            // The tree is flat, so the index's row is the top-level item that was edited.
            SeriesListEdited(m_list->topLevelItem(index.row()), text);
        }));

    for (const SeriesGroup &group : m_groups) {
        auto *item = new SeriesItem(m_list);
        item->setText(0, displayFileName(group.name));
        // findSeries and renameSeries later match against this raw name.
        item->setData(0, kSeriesRole, group.name);
        item->setText(1, QString::number(group.files.size()));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Sorting is switched on after all rows are in, so SeriesItem's comparison orders them in a
    // single pass.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);

    m_combine = new QPushButton(tr("まとめる"));
    m_combine->setObjectName(QStringLiteral("BtnCombine"));
    // Stays off until SeriesListChange sees at least two selected rows.
    m_combine->setEnabled(false);
    m_combine->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("BtnOK"));
    // OK is the default and the other buttons have auto-default off, so Enter accepts the dialog
    // instead of merging.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setAutoDefault(false);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFormSeriesList::SeriesListChange);
    connect(m_combine, &QPushButton::clicked, this, &TFormSeriesList::BtnCombineClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_combine);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(319, 324);
}

TFormSeriesList::~TFormSeriesList() = default;

// Once laid out: both columns show their titles and counts whole, the window growing if need be.
void TFormSeriesList::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first show fits the columns; a later show keeps widths the user has set.
    if (!m_columnsFitted) {
        m_columnsFitted = true;
        fitColumnsInWindow(m_list);
    }
}

void TFormSeriesList::showMessage(const QString &text) {
    // Uses the injected prompt when there is one, otherwise a message box over this window.
    if (m_messages)
        m_messages->showInformation(text);
    else
        WindowPrompt(this).showInformation(text);
}

void TFormSeriesList::SeriesListChange() {
    // A merge needs a target and at least one other row.
    m_combine->setEnabled(m_list->selectedItems().size() >= 2);
}

void TFormSeriesList::BtnCombineClick() {
    QTreeWidgetItem *target = nullptr;
    QList<QTreeWidgetItem *> others;
    // Walks the rows in their current sorted order, so the topmost selected row becomes the target
    // and the rest are merged into it.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (!item->isSelected())
            continue;
        if (!target)
            target = item;
        else
            others.append(item);
    }
    if (!target)
        return;
    target->setSelected(false);
    // All indexes are looked up by raw name before combineSeries runs, while every group is still
    // present.
    const qsizetype targetIndex = findSeries(m_groups, seriesOf(target));
    QList<qsizetype> merged;
    for (QTreeWidgetItem *item : others)
        merged.append(findSeries(m_groups, seriesOf(item)));
    combineSeries(m_groups, targetIndex, merged);
    // Merged rows are deleted only after combineSeries, because their names were needed for the
    // lookups above.
    for (QTreeWidgetItem *item : others)
        delete item;
    // The target is found again by name instead of reusing targetIndex, and its count is read from
    // wherever the group now sits. A negative result leaves the shown count unchanged.
    const qsizetype now = findSeries(m_groups, seriesOf(target));
    if (now >= 0)
        target->setText(1, QString::number(m_groups.at(now).files.size()));
    // The target was deselected and the other rows deleted, so no selection is left to merge.
    m_combine->setEnabled(false);
}

void TFormSeriesList::SeriesListEdited(QTreeWidgetItem *item, const QString &text) {
    if (!item)
        return;
    const QString oldName = seriesOf(item);
    // The edit starts from the shown name: committed unchanged it changes nothing, even when
    // the series came from a name that is not UTF-8.
    if (hasEscapedBytes(oldName) && text == item->text(0))
        return;
    // On refusal the message is shown and the row keeps its old text and name, because the
    // delegate wrote nothing into the model.
    if (const Result<void> renamed = renameSeries(m_groups, oldName, text); !renamed) {
        showMessage(renamed.error());
        return;
    }
    // Both the shown text and the stored name take the new text, so later merges and renames find
    // the group under it.
    item->setText(0, text);
    item->setData(0, kSeriesRole, text);
}

} // namespace velmora
