#pragma once

// What every command of velmora-cli works with: the context it runs in and the option parser.
// The commands themselves are listed in commands.cpp.

#include "platform/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace velmora {
class Registry;
}

namespace velmora::cli {

struct Context {
    int codePage;     // 932 or 65001: the global --codepage, else the stored "CodePage"
    QTextStream &out; // stdout, UTF-8
    QTextStream &err; // stderr, UTF-8: the messages a window would show
    Registry &store;  // the user's settings store, read only when a command needs it
    // Prints "usage: velmora-cli <usage>" to err and returns exit status 2.
    int usageError(const QString &usage, const QString &problem = {});
};

using Handler = int (*)(const QStringList &args, Context &context);

// Splits "--name value" / "--name=value" options from positional arguments.
// Fails, saying why, for an option not in `withValue` or `flags` or one without its value.
struct ParsedArgs {
    QStringList positional;
    QHash<QString, QString> values; // option name without dashes -> value
    QStringList flags;              // options without value that were given
    bool has(const QString &flag) const { return flags.contains(flag); }
};
Result<ParsedArgs> parseArgs(const QStringList &args, const QStringList &withValue,
                             const QStringList &flags);

} // namespace velmora::cli
