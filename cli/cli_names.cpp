// velmora-cli names and series: the batch name rules and the series analysis without a window.

#include "cli/commands.h"
#include "core/commalist.h"
#include "core/progress.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namebatch.h"
#include "tools/names/namerules.h"
#include "tools/names/noreplacemover.h"
#include "tools/names/options.h"
#include "tools/names/series.h"

#include <QFileInfo>

#include <cerrno>

namespace velmora::cli {

const char kNamesUsage[] = "[--flags N] [--delete-ext LIST] [--convert-ext LIST] [--apply] FILE...";
const char kSeriesUsage[] = "[--numeric CHARS] [--suffix N] NAME...";

namespace {

class StderrMessages final : public MessageSink {
public:
    explicit StderrMessages(QTextStream &err) : m_err(err) {}
    void showMessage(const QString &text) override { m_err << text << '\n'; }

private:
    QTextStream &m_err;
};

} // namespace

int namesCommand(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("names ") + QString::fromUtf8(kNamesUsage);
    const Result<ParsedArgs> parsedArgs = parseArgs(
        args,
        {QStringLiteral("flags"), QStringLiteral("delete-ext"), QStringLiteral("convert-ext")},
        {QStringLiteral("apply")});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.isEmpty())
        return context.usageError(usage, QStringLiteral("no files given"));

    NameBatchSettings settings;
    settings.rules.deleteExtension = Options::defaultDeleteExtension();
    settings.rules.convertExtension = Options::defaultConvertExtension();
    settings.sameNameAction = SameNameSkip; // nobody to ask: a taken name skips the file
    if (parsed.values.contains(QStringLiteral("flags"))) {
        bool ok = false;
        const int flags = parsed.values.value(QStringLiteral("flags")).toInt(&ok, 0);
        if (!ok || flags < 0 || flags > FlagAllOptions)
            return context.usageError(usage,
                                      QStringLiteral("--flags takes a number from 0 to 127"));
        settings.rules.flags = flags;
    }
    if (parsed.values.contains(QStringLiteral("delete-ext")))
        settings.rules.deleteExtension =
            parseCommaList(parsed.values.value(QStringLiteral("delete-ext")));
    if (parsed.values.contains(QStringLiteral("convert-ext")))
        settings.rules.convertExtension =
            parseCommaList(parsed.values.value(QStringLiteral("convert-ext")));

    QStringList files;
    for (const QString &file : parsed.positional)
        files.append(absoluteFileName(file));

    const QChar tab = QLatin1Char('\t');
    if (!parsed.has(QStringLiteral("apply"))) {
        FileOps &ops = FileOps::system();
        for (const QString &file : files) {
            const FileStat st = ops.stat(file);
            if (!st.exists || st.isDir)
                continue; // the batch drops such an entry without a word
            const NameDecision decision = decideName(file, settings.rules);
            context.out << file << tab
                        << (decision.remove ? QStringLiteral("deleted") : decision.newPath) << '\n';
        }
        return 0;
    }

    NoReplaceMover mover(FileOps::system());
    StderrMessages messages(context.err);
    const FileResults results =
        runNameBatch(files, settings, mover, FileOps::system(), noProgress(), messages);
    // Only what was done is printed; a file the batch could not rename or delete is named on
    // stderr with the reason, and the exit status says so: 1 when a taken name kept a file (the
    // conflicts --apply skips), 2 when the file system refused.
    int status = 0;
    for (const FileResult &result : results) {
        switch (result.outcome) {
        case FileOutcome::Vanished:
        case FileOutcome::NotReached:
        case FileOutcome::NoSeries:
            break;
        case FileOutcome::Moved:
            context.out << result.oldPath << tab << result.path << '\n';
            break;
        case FileOutcome::Deleted:
            context.out << result.oldPath << tab << QStringLiteral("deleted") << '\n';
            break;
        case FileOutcome::DeleteFailed:
            context.err << result.oldPath << ": not deleted: " << FileOps::errorText(result.error)
                        << '\n';
            status = 2;
            break;
        case FileOutcome::Kept: {
            context.err << result.oldPath << ": not renamed to "
                        << decideName(result.oldPath, settings.rules).newPath;
            if (result.error != 0)
                context.err << ": " << FileOps::errorText(result.error);
            context.err << '\n';
            status = qMax(status, result.error == EEXIST ? 1 : 2);
            break;
        }
        }
    }
    return status;
}

int seriesCommand(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("series ") + QString::fromUtf8(kSeriesUsage);
    const Result<ParsedArgs> parsedArgs =
        parseArgs(args, {QStringLiteral("numeric"), QStringLiteral("suffix")}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    SeriesRules rules;
    if (parsed.values.contains(QStringLiteral("numeric")))
        rules.asNumericChar = parsed.values.value(QStringLiteral("numeric"));
    if (parsed.values.contains(QStringLiteral("suffix"))) {
        bool ok = false;
        rules.deleteCharCount = parsed.values.value(QStringLiteral("suffix")).toInt(&ok);
        if (!ok || rules.deleteCharCount < 0 || rules.deleteCharCount > 100)
            return context.usageError(usage,
                                      QStringLiteral("--suffix takes a number from 0 to 100"));
    }
    for (const QString &name : parsed.positional) {
        QString series;
        // A name the classification would not put into a folder ("..01") has no series either.
        if (!DeriveSeriesName(trimBlanks(name), series, rules) || !IsUsableSeriesName(series))
            series.clear();
        context.out << name << QLatin1Char('\t') << series << '\n';
    }
    return 0;
}

} // namespace velmora::cli
