#include "app/formabout.h"
#include "app/formsplash.h"
#include "app/formtoolbarcustomize.h"
#include "app/programdialogs.h"
#include "app/translations.h"
#include "core/mainsettings.h"
#include "main/filelistcontroller.h"
#include "main/filelistmodel.h"
#include "main/formmain.h"
#include "platform/registry.h"
#include "tests/support/mainwindowcontrols.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testsupport.h"
#include "tools/names/formrenumber.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

TEST(FormMain, CommandsMenusAndToolbar) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    const QList<QAction *> actions = form.actions();
    // With the preview's fit, 100 % and zoom lock of the 表示 menu and 元に戻す, which have no
    // toolbar button.
    EXPECT_EQ(actions.size(), 38);
    for (QAction *a : actions) {
        EXPECT_TRUE(a->objectName().startsWith(QLatin1String("Ac")))
            << a->objectName().toStdString();
        // Every hint is "short|long" with the caption as its short part.
        EXPECT_TRUE(a->property("hint").toString().startsWith(a->text() + QLatin1Char('|')));
    }
    EXPECT_EQ(ui.action("AcDelete")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(ui.action("AcSelectAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(ui.action("AcRename")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("画像整理ユーティリティ Velmora"));

    QStringList menus;
    for (QAction *a : form.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus,
              (QStringList{QString::fromUtf8("ファイル(&F)"), QString::fromUtf8("ツール(&T)"),
                           QString::fromUtf8("表示(&V)"), QString::fromUtf8("ヘルプ(&H)")}));

    EXPECT_EQ(ui.toolBarItems().size(), kToolBarButtonCount);
    EXPECT_EQ(ui.toolBarButtons().size(), 17);
    EXPECT_EQ(ui.toolBarButtons().last()->objectName(), QStringLiteral("BtnHelp"));
    EXPECT_EQ(ui.toolBarButtons().last()->defaultAction(), ui.action("AcContents"));
    EXPECT_TRUE(ui.action("AcSortName")->isChecked());
}

// Every menu reaches each of its items by a key of its own, in both languages: the menu bar's
// titles with Alt, the items once their menu is open.
class MenuAccessKeys : public ::testing::TestWithParam<std::tuple<const char *, bool>> {};

TEST_P(MenuAccessKeys, EveryItemHasOneAndNoneIsTakenTwice) {
    const auto &[menuName, english] = GetParam();
    struct JapaneseAfterwards {
        ~JapaneseAfterwards() { installTranslations(UiLanguage::Japanese); }
    } restore;
    ASSERT_TRUE(installTranslations(english ? UiLanguage::English : UiLanguage::Japanese));
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    const QString name = QString::fromLatin1(menuName);
    const QList<QAction *> items = name == QLatin1String("MainMenu1")
                                       ? form.menuBar()->actions()
                                       : ui.menu(menuName)->actions();
    ASSERT_FALSE(items.isEmpty());
    QMap<QKeySequence, QString> taken;
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        const QString text = item->menu() ? item->menu()->title() : item->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        EXPECT_FALSE(key.isEmpty()) << text.toStdString() << " has no access key";
        if (key.isEmpty())
            continue;
        EXPECT_FALSE(taken.contains(key))
            << text.toStdString() << " takes " << key.toString().toStdString() << " of "
            << taken.value(key).toStdString();
        taken.insert(key, text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuAccessKeys,
    ::testing::Combine(::testing::Values("MainMenu1", "MnFile", "MnImport", "MnExport", "MnTool",
                                         "MnView", "MnHelp", "PmFileList", "PmToolBar"),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<const char *, bool>> &paramInfo) {
        return std::string(std::get<0>(paramInfo.param)) +
               (std::get<1>(paramInfo.param) ? "English" : "Japanese");
    });

TEST(FormMain, UpdateControlsFollowsTheSelection) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    form.UpdateControls(true);
    EXPECT_TRUE(ui.action("AcSelectFile")->isEnabled());
    EXPECT_TRUE(ui.action("AcCopyTree")->isEnabled());
    EXPECT_TRUE(ui.menu("MnImport")->isEnabled());
    EXPECT_FALSE(ui.action("AcSelectAll")->isEnabled()); // no rows
    EXPECT_FALSE(ui.action("AcDelete")->isEnabled());
    EXPECT_FALSE(ui.menu("MnExport")->isEnabled());
    EXPECT_FALSE(ui.button("BtnMove")->isEnabled());
    form.UpdateControls(false);
    EXPECT_FALSE(ui.action("AcSelectFile")->isEnabled());
    EXPECT_FALSE(ui.menu("MnImport")->isEnabled());
    EXPECT_TRUE(ui.action("AcExit")->isEnabled()); // never disabled
    EXPECT_TRUE(ui.action("AcAbout")->isEnabled());
}

TEST(FormMain, LongHintGoesToPanelOne) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    QStatusTipEvent tip(ui.action("AcDelete")->statusTip());
    QApplication::sendEvent(&form, &tip);
    EXPECT_EQ(ui.statusPanel(1)->text(), QString::fromUtf8("リストからファイルを削除します"));
}

TEST(FormMain, HidingEveryButtonLeavesTheSeparators) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    form.setProgramDialogs(programDialogs());
    const test::MainWindowControls ui(&form);
    test::answerNextModal<TFormToolBarCustomize>([](TFormToolBarCustomize *dialog) {
        EXPECT_EQ(dialog->ButtonList->topLevelItemCount(), 17);
        EXPECT_EQ(dialog->ButtonList->topLevelItem(0)->text(0),
                  QString::fromUtf8("ファイルの選択"));
        for (int i = 0; i < dialog->ButtonList->topLevelItemCount(); ++i)
            dialog->ButtonList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        dialog->BtnOK->click();
    });
    ui.action("AcToolBarCustomize")->trigger();
    int visible = 0;
    for (QAction *item : ui.toolBarItems())
        visible += item->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 4); // the four separators
    // Cancel changes nothing.
    test::answerNextModal<TFormToolBarCustomize>([](TFormToolBarCustomize *dialog) {
        dialog->ButtonList->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog->BtnCancel->click();
    });
    ui.action("AcToolBarCustomize")->trigger();
    EXPECT_FALSE(ui.toolBarItems().first()->isVisible());
}

TEST(FormMain, SettingsRoundTripThroughTheWindow) {
    test::ScopedConfigHome home;
    {
        test::TestEnvironment env;
        TFormMain form(env);
        const test::MainWindowControls ui(&form);
        ui.action("AcSortSize")->trigger(); // sort type 1
        ui.action("AcToolBar")->trigger();  // hide the toolbar
        ui.action("AcDeleteAfterPerform")->trigger();
        ui.toolBarItems().at(1)->setVisible(false);
    }
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    EXPECT_EQ(form.settings().SortType, 1);
    EXPECT_TRUE(ui.action("AcSortSize")->isChecked());
    EXPECT_FALSE(ui.action("AcToolBar")->isChecked());
    EXPECT_TRUE(ui.child<QToolBar>("ToolBar1")->isHidden());
    EXPECT_TRUE(ui.action("AcDeleteAfterPerform")->isChecked());
    EXPECT_FALSE(ui.toolBarItems().at(1)->isVisible());
    EXPECT_TRUE(ui.toolBarItems().at(0)->isVisible());
}

TEST(FormMain, AWrongTypedValueStillListsTheClassesAndSortsByTheTypeRead) {
    test::ScopedConfigHome home;
    {
        Registry registry;
        registry.createKey(kProductKey);
        registry.write(kProductKey, QStringLiteral("SortType"), 2);
        registry.write(kProductKey, QStringLiteral("FileListColumn"), 80); // a text is expected
        registry.createKey(kProductKey + QStringLiteral("\\DirList\\Keep"));
        registry.write((kProductKey + QStringLiteral("\\DirList\\Keep")), QString(), home.path());
    }
    auto shown = std::make_shared<QString>();
    test::answerNextModal<QMessageBox>([shown](QMessageBox *box) {
        *shown = box->text();
        box->accept();
    });
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    EXPECT_FALSE(shown->isEmpty());
    // The rest of the settings wait for the next start, but the classes are listed: the
    // next change of the class list must not wipe them from the store.
    ASSERT_EQ(ui.TargetDirList()->topLevelItemCount(), 1);
    EXPECT_EQ(ui.TargetDirList()->topLevelItem(0)->text(0), QStringLiteral("Keep"));
    // The list sorts by the stored type, while the menu's mark stays where the window put it.
    EXPECT_EQ(form.settings().SortType, 2);
    EXPECT_EQ(form.fileList().model()->sortType(), 2);
    EXPECT_TRUE(ui.action("AcSortName")->isChecked());
}

TEST(FormMain, AboutShowsBothVersionLines) {
    TFormAbout about(nullptr);
    EXPECT_EQ(about.LbCOMVersion->text(), QStringLiteral("not installed"));
    EXPECT_EQ(TFormAbout::componentVersionText(0x12000F00u),
              QStringLiteral("Version 1.2.0 Build 3840"));
}

TEST(FormSplash, StaysOpenWhileHeldOrBeforeTheMainWindow) {
    QPointer<TFormSplash> splash = new TFormSplash(QStringLiteral("Version 2.1.2 Build 341 "));
    splash->Timer1Timer(); // main window not ready: stays
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(splash.isNull());
    splash->Image1Click(); // held by a click
    splash->MainReady = true;
    splash->Timer1Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(splash.isNull());
    splash->Image1Click(); // a second click lets the next tick close it
    splash->Timer1Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(FormSplash, ClosingItLeavesNoPointerToIt) {
    QPointer<TFormSplash> splash = new TFormSplash(QString());
    EXPECT_EQ(FormSplash, splash.data());
    splash->close(); // deletes itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(splash.isNull());
    EXPECT_EQ(FormSplash, nullptr); // the end of the program deletes FormSplash
}

// With nothing to open the manual, the readme or the home page (no web browser), each command
// says so and gives the path or address instead of showing nothing.
TEST(FormMain, HelpCommandsThatCannotOpenSaySoWithThePath) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    struct Shown {
        bool shown = false;
        QString title, text;
    };
    // Triggers the command and closes the window it opens, if any.
    auto run = [](QAction *action) {
        auto result = std::make_shared<Shown>();
        QObject guard; // a check left waiting goes with it when no window opened
        test::answerNextModal(
            [result](QWidget *w) {
                result->shown = true;
                result->title = w->windowTitle();
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    result->text = box->text();
                w->close();
            },
            test::Modal::IfAny, &guard);
        action->trigger();
        return *result;
    };
    struct Case {
        QAction *action;
        QString expected; // in the message: the file's path or the address
        QString what;
    };
    const QString bin = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const QList<Case> cases = {
        {ui.action("AcContents"),
         QDir::toNativeSeparators(TFormMain::helpFolder() + QStringLiteral("/index.html")),
         QString::fromUtf8("ヘルプ")},
        {ui.action("AcKeyword"),
         QDir::toNativeSeparators(TFormMain::helpFolder() + QStringLiteral("/keywords.html")),
         QString::fromUtf8("ヘルプのキーワード")},
        {ui.action("AcReadme"), bin + QStringLiteral("/readme.txt"), QStringLiteral("Readme.txt")},
        {ui.action("AcHomePage"), form.homePageAddress(), QString::fromUtf8("ホームページ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        // Opened: nothing more is shown.
        QList<QUrl> asked;
        form.setUrlOpener([&asked](const QUrl &url) {
            asked << url;
            return true;
        });
        EXPECT_FALSE(run(c.action).shown);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().isLocalFile()
                      ? QDir::toNativeSeparators(asked.first().toLocalFile())
                      : asked.first().toString(),
                  c.expected);

        // Not opened: a notice that names it and gives where it is.
        form.setUrlOpener([](const QUrl &) { return false; });
        const Shown notice = run(c.action);
        EXPECT_TRUE(notice.shown);
        EXPECT_EQ(notice.title, QStringLiteral("Velmora"));
        EXPECT_TRUE(notice.text.startsWith(c.what)) << notice.text.toStdString();
        EXPECT_TRUE(notice.text.contains(c.expected)) << notice.text.toStdString();
    }
}

// F1 opens the manual at the page of the window that has the focus: the main window, a modal
// dialog, an option page, a window that names its page.
TEST(FormMain, F1OpensTheManualAtTheFocusedWindowsPage) {
    test::ScopedConfigHome home;
    test::TestEnvironment env;
    TFormMain form(env);
    const test::MainWindowControls ui(&form);
    QList<QUrl> asked;
    form.setUrlOpener([&asked](const QUrl &url) {
        asked << url;
        return true;
    });
    form.show();
    QTest::keyClick(ui.FileList(), Qt::Key_F1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.last().fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(asked.last().fragment(), QStringLiteral("list"));

    // The option dialog opens on its first page ("動作").
    test::answerNextModal(
        [](QWidget *dialog) {
            QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, Qt::Key_F1);
            dialog->close();
        },
        test::Modal::IfAny, &form);
    ui.action("AcOption")->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().fragment(), QStringLiteral("options"));

    TFormRenumber renumber({QStringLiteral("/tmp/a01.jpg")}, env, &form);
    renumber.show();
    QTest::keyClick(&renumber, Qt::Key_F1);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.last().fragment(), QStringLiteral("names"));

    // Other keys are left alone.
    QTest::keyClick(ui.FileList(), Qt::Key_F2);
    EXPECT_EQ(asked.size(), 3);
}

namespace {

// Puts Japanese back in place for the tests that follow in this program.
struct JapaneseWindowsAfterwards {
    ~JapaneseWindowsAfterwards() { installTranslations(UiLanguage::Japanese); }
};

// The language an HTML page says it is written in (its <html lang="…">).
QString pageLanguage(const QString &path) {
    const QString page = QString::fromUtf8(test::readFile(path));
    return QRegularExpression(QStringLiteral("<html lang=\"([^\"]*)\"")).match(page).captured(1);
}

} // namespace

// The help commands, F1 and the readme open the manual and the readme in the windows'
// language: the English ones with English windows, the Japanese ones with Japanese windows.
TEST(FormMain, HelpOpensTheManualAndTheReadmeInTheWindowsLanguage) {
    test::ScopedConfigHome home;
    JapaneseWindowsAfterwards japanese;
    struct Case {
        UiLanguage language;
        QString pageLanguage; // of the manual's pages opened
        QString readme;       // below the program's folder
    };
    const QList<Case> cases = {
        {UiLanguage::English, QStringLiteral("en"), QStringLiteral("en/readme.txt")},
        {UiLanguage::Japanese, QStringLiteral("ja"), QStringLiteral("readme.txt")},
    };
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageLanguage.toStdString());
        ASSERT_TRUE(installTranslations(c.language));
        test::TestEnvironment env;
        TFormMain form(env);
        const test::MainWindowControls ui(&form);
        QList<QUrl> asked;
        form.setUrlOpener([&asked](const QUrl &url) {
            asked << url;
            return true;
        });
        form.show();
        ui.action("AcContents")->trigger();
        ui.action("AcKeyword")->trigger();
        QTest::keyClick(ui.FileList(), Qt::Key_F1);
        ui.action("AcReadme")->trigger();
        ASSERT_EQ(asked.size(), 4);

        const QString manual = asked.at(0).toLocalFile();
        EXPECT_EQ(QFileInfo(manual).fileName().toStdString(), "index.html");
        EXPECT_EQ(pageLanguage(manual).toStdString(), c.pageLanguage.toStdString())
            << manual.toStdString();
        const QString keywords = asked.at(1).toLocalFile();
        EXPECT_EQ(QFileInfo(keywords).fileName().toStdString(), "keywords.html");
        EXPECT_EQ(pageLanguage(keywords).toStdString(), c.pageLanguage.toStdString())
            << keywords.toStdString();
        EXPECT_EQ(asked.at(2).toLocalFile().toStdString(), manual.toStdString());
        EXPECT_EQ(asked.at(2).fragment().toStdString(), "list");
        EXPECT_EQ(bin.relativeFilePath(asked.at(3).toLocalFile()).toStdString(),
                  c.readme.toStdString());
    }
}

// Every language's manual has the pages the program opens it at, and its keyword index links
// only to pages it has: the same anchors in English as in Japanese.
TEST(FormMain, TheManualHasTheSamePagesInEveryLanguage) {
    JapaneseWindowsAfterwards japanese;
    const QRegularExpression anchor(QStringLiteral("id=\"([^\"]+)\""));
    const QRegularExpression link(QStringLiteral("href=\"index.html#([^\"]+)\""));
    const auto captures = [](const QRegularExpression &pattern, const QString &text) {
        QSet<QString> found;
        for (const QRegularExpressionMatch &m : pattern.globalMatch(text))
            found << m.captured(1);
        return found;
    };
    QList<QSet<QString>> pages;
    for (const UiLanguage language : {UiLanguage::Japanese, UiLanguage::English}) {
        ASSERT_TRUE(installTranslations(language));
        const QString folder = TFormMain::helpFolder();
        SCOPED_TRACE(folder.toStdString());
        const QSet<QString> ids = captures(
            anchor, QString::fromUtf8(test::readFile(folder + QStringLiteral("/index.html"))));
        const QSet<QString> linked = captures(
            link, QString::fromUtf8(test::readFile(folder + QStringLiteral("/keywords.html"))));
        EXPECT_FALSE(linked.isEmpty());
        for (const QString &target : linked)
            EXPECT_TRUE(ids.contains(target)) << target.toStdString();
        for (const char *page : {"list", "classes", "undo", "preview", "names", "lists", "output",
                                 "newsextractor", "options", "sorting", "commandline"})
            EXPECT_TRUE(ids.contains(QString::fromLatin1(page))) << page;
        pages << ids;
    }
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0), pages.at(1));
}
