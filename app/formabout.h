#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace haldex {
class IHaldexServer;
}

namespace velmora {

// About box: the program's version line and the image component's.
class TFormAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAbout)

public:
    TFormAbout(haldex::IHaldexServer *server, QWidget *parent = nullptr);

    QLabel *Image1, *Label1, *Label2, *LbVersion, *Label5, *LbCOMVersion, *Label3;
    QPushButton *BtnOK;

    // "Version %d.%d.%d Build %d" from a component version word.
    static QString componentVersionText(quint32 version);
};

} // namespace velmora
