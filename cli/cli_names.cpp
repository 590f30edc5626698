// velmora-cli names, series and renumber: the batch name rules, the series analysis and the
// renumbering without a window.

#include "cli/commands.h"
#include "cli/stderrprompt.h"
#include "core/commalist.h"
#include "core/progress.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "tools/names/namebatch.h"
#include "tools/names/namerules.h"
#include "tools/names/noreplacemover.h"
#include "tools/names/options.h"
#include "tools/names/renumber.h"
#include "tools/names/series.h"

#include <QFileInfo>

#include <cerrno>

namespace velmora::cli {

const char kNamesUsage[] = "[--flags N] [--delete-ext LIST] [--convert-ext LIST] [--apply] FILE...";
const char kSeriesUsage[] = "[--numeric CHARS] [--suffix N] NAME...";
const char kRenumberUsage[] =
    "[--base NAME] [--start N] [--digits N] [--ext EXT] [--apply] FILE...";

namespace {

// Reads an option's number within its range into `value` (left alone when the option is not
// given). False when the option's text is not such a number.
bool numberOption(const ParsedArgs &parsed, const QString &name, int low, int high, int &value) {
    // When the option is absent the function returns true and leaves value alone, so the parameter
    // keeps its default.
    if (!parsed.values.contains(name))
        return true;
    bool ok = false;
    // The text is read in base 10, and the range is checked after parsing. For example "--digits
    // 0" with a range of 1 to 10 gives false, and so does "--start 5x".
    const int number = parsed.values.value(name).toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Empty and None both fall through to "empty". The only caller asks for a text only after it has
// checked that the fault is not None.
QString nameFaultText(NameFault fault) {
    switch (fault) {
    case NameFault::Separator:
        return QStringLiteral("a file name cannot hold \"/\"");
    case NameFault::TooLong:
        return QStringLiteral("longer than %1 bytes").arg(kMaxNameBytes);
    case NameFault::Empty:
    case NameFault::None:
        break;
    }
    return QStringLiteral("empty");
}

} // namespace

// Without --apply nothing on disk changes; the command prints what the batch would do. With
// --apply it runs the batch and prints only what was done.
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
    settings.sameNameAction = SameNamePolicy::Skip; // nobody to ask: a taken name skips the file
    if (parsed.values.contains(QStringLiteral("flags"))) {
        bool ok = false;
        // Base 0 lets the number be written in decimal, as "0x" hexadecimal or as leading-zero
        // octal. For example "0x7f", "0177" and "127" are the same value.
        const int flags = parsed.values.value(QStringLiteral("flags")).toInt(&ok, 0);
        if (!ok || flags < 0 || flags > FlagAllOptions)
            return context.usageError(usage,
                                      QStringLiteral("--flags takes a number from 0 to 127"));
        settings.rules.flags = flags;
    }
    // A given list replaces the default extension list entirely rather than adding to it.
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
    // The dry run skips missing paths and folders, just as the batch does. It prints each
    // remaining file with its decided new path, or "deleted", and it always exits with 0.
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

    // Messages that the batch would otherwise show in a dialog are written to stderr through
    // StderrPrompt.
    NoReplaceMover mover(FileOps::system());
    StderrPrompt messages(context.err);
    const FileResults results =
        runNameBatch(files, settings, mover, FileOps::system(), noProgress(), messages);
    // Only what was done is printed; a file the batch could not rename or delete is named on
    // stderr with the reason, and the exit status says so: 1 when a taken name kept a file (the
    // conflicts --apply skips), 2 when the file system refused.
    int status = 0;
    for (const FileResult &result : results) {
        switch (result.outcome) {
        // These outcomes print nothing and leave the status unchanged.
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
        // The target name is decided again here just for the message. An EEXIST error gives 1, and
        // any other error, including 0, gives 2. qMax keeps a 2 from being lowered. For example
        // one EEXIST followed by one EACCES ends with 2.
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

// Always exits with 0, and given no names it prints nothing. Blanks are trimmed only for the
// analysis; each name is printed back exactly as it was given.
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
        // Unlike the numberOption helper, this writes the parsed number into rules before the
        // range check. That does no harm, because the command returns at once on a bad value.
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
        // Every name gets exactly one output line, with an empty series when none was derived, so
        // the lines stay aligned with the input.
        context.out << name << QLatin1Char('\t') << series << '\n';
    }
    return 0;
}

// The renumbering window without the window: the files are numbered in the order given.
int renumberCommand(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("renumber ") + QString::fromUtf8(kRenumberUsage);
    const Result<ParsedArgs> parsedArgs =
        parseArgs(args,
                  {QStringLiteral("base"), QStringLiteral("start"), QStringLiteral("digits"),
                   QStringLiteral("ext")},
                  {QStringLiteral("apply")});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.isEmpty())
        return context.usageError(usage, QStringLiteral("no files given"));
    RenumberParams params;
    // Without --base the base name is an empty string.
    params.baseName = parsed.values.value(QStringLiteral("base"));
    if (!numberOption(parsed, QStringLiteral("start"), 0, 100, params.start))
        return context.usageError(usage, QStringLiteral("--start takes a number from 0 to 100"));
    if (!numberOption(parsed, QStringLiteral("digits"), 1, 10, params.digits))
        return context.usageError(usage, QStringLiteral("--digits takes a number from 1 to 10"));
    // Giving --ext, even as "--ext=" with an empty value, fixes the extension. Without it the
    // extension is not fixed.
    params.fixedExtension = parsed.values.contains(QStringLiteral("ext"));
    params.extension = parsed.values.value(QStringLiteral("ext"));

    // As in the window, the files are the ones of the file list: each one once, and files.
    FileOps &ops = FileOps::system();
    QStringList files;
    int status = 0;
    // Every argument is checked before the command stops, so all missing files, folders and
    // repeats are reported together. A path given three times is reported twice.
    for (const QString &file : parsed.positional) {
        const QString path = absoluteFileName(file);
        const FileStat st = ops.stat(path);
        if (!st.exists || st.isDir) {
            context.err << file << ": " << FileOps::errorText(st.exists ? EISDIR : ENOENT) << '\n';
            status = 2;
        } else if (files.contains(path)) {
            context.err << file << ": given twice" << '\n';
            status = 2;
        }
        files.append(path);
    }
    if (status != 0)
        return status;
    // The window raises a digit count below the one the number of rows needs.
    params.digits = qMax(params.digits, lowestDigitCount(int(files.size())));

    // The rows follow the order in which the files were given.
    const QList<RenumberRow> rows = renumberRows(files, params);
    const QChar tab = QLatin1Char('\t');
    // Every new name is checked before the command gives up, so each faulty row is named on
    // stderr.
    for (const RenumberRow &row : rows) {
        const NameFault fault = newNameFault(row.newName);
        if (fault != NameFault::None) {
            context.err << row.path << ": new name " << row.newName << ": " << nameFaultText(fault)
                        << '\n';
            status = 2;
        }
    }
    if (status != 0) {
        context.err << "no file was renamed" << '\n';
        return status;
    }
    // The dry run prints each old path with the folder of the file plus its new name.
    if (!parsed.has(QStringLiteral("apply"))) {
        for (const RenumberRow &row : rows)
            context.out << row.path << tab << folderPart(row.path) + row.newName << '\n';
        return 0;
    }

    const RenumberOutcome outcome = renameInTwoPhases(rows, ops);
    if (outcome.refused()) { // checked above; the files may have changed since
        context.err << "no file was renamed" << '\n';
        return 2;
    }
    // When a rename failed partway, the failing row is named first. Then each file that could not
    // be moved back is listed, and a last line says whether all or only the other files have their
    // old names.
    if (outcome.rolledBack()) {
        const FailedRename &failed = outcome.failed;
        context.err << rows.at(failed.row).path << ": not renamed to "
                    << folderPart(rows.at(failed.row).path) + rows.at(failed.row).newName << ": "
                    << FileOps::errorText(failed.error) << '\n';
        for (const FailedRename &stranded : outcome.stranded)
            context.err << stranded.from << ": holds " << stranded.to
                        << ", which could not be given back its name: "
                        << FileOps::errorText(stranded.error) << '\n';
        context.err << (outcome.stranded.isEmpty()
                            ? QStringLiteral("every file has its old name again")
                            : QStringLiteral("the other files have their old names again"))
                    << '\n';
        return 2;
    }
    // outcome.paths is indexed like rows, so each line pairs a file's old path with the path it
    // ended up with.
    for (qsizetype i = 0; i < rows.size(); ++i)
        context.out << rows.at(i).path << tab << outcome.paths.at(i) << '\n';
    return 0;
}

} // namespace velmora::cli
