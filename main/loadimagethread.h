#pragma once

#include <QImage>
#include <QPointer>
#include <QRunnable>
#include <QString>

namespace velmora {

class TPreviewPane;

// Loads one preview picture off the user-interface thread and hands it to the preview pane,
// which shows it only if its file is still the one to preview. Deletes itself when done.
class TLoadImageThread final : public QRunnable {
public:
    TLoadImageThread(TPreviewPane *pane, const QString &sourcePath);
    void run() override; // the thread body

    const QString SourcePath;
    int ImageWidth = 0;
    int ImageHeight = 0;

private:
    QPointer<TPreviewPane> m_pane;
};

} // namespace velmora
