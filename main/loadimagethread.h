#pragma once

#include "main/previewcache.h"

#include <QImage>
#include <QPointer>
#include <QRunnable>
#include <QString>

namespace velmora {

class TPreviewPane;
}

namespace haldex {
class IHaldexServer;
}

namespace velmora {

// Loads one preview picture off the user-interface thread and hands it to the preview pane:
// either the picture to show, which the pane shows only if its file is still the one to
// preview, or a picture decoded ahead for the pane's cache. Deletes itself when done.
class TLoadImageThread final : public QRunnable {
public:
    enum Purpose { Show, Prefetch };

    TLoadImageThread(TPreviewPane *pane, haldex::IHaldexServer *server, const QString &sourcePath,
                     PreviewVariant variant = PreviewVariant::ownSize(), Purpose purpose = Show);
    void run() override; // the thread body

    const QString SourcePath;
    int ImageWidth = 0;
    int ImageHeight = 0;

private:
    QPointer<TPreviewPane> m_pane;
    haldex::IHaldexServer *m_server;
    PreviewVariant m_variant;
    Purpose m_purpose;
};

} // namespace velmora
