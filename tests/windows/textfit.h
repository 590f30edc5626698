#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velmora::test {

// Every text a window shows, measured against the room its widget has at the window's
// present size: labels, buttons, check boxes, line edits, combo boxes, spin boxes, group-box
// titles, tabs, menu bars, header sections and the cells of list and tree views. Returns one
// line per text that does not fit, naming the widget (object name, else accessible name, else
// its class and parent) and the text. `mayElide` names columns ("view/title") whose cells hold
// texts of any length that the user widens the column for; their titles are still checked.
QStringList textFitFaults(QWidget *window, const QStringList &mayElide = {});

// Every text the window shows or shows on request, one line each as "widget: text": its
// title, labels, buttons and their tool tips, edits, combo-box entries, group-box titles, tabs,
// the menu bar's menus and every action's text, tool tip and status tip (context menus
// included), the headers and first rows of list and tree views, and the status bar.
QStringList visibleTexts(QWidget *window);

// The lines of `texts` that hold a Japanese character (kana, kanji, the ideographic space
// and punctuation, full-width forms) once every text of `userData` is taken out of them.
QStringList japaneseLeft(const QStringList &texts, const QStringList &userData);

// The family of the font the first Japanese glyph of `text` is drawn with in `widget`'s font.
QString japaneseGlyphFamily(const QWidget *widget, const QString &text);

} // namespace velmora::test
