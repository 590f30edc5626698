#pragma once

#include <QString>

namespace velmora {

// The languages the windows speak. Japanese is the language the program is written in; English
// comes from the translation built with it.
enum class UiLanguage { Japanese, English };

// The language of the desktop's messages: the first of LC_ALL, LC_MESSAGES and LANG that is
// set, as the C library picks it, else the system locale's name ("en_GB.UTF-8", "ja_JP", "C").
QString messagesLocaleName();

// The language the windows speak for the stored choice ("ja", "en", anything else meaning
// automatic) and the desktop's locale: English when the locale's language is English,
// Japanese for every other locale, "C" and "POSIX" included.
UiLanguage uiLanguageFor(const QString &choice, const QString &localeName);

// Puts the program's catalogue and Qt's own (the buttons and labels of the file, folder,
// colour and font dialogs, the standard dialog buttons, the context menus of edit fields) in
// place for `language`, replacing what an earlier call installed. Japanese needs no catalogue
// of the program's. The manual and the readme follow (platform/installpaths.h). Returns whether
// every catalogue the language needs was found.
bool installTranslations(UiLanguage language);

// The same for Japanese: Qt's Japanese catalogue, installed once; later calls do nothing.
bool installJapaneseQtTranslations();

} // namespace velmora
