/*
 * Builds the class panel: a tree of name and folder rows with add, edit and delete buttons beneath
 * it, kept equal to the stored list by rewriting the store through SaveTargetList after each add,
 * edit, delete, accepted drop and Alt+arrow move. Two local helpers serve the tree: ClassTree
 * hands drops and Alt+Up/Down back to the panel through callbacks, and ClassNameDelegate asks the
 * panel for the text of each top-level row, so numbering is only a repaint. LoadTargetList fills
 * the rows once after construction; refreshTargetRow greys a row whose folder cannot be found at
 * that moment without dropping it.
 */
#include "main/classpanel.h"

#include "core/mainsettings.h"
#include "main/formeditclass.h"
#include "main/targetlist.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/registry.h"

#include <QDir>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace velmora {

namespace {

// The class list. Its rows are reordered by dragging them between other rows (never onto
// one: classes do not nest) and with Alt+Up and Alt+Down.
class ClassTree final : public QTreeWidget {
public:
    // `reordered` runs after an accepted drop and `move` receives -1 or +1 for Alt+Up or Alt+Down;
    // InternalMove makes a drag move the row inside this tree rather than copy it, so no row is
    // ever doubled.
    ClassTree(QWidget *parent, std::function<void()> reordered, std::function<void(int)> move)
        : QTreeWidget(parent), m_reordered(std::move(reordered)), m_move(std::move(move)) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setDropIndicatorShown(true);
    }

protected:
    // The base class moves the row first, so by the time `m_reordered` runs the tree already holds
    // the new order that SaveTargetList writes; a refused drop changes nothing and stores nothing.
    void dropEvent(QDropEvent *event) override {
        QTreeWidget::dropEvent(event);
        if (event->isAccepted())
            m_reordered();
    }
    // Only Alt alone counts: with Shift or Ctrl held as well the modifiers differ, and the key
    // falls through to the base class's own handling.
    void keyPressEvent(QKeyEvent *event) override {
        if (event->modifiers() == Qt::AltModifier &&
            (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            // The handled key returns without reaching the base class, so the tree's own Up and
            // Down handling never also runs for it.
            m_move(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_reordered;
    std::function<void(int)> m_move;
};

// Shows the class names through the panel, which puts the number in front while the number
// keys are on.
class ClassNameDelegate final : public QStyledItemDelegate {
public:
    // The delegate is parented to the tree, which is a child of the panel, so the panel it reads
    // from outlives it.
    ClassNameDelegate(const TClassPanel *panel, QObject *parent)
        : QStyledItemDelegate(parent), m_panel(panel) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only column 0 of top-level rows takes the panel's text; the folder column keeps the
        // item's own text, and a row with a parent is left untouched.
        if (index.column() == 0 && !index.parent().isValid())
            option->text = m_panel->shownClassName(index.row());
    }

private:
    const TClassPanel *m_panel;
};

} // namespace

TClassPanel::TClassPanel(Registry &store, FileOps &ops, QWidget *parent)
    : QWidget(parent), m_store(store), m_ops(ops) {
    setObjectName(QStringLiteral("PanelTargetList"));
    auto *targetColumn = new QVBoxLayout(this);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->setSpacing(2);
    // The callbacks capture the panel; the tree is its child, so they cannot run after the panel
    // is gone.
    TargetDirList = new ClassTree(
        this, [this] { SaveTargetList(); }, [this](int step) { moveSelectedClass(step); });
    TargetDirList->setItemDelegateForColumn(0, new ClassNameDelegate(this, TargetDirList));
    TargetDirList->setObjectName(QStringLiteral("TargetDirList"));
    TargetDirList->setRootIsDecorated(false);
    TargetDirList->setHeaderLabels({tr("分類"), tr("フォルダ名")});
    // The starting widths come from the setting's fallback values, one per column, in column
    // order.
    for (int i = 0; i < settings::DirListColumn.fallback.size(); ++i)
        TargetDirList->setColumnWidth(i, settings::DirListColumn.fallback.at(i));
    TargetDirList->setSelectionMode(QAbstractItemView::SingleSelection);
    targetColumn->addWidget(TargetDirList, 1);
    auto *panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *targetButtons = new QHBoxLayout(panel3);
    targetButtons->setContentsMargins(0, 0, 0, 0);
    BtnAddTarget = new QPushButton(tr("追加"), panel3);
    BtnAddTarget->setObjectName(QStringLiteral("BtnAddTarget"));
    BtnEditTarget = new QPushButton(tr("編集"), panel3);
    BtnEditTarget->setObjectName(QStringLiteral("BtnEditTarget"));
    // Edit and Delete stay disabled until TargetDirListChange sees a selection.
    BtnEditTarget->setEnabled(false);
    BtnDeleteTarget = new QPushButton(tr("削除"), panel3);
    BtnDeleteTarget->setObjectName(QStringLiteral("BtnDeleteTarget"));
    BtnDeleteTarget->setEnabled(false);
    targetButtons->addWidget(BtnAddTarget);
    targetButtons->addWidget(BtnEditTarget);
    targetButtons->addWidget(BtnDeleteTarget);
    targetColumn->addWidget(panel3);

    connect(BtnAddTarget, &QPushButton::clicked, this, &TClassPanel::BtnAddTargetClick);
    connect(BtnEditTarget, &QPushButton::clicked, this, &TClassPanel::BtnEditTargetClick);
    connect(BtnDeleteTarget, &QPushButton::clicked, this, &TClassPanel::BtnDeleteTargetClick);
    connect(TargetDirList, &QTreeWidget::itemSelectionChanged, this,
            &TClassPanel::TargetDirListChange);
}

QTreeWidgetItem *TClassPanel::selectedClass() const {
    const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TClassPanel::addTargetRow(const QString &name, const QString &folder) {
    auto *item = new QTreeWidgetItem(TargetDirList, {name, folder});
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // A row dropped onto this one goes beside it, not below it as a child.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    refreshTargetRow(item);
}

bool TClassPanel::refreshTargetRow(QTreeWidgetItem *item) {
    const QString folder = item->text(1);
    // The folder is checked anew on each call, so a disk mounted later shows normally on the next
    // refresh.
    const bool available = isClassFolderAvailable(folder, m_ops);
    // An unavailable class stays selectable, so that moving to it can say why nothing moves.
    const QVariant grey =
        available ? QVariant()
                  : QVariant(TargetDirList->palette().color(QPalette::Disabled, QPalette::Text));
    const QString reason =
        available ? QString() : tr("フォルダが見つかりません: %1").arg(displayFileName(folder));
    // Both the name and the folder column get the same colour and tip, so the whole row reads as
    // unavailable.
    for (int column = 0; column < 2; ++column) {
        item->setData(column, Qt::ForegroundRole, grey);
        item->setToolTip(column, reason);
    }
    return available;
}

void TClassPanel::refreshTargetAvailability() {
    for (int i = 0; i < TargetDirList->topLevelItemCount(); ++i)
        refreshTargetRow(TargetDirList->topLevelItem(i));
}

void TClassPanel::SaveTargetList() {
    // The list is rebuilt from every top-level row, top to bottom, so row order is the stored
    // order; on a failed save the rows stay as shown and only the error is reported.
    QList<TargetClass> classes;
    for (int i = 0; i < TargetDirList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = TargetDirList->topLevelItem(i);
        classes.append({item->text(0), item->text(1)});
    }
    if (const Result<void> saved = saveTargetList(m_store, classes); !saved.ok())
        QMessageBox::critical(window(), QStringLiteral("Velmora"), saved.error());
}

void TClassPanel::LoadTargetList() {
    // The legacy DirList file in the current directory is read with the stored code page; when
    // migrating fails, nothing is listed, so an empty list is never saved over the store from this
    // path.
    const Result<void> migrated = migrateLegacyDirList(
        m_store, QDir::currentPath() + QStringLiteral("/DirList"), storedCodePage(m_store), m_ops);
    if (!migrated.ok()) {
        QMessageBox::critical(window(), QStringLiteral("Velmora"), migrated.error());
        return;
    }
    for (const TargetClass &c : loadTargetList(m_store))
        addTargetRow(c.name, c.folder);
}

void TClassPanel::moveSelectedClass(int step) {
    QTreeWidgetItem *item = selectedClass();
    if (!item)
        return;
    const int row = TargetDirList->indexOfTopLevelItem(item);
    // At row 0 a step of -1 gives -1 and at the last row +1 gives the row count; both fall outside
    // the list and nothing moves or is saved.
    const int to = row + step;
    if (to < 0 || to >= TargetDirList->topLevelItemCount())
        return;
    // Taking and reinserting moves the same item object, so its icon, flags, colour and tool tips
    // travel with it.
    TargetDirList->takeTopLevelItem(row);
    TargetDirList->insertTopLevelItem(to, item);
    // Making the moved item current again keeps it chosen at its new row, so repeated Alt+arrow
    // presses keep moving the same class.
    TargetDirList->setCurrentItem(item);
    TargetDirList->scrollToItem(item);
    SaveTargetList();
}

void TClassPanel::setNumbered(bool numbered) {
    // An unchanged setting returns early and skips the repaint.
    if (m_numbered == numbered)
        return;
    m_numbered = numbered;
    // The delegate reads the panel's text at paint time, so repainting the viewport is all it
    // takes to show or hide the numbers.
    TargetDirList->viewport()->update();
}

QString TClassPanel::shownClassName(int row) const {
    const QTreeWidgetItem *item = TargetDirList->topLevelItem(row);
    if (!item)
        return QString();
    // Only rows 0 to 8 have a digit: row 0 shows "1: name", row 8 shows "9: name", and row 9 shows
    // just its name; an out-of-range row gives an empty string.
    if (!m_numbered || row >= 9)
        return item->text(0);
    return QStringLiteral("%1: %2").arg(row + 1).arg(item->text(0));
}

void TClassPanel::BtnAddTargetClick() {
    {
        // The inner block destroys the dialog before the list is saved and before any error box
        // opens.
        TFormEditClass dialog(m_ops, window());
        if (dialog.exec() == QDialog::Accepted)
            addTargetRow(dialog.EditClass->text(), dialog.EditFolder->text());
    }
    SaveTargetList(); // also after Cancel: the store always equals the list
}

void TClassPanel::BtnEditTargetClick() {
    const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    {
        TFormEditClass dialog(m_ops, window());
        dialog.EditClass->setText(item->text(0));
        dialog.EditFolder->setText(item->text(1));
        if (dialog.exec() == QDialog::Accepted) {
            item->setText(0, dialog.EditClass->text());
            item->setText(1, dialog.EditFolder->text());
        }
    }
    // Refreshed even after Cancel, so the chosen row shows whether its folder is there now.
    refreshTargetRow(item);
    SaveTargetList();
}

void TClassPanel::BtnDeleteTargetClick() {
    const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting the item removes its row from the tree, and the following save drops the class from
    // the store as well.
    delete selected.first(); // the folder on disk stays
    SaveTargetList();
}

void TClassPanel::TargetDirListChange() {
    const QList<QTreeWidgetItem *> items = TargetDirList->selectedItems();
    const bool selected = !items.isEmpty();
    if (selected)
        refreshTargetRow(items.first()); // the chosen class shows whether its folder is there now
    BtnEditTarget->setEnabled(selected);
    BtnDeleteTarget->setEnabled(selected);
    // Emitted on every selection change, including when the selection becomes empty.
    emit classChosen();
}

} // namespace velmora
