#include "tools/output/htmlexport.h"

#include "core/versionstring.h"
#include "platform/codepage.h"
#include "platform/filename.h"
#include "platform/textlines.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

using namespace Qt::StringLiterals;

QString widthAttribute(int previewSize) {
    switch (previewSize) {
    case 1:
        return u" WIDTH=64"_s;
    case 2:
        return u" WIDTH=128"_s;
    case 3:
        return u" WIDTH=256"_s;
    case 4:
        return u" WIDTH=512"_s;
    default:
        return {};
    }
}

// By characters, keeping the bytes of a name that is not UTF-8 (QFileInfo would not).
QString absoluteClean(const QString &path) {
    return absoluteFileName(path);
}

} // namespace

namespace {

QStringList folderParts(const QString &folder) {
    return absoluteClean(folder).split(u'/', Qt::SkipEmptyParts);
}

// Folder names are compared exactly: on this file system two names that differ only in case
// are two folders, and a link that mixed them up would point nowhere.
QString relativeFromParts(const QStringList &base, const QString &target) {
    QStringList parts = absoluteClean(target).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return target;
    const QString name = parts.takeLast();
    qsizetype common = 0;
    while (common < base.size() && common < parts.size() && base.at(common) == parts.at(common))
        ++common;
    QString result;
    for (qsizetype i = common; i < base.size(); ++i)
        result += u"../"_s;
    for (qsizetype i = common; i < parts.size(); ++i)
        result += parts.at(i) + u'/';
    return result + name;
}

QString pageFolder(const QString &file) {
    const QString absolute = absoluteClean(file);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : absolute.left(slash);
}

// htmlLinkPath with the page folder's parts worked out once per page.
QString linkPathFrom(const QStringList &base, const QString &path, int linkPathType) {
    switch (linkPathType) {
    case 0:
        return relativeFromParts(base, path);
    case 1: {
        // One root: the absolute path's own leading "/" is the third slash of the URL.
        QString absolute = absoluteClean(path);
        while (absolute.startsWith(u'/'))
            absolute.remove(0, 1);
        return u"file:///"_s + absolute;
    }
    default:
        return path;
    }
}

} // namespace

QString relativeLinkPath(const QString &baseFolder, const QString &target) {
    return relativeFromParts(folderParts(baseFolder), target);
}

QString htmlLinkPath(const QString &path, const QString &file, int linkPathType) {
    return linkPathFrom(folderParts(pageFolder(file)), path, linkPathType);
}

QString applyHtmlExtensionRule(const QString &fileName, bool htmlFilterChosen) {
    if (!htmlFilterChosen)
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot > slash ? fileName.mid(dot) : QString();
    if (extension.left(4).compare(u".htm"_s, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u".html"_s;
}

Result<QByteArray> buildImageListHTML(const QString &file, const THTMLProperty &property,
                                      int codePage, ProgressSink *progress) {
    const TextCodec codec(codePage);
    const QStringList base =
        property.LinkPathType == 0 ? folderParts(pageFolder(file)) : QStringList();
    const QStringList &previews = property.Previews ? *property.Previews : property.Targets;
    QList<QByteArray> lines;
    QString unencodable;
    // Encodes one line; on failure remembers the first of `texts` that the code page cannot hold.
    auto add = [&](const QString &line, std::initializer_list<QString> texts) {
        if (!unencodable.isEmpty())
            return;
        if (auto bytes = codec.encode(line)) {
            lines.append(*bytes);
            return;
        }
        unencodable = line;
        for (const QString &text : texts)
            if (!codec.firstUnencodable(text).isEmpty()) {
                unencodable = text;
                break;
            }
    };

    add(u"<HTML>"_s, {});
    add(u"<HEAD>"_s, {});
    // Without a declaration a browser reads a Shift-JIS page as its locale's default, so names
    // show as mojibake and links to Japanese-named files point nowhere. UTF-8 pages are read as
    // such already and keep their bytes. It comes before the title, which it decodes.
    if (codec.codePage() != TextCodec::Utf8)
        add(u"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">"_s, {});
    if (!property.Title.isEmpty())
        add(u"<TITLE>"_s + property.Title + u"</TITLE>"_s, {property.Title});
    add(u"<META NAME=Generator CONTENT=\""_s + versionString() + u"\">"_s, {});
    add(u"</HEAD>"_s, {});
    add(u"<BODY>"_s, {});

    const qsizetype count = property.Targets.size();
    if (progress)
        progress->begin(int(count));
    for (qsizetype i = 0; i < count && unencodable.isEmpty(); ++i) {
        QString t = property.Targets.at(i);
        QString p = i < previews.size() ? previews.at(i) : QString();
        const QString c = i < property.Captions.size() ? property.Captions.at(i) : QString();
        if (t.isEmpty()) {
            add(u"<HR>"_s, {});
        } else {
            t = linkPathFrom(base, t, property.LinkPathType);
            if (!p.isEmpty())
                p = linkPathFrom(base, p, property.LinkPathType);
            // "/" is already the separator here; a backslash is an ordinary name character.
            const int kind = p.isEmpty() ? 1 : property.OutputType;
            switch (kind) {
            case 0:
                add(u"<IMG SRC=\""_s + t + u"\"><BR>"_s + c + u"<BR><P>"_s, {t, c});
                break;
            case 1:
                add(u"<A HREF=\""_s + t + u"\">"_s + c + u"</A><BR>"_s, {t, c});
                break;
            case 2:
                add(u"<A HREF=\""_s + t + u"\"><IMG SRC=\""_s + p + u'"' +
                        widthAttribute(property.PreviewSize) + u"><BR>"_s + c + u"</A><BR><P>"_s,
                    {t, p, c});
                break;
            default:
                break;
            }
        }
        if (progress) {
            progress->setPosition(int(count - i));
            progress->step();
        }
    }
    add(u"</BODY>"_s, {});
    add(u"</HTML>"_s, {});
    if (progress)
        progress->end();
    if (!unencodable.isEmpty())
        return Failure(TextCodec::unencodableMessage(unencodable));
    return joinLinesCrlf(lines);
}

Result<void> WriteImageListHTML(const QString &file, const THTMLProperty &property, int codePage,
                                ProgressSink *progress) {
    const Result<QByteArray> page = buildImageListHTML(file, property, codePage, progress);
    if (!page)
        return page.failure();
    if (const Result<void> written = writeFileAtomically(file, *page); !written)
        return Failure(written.error().isEmpty() ? file : written.error());
    return {};
}

} // namespace velmora
