// velmora-cli html, index, catalog, copytree: the output generators without their windows.
#include "cli/commands.h"
#include "platform/filename.h"
#include "platform/fileops.h"
#include "platform/haldexbinding.h"
#include "tools/output/catalog.h"
#include "tools/output/copytree.h"
#include "tools/output/folderindex.h"
#include "tools/output/htmlexport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// An integer option within [low, high], and where its value goes.
struct IntOption {
    QString name;
    int low, high;
    int *value;
};

// Reads the integer options in order; a missing option keeps its value. Stops at the first
// that is out of its range, saying which.
Result<void> optionsInRange(const ParsedArgs &parsed, std::initializer_list<IntOption> options) {
    for (const IntOption &option : options) {
        const auto it = parsed.values.constFind(option.name);
        if (it == parsed.values.cend())
            continue;
        bool ok = false;
        const int v = it->toInt(&ok);
        if (!ok || v < option.low || v > option.high)
            return Failure(u"--%1 takes a number from %2 to %3"_s.arg(option.name)
                               .arg(option.low)
                               .arg(option.high));
        *option.value = v;
    }
    return {};
}

} // namespace

const char kHtmlUsage[] = "OUT [--title T] [--type 0-2] [--path 0-1] [--width 0-4] FILE...";

int htmlCommand(const QStringList &args, Context &context) {
    const QString usage = u"html "_s + QString::fromUtf8(kHtmlUsage);
    const Result<ParsedArgs> parsedArgs =
        parseArgs(args, {u"title"_s, u"type"_s, u"path"_s, u"width"_s}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.size() < 2)
        return context.usageError(usage, u"an output file and at least one file are needed"_s);
    THTMLProperty property;
    property.Title = parsed.values.value(u"title"_s);
    if (const Result<void> ranged =
            optionsInRange(parsed, {{u"type"_s, 0, 2, &property.OutputType},
                                    {u"path"_s, 0, 1, &property.LinkPathType},
                                    {u"width"_s, 0, 4, &property.PreviewSize}});
        !ranged)
        return context.usageError(usage, ranged.error());
    // The save dialog's extension rule, so that "html *.jpg" never writes over a picture.
    const QString out = applyHtmlExtensionRule(absoluteFileName(parsed.positional.first()), true);
    for (const QString &file : parsed.positional.mid(1)) {
        const QString absolute = absoluteFileName(file);
        property.Targets.append(absolute);
        property.Captions.append(absolute.mid(absolute.lastIndexOf(u'/') + 1));
    }
    const Result<void> written = WriteImageListHTML(out, property, context.codePage);
    if (!written) {
        context.err << written.error() << '\n';
        return 2;
    }
    return 0;
}

const char kIndexUsage[] = "DIR OUT [--title T] [--link 0-2] [--path 0-1] [--width 0-4]";

int indexCommand(const QStringList &args, Context &context) {
    const QString usage = u"index "_s + QString::fromUtf8(kIndexUsage);
    const Result<ParsedArgs> parsedArgs =
        parseArgs(args, {u"title"_s, u"link"_s, u"path"_s, u"width"_s}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.size() != 2)
        return context.usageError(usage, u"a folder and an output file are needed"_s);
    THTMLProperty property;
    property.OutputType = 2;
    property.Title = parsed.values.value(u"title"_s);
    if (const Result<void> ranged =
            optionsInRange(parsed, {{u"link"_s, 0, 2, &property.LinkFile},
                                    {u"path"_s, 0, 1, &property.LinkPathType},
                                    {u"width"_s, 0, 4, &property.PreviewSize}});
        !ranged)
        return context.usageError(usage, ranged.error());
    const QString folder = absoluteFileName(parsed.positional.at(0));
    const QString out = applyHtmlExtensionRule(absoluteFileName(parsed.positional.at(1)), true);
    const Result<FolderPictures> index =
        MakeFolderIndex(out, folder, false, property, context.codePage, FileOps::system());
    if (!index) {
        context.err << index.error() << '\n';
        return 2;
    }
    return 0;
}

const char kCatalogUsage[] = "OUT [--type bmp|jpg] [--replace] [--title T] [--align 0-2] "
                             "[--box WxH] [--per-line N] [--bg RRGGBB] [--quality Q] FILE...";

namespace {

// The save dialog's rule: the chosen type's extension is added unless the name ends with it.
QString withCatalogExtension(const QString &path, int fileType) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (fileType == 0)
        return suffix == u"bmp"_s ? path : path + u".bmp"_s;
    return suffix == u"jpg"_s || suffix == u"jpeg"_s ? path : path + u".jpg"_s;
}

} // namespace

int catalogCommand(const QStringList &args, Context &context) {
    const QString usage = u"catalog "_s + QString::fromUtf8(kCatalogUsage);
    const Result<ParsedArgs> parsedArgs = parseArgs(
        args, {u"type"_s, u"title"_s, u"align"_s, u"box"_s, u"per-line"_s, u"bg"_s, u"quality"_s},
        {u"replace"_s});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.isEmpty())
        return context.usageError(usage, u"an output file is needed"_s);
    const ThumbnailSettings defaults;
    CatalogOptions options;
    options.title = parsed.values.value(u"title"_s);
    options.titleFont = defaults.titleFont();
    options.textColor = colorFromWindowsValue(defaults.fontColor);
    options.background = colorFromWindowsValue(defaults.bgColor);
    int quality = defaults.jpegQuality;
    if (const Result<void> ranged = optionsInRange(
            parsed, {{u"align"_s, 0, 2, &options.alignment}, {u"quality"_s, 1, 99, &quality}});
        !ranged)
        return context.usageError(usage, ranged.error());
    if (parsed.values.contains(u"box"_s)) {
        static const QRegularExpression box(u"^([0-9]+)x([0-9]+)$"_s);
        const auto match = box.match(parsed.values.value(u"box"_s));
        const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (w < 1 || h < 1)
            return context.usageError(usage, u"--box takes WIDTHxHEIGHT, both greater than 0"_s);
        options.boxWidth = w;
        options.boxHeight = h;
    }
    if (parsed.values.contains(u"per-line"_s)) {
        bool ok = false;
        const int n = parsed.values.value(u"per-line"_s).toInt(&ok);
        if (!ok || n < 1) {
            context.err << perLineRefusedMessage() << '\n';
            return 2;
        }
        options.perLine = n;
    }
    if (parsed.values.contains(u"bg"_s)) {
        static const QRegularExpression hex(u"^[0-9A-Fa-f]{6}$"_s);
        const QString bg = parsed.values.value(u"bg"_s);
        if (!hex.match(bg).hasMatch())
            return context.usageError(usage, u"--bg takes six hex digits RRGGBB"_s);
        options.background = QColor(u"#"_s + bg);
    }
    // The type is --type's, or else OUT's extension; either way OUT gets the type's extension
    // by the save dialog's rule.
    QString out = absoluteFileName(parsed.positional.first());
    const QString suffix = QFileInfo(out).suffix().toLower();
    const QString type = parsed.values.value(u"type"_s, suffix);
    int fileType;
    if (type == u"bmp"_s)
        fileType = 0;
    else if (type == u"jpg"_s || type == u"jpeg"_s)
        fileType = 1;
    else if (parsed.values.contains(u"type"_s))
        return context.usageError(usage, u"--type takes bmp or jpg"_s);
    else
        return context.usageError(usage, u"OUT must end in .bmp, .jpg or .jpeg, or give --type"_s);
    out = withCatalogExtension(out, fileType);
    QStringList files;
    for (const QString &file : parsed.positional.mid(1))
        files.append(absoluteFileName(file));
    // "catalog *.jpg" names the first picture as OUT: an existing file is replaced only when
    // --replace asks for it, and never when it is one of the pictures drawn.
    for (const QString &file : files) {
        if (file == out || FileOps::system().sameFile(file, out)) {
            context.err << displayFileName(out) << u": 出力先が入力の画像と同じファイルです"_s
                        << '\n';
            return 2;
        }
    }
    if (!parsed.flags.contains(u"replace"_s) && FileOps::system().stat(out).exists) {
        context.err << displayFileName(out)
                    << u": 既に存在します (置き換えるには --replace を指定してください)"_s << '\n';
        return 2;
    }
    if (const Result<void> usable = checkCatalogOptions(options, parsed.positional.size() - 1);
        !usable) {
        context.err << usable.error() << '\n';
        return 2;
    }

    Result<HaldexServerPtr> created = createHaldexServer();
    if (!created) {
        const QString &error = created.error();
        context.err << "velmora-cli: the image component could not be created"
                    << (error.isEmpty() ? u""_s : u": "_s + error) << '\n';
        return 2;
    }
    const HaldexServerPtr server = std::move(created).value();
    const ComponentPictureLoader loader(server.get());
    CatalogResult catalog = drawCatalog(files, options, loader, noProgress());
    int status = 0;
    // A FIFO, a socket or a device holds no picture and is never read: the catalog is drawn
    // without it, as without a picture that cannot be loaded, but a file asked for and left out
    // is named and fails the command, so a script never takes a short catalog for a whole one.
    for (const QString &file : files) {
        if (FileOps::system().stat(file).isSpecial) {
            context.err << "velmora-cli: " << displayFileName(file) << ": "
                        << FileOps::errorText(FileOps::kNotRegularFile) << '\n';
            status = 2;
        }
    }
    if (!catalog.ok) {
        context.err << catalog.error << '\n';
        status = 2;
    } else if (!saveCatalog(server.get(), out, std::move(catalog.image), fileType, quality)) {
        context.err << catalogSaveFailedMessage() << '\n';
        status = 2;
    }
    return status;
}

int copytreeCommand(const QStringList &args, Context &context) {
    const QString usage = u"copytree SRC DST"_s;
    const Result<ParsedArgs> parsedArgs = parseArgs(args, {}, {});
    if (!parsedArgs)
        return context.usageError(usage, parsedArgs.error());
    const ParsedArgs &parsed = *parsedArgs;
    if (parsed.positional.size() != 2)
        return context.usageError(usage, u"a source and a destination folder are needed"_s);
    const QString source = parsed.positional.at(0), dest = parsed.positional.at(1);
    if (!copyTreeCanStart(source, dest))
        return context.usageError(usage, u"the source and the destination must differ"_s);
    const int failed = copyFolderTree(source, dest, FileOps::system(), nullptr,
                                      [&](const QString &relative, int error) {
                                          context.out << copyTreeLine(relative, error) << '\n';
                                          context.out.flush();
                                      });
    context.err << copyTreeFinishedMessage(failed) << '\n';
    return failed == 0 ? 0 : 2;
}

} // namespace velmora::cli
