#include "components/folderbrowserdialog.h"
#include "components/shbrowseforfolderex.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ScopedHome;

class BrowseForFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.move(100, 80);
        form.resize(400, 300);
        form.show();
        SelectDir = new TSHBrowseForFolderEx(&form);
    }
    test::ScopedConfigHome config;
    ScopedHome home;
    QWidget form;
    TSHBrowseForFolderEx *SelectDir = nullptr;
};

TEST_F(BrowseForFolderTest, MissingManualFolderOpensAtHome) {
    SelectDir->SetSelectFolder(sfManual);
    SelectDir->SetSelectFolderName(home.path() + QStringLiteral("/no/such/folder"));
    SelectDir->SetCaption(QString::fromUtf8("フォルダから選択"));
    struct Seen {
        QString title;
        QString directory;
        QPoint position;
    };
    auto seen = std::make_shared<Seen>();
    test::answerNextModal<FolderBrowserDialog>([seen](FolderBrowserDialog *dialog) {
        seen->title = dialog->windowTitle();
        seen->directory = dialog->directory().absolutePath();
        seen->position = dialog->pos();
        dialog->accept();
    });
    ASSERT_TRUE(SelectDir->Execute());
    EXPECT_EQ(seen->title, QString::fromUtf8("フォルダから選択"));
    EXPECT_EQ(seen->directory, home.path());
    EXPECT_EQ(seen->position, form.mapToGlobal(QPoint(0, 0))); // ssClient
    EXPECT_EQ(SelectDir->FolderName(), home.path());
    EXPECT_EQ(SelectDir->DisplayName(), QDir(home.path()).dirName());
}

TEST_F(BrowseForFolderTest, SelectionEventDrivesOKButtonAndStatusText) {
    const QString locked = home.make(QStringLiteral("locked"));
    const QString open = home.make(QStringLiteral("open"));
    SelectDir->SetSelectFolder(sfManual);
    SelectDir->SetSelectFolderName(locked);
    SelectDir->SetOptions(sboReturnOnlyFSDirs | sboStatusText);
    QStringList events;
    QObject::connect(SelectDir, &TSHBrowseForFolderEx::OnSelectionChanged,
                     [&](QWidget *, const QString &path, QString &showText, TOKButtonState &state) {
                         events.append(path);
                         state = path.endsWith(QStringLiteral("locked")) ? obsDisabled : obsEnabled;
                         showText = QDir(path).dirName();
                     });
    struct Seen {
        bool enabled;
        QString status;
    };
    struct Run {
        QList<Seen> seen;
        bool stayedOpen = false;
    };
    auto run = std::make_shared<Run>();
    test::answerNextModal<FolderBrowserDialog>([run, open](FolderBrowserDialog *dialog) {
        auto look = [run, dialog] {
            run->seen.append({dialog->okButton()->isEnabled(), dialog->statusLine()->text()});
        };
        look();           // initial folder
        dialog->accept(); // refused while the button is off
        run->stayedOpen = dialog->isVisible();
        // Typing makes the dialog re-enable its button on its own; the handler's choice holds.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit)
            edit->setText(open);
        else
            ADD_FAILURE() << "no file name edit";
        look();
        emit dialog->currentChanged(open);
        look();
        dialog->reject();
    });
    EXPECT_FALSE(SelectDir->Execute());
    EXPECT_TRUE(run->stayedOpen);
    EXPECT_EQ(events, (QStringList{locked, open}));
    const QList<Seen> &seen = run->seen;
    ASSERT_EQ(seen.size(), 3);
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen[0].status, QStringLiteral("locked"));
    EXPECT_FALSE(seen[1].enabled);
    EXPECT_TRUE(seen[2].enabled);
    EXPECT_EQ(seen[2].status, QStringLiteral("open"));
    EXPECT_TRUE(SelectDir->FolderName().isEmpty());
}

TEST_F(BrowseForFolderTest, StaysInsideTheRoot) {
    const QString top = home.make(QStringLiteral("top"));
    home.make(QStringLiteral("elsewhere"));
    SelectDir->SetRootFolder(rfManual);
    SelectDir->SetRootFolderName(top);
    SelectDir->SetSelectFolder(sfManual);
    SelectDir->SetSelectFolderName(home.path() + QStringLiteral("/elsewhere"));
    auto directory = std::make_shared<QString>();
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    test::answerNextModal<FolderBrowserDialog>([directory, elsewhere](FolderBrowserDialog *dialog) {
        *directory = dialog->directory().absolutePath();
        dialog->setDirectory(elsewhere);
        dialog->accept(); // outside: back to the root instead
        if (dialog->isVisible())
            dialog->accept();
    });
    ASSERT_TRUE(SelectDir->Execute());
    EXPECT_EQ(*directory, top);
    EXPECT_EQ(SelectDir->FolderName(), top);
}

} // namespace
} // namespace velmora
