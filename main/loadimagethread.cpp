#include "main/loadimagethread.h"

#include "main/loadimage.h"
#include "main/previewpane.h"

#include <QMetaObject>

namespace velmora {

TLoadImageThread::TLoadImageThread(TPreviewPane *pane, const QString &sourcePath)
    : SourcePath(sourcePath), m_pane(pane) {
    setAutoDelete(true);
}

void TLoadImageThread::run() {
    QImage TempImage;
    // The component is asked for the full picture (no display area, no fit): the preview
    // shows it at its own size.
    ImageHeight = 0;
    ImageWidth = 0;
    const bool ok = LoadImageFile(SourcePath, &TempImage, ImageHeight, ImageWidth, false);
    // A queued call: when the window is gone before it runs, Qt drops it.
    TPreviewPane *pane = m_pane.data();
    if (!pane)
        return;
    QMetaObject::invokeMethod(
        pane,
        [pane, path = SourcePath, ok, image = std::move(TempImage), h = ImageHeight,
         w = ImageWidth]() mutable { pane->ShowImage(path, ok, std::move(image), h, w); },
        Qt::QueuedConnection);
}

} // namespace velmora
