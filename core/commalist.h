#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The one text form of the stored lists (extension lists, column widths).
// Writing quotes an item holding a comma, a double quote or a character of code 32 or less,
// doubling the quotes inside it. Reading skips leading control characters and blanks; a
// quoted item runs to its closing quote; any other item to the next comma or blank; a comma
// after an item (and blanks around it) is taken with it. So "a,,b" is three items, the second
// empty, and an unquoted blank separates items too. A NUL character ends the text.
QString formatCommaList(const QStringList &items);
QStringList parseCommaList(const QString &text);

// Column widths: item i sets column i when both exist; an item that is not a decimal number
// gives 50; further items are ignored; columns without an item keep their width.
void applyColumnWidths(QList<int> &widths, const QString &text);
QString formatColumnWidths(const QList<int> &widths);

} // namespace velmora
