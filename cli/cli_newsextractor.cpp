// velmora-cli join: the automatic join of an extract log without the window.
#include "cli/commands.h"
#include "cli/stderrprompt.h"
#include "core/progress.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tools/newsextractor/newsextractorsession.h"

namespace velmora::cli {

int joinCommand(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("join LOG [--from-dir] [--subject-names]");
    const Result<ParsedArgs> parsedArgs =
        parseArgs(args, {}, {QStringLiteral("from-dir"), QStringLiteral("subject-names")});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.size() != 1)
        return context.usageError(usage);

    NewsExtractorSession session(FileOps::system());
    session.fromDir = parsed.has(QStringLiteral("from-dir"));
    session.subjectNaming = parsed.has(QStringLiteral("subject-names"));
    const QString log = parsed.positional.first();
    if (const Result<void> loaded =
            session.LoadExtractLog(log, TextCodec(context.codePage), noProgress());
        !loaded) {
        context.err << "velmora-cli: cannot read " << log << ": " << loaded.error() << '\n';
        return 1;
    }
    // Lines that could not be read may name parts that are then never joined.
    for (const QString &fault : session.loadFaults())
        context.err << fault << '\n';
    StderrPrompt asker(context.err);
    session.autoCombine(asker, noProgress());
    for (const QString &line : std::as_const(session.report()))
        context.out << line << '\n';
    // Every line was read and every listed part was joined into its file.
    return session.loadFaults().isEmpty() && session.rows().isEmpty() ? 0 : 1;
}

} // namespace velmora::cli
