#pragma once

#include "main/programdialogs.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace velmora {

// Chooses which toolbar buttons are shown: one checked row per button.
class TFormToolBarCustomize final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormToolBarCustomize)

public:
    using Row = ToolBarButtonRow;
    explicit TFormToolBarCustomize(const QList<Row> &rows, QWidget *parent = nullptr);

    QList<bool> checkedStates() const; // one per row, in order

    QLabel *Label1;
    QTreeWidget *ButtonList;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
};

} // namespace velmora
