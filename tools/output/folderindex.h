#pragma once

// The folder index: a page of a folder's sub-folders and pictures, optionally one
// "index.html" in every folder below it.

#include "platform/result.h"
#include "tools/output/htmlexport.h"

#include <QString>

namespace velmora {

class FileOps;

// What a folder's page shows of it on its parent's page.
struct FolderPictures {
    QString firstPicture; // full path of the folder's first picture by name, empty when none
    qint64 count = 0;     // pictures directly in the folder
};

// Pictures are the types browsers show and the image component reads: .jpg, .jpeg, .jpe, .gif,
// .png, .webp and .bmp, case ignored.
bool isIndexPicture(const QString &fileName);

// Builds the entry lists of `folder` into `property` and writes `page` with
// WriteImageListHTML, after the pages of the sub-folders when property.LinkFile is 2. With
// scanOnly nothing is written; only the first picture and the count are found. A chosen folder
// that cannot be listed is an error; sub-folders that vanish meanwhile are simply empty.
// Folders reached again through a symbolic link below themselves are not entered again, nor
// folders outside the chosen tree. The pages below `page` are written only as regular files
// inside the tree: an "index.html" there that is a symbolic link (or a FIFO, a device, a
// folder) is left as it is and stops the run with a message naming it. A failure stops the run
// where it happened, with the message to show. Files and folders are asked about through ops.
Result<FolderPictures> MakeFolderIndex(const QString &page, const QString &folder, bool scanOnly,
                                       THTMLProperty &property, int codePage, FileOps &ops,
                                       ProgressSink *progress = nullptr);

} // namespace velmora
