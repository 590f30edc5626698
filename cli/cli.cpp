// velmora-cli: the program's logic without windows.
#include "cli/commands.h"
#include "core/mainsettings.h"
#include "core/versionstring.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora::cli {

namespace {

QString usageOf(const Command &command) {
    return QString::fromUtf8(command.name) + QLatin1Char(' ') + QString::fromUtf8(command.usage);
}

void printHelp(QTextStream &out) {
    out << "usage: velmora-cli [--codepage 932|65001] COMMAND [ARGS...]\n\ncommands:\n";
    for (const Command &command : commandTable())
        out << "  " << usageOf(command) << "\n      " << QString::fromUtf8(command.summary) << '\n';
}

const Command *findCommand(const QString &name) {
    for (const Command &command : commandTable()) {
        if (name == QString::fromUtf8(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace

int versionCommand(const QStringList &args, Context &context) {
    if (!args.isEmpty())
        return context.usageError(QStringLiteral("version"));
    context.out << versionString() << '\n';
    return 0;
}

int Context::usageError(const QString &usage, const QString &problem) {
    if (!problem.isEmpty())
        err << "velmora-cli: " << problem << '\n';
    err << "usage: velmora-cli " << usage << '\n';
    return 2;
}

Result<ParsedArgs> parseArgs(const QStringList &args, const QStringList &withValue,
                             const QStringList &flags) {
    ParsedArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--")) {
                parsed.positional += args.mid(i + 1);
                return parsed;
            }
            parsed.positional << arg;
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool inlineValue = eq >= 0;
        if (inlineValue) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (withValue.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    return Failure(QStringLiteral("option --%1 needs a value").arg(name));
                value = args.at(++i);
            }
            parsed.values.insert(name, value);
        } else if (flags.contains(name) && !inlineValue) {
            parsed.flags << name;
        } else {
            return Failure(QStringLiteral("unknown option --%1").arg(name));
        }
    }
    return parsed;
}

// Whether the command named on the command line (after the global options) draws nothing and
// reads no pictures: the checksums and lists. Those start without the platform layer and its
// fonts, whose loading costs more than checking a short list.
bool drawsNothing(int argc, char **argv) {
    int at = 1;
    if (at < argc && std::strncmp(argv[at], "--codepage=", 11) == 0)
        ++at;
    else if (at < argc && std::strcmp(argv[at], "--codepage") == 0)
        at += 2;
    if (at >= argc)
        return false;
    for (const char *name : {"crc16", "crc32", "export-csv", "verify", "version"}) {
        if (std::strcmp(argv[at], name) == 0)
            return true;
    }
    return false;
}

namespace {

// Qt's own notices (its runtime folder when XDG_RUNTIME_DIR is unset, as under cron or ssh;
// fonts on the offscreen platform; a picture reader's warnings) are not the command's:
// scripts read stderr for the command's messages alone, which it writes itself. A fatal one
// still ends the program as Qt ends it.
QtMessageHandler qtHandler = nullptr;

void dropQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type != QtFatalMsg)
        return;
    if (qtHandler)
        qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

} // namespace velmora::cli

int main(int argc, char **argv) {
    using namespace velmora::cli;
    // Before the application object: making it is what looks for the runtime folder.
    qtHandler = qInstallMessageHandler(dropQtMessages);
    std::unique_ptr<QCoreApplication> app;
    if (drawsNothing(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Drawing catalogs and measuring pictures needs a GUI application object, but never a
        // display: run on the offscreen platform unless the caller chose one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Paths are kept byte for byte, also when they are not UTF-8.
    QStringList args = velmora::decodeArguments(argc, argv);
    int codePage = 0;
    if (!args.isEmpty() && (args.first() == QLatin1String("--codepage") ||
                            args.first().startsWith(QLatin1String("--codepage=")))) {
        QString value;
        if (args.first().contains(QLatin1Char('='))) {
            value = args.takeFirst().section(QLatin1Char('='), 1);
        } else {
            args.removeFirst();
            value = args.isEmpty() ? QString() : args.takeFirst();
        }
        if (value != QLatin1String("932") && value != QLatin1String("65001")) {
            err << "velmora-cli: --codepage takes 932 or 65001\n";
            printHelp(err);
            return 2;
        }
        codePage = value.toInt();
    }
    if (args.isEmpty()) {
        printHelp(err);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        printHelp(out);
        return 0;
    }
    const Command *command = findCommand(name);
    if (!command) {
        err << "velmora-cli: unknown command " << name << '\n';
        printHelp(err);
        return 2;
    }
    velmora::Registry store;
    if (codePage == 0)
        codePage = velmora::storedCodePage(store);
    // Reading the stored code page may be what finds a damaged settings file.
    if (const QString report = velmora::Registry::takeDamageReport(); !report.isEmpty())
        err << report << '\n';
    Context context{codePage, out, err, store};
    if (args.contains(QLatin1String("--help"))) {
        out << "usage: velmora-cli " << usageOf(*command) << '\n';
        return 0;
    }
    const int status = command->handler(args, context);
    out.flush();
    err.flush();
    return status;
}
