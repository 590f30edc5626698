#pragma once

#include "tests/support/namedchild.h"

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

namespace velmora::test {

// The main window's controls, found by their names as a user's script would find them; the
// window keeps them to itself.
class MainWindowControls {
public:
    explicit MainWindowControls(const QWidget *form) : m_form(form) {}

    QAction *action(const char *name) const { return namedChild<QAction>(m_form, name); }
    QPushButton *button(const char *name) const { return namedChild<QPushButton>(m_form, name); }
    QMenu *menu(const char *name) const { return namedChild<QMenu>(m_form, name); }
    template <class T> T *child(const char *name) const { return namedChild<T>(m_form, name); }

    // Under its own panel: a dialog the window owns may have a list of the same name.
    QTreeView *FileList() const {
        return namedChild<QTreeView>(child<QWidget>("PanelFileList"), "FileList");
    }
    QTreeWidget *TargetDirList() const {
        return namedChild<QTreeWidget>(child<QWidget>("PanelTargetList"), "TargetDirList");
    }
    // 0 the number of files, 1 hints, progress texts and the preview size.
    QLabel *statusPanel(int index) const {
        return child<QLabel>(index == 0 ? "StatusPanel0" : "StatusPanel1");
    }
    // All 21 toolbar items in order, separators included.
    QList<QAction *> toolBarItems() const { return child<QToolBar>("ToolBar1")->actions(); }
    // The 17 buttons among them, in order.
    QList<QToolButton *> toolBarButtons() const {
        QToolBar *bar = child<QToolBar>("ToolBar1");
        QList<QToolButton *> buttons;
        for (QAction *item : bar->actions())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item)))
                buttons << button;
        return buttons;
    }

private:
    const QWidget *m_form;
};

} // namespace velmora::test
