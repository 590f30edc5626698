#include "main/classpanel.h"

#include "core/mainsettings.h"
#include "main/formeditclass.h"
#include "main/targetlist.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/registry.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

TClassPanel::TClassPanel(Registry &store, QWidget *parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("PanelTargetList"));
    auto *targetColumn = new QVBoxLayout(this);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->setSpacing(2);
    TargetDirList = new QTreeWidget(this);
    TargetDirList->setObjectName(QStringLiteral("TargetDirList"));
    TargetDirList->setRootIsDecorated(false);
    TargetDirList->setHeaderLabels({QString::fromUtf8("分類"), QString::fromUtf8("フォルダ名")});
    for (int i = 0; i < settings::DirListColumn.fallback.size(); ++i)
        TargetDirList->setColumnWidth(i, settings::DirListColumn.fallback.at(i));
    TargetDirList->setSelectionMode(QAbstractItemView::SingleSelection);
    targetColumn->addWidget(TargetDirList, 1);
    auto *panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *targetButtons = new QHBoxLayout(panel3);
    targetButtons->setContentsMargins(0, 0, 0, 0);
    BtnAddTarget = new QPushButton(QString::fromUtf8("追加"), panel3);
    BtnAddTarget->setObjectName(QStringLiteral("BtnAddTarget"));
    BtnEditTarget = new QPushButton(QString::fromUtf8("編集"), panel3);
    BtnEditTarget->setObjectName(QStringLiteral("BtnEditTarget"));
    BtnEditTarget->setEnabled(false);
    BtnDeleteTarget = new QPushButton(QString::fromUtf8("削除"), panel3);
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
    refreshTargetRow(item);
}

bool TClassPanel::refreshTargetRow(QTreeWidgetItem *item) {
    const QString folder = item->text(1);
    const bool available = isClassFolderAvailable(folder);
    // An unavailable class stays selectable, so that moving to it can say why nothing moves.
    const QVariant grey =
        available ? QVariant()
                  : QVariant(TargetDirList->palette().color(QPalette::Disabled, QPalette::Text));
    const QString reason =
        available ? QString()
                  : QString::fromUtf8("フォルダが見つかりません: %1").arg(displayFileName(folder));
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
    QList<TargetClass> classes;
    for (int i = 0; i < TargetDirList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = TargetDirList->topLevelItem(i);
        classes.append({item->text(0), item->text(1)});
    }
    if (const Result<void> saved = saveTargetList(m_store, classes); !saved.ok())
        QMessageBox::critical(window(), QStringLiteral("Velmora"), saved.error());
}

void TClassPanel::LoadTargetList() {
    const Result<void> migrated = migrateLegacyDirList(
        m_store, QDir::currentPath() + QStringLiteral("/DirList"), storedCodePage(m_store));
    if (!migrated.ok()) {
        QMessageBox::critical(window(), QStringLiteral("Velmora"), migrated.error());
        return;
    }
    for (const TargetClass &c : loadTargetList(m_store))
        addTargetRow(c.name, c.folder);
}

void TClassPanel::BtnAddTargetClick() {
    {
        TFormEditClass dialog(window());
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
        TFormEditClass dialog(window());
        dialog.EditClass->setText(item->text(0));
        dialog.EditFolder->setText(item->text(1));
        if (dialog.exec() == QDialog::Accepted) {
            item->setText(0, dialog.EditClass->text());
            item->setText(1, dialog.EditFolder->text());
        }
    }
    refreshTargetRow(item);
    SaveTargetList();
}

void TClassPanel::BtnDeleteTargetClick() {
    const QList<QTreeWidgetItem *> selected = TargetDirList->selectedItems();
    if (selected.isEmpty())
        return;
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
    emit classChosen();
}

} // namespace velmora
