/*
 * Writes and reads the comma-separated text form of stored lists, and uses it for column widths.
 * Items that reading would split or trim are written quoted, with their inner quotes doubled, so
 * they read back whole.
 */
#include "core/commalist.h"

namespace velmora {

namespace {

// Code 32 or less covers the blanks and control characters that end an unquoted item on reading.
bool needsQuotes(const QString &item) {
    for (QChar c : item)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c.unicode() <= 32)
            return true;
    return false;
}

} // namespace

QString formatCommaList(const QStringList &items) {
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        const QString &item = items.at(i);
        if (needsQuotes(item)) {
            QString quoted = item;
            // For example, a"b is written as "a""b".
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            text += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            text += item;
        }
    }
    return text;
}

QStringList parseCommaList(const QString &text) {
    QStringList items;
    // The stored form is a zero-terminated text: a NUL ends it (and would otherwise be an
    // item separator that never advances).
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? text.size() : nul;
    auto code = [&](qsizetype i) { return text.at(i).unicode(); };
    qsizetype i = 0;
    while (i < n && code(i) >= 1 && code(i) <= 32)
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // The closing quote ends the item even when text follows: "ab"c reads as the
                    // two items ab and c.
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            // The NUL is never reached, because n stops before it.
            while (i < n && text.at(i) != QLatin1Char(',') && code(i) > 32)
                item += text.at(i++);
        }
        items << item;
        while (i < n && code(i) >= 1 && code(i) <= 32)
            ++i;
        // Only one comma goes with an item, so "a,,b" meets the second comma as an empty unquoted
        // item. A trailing comma, as in "a,", ends the text with no empty item after it.
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && code(i) >= 1 && code(i) <= 32)
                ++i;
        }
    }
    return items;
}

void applyColumnWidths(QList<int> &widths, const QString &text) {
    const QStringList items = parseCommaList(text);
    for (qsizetype i = 0; i < items.size() && i < widths.size(); ++i) {
        bool ok = false;
        const int value = items.at(i).toInt(&ok, 10);
        // With three columns, "120,x" sets 120 and 50, and the third column keeps its width.
        widths[i] = ok ? value : 50;
    }
}

QString formatColumnWidths(const QList<int> &widths) {
    QStringList items;
    for (int w : widths)
        items << QString::number(w);
    return formatCommaList(items);
}

} // namespace velmora
