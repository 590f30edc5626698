#pragma once

#include <QImage>
#include <QScrollArea>

class QItemSelectionModel;
class QLabel;
class QThreadPool;
class QTimer;

namespace velmora {

class FileListModel;
class TFileInfo;

// The main window's preview: the picture of the focused file (or the first selected one) at
// its own size, loaded off the user-interface thread 400 ms after the selection last changed.
// Its size, or why it could not be loaded, goes to a status panel.
class TPreviewPane final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPreviewPane)

public:
    TPreviewPane(FileListModel *model, QItemSelectionModel *selection, QWidget *parent);
    ~TPreviewPane() override;

    void setStatusPanel(QLabel *panel) { m_panel = panel; }
    // The selection changed: the preview follows once it has rested for 400 ms.
    void restart();
    // The focused row's entry, or the first selected one when no row has the focus.
    TFileInfo *previewTarget() const;
    // Starts loading the file to preview (what the debounce timer does when it fires).
    void Timer1Timer();
    // Publishes a loaded preview if its file is still the one to show.
    void ShowImage(const QString &sourcePath, bool loaded, QImage image, int height, int width);
    // Blocks until every load has finished (before the component goes away).
    void waitForPreviewLoads();
    void stopTimer();
    int previewLoadsStarted() const { return m_previewLoads; }

private:
    void clearPicture();

    FileListModel *m_model;
    QItemSelectionModel *m_selection;
    QLabel *m_panel = nullptr;
    QLabel *Image1;
    QTimer *Timer1; // the 400 ms debounce
    QThreadPool *m_pool;
    int m_previewLoads = 0;
};

} // namespace velmora
