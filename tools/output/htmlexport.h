#pragma once

// The image-list page: its options and entries, and the writer that the image-list export and
// the folder index share.

#include "core/progress.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

struct THTMLProperty {
    int LinkPathType =
        0;               // 0 relative to the page's folder, 1 "file:///" + absolute, else unchanged
    int PreviewSize = 0; // 0 none, 1..4 " WIDTH=64" .. " WIDTH=512"
    int OutputType = 0;  // 0 image, 1 link, 2 preview image that is a link; else no line
    int LinkFile = 0; // folder index only: 0 folder, 1 existing index.html, 2 generated index.html
    QString Title;    // empty: no TITLE element
    QStringList Targets;                 // full path per entry; empty: a horizontal rule
    std::optional<QStringList> Previews; // absent: Targets serve; an empty item: a plain link
    QStringList Captions;
};

// Writes one page, replacing the file atomically. With progress, the bar shows the entries
// counting down. codePage is the text files' code page (932 or 65001). A text the code page
// cannot hold stops the write with a message naming it; the old file stays as it was.
Result<void> WriteImageListHTML(const QString &file, const THTMLProperty &property, int codePage,
                                ProgressSink *progress = nullptr);

// The page's bytes as WriteImageListHTML writes them; a text the code page cannot hold fails
// with the message naming it.
Result<QByteArray> buildImageListHTML(const QString &file, const THTMLProperty &property,
                                      int codePage, ProgressSink *progress = nullptr);

// A target or preview path in the form LinkPathType asks for, seen from the page `file`.
QString htmlLinkPath(const QString &path, const QString &file, int linkPathType);

// The path of `target` relative to the folder `baseFolder` ("a.jpg", "sub/a.jpg", "../x/a.jpg").
QString relativeLinkPath(const QString &baseFolder, const QString &target);

// The save dialog's extension rule: with the first filter ("HTML") chosen, a name whose
// extension does not begin with ".htm" gets ".html" appended.
QString applyHtmlExtensionRule(const QString &fileName, bool htmlFilterChosen);

} // namespace velmora
