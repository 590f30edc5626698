#include "app/translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmora;

// Qt's dialogs speak Japanese like the rest of the program once the start-up has put Qt's
// Japanese catalogue in place.
TEST(Translations, QtsOwnDialogsAndButtonsAreInJapanese) {
    ASSERT_TRUE(installJapaneseQtTranslations());
    EXPECT_TRUE(installJapaneseQtTranslations()); // a second call changes nothing

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().toStdString(), "はい(&Y)");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().toStdString(), "いいえ(&N)");

    // Qt's own file dialog, as the folder and file choosers of the program use it.
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().toStdString(), "開く(&O)");
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text().toStdString(), "Look in:");
}
