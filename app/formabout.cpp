#include "app/formabout.h"

#include "app/appicon.h"
#include "core/versionstring.h"
#include "haldex/ihaldexserver.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace velmora {

QString TFormAbout::componentVersionText(quint32 version) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "Version %u.%u.%u Build %u", haldex::versionMajor(version),
                  haldex::versionMinor(version), haldex::versionRelease(version),
                  haldex::versionBuild(version));
    return QString::fromLatin1(buffer);
}

TFormAbout::TFormAbout(haldex::IHaldexServer *server, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto make = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    Image1 = make("Image1", {});
    Image1->setPixmap(applicationIcon().pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    Label1 = make("Label1", tr("画像整理ユーティリティ"));
    Label2 = make("Label2", QStringLiteral("Velmora"));
    QFont big(QStringLiteral("serif"));
    big.setPointSize(18);
    big.setBold(true);
    big.setItalic(true);
    Label2->setFont(big);
    LbVersion = make("LbVersion", QStringLiteral("Version x.xx"));
    Label5 = make("Label5", QStringLiteral("Haldex"));
    LbCOMVersion = make("LbCOMVersion", QStringLiteral("not installed"));
    Label3 = make("Label3", makerNotice());
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

    std::uint32_t version = 0;
    if (server && server->GetVersion(&version) == haldex::S_OK)
        LbCOMVersion->setText(componentVersionText(version));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 1, 1, 2);
    grid->addWidget(LbVersion, 2, 1, 1, 2);
    grid->addWidget(Label5, 3, 1);
    grid->addWidget(LbCOMVersion, 3, 2);
    grid->addWidget(Label3, 4, 0, 1, 3);
    grid->addWidget(BtnOK, 5, 2, Qt::AlignRight);
    setMinimumSize(272, 109);
}

} // namespace velmora
