#include "main/loadimagethread.h"

#include "main/loadimage.h"
#include "main/previewpane.h"

#include <QMetaObject>

namespace velmora {

TLoadImageThread::TLoadImageThread(TPreviewPane *pane, haldex::IHaldexServer *server,
                                   const QString &sourcePath, PreviewVariant variant,
                                   Purpose purpose)
    : SourcePath(sourcePath), m_pane(pane), m_server(server), m_variant(variant),
      m_purpose(purpose) {
    setAutoDelete(true);
}

void TLoadImageThread::run() {
    PreviewPicture TempImage;
    TempImage.variant = m_variant;
    // The file's state before and after decoding: a picture read while the file was being
    // rewritten belongs to neither state, and is never kept for later.
    const PictureFileKey before = pictureFileKey(SourcePath);
    // At its own size the component gets no display area; fitted, the pane's box.
    ImageHeight = m_variant.fit ? m_variant.box.height() : 0;
    ImageWidth = m_variant.fit ? m_variant.box.width() : 0;
    const bool ok = LoadImageFile(m_server, SourcePath, &TempImage.image, ImageHeight, ImageWidth,
                                  m_variant.fit, &TempImage.damaged, &TempImage.tooLarge);
    TempImage.key = before == pictureFileKey(SourcePath) ? before : PictureFileKey{SourcePath};
    TempImage.height = ImageHeight;
    TempImage.width = ImageWidth;
    // A queued call: when the window is gone before it runs, Qt drops it. The pane waits for
    // every load before it goes, so the pointer cannot turn null under this thread.
    TPreviewPane *pane = m_pane.data();
    if (!pane)
        return;
    QMetaObject::invokeMethod(
        pane,
        [pane, ok, purpose = m_purpose, picture = std::move(TempImage)]() mutable {
            pane->loadFinished(std::move(picture), ok, purpose == Prefetch);
        },
        Qt::QueuedConnection);
}

} // namespace velmora
