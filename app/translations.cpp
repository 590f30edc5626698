#include "app/translations.h"

#include "platform/installpaths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace velmora {

namespace {

// What the last call installed; owned by the application object, so a new application
// object starts without any.
struct Installed {
    QPointer<QTranslator> program;
    QPointer<QTranslator> qt;
    UiLanguage language = UiLanguage::Japanese;
};

Installed &installed() {
    static Installed state;
    return state;
}

void remove(QPointer<QTranslator> &translator) {
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator.data();
}

QTranslator *load(const QString &name, const QString &folder) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace

QString messagesLocaleName() {
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

UiLanguage uiLanguageFor(const QString &choice, const QString &localeName) {
    if (choice == QLatin1String("ja"))
        return UiLanguage::Japanese;
    if (choice == QLatin1String("en"))
        return UiLanguage::English;
    // "en_US.UTF-8", "en_GB@euro", "en": QLocale reads the language from the part before the
    // code set; "C", "C.UTF-8" and "POSIX" name no language and stay Japanese.
    QString name = localeName;
    name.truncate(name.indexOf(QLatin1Char('.')) >= 0 ? name.indexOf(QLatin1Char('.'))
                                                      : name.size());
    name.truncate(name.indexOf(QLatin1Char('@')) >= 0 ? name.indexOf(QLatin1Char('@'))
                                                      : name.size());
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return UiLanguage::Japanese;
    return QLocale(name).language() == QLocale::English ? UiLanguage::English
                                                        : UiLanguage::Japanese;
}

bool installTranslations(UiLanguage language) {
    Installed &state = installed();
    if ((state.qt || state.program) && state.language == language)
        return true;
    remove(state.program);
    remove(state.qt);
    state.language = language;
    // Qt's catalogues come from the folder Qt itself was installed with; the program's is
    // built into it.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == UiLanguage::Japanese) {
        setDocumentsLanguage(QString());
        state.qt = load(QStringLiteral("qtbase_ja"), qtFolder);
        return state.qt;
    }
    state.program = load(QStringLiteral("velmora_en"), QStringLiteral(":/i18n"));
    state.qt = load(QStringLiteral("qtbase_en"), qtFolder);
    // The manual and the readme speak the windows' language: English only when the windows do.
    setDocumentsLanguage(state.program ? QStringLiteral("en") : QString());
    return state.program && state.qt;
}

bool installJapaneseQtTranslations() {
    return installTranslations(UiLanguage::Japanese);
}

} // namespace velmora
