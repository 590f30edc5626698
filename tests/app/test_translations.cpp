/*
 * Tests how the interface language is chosen, stored and put in place. The chain runs from the
 * locale variables through messagesLocaleName and the stored "Language" setting to uiLanguageFor,
 * then installTranslations for the program's and Qt's catalogues, then the main window's title
 * through runVelmora. Installed catalogues are process-wide, so a test that switches to English
 * holds a JapaneseAfterwards, which restores Japanese for the tests that follow. Environment
 * variables and the config home are likewise saved and restored around each case.
 */
#include "app/startup.h"
#include "app/translations.h"
#include "core/mainsettings.h"
#include "core/settingstore.h"
#include "main/formmain.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"
#include "tools/names/formoption.h"
#include "tools/names/options.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Puts Japanese back in place for the tests that follow in this program.
struct JapaneseAfterwards {
    // A destructor runs even when an ASSERT leaves the test early, so Japanese is back in place
    // whatever the outcome.
    ~JapaneseAfterwards() { installTranslations(UiLanguage::Japanese); }
};

// A throwaway button box, so the Cancel text comes from whichever catalogue is installed at the
// moment of the call.
QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

// Qt's dialogs speak Japanese like the rest of the program once the start-up has put Qt's
// Japanese catalogue in place.
TEST(Translations, QtsOwnDialogsAndButtonsAreInJapanese) {
    ASSERT_TRUE(installJapaneseQtTranslations());
    // Installing again must still report success without changing the texts.
    EXPECT_TRUE(installJapaneseQtTranslations()); // a second call changes nothing

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().toStdString(), "はい(&Y)");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().toStdString(), "いいえ(&N)");

    // Qt's own file dialog, as the folder and file choosers of the program use it.
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // Forces Qt's own widget dialog, whose child button box and "lookInLabel" can be found by
    // name. ExistingFiles mode gives the Open button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().toStdString(), "開く(&O)");
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    // Only checks that the text is not the English one; the exact Japanese wording is not pinned.
    EXPECT_NE(lookIn->text().toStdString(), "Look in:");
}

// English for English locales, Japanese for every other one and for "C"/"POSIX"; a stored
// "ja" or "en" wins over the locale.
TEST(Translations, TheChoiceAndTheLocaleGiveTheLanguage) {
    struct Case {
        const char *choice;
        const char *locale;
        UiLanguage expected;
    };
    // An empty or unknown choice such as "fr" behaves like "auto": fr with en_US gives English,
    // and fr with C.UTF-8 gives Japanese. The en_IE@euro case shows that territory and modifier do
    // not matter. An empty locale falls to Japanese.
    const Case cases[] = {
        {"auto", "en_US.UTF-8", UiLanguage::English},
        {"auto", "en_GB", UiLanguage::English},
        {"auto", "en", UiLanguage::English},
        {"auto", "en_IE@euro", UiLanguage::English},
        {"auto", "ja_JP.UTF-8", UiLanguage::Japanese},
        {"auto", "de_DE.UTF-8", UiLanguage::Japanese},
        {"auto", "C", UiLanguage::Japanese},
        {"auto", "C.UTF-8", UiLanguage::Japanese},
        {"auto", "POSIX", UiLanguage::Japanese},
        {"auto", "", UiLanguage::Japanese},
        {"", "en_US.UTF-8", UiLanguage::English},
        {"ja", "en_US.UTF-8", UiLanguage::Japanese},
        {"en", "ja_JP.UTF-8", UiLanguage::English},
        {"en", "C", UiLanguage::English},
        {"fr", "en_US.UTF-8", UiLanguage::English},
        {"fr", "C.UTF-8", UiLanguage::Japanese},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uiLanguageFor(QString::fromLatin1(c.choice), QString::fromLatin1(c.locale)),
                  c.expected)
            << c.choice << " " << c.locale;
}

// The C library's order: LC_ALL, then LC_MESSAGES, then LANG.
TEST(Translations, TheMessagesLocaleFollowsTheEnvironmentsOrder) {
    // Whether each variable was set is kept apart from its value, because restoring an unset
    // variable as an empty one would change what messagesLocaleName sees later.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    const bool had[] = {qEnvironmentVariableIsSet("LC_ALL"),
                        qEnvironmentVariableIsSet("LC_MESSAGES"),
                        qEnvironmentVariableIsSet("LANG")};
    qunsetenv("LC_ALL");
    qputenv("LC_MESSAGES", "en_GB.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(messagesLocaleName(), QStringLiteral("en_GB.UTF-8"));
    qunsetenv("LC_MESSAGES");
    EXPECT_EQ(messagesLocaleName(), QStringLiteral("ja_JP.UTF-8"));
    // LC_ALL=C wins even though LANG is still ja_JP.UTF-8.
    qputenv("LC_ALL", "C");
    EXPECT_EQ(messagesLocaleName(), QStringLiteral("C"));
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Only EXPECTs come before this loop, so the restore is always reached.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
}

// The program's catalogue and Qt's follow the language, and can be switched back.
TEST(Translations, EnglishReplacesTheJapaneseCatalogues) {
    // Declared first, so it restores Japanese even when the ASSERT below ends the test.
    JapaneseAfterwards restore;
    ASSERT_TRUE(installTranslations(UiLanguage::English)) << "the English catalogue is missing";
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    // The source text is Japanese. Under the Japanese catalogue the translation comes back
    // identical to it.
    EXPECT_EQ(QCoreApplication::translate("CommandTable", "オプション(&O)"),
              QStringLiteral("&Options…"));
    ASSERT_TRUE(installTranslations(UiLanguage::Japanese));
    EXPECT_EQ(cancelText(), QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("CommandTable", "オプション(&O)"),
              QStringLiteral("オプション(&O)"));
}

// "Language" is written with the other options and read back; anything else reads as "auto".
TEST(Translations, TheLanguageSettingRoundTrips) {
    test::ScopedConfigHome home;
    Registry store;
    // A fresh config home holds no "Language" value, which reads as "auto".
    EXPECT_EQ(storedLanguage(store), QStringLiteral("auto")); // nothing stored
    for (const char *value : {"en", "ja", "auto"}) {
        Options options;
        options.language = QString::fromLatin1(value);
        ASSERT_TRUE(saveOptions(store, options).ok());
        EXPECT_EQ(storedLanguage(store), QString::fromLatin1(value));
        // Checks the on-disk form: a line "Language"="value" ending in CR LF.
        EXPECT_TRUE(test::readFile(home.storeFile())
                        .contains(QByteArray("\"Language\"=\"") + value + "\"\r\n"));
        // A new Registry reads the file, as a later start would, rather than the first instance's
        // state.
        Registry again; // as the next start reads it
        EXPECT_EQ(storedLanguage(again), QString::fromLatin1(value));
    }
    // Writing an unknown value directly, past the options code, shows that storedLanguage maps it
    // to "auto".
    ASSERT_TRUE(saveSetting(store, settings::Language, QStringLiteral("klingon")).ok());
    EXPECT_EQ(storedLanguage(store), QStringLiteral("auto"));
}

// The option dialog shows the stored choice and gives back the one picked.
TEST(Translations, TheOptionDialogChoosesTheLanguage) {
    // For each stored value, the combo box must preselect it, and options() must follow a new
    // selection at once, without the dialog being accepted.
    for (const char *value : {"auto", "ja", "en"}) {
        Options options;
        options.language = QString::fromLatin1(value);
        TFormOption form(options);
        auto *combo = form.findChild<QComboBox *>(QStringLiteral("CbLanguage"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentData().toString(), QString::fromLatin1(value));
        EXPECT_EQ(form.options().language, QString::fromLatin1(value));
        combo->setCurrentIndex(combo->findData(QStringLiteral("en")));
        EXPECT_EQ(form.options().language, QStringLiteral("en"));
    }
    Options options;
    TFormOption form(options);
    auto *combo = form.findChild<QComboBox *>(QStringLiteral("CbLanguage"));
    ASSERT_NE(combo, nullptr);
    QStringList items;
    // Item order is auto, Japanese, English. Each language name is written in its own language,
    // and "auto" is shown in Japanese.
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("自動"), QStringLiteral("日本語"),
                                  QStringLiteral("English")}));
}

namespace {

class TitleHost final : public StartupHost {
public:
    QString title;
    QStringList messages;
    void showMessage(const QString &text) override { messages << text; }
    // If the start is refused, FormMain is null, the title stays empty and the title check fails.
    int runMessageLoop() override {
        if (FormMain) {
            title = FormMain->windowTitle();
            FormMain->close();
        }
        return 0;
    }
};

} // namespace

// At start the stored choice, else the desktop's locale, picks the main window's language.
TEST(Translations, TheStartUpSpeaksTheChosenLanguage) {
    JapaneseAfterwards restore;
    struct Case {
        const char *stored; // nullptr: nothing stored
        const char *locale;
        const char *title;
    };
    // A stored "auto" or an absent value follows the locale; a stored "ja" or "en" overrides it.
    // nullptr cases write nothing to the store.
    const Case cases[] = {
        {nullptr, "en_US.UTF-8", "Velmora Picture Sorter"},
        {nullptr, "C.UTF-8", "画像整理ユーティリティ Velmora"},
        {nullptr, "ja_JP.UTF-8", "画像整理ユーティリティ Velmora"},
        {"auto", "en_GB.UTF-8", "Velmora Picture Sorter"},
        {"ja", "en_US.UTF-8", "画像整理ユーティリティ Velmora"},
        {"en", "C", "Velmora Picture Sorter"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " " + c.locale);
        test::ScopedConfigHome home;
        test::ScopedMessagesLocale locale(c.locale);
        if (c.stored) {
            Registry store;
            ASSERT_TRUE(saveSetting(store, settings::Language, QString::fromLatin1(c.stored)).ok());
        }
        TitleHost host;
        EXPECT_EQ(runVelmora({}, host), 0);
        // An empty message list shows that the component was accepted and the store was read
        // without complaint.
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
        EXPECT_EQ(host.title, QString::fromUtf8(c.title));
    }
}

// A store too damaged to hold a choice is reported in the desktop's language.
TEST(Translations, ADamagedStoreIsReportedInTheDesktopsLanguage) {
    JapaneseAfterwards restore;
    test::ScopedConfigHome home;
    test::ScopedMessagesLocale locale("en_US.UTF-8");
    test::writeFile(home.storeFile(), "not a store\r\n");
    TitleHost host;
    EXPECT_EQ(runVelmora({}, host), 0);
    ASSERT_EQ(host.messages.size(), 1);
    // The store cannot be read, so the choice falls back to the locale. Both the report and the
    // title come out in English under en_US.
    EXPECT_TRUE(
        host.messages.first().startsWith(QStringLiteral("Could not read the settings file")))
        << host.messages.first().toStdString();
    EXPECT_EQ(host.title, QStringLiteral("Velmora Picture Sorter"));
}
