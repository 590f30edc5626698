#include "app/programdialogs.h"

#include "app/formabout.h"
#include "app/formtoolbarcustomize.h"
#include "core/versionstring.h"

#include <QLabel>

namespace velmora {

ProgramDialogs programDialogs() {
    ProgramDialogs dialogs;
    dialogs.showAbout = [](QWidget *parent, haldex::IHaldexServer *server) {
        TFormAbout about(server, parent);
        about.LbVersion->setText(versionString());
        about.exec();
    };
    dialogs.chooseToolBarButtons =
        [](QWidget *parent, const QList<ToolBarButtonRow> &rows) -> std::optional<QList<bool>> {
        TFormToolBarCustomize dialog(rows, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.checkedStates();
    };
    return dialogs;
}

} // namespace velmora
