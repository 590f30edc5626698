#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace haldex {
class IHaldexServer;
}

namespace velmora {

// One toolbar button as the toolbar chooser lists it.
struct ToolBarButtonRow {
    QString caption; // the short part of the button's hint
    QIcon image;
    bool visible;
};

// Dialogs the main window opens but does not own: the About box and the toolbar chooser belong
// to the program around the window, which hands them in when it makes the window.
struct ProgramDialogs {
    std::function<void(QWidget *parent, haldex::IHaldexServer *server)> showAbout;
    // The visibility chosen for each row, in order; nothing when the user cancelled.
    std::function<std::optional<QList<bool>>(QWidget *parent, const QList<ToolBarButtonRow> &rows)>
        chooseToolBarButtons;
};

} // namespace velmora
