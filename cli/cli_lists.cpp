// velmora-cli crc16, crc32, export-csv, export-crc and verify: the checksums and the list
// editor's reading and writing without a window.

#include "cli/commands.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "tools/lists/crc.h"
#include "tools/lists/crclist.h"
#include "tools/lists/listfill.h"

#include <QFileInfo>

#include <cerrno>

namespace velmora::cli {

namespace {

QString readFailure(const FileChecksum &sum) {
    return sum.error.isEmpty() ? FileOps::errorText(ENOENT) : sum.error;
}

} // namespace

// Takes exactly one file, and a lone argument starting with "--" is a usage error rather than a
// file name, so "crc16 --x" prints the usage and exits with 2.
int crc16Command(const QStringList &args, Context &context) {
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return context.usageError(QStringLiteral("crc16 FILE"));
    const FileChecksum sum = fileCRC16(args.first(), FileOps::system());
    if (!sum.ok()) {
        context.err << args.first() << ": " << readFailure(sum) << '\n';
        return 2;
    }
    // The cast keeps the low 16 bits of the stored sum, which is what crc16Text formats.
    context.out << crc16Text(quint16(sum.crc)) << '\n';
    return 0;
}

// Unlike crc16, this command parses its arguments, so "--" lets a file name begin with dashes and
// any other "--option" is refused as unknown.
int crc32Command(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("crc32 FILE...");
    const Result<ParsedArgs> parsedArgs = parseArgs(args, {}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.isEmpty())
        return context.usageError(usage, QStringLiteral("no files given"));
    // A file that cannot be read is reported on stderr and the loop goes on to the next one. Any
    // such failure makes the exit status 2, while the sums of the readable files are still
    // printed.
    int status = 0;
    for (const QString &file : parsed.positional) {
        const FileChecksum sum = GetFileCRC32(file, FileOps::system());
        if (!sum.ok()) {
            context.err << file << ": " << readFailure(sum) << '\n';
            status = 2;
            continue;
        }
        // Each line holds the checksum, the size and the file name as it was given, separated by
        // tabs.
        context.out << crc32Text(sum.crc) << '\t' << sum.size << '\t' << file << '\n';
    }
    return status;
}

namespace {

// Keeps every row in the order fillFromFiles delivers it, so saveList writes them in that order. A
// line fault is written to stderr straight away and does not stop the filling.
struct RowCollector final : ListFillSink {
    explicit RowCollector(QTextStream &err) : m_err(err) {}
    QList<ListRow> rows;
    void addRow(const ListRow &row, const QString &) override { rows << row; }
    void lineFault(const QString &message) override { m_err << message << '\n'; }

private:
    QTextStream &m_err;
};

// Serves both export-csv and export-crc. The crcList flag chooses the usage text, whether --for is
// accepted, whether the image component sizes pictures, and the list format that saveList writes.
int exportList(const QStringList &args, Context &context, bool crcList) {
    const QString usage = crcList ? QStringLiteral("export-crc OUT [--for TEXT] FILE...")
                                  : QStringLiteral("export-csv OUT FILE...");
    // Only export-crc knows --for; for export-csv parseArgs rejects "--for" as an unknown option.
    const QStringList withValue = crcList ? QStringList{QStringLiteral("for")} : QStringList{};
    const Result<ParsedArgs> parsedArgs = parseArgs(args, withValue, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    // The first positional argument is the output file, and the rest are the files to list.
    if (parsed.positional.size() < 2)
        return context.usageError(
            usage, QStringLiteral("an output file and at least one file are needed"));
    // The save dialog's extension rule: "export-csv *.jpg" writes "first.jpg.csv", never over
    // the first picture.
    const QString out =
        applyListExtension(absoluteFileName(parsed.positional.first()), crcList ? 1 : 0);
    QStringList files;
    for (const QString &file : parsed.positional.mid(1))
        files << absoluteFileName(file);

    // The sizer captures only a raw pointer to the server, so the server has to outlive
    // fillFromFiles. It does, because both live until the function returns. For export-csv the
    // sizer stays default-constructed and no component is created.
    HaldexServerPtr server;
    PictureSizer sizer;
    if (crcList) {
        Result<HaldexServerPtr> created = createHaldexServer();
        if (!created) {
            const QString &error = created.error();
            context.err << "velmora-cli: the image component could not be created"
                        << (error.isEmpty() ? QString() : QStringLiteral(": ") + error) << '\n';
            return 2;
        }
        // Moves the owning pointer out of the Result, leaving created without it.
        server = std::move(created).value();
        sizer = [raw = server.get()](const QString &path) {
            return componentPictureSize(raw, path);
        };
    }
    RowCollector sink(context.err);
    // A fill error ends the command with 2 before anything is saved.
    const FillResult filled = fillFromFiles(files, sizer, sink, noProgress(), FileOps::system());
    if (!filled.error.isEmpty()) {
        context.err << filled.error << '\n';
        return 2;
    }
    // Without --for the value is an empty string. The text codec comes from --codepage or from the
    // stored code page chosen in main.
    const Result<void> saved =
        saveList(out, crcList, sink.rows, parsed.values.value(QStringLiteral("for")),
                 TextCodec(context.codePage), storedHomePage(context.store));
    if (!saved) {
        context.err << saved.error() << '\n';
        return 2;
    }
    // The list holds the files that exist, as the window's does; a file asked for but left
    // out still makes the command fail, so a script never takes a short list for a whole one.
    // A FIFO, a socket or a device is left out unread; it is said to be no regular file.
    for (const QString &missing : filled.missing)
        context.err << "velmora-cli: " << displayFileName(missing) << ": "
                    << FileOps::errorText(FileOps::system().stat(missing).isSpecial
                                              ? FileOps::kNotRegularFile
                                              : ENOENT)
                    << '\n';
    // The list is already saved at this point, but each missing file still turns the exit status
    // into 2.
    return filled.missing.isEmpty() ? 0 : 2;
}

} // namespace

int exportCsvCommand(const QStringList &args, Context &context) {
    return exportList(args, context, false);
}
int exportCrcCommand(const QStringList &args, Context &context) {
    return exportList(args, context, true);
}

namespace {

// Prints each row's status and name, separated by a tab, as soon as it arrives. Any nonzero status
// or any line fault clears allMatched, and it never becomes true again.
struct VerifyPrinter final : ListFillSink {
    VerifyPrinter(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    bool allMatched = true;
    void addRow(const ListRow &row, const QString &) override {
        m_out << row.status << '\t' << row.name << '\n';
        allMatched = allMatched && row.status == 0;
    }
    void lineFault(const QString &message) override {
        m_err << message << '\n';
        allMatched = false;
    }

private:
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace

int verifyCommand(const QStringList &args, Context &context) {
    const QString usage = QStringLiteral("verify LIST");
    const Result<ParsedArgs> parsedArgs = parseArgs(args, {}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.size() != 1)
        return context.usageError(usage, QStringLiteral("one list file is needed"));
    const QString list = absoluteFileName(parsed.positional.first());
    // Only the extension decides the format, ignoring case: "sums.CRC" is read as a CRC list and
    // every other name as a CSV list.
    const bool crcList = list.endsWith(QLatin1String(".crc"), Qt::CaseInsensitive);
    VerifyPrinter printer(context.out, context.err);
    const FillResult result = fillFromList(list, crcList, TextCodec(context.codePage), printer,
                                           noProgress(), FileOps::system());
    if (!result.error.isEmpty()) {
        context.err << parsed.positional.first() << ": " << result.error << '\n';
        return 2;
    }
    // The exit status is 0 when every row matched and 1 when a row differed or a line was faulty.
    // Status 2 is kept for usage and read errors.
    return printer.allMatched ? 0 : 1;
}

} // namespace velmora::cli
