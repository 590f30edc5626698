// The component's settings dialog, in a program with widgets.

#include "haldex/ihaldexserver.h"
#include "platform/haldexbinding.h"
#include "tests/support/modalanswer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

TEST(HaldexSettings, ShowsVersionAndFormatsModally) {
    QByteArray module = qgetenv("VELMORA_HALDEX");
    if (module.isEmpty())
        qputenv("VELMORA_HALDEX", VELMORA_HALDEX_MODULE);
    const HaldexServerPtr server = createHaldexServer().valueOr(nullptr);
    ASSERT_NE(server, nullptr);

    struct Shown {
        QString version, formats;
        bool seen = false;
    };
    auto shown = std::make_shared<Shown>();
    velmora::test::answerNextModal<QDialog>(
        [shown](QDialog *dialog) {
            shown->seen = dialog->objectName() == QStringLiteral("HaldexSettings");
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("LblVersion")))
                shown->version = label->text();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("LblFormats")))
                shown->formats = label->text();
            dialog->accept();
        },
        velmora::test::Modal::IfAny);
    EXPECT_EQ(server->ShowSettings(nullptr), haldex::S_OK);
    EXPECT_TRUE(shown->seen);
    EXPECT_TRUE(shown->version.contains(QStringLiteral("1.2.0 build 15")))
        << qPrintable(shown->version);
    EXPECT_TRUE(shown->formats.contains(QStringLiteral(".jpg"))) << qPrintable(shown->formats);
}
