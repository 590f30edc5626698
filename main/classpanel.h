#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class FileOps;
class Registry;

// The main window's classes: the list of names and their folders, with the buttons that add,
// edit and remove one. Every change rewrites the stored list, so the store always equals the
// list.
class TClassPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClassPanel)

public:
    // The classes are read from and written to `store`; their folders (and the legacy class
    // file) are asked through `ops`. Both outlive the panel.
    TClassPanel(Registry &store, FileOps &ops, QWidget *parent);

    QTreeWidget *targetDirList() const { return TargetDirList; }
    // The chosen class, or null.
    QTreeWidgetItem *selectedClass() const;

    void addTargetRow(const QString &name, const QString &folder);
    // Shows a class whose folder is not there now (a disk or share not mounted) greyed, with the
    // reason as its tool tip, and a class whose folder is there as usual; true when it is there.
    // The class stays listed and stored either way.
    bool refreshTargetRow(QTreeWidgetItem *item);
    void refreshTargetAvailability(); // every class (when the window becomes active)
    void SaveTargetList();
    // Migrates the legacy class file, then lists the stored classes (start-up).
    void LoadTargetList();

    // Moves the chosen class one row up (-1) or down (+1) and stores the new order
    // (Alt+Up, Alt+Down).
    void moveSelectedClass(int step);
    // Shows each of the first nine classes with its number ("1: name"), the digit that moves to
    // it; the names themselves stay as they are.
    void setNumbered(bool numbered);
    bool numbered() const { return m_numbered; }
    // The text the list shows for the class in `row`.
    QString shownClassName(int row) const;

    void BtnAddTargetClick();
    void BtnEditTargetClick();
    void BtnDeleteTargetClick();
    void TargetDirListChange();

signals:
    // Another class (or none) was chosen.
    void classChosen();

private:
    Registry &m_store;
    FileOps &m_ops;
    bool m_numbered = false;
    QTreeWidget *TargetDirList;
    QPushButton *BtnAddTarget;
    QPushButton *BtnEditTarget;
    QPushButton *BtnDeleteTarget;
};

} // namespace velmora
