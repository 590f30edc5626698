#pragma once

// The commands of velmora-cli. Each handler sits in the cli file of its tool (cli_lists.cpp,
// cli_names.cpp, cli_output.cpp, cli_newsextractor.cpp; version in cli.cpp); commands.cpp holds
// the one table that names them.

#include "cli/clicommand.h"

#include <span>

namespace velmora::cli {

struct Command {
    const char *name;    // the command word
    const char *usage;   // its argument synopsis
    const char *summary; // one line for --help
    Handler handler;
};

// Every command, sorted by name: the order --help lists them in.
std::span<const Command> commandTable();

// The synopses the handlers repeat in their usage errors.
extern const char kNamesUsage[];
extern const char kSeriesUsage[];
extern const char kRenumberUsage[];
extern const char kHtmlUsage[];
extern const char kIndexUsage[];
extern const char kCatalogUsage[];

int versionCommand(const QStringList &args, Context &context);
int crc16Command(const QStringList &args, Context &context);
int crc32Command(const QStringList &args, Context &context);
int exportCsvCommand(const QStringList &args, Context &context);
int exportCrcCommand(const QStringList &args, Context &context);
int verifyCommand(const QStringList &args, Context &context);
int namesCommand(const QStringList &args, Context &context);
int seriesCommand(const QStringList &args, Context &context);
int renumberCommand(const QStringList &args, Context &context);
int htmlCommand(const QStringList &args, Context &context);
int indexCommand(const QStringList &args, Context &context);
int catalogCommand(const QStringList &args, Context &context);
int copytreeCommand(const QStringList &args, Context &context);
int joinCommand(const QStringList &args, Context &context);

} // namespace velmora::cli
