#include "app/formtoolbarcustomize.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

TFormToolBarCustomize::TFormToolBarCustomize(const QList<Row> &rows, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormToolBarCustomize"));
    setWindowTitle(tr("ツールバーのカスタマイズ"));
    resize(283, 283);
    Label1 = new QLabel(tr("ツールバーに表示するボタンをチェックしてください"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ButtonList = new QTreeWidget(this);
    ButtonList->setObjectName(QStringLiteral("ButtonList"));
    ButtonList->setRootIsDecorated(false);
    ButtonList->setHeaderHidden(true);
    ButtonList->setColumnCount(1);
    ButtonList->setColumnWidth(0, 100);
    ButtonList->setIconSize(QSize(16, 16));
    for (const Row &row : rows) {
        auto *item = new QTreeWidgetItem(ButtonList, {row.caption});
        item->setIcon(0, row.image);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.visible ? Qt::Checked : Qt::Unchecked);
    }
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ButtonList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
}

QList<bool> TFormToolBarCustomize::checkedStates() const {
    QList<bool> states;
    for (int i = 0; i < ButtonList->topLevelItemCount(); ++i)
        states << (ButtonList->topLevelItem(i)->checkState(0) == Qt::Checked);
    return states;
}

} // namespace velmora
